// KRPrefSetCGI: stores a submitted preference page in its level file.
#include "cgi/KRPrefSetCGI.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "cgi/KRSaveRules.h"
#include "containers/KRVOwningElementList.h"
#include "diag/KrvMessage.h"
#include "fs/KrvInstallPaths.h"
#include "fs/KrvLevelLock.h"
#include "prefs/Resource.h"
#include "prefs/ResourceGroup.h"
#include "psa/KrvTrace.h"

namespace {


// Returns an empty string for an unset variable, so callers cannot tell unset from set but empty;
// checkOrigin treats both as absent.
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? std::string(v) : std::string();
}

std::vector<KRVString> splitItems(const KRVString& text) {
    std::vector<KRVString> items;
    // The added comma makes parse consume the last item too: "a,b" gives "a" and "b", an empty
    // text gives one empty item, and "a," gives "a" and an empty item. listChange refuses any
    // empty item.
    KRVString rest = text + ",";
    while (rest.length() != 0) {
        KRVString item;
        rest.parse(item, ',');
        items.push_back(trimValue(item));
    }
    return items;
}

// The directories of an installation path below KRV_WRITABLE_BASE.
std::vector<std::string> levelDirectories(const KRVString& file) {
    // Returns the directory names between the base and the file name, for KrvLevelLock. With base
    // "/w", "/w/u/u1/x.pref" gives "u" and "u1"; a path not below the base gives none.
    std::string path(file.bytes());
    std::vector<std::string> dirs;
    const std::string base = std::string(KRV_WRITABLE_BASE) + "/";
    // The prefix is compared with a trailing slash, so a sibling such as "/wx/..." does not count
    // as below "/w".
    if (path.compare(0, base.size(), base) != 0)
        return dirs;
    path.erase(0, base.size());
    size_t start = 0;
    // Only components followed by a slash are taken, so the file name itself is never a directory.
    for (size_t slash = path.find('/'); slash != std::string::npos; slash = path.find('/', start)) {
        dirs.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return dirs;
}

} // namespace

KRPrefSetCGI::KRPrefSetCGI() {
    KRV_TRACE(0x2D01);
}

KRPrefSetCGI::~KRPrefSetCGI() {
    KRV_TRACE(0x2D02);
}

void KRPrefSetCGI::checkOrigin() {
    KRV_TRACE(0x2D03);
    const std::string origin = env("HTTP_ORIGIN");
    const std::string referer = env("HTTP_REFERER");
    if (isSameOrigin(origin, referer, env("HTTP_HOST")))
        return;
    // The message names what was checked: the origin, else the referer, else "-" when the request
    // carried neither.
    const std::string shown = !origin.empty() ? origin : !referer.empty() ? referer : "-";
    raiseError("KRV7057", KRVString(shown.data(), static_cast<unsigned>(shown.size())), 255);
}

void KRPrefSetCGI::checkLevel() {
    KRV_TRACE(0x2D04);
    // Starts as allowed only when the scope resolved to a level file, then each rule can only take
    // the permission away.
    bool allowed = levelFile().length() != 0;
    if (scopeType != KRV_SCOPE_USER && scopeType != KRV_SCOPE_GROUP &&
        scopeType != KRV_SCOPE_SYSTEM)
        allowed = false;
    // Without administrator rights only one's own user level.
    if (krvAdmin != 1 && (scopeType != KRV_SCOPE_USER || updateObject != krvUser))
        allowed = false;
    if (!allowed)
        raiseError("KRV7059", krvScopeWord(scopeType), 20);
}

void KRPrefSetCGI::levelAccessError(int rc) {
    // Any scope other than system or group gets the user-level id; by the time this runs
    // checkLevel has limited the scope to those three.
    const char* id = scopeType == KRV_SCOPE_SYSTEM  ? "KRV7007"
                     : scopeType == KRV_SCOPE_GROUP ? "KRV7036"
                                                    : "KRV7008";
    raiseError(id, pathForMessage(levelFile()), 255, KrvMessage(rc));
}

void KRPrefSetCGI::badValue(const KRVString& name) {
    raiseError("KRV7058", name, 255);
}

void KRPrefSetCGI::setLevelValue(ResourceGroup& group, const KRVString& name,
                                 KRVString value) const {
    // Every scope that is neither user nor group writes the system value, matching the fallback in
    // newGroup and levelAccessError.
    if (scopeType == KRV_SCOPE_USER)
        group.setUserResourceValue(name, value);
    else if (scopeType == KRV_SCOPE_GROUP)
        group.setGroupResourceValue(name, value);
    else
        group.setSystemResourceValue(name, value);
}

std::unique_ptr<ResourceGroup> KRPrefSetCGI::newGroup(bool withLevel) {
    const KRVString none;
    // Each level file is passed only for the scope being saved; the other levels get an empty
    // name. With withLevel false all three are empty, and the group holds only the control file.
    auto level = [&](int scope, const KRVString& file) {
        return withLevel && scopeType == scope ? file : none;
    };
    auto group = std::make_unique<ResourceGroup>(
        clientType, controlFile, level(KRV_SCOPE_SYSTEM, systemFile),
        level(KRV_SCOPE_GROUP, groupFile), level(KRV_SCOPE_USER, userFile), krvUser,
        converters[KRV_CONV_CODE_TO_JOB], converters[KRV_CONV_UCS2_TO_TARGET],
        converters[KRV_CONV_TARGET_TO_UCS2]);
    // Only the level being saved is opened for writing (and made when missing).
    if (withLevel)
        group->setWrittenLevels(scopeType == KRV_SCOPE_USER    ? LEVEL_USER
                                : scopeType == KRV_SCOPE_GROUP ? LEVEL_GROUP
                                                               : LEVEL_SYSTEM);
    return group;
}

void KRPrefSetCGI::readGroup(ResourceGroup& group) {
    KRV_TRACE(0x2D05);
    int rc = 0;
    const int crs = group.readResourceData(rc);
    // Control file failures are tested first so they are reported against the control file. Every
    // other non-zero result is reported as the level file being unreadable.
    if (crs == CRS_CONTROL_OPEN || crs == CRS_CONTROL_READ)
        raiseError("KRV7006", pathForMessage(controlFile), 255, KrvMessage(rc));
    if (crs != CRS_NO_ERROR)
        levelAccessError(rc);
}

void KRPrefSetCGI::listChange(const ResourceGroup& view, const KRVString& name,
                              const KRVString& posted, const KRVElementList& offered,
                              const KRVString& current, std::vector<Change>& changes) {
    KRV_TRACE(0x2D06);
    const KRVString word = clientWord();
    // Only the keymap path resource may carry several comma-separated choices; every other list
    // field takes exactly one.
    const bool keymap = name == word + "*" + keymapResource + pathResource;
    // The page's "file that no longer exists" choice has no value: it keeps the value.
    if (posted.length() == 0)
        return;

    const std::vector<KRVString> items = splitItems(posted);
    KRVString selection;
    // A single "DEFAULT" becomes the empty selection, which removes the value from the level. A
    // single "0" is kept as it is, without looking it up among the offered choices.
    if (items.size() == 1 && (items[0] == "DEFAULT" || items[0] == "0")) {
        selection = items[0] == "DEFAULT" ? KRVString() : items[0];
    } else {
        if (items.size() > 1 && !keymap)
            badValue(name);
        // Each item must be a key the page offered. The whole post is refused before any change is
        // recorded, so a partly valid list saves nothing.
        for (const KRVString& item : items) {
            if (item.length() == 0 || offered.elementWithKey(item) == nullptr)
                badValue(name);
            if (selection.length() != 0)
                selection += ",";
            selection += item;
        }
    }
    if (selection == current)
        return;
    if (!keymap) {
        changes.push_back({name, selection});
        return;
    }
    // Several keymaps: "1" and the numbered keymap paths, read back by the page.
    const KRVString base = word + "*" + keymapResource;
    // Before setting new keymaps, every other numbered keymap path (a name starting with base,
    // ending with pathResource and longer than both) that has a value at this level is cleared.
    // Stale entries from a longer earlier list therefore do not survive.
    KRVElementCursor cursor(view.getResources());
    for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) {
        const KRVString& other = static_cast<Resource*>(cursor.element())->getName();
        // subString positions are 1-based: the first compares the leading base.length()
        // characters, the second the trailing pathResource.length() characters.
        if (other == name || other.length() <= base.length() + pathResource.length() ||
            other.subString(1, base.length()) != base ||
            other.subString(other.length() - pathResource.length() + 1) != pathResource)
            continue;
        if (levelValue(view, other).length() != 0)
            changes.push_back({other, KRVString()});
    }
    if (items.size() == 1) {
        changes.push_back({name, selection});
        return;
    }
    // With two items "a.map" and "b.map" the changes are name = "1", base + "1" + path = "a.map"
    // and base + "2" + path = "b.map". Because these come after the clearings, saveLevel's
    // last-wins merge keeps the new values.
    changes.push_back({name, KRVString("1")});
    long n = 1;
    for (const KRVString& item : items)
        changes.push_back({base + KRVString(n++) + pathResource, item});
}

std::vector<KRPrefSetCGI::Change> KRPrefSetCGI::collectChanges(const ResourceGroup& view) {
    KRV_TRACE(0x2D07);
    std::vector<Change> changes;
    const KRVString word = clientWord();
    // Without a client word there are no list fields, and every resource is handled as plain text.
    const bool lists = word.length() != 0;
    const KRVString colorName = word + "*" + colorMapResource;
    const KRVString dftColorName = word + "*" + defaultColorMapResource;
    const KRVString keymapName = word + "*" + keymapResource + pathResource;
    const KRVString playbackName = word + "*" + playbackResource;
    // The choices the page offered, built once as the page builds them.
    KRVOwningElementList colors, dftColors, keymaps, playbacks;
    KRVString colorNow, dftColorNow, keymapNow, playbackNow;
    bool built = false;
    // The offered lists are built at most once, and only when a list field was posted. Plain-field
    // saves never scan the directories.
    auto build = [&]() {
        if (built)
            return;
        built = true;
        KRVString prefix;
        setDirPathPrefix(prefix);
        // With no directory prefix nothing is offered, so any posted list item except a single
        // "DEFAULT" or "0" is refused by listChange.
        if (prefix.length() == 0) {
            colorNow = levelValue(view, colorName);
            dftColorNow = levelValue(view, dftColorName);
            keymapNow = levelValue(view, keymapName);
            playbackNow = levelValue(view, playbackName);
            return;
        }
        setColorMapFileLists(prefix, view, dftColorNow, colorNow, &dftColors, &colors);
        setKeyMapFileList(prefix, view, keymapNow, &keymaps);
        setPlaybackFileList(prefix, view, playbackNow, &playbacks);
    };
    KRVElementCursor cursor(view.getResources());
    for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) {
        const KRVString& name = static_cast<Resource*>(cursor.element())->getName();
        // Only the control file's resources: no request adds others.
        if (!view.isControlResource(name) || !postData.HasEntry(name))
            continue;
        const KRVString posted = postData.ValueOf(name);
        if (lists && (name == colorName || name == dftColorName || name == keymapName ||
                      name == playbackName)) {
            build();
            if (name == colorName)
                listChange(view, name, posted, colors, colorNow, changes);
            else if (name == dftColorName)
                listChange(view, name, posted, dftColors, dftColorNow, changes);
            else if (name == keymapName)
                listChange(view, name, posted, keymaps, keymapNow, changes);
            else
                listChange(view, name, posted, playbacks, playbackNow, changes);
            continue;
        }
        // Trimming and the "DEFAULT" mapping happen before the check, so "  DEFAULT " also clears
        // the value, and an empty value always passes checkSaveValue.
        KRVString value = trimValue(posted);
        if (value == "DEFAULT")
            value = KRVString();
        if (checkSaveValue(value, converters[KRV_CONV_TARGET_TO_UCS2]) != KRV_VALUE_OK)
            badValue(name);
        if (value != levelValue(view, name))
            changes.push_back({name, value});
    }
    return changes;
}

void KRPrefSetCGI::write(ResourceGroup& group, const std::vector<Change>& changes) {
    KRV_TRACE(0x2D08);
    // Every change is set on the group first; the level file is then committed once, so a failure
    // leaves the whole save unwritten.
    for (const Change& c : changes)
        setLevelValue(group, c.name, c.value);
    int rc = 0;
    if (group.updateXServerFiles(rc) != CRS_NO_ERROR) {
        const char* id = scopeType == KRV_SCOPE_SYSTEM  ? "KRV7009"
                         : scopeType == KRV_SCOPE_GROUP ? "KRV7037"
                                                        : "KRV7010";
        raiseError(id, pathForMessage(levelFile()), 255, KrvMessage(rc));
    }
}

void KRPrefSetCGI::saveLevel() {
    KRV_TRACE(0x2D09);
    // Origin and permission are checked before the lock, so a refused request takes no lock and
    // makes no directory.
    checkOrigin();
    checkLevel();

    KrvLevelLock lock;
    int rc = 0;
    if (!lock.lock(KRV_WRITABLE_BASE, levelDirectories(levelFile()), rc))
        levelAccessError(rc);
    // The version is read while the lock is held, so a concurrent save cannot change the file
    // between this comparison and the write. An empty version means the file could not be read.
    const KRVString current = levelVersion(rc);
    if (current.length() == 0)
        levelAccessError(rc);
    const KRVString posted = postData.ValueOf("KRV_TAG_VERSION");
    // The posted version must match exactly. A page built before another save changed the file, or
    // a post without the tag, is refused.
    if (posted.length() == 0 || posted != current)
        raiseError("KRV7056", pathForMessage(levelFile()), 255);

    // An existing level file is opened for the rewrite at once (that makes no
    // directory; a refusal discards the new file). A missing one is created only
    // when there is something to write.
    const bool exists = current != KRVString(fileVersionText(std::string(), false).c_str());
    std::unique_ptr<ResourceGroup> group = newGroup(exists);
    readGroup(*group);
    const std::vector<Change> changes = collectChanges(*group);

    // Only real changes count: the last change of a name is its new value.
    std::vector<Change> effective;
    // Merges repeated names; the first position is kept and the last value wins. [(k, ""), (k,
    // "a")] becomes [(k, "a")].
    for (const Change& c : changes) {
        bool seen = false;
        for (Change& d : effective) {
            if (d.name == c.name) {
                d.value = c.value;
                seen = true;
            }
        }
        if (!seen)
            effective.push_back(c);
    }
    changedNames.clear();
    // Only names whose final value differs from the stored one count. A keymap path cleared and
    // then set back to its old value drops out.
    for (const Change& c : effective)
        if (c.value != levelValue(*group, c.name))
            changedNames.push_back(c.name);
    if (!changedNames.empty()) {
        // A missing level file is opened only now, with its level, so it is created only when
        // there is a real change.
        if (!exists) {
            group = newGroup(true);
            readGroup(*group);
        }
        write(*group, effective);
    }
    lock.unlock();
    // saved is set even when nothing was written, so renderHtml always shows the group this save
    // read.
    saved = std::move(group);

    if (!changedNames.empty()) {
        KRVString names;
        for (const KRVString& n : changedNames) {
            if (names.length() != 0)
                names += " ";
            names += n;
        }
        KrvMessage record{KrvMessageId("KRV7060")};
        record.addParm(krvUser, 255);
        record.addParm(clientType, 10);
        KRVString level(krvScopeWord(scopeType));
        // The system level has no object; user and group levels add the updated object after the
        // scope word.
        if (scopeType != KRV_SCOPE_SYSTEM)
            level += KRVString(" ") + updateObject;
        record.addParm(level, 300);
        record.addParm(names, 1024);
        record.sendMsg();
    }

    KRVString first, second;
    getMessage(KRVString("KRV9046"), nullptr, 0, first, second);
    first.stripTrailing();
    // The count is that of changedNames, so a save that changed nothing reports 0.
    statusText = first + " " + KRVString(static_cast<long>(changedNames.size()));
}

void KRPrefSetCGI::renderHtml() {
    KRV_TRACE(0x2D0A);
    // No saved group means saveLevel did not run to its end, and the base page is rendered
    // instead.
    if (!saved) {
        KRPrefGetCGI::renderHtml();
        return;
    }
    // The values just saved are those the files now hold: no second read.
    buildHiddenVariables();
    readHtmlTemplate(YES);
    renderPage(*saved);
}
