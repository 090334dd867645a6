// KRPrefGetCGI: renders the preference page of one client application at one
// level, with the signed-on user's files offered as selection lists.
#include "cgi/KRPrefGetCGI.h"

#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "cgi/FileEntry.h"
#include "cgi/KRErrorPage.h"
#include "cgi/KRHtml.h"
#include "cgi/KRTemplate.h"
#include "cgi/KRTokenTable.h"
#include "cgi/KRVerify.h"
#include "containers/KRVOwningElementList.h"
#include "fs/DirInterface.h"
#include "fs/KrvFile.h"
#include "fs/KrvInstallPaths.h"
#include "prefs/KrvClientTypes.h"
#include "prefs/Resource.h"
#include "prefs/ResourceGroup.h"
#include "psa/KrvTrace.h"
#include "text/KrvConvertText.h"

namespace {

// This is the users directory as the client names it. It is the prefix of every list key and of
// every current value that addCurrentValue accepts.
const char kClientUsersDir[] = "/krovane/userbase/users/";

KRVString kstr(std::string_view s) {
    // The string is built from pointer and size, so the view needs no terminating NUL.
    return KRVString(s.data(), static_cast<unsigned>(s.size()));
}

bool startsWith(const KRVString& s, const KRVString& prefix) {
    // The length test comes first, so subString, which counts from 1, never reaches past the end
    // of s.
    return s.length() >= prefix.length() && s.subString(1, prefix.length()) == prefix;
}

bool endsWith(const KRVString& s, const KRVString& suffix) {
    // For s of 10 characters and a suffix of 4, this compares subString(7, 4), which is characters
    // 7 to 10.
    return s.length() >= suffix.length() &&
           s.subString(s.length() - suffix.length() + 1, suffix.length()) == suffix;
}

} // namespace

KRPrefGetCGI::KRPrefGetCGI() {
    KRV_TRACE(0x2B01);
}

KRPrefGetCGI::~KRPrefGetCGI() {
    KRV_TRACE(0x2B02);
}

void KRPrefGetCGI::setHtmlTemplate() {
    KRV_TRACE(0x2B03);
    // The template starts as the language directory. A missing type or a missing system page name
    // leaves it at that.
    htmlTemplate = languageDirectory();
    const KrvClientType* type = krvClientType(clientType);
    if (type == nullptr || type->prefPages.system == nullptr)
        return;
    const KrvClientPages& p = type->prefPages;
    // SYSTEM scope is checked before krvAdmin, so an administrator at SYSTEM scope gets the system
    // page. Only krvAdmin 1 counts as an administrator here; any other value gets the user page.
    if (scopeType == KRV_SCOPE_SYSTEM)
        htmlTemplate += p.system;
    else if (krvAdmin == 1)
        htmlTemplate += scopeType == KRV_SCOPE_GROUP ? p.group : p.other;
    else
        htmlTemplate += p.user;
}

void KRPrefGetCGI::buildHiddenVariables() {
    KRV_TRACE(0x2B04);
    appendContext();
    appendScopeType();
    appendUpdateObject();
    appendClientType();
}

KRVString KRPrefGetCGI::levelValue(const ResourceGroup& group, const KRVString& name) const {
    // Any scope other than USER or GROUP reads the system value, even a scope for which levelFile
    // gives no file.
    if (scopeType == KRV_SCOPE_USER)
        return group.getUserResourceValue(name);
    if (scopeType == KRV_SCOPE_GROUP)
        return group.getGroupResourceValue(name);
    return group.getSystemResourceValue(name);
}

KRVString KRPrefGetCGI::clientWord() const {
    // An unknown client type passes nullptr to krvClientText, as a type without lists does. An
    // empty word switches the selection lists off in renderPage.
    const KrvClientType* type = krvClientType(clientType);
    return krvClientText(type != nullptr ? type->listWord : nullptr);
}

void KRPrefGetCGI::resourceError(const ResourceGroup& group, int crs, int rc) {
    KRV_TRACE(0x2B05);
    // The lossy-file message is sent first. Then crs picks the message and file: system, user and
    // group open and read failures each have their own. Every other code, control-file errors
    // included, reports KRV7006 with the control file.
    if (group.getLossyFile().length() != 0) {
        // A preference file that converts only with substitutions would show
        // (and later save) altered values: it is refused as unreadable.
        KRV_TRACE_POINT(0x2B05, 1);
        KrvMessage lossy{KrvMessageId("KRV7053")};
        lossy.addParm(pathForMessage(group.getLossyFile()), 255);
        KRErrorPage::addJobParms(lossy);
        lossy.sendMsg();
    }
    const char* id = "KRV7006";
    const KRVString* file = &controlFile;
    switch (crs) {
    case CRS_SYSTEM_OPEN:
    case CRS_SYSTEM_READ:
        id = "KRV7007";
        file = &systemFile;
        break;
    case CRS_USER_OPEN:
    case CRS_USER_READ:
        id = "KRV7008";
        file = &userFile;
        break;
    case CRS_GROUP_OPEN:
    case CRS_GROUP_READ:
        id = "KRV7036";
        file = &groupFile;
        break;
    default:
        break;
    }
    raiseError(KrvMessageId(id), pathForMessage(*file), 255, KrvMessage(rc));
}

void KRPrefGetCGI::renderHtml() {
    KRV_TRACE(0x2B06);
    buildHiddenVariables();
    // The template is read before the preference files. resourceError does not return, so
    // renderPage runs only when readResourceData gives CRS_NO_ERROR.
    readHtmlTemplate(YES);

    ResourceGroup group(clientType, controlFile, systemFile, groupFile, userFile, krvUser,
                        converters[KRV_CONV_CODE_TO_JOB], converters[KRV_CONV_UCS2_TO_TARGET],
                        converters[KRV_CONV_TARGET_TO_UCS2]);
    int rc = 0;
    const int crs = group.readResourceData(rc);
    if (crs != CRS_NO_ERROR)
        resourceError(group, crs, rc);
    renderPage(group);
}

void KRPrefGetCGI::renderPage(const ResourceGroup& group) {
    KRVOwningElementList colorMaps, dftColorMaps, keymaps, playbacks;
    KRVString colorCurrent, dftColorCurrent, keymapCurrent, playbackCurrent;
    // Without a client word or a safe user prefix, all four lists stay empty, the current values
    // stay empty, and every selection word is DEFAULT.
    if (clientWord().length() != 0) {
        convertPrefStrings();
        KRVString prefix;
        setDirPathPrefix(prefix);
        if (prefix.length() != 0) {
            setColorMapFileLists(prefix, group, dftColorCurrent, colorCurrent, &dftColorMaps,
                                 &colorMaps);
            setKeyMapFileList(prefix, group, keymapCurrent, &keymaps);
            setPlaybackFileList(prefix, group, playbackCurrent, &playbacks);
        }
    }
    // These are pointers to the locals above. They are used only while tokens.fill runs below.
    const Lists lists{&colorMaps, &dftColorMaps, &keymaps, &playbacks};

    // "" gives DEFAULT, "0" gives NONE, and any file path gives NOSELECTION.
    auto selectionWord = [](const KRVString& current) {
        if (current.length() == 0)
            return KRVString("DEFAULT");
        return KRVString(current == "0" ? "NONE" : "NOSELECTION");
    };

    KRTokenTable tokens;
    tokens.stopAt("KRV_SUB_STOP");
    tokens.on("KRV_SUB_RBEGIN", [&](KRTokenFill& f) { repeatBlock(f, lists); });
    tokens.keep("KRV_SUB_REND"); // it closes the inserted entries
    tokens.put("KRV_SUB_SERVER", KRHtml::escapeAttribute(krvServer));
    tokens.put("KRV_SUB_HIDDEN", hiddenVars);
    // The version is computed only when the token occurs. rc is dropped, so an unreadable level
    // file shows an empty version.
    tokens.on("KRV_SUB_VERSION", [this](KRTokenFill& f) {
        int rc = 0;
        f.put(quoteStr + KRHtml::escapeAttribute(levelVersion(rc)) + quoteStr);
    });
    tokens.put("KRV_SUB_STATUS", KRHtml::escapeText(statusText));
    tokens.put("KRV_SUB_COLORMAPPATH_SELECTION", selectionWord(colorCurrent));
    tokens.put("KRV_SUB_DFTCOLORMAPPATH_SELECTION", selectionWord(dftColorCurrent));
    tokens.put("KRV_SUB_KEYMAPPATH_SELECTION", selectionWord(keymapCurrent));
    tokens.put("KRV_SUB_PLAYBACKPATH_SELECTION", selectionWord(playbackCurrent));
    // Every other token names a resource: its value at the scope's level.
    tokens.otherwise([&](KRTokenFill& f) {
        // For example, token "KRV_SUB_Path" looks up resource "Path" at the scope's level.
        KRVString value = levelValue(group, getResourceName(kstr(f.token.name)));
        if (value.length() == 0)
            value = KRVString("DEFAULT");
        processReplText(value, 1);
        f.put(quoteStr + value + quoteStr);
    });
    tokens.fill(templateText, KRTokenScanner(quoteChar()));
    writeString(templateText);
}

void KRPrefGetCGI::repeatBlock(KRTokenFill& fill, const Lists& lists) {
    KRV_TRACE(0x2B07);
    // The block runs from behind the first ">" from the begin token's quote
    // up to the end marker, which stays.
    const std::string_view text = fill.text;
    // Without a '>' the block starts at the end of the text and is empty.
    const size_t gt = text.find('>', fill.token.quote);
    const size_t blockStart = gt == std::string_view::npos ? text.size() : gt + 1;
    const size_t blockEnd = text.find(repeatEndMarker.bytes(), blockStart);
    // raiseError ends the request, so the offsets below are never built from npos.
    if (blockEnd == std::string_view::npos)
        raiseError(KrvMessageId("KRV7003"), pathForMessage(htmlTemplate), 255);
    const KRVString block = kstr(text.substr(blockStart, blockEnd - blockStart));

    // The list variable: the first quoted name beginning with "ZZZ".
    KRVString listName;
    // The search is for the quote character followed by ZZZ. At the match, the scanner reads the
    // full name, for example ZZZ_KEYMAPPATH_VALUE.
    const std::string zzz = std::string(1, quoteChar()) + "ZZZ";
    const size_t at = block.bytes().find(zzz);
    if (at != std::string_view::npos)
        listName = kstr(KRTokenScanner(quoteChar()).at(text, blockStart + at).name);
    // indexOf counts from 1 and gives 0 for not found. ZZZ_KEYMAPPATH_VALUE has _VALUE at 15, so
    // subString(1, 14) leaves ZZZ_KEYMAPPATH. A name with neither suffix stays whole.
    unsigned cut = listName.indexOf("_VALUE");
    if (cut == 0)
        cut = listName.indexOf("_TEXT");
    if (cut != 0)
        listName = listName.subString(1, cut - 1);

    const KRVElementList* list = nullptr;
    if (listName == "ZZZ_KEYMAPPATH")
        list = lists.keymap;
    else if (listName == "ZZZ_COLORMAPPATH")
        list = lists.colorMap;
    else if (listName == "ZZZ_DFTCOLORMAPPATH")
        list = lists.dftColorMap;
    else if (listName == "ZZZ_PLAYBACKPATH")
        list = lists.playback;
    // The block gives way to its copies (none for an unknown list), and the
    // scan goes through them: tokens of the block itself are filled in.
    // Their list values carry no unescaped quote, so they add no tokens.
    fill.action = KRTokenFill::rescan;
    // These offsets are 0-based bytes of fill.text, unlike the 1-based KRVString positions used
    // elsewhere.
    fill.start = blockStart;
    fill.end = blockEnd;
    fill.value = list != nullptr ? listCopies(listName, block, list) : KRVString();
}

void KRPrefGetCGI::fillInList(const KRVString& listName, const KRVString& block, int insertAt,
                              const KRVElementList* list) {
    // A null list or a position below 1 inserts nothing. insert takes the 0-based offset insertAt
    // - 1.
    if (list == nullptr || insertAt < 1)
        return;
    templateText.insert(listCopies(listName, block, list), static_cast<unsigned>(insertAt - 1));
}

KRVString KRPrefGetCGI::listCopies(const KRVString& listName, const KRVString& block,
                                   const KRVElementList* list) {
    KRV_TRACE(0x2B08);
    // Both variables are located in the pristine block, so a value can never
    // be mistaken for the text variable.
    unsigned valuePos = block.indexOf(quoteStr + listName + "_VALUE");
    unsigned textPos = block.indexOf(quoteStr + listName + "_TEXT");
    // indexOf finds the quote, and one step on is the variable's first character. An absent
    // variable stays 0.
    if (valuePos != 0)
        ++valuePos;
    if (textPos != 0)
        ++textPos;

    std::string copies;
    KRVElementCursor cursor(*list);
    for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) {
        // Elements that are not FileEntry objects produce no copy.
        const FileEntry* entry = dynamic_cast<const FileEntry*>(cursor.element());
        if (entry == nullptr)
            continue;
        KRVString value(const_cast<FileEntry*>(entry)->getKey());
        processReplText(value, 1);
        value = quoteStr + value + quoteStr;
        // Only an entry marked CURRENT by addCurrentValue gets SELECTED; queryFiles marks its
        // entries LISTED.
        if (entry->isCurrent() == FileEntry::CURRENT)
            value += " SELECTED";
        // The entry text also passes the page scan: escape its quotes too.
        KRVString text = KRHtml::escapeAttribute(entry->getName() + " (" + entry->getOwner() + ")");

        KRVString copy(block);
        // The later variable first, so that the earlier position stays valid.
        if (textPos > valuePos) {
            // For example, with text at 40 and value at 12, replacing at 40 first leaves
            // everything before it, and so position 12, unchanged.
            replaceVariableInBuffer(copy, text, static_cast<int>(textPos));
            if (valuePos != 0)
                replaceVariableInBuffer(copy, value, static_cast<int>(valuePos));
        } else {
            if (valuePos != 0)
                replaceVariableInBuffer(copy, value, static_cast<int>(valuePos));
            if (textPos != 0)
                replaceVariableInBuffer(copy, text, static_cast<int>(textPos));
        }
        copies.append(copy.bytes());
    }
    return KRVString(copies.data(), static_cast<unsigned>(copies.size()));
}

void KRPrefGetCGI::setDirPathPrefix(KRVString& prefix) {
    KRV_TRACE(0x2B09);
    KRVString user(krvUser);
    // The user name is converted from the job's code page, as in objectPathName, so the check sees
    // the name as it will appear in the path.
    krvConvertOrKeep(converters[KRV_CONV_JOB_TO_CODE], user);
    if (!isSafeObjectName(user)) {
        KRV_TRACE_POINT(0x2B09, 1);
        prefix = KRVString();
        return;
    }
    // For user ann, the prefix is the users directory in the job's code page, followed by ann.
    prefix = krvConverted(converters[KRV_CONV_CODE_TO_JOB], KRV_USERS_DIR) + user;
}

void KRPrefGetCGI::setColorMapFileLists(const KRVString& prefix, const ResourceGroup& group,
                                        KRVString& dftCurrent, KRVString& current,
                                        KRVOwningElementList* dftList,
                                        KRVOwningElementList* list) {
    KRV_TRACE(0x2B0A);
    const KRVString word = clientWord();
    // Prefix <users>ann and word KR5250 give <users>ann/KR5250/C.
    KRVString dir = prefix + "/" + word + "/C";
    dftCurrent = levelValue(group, word + "*" + defaultColorMapResource);
    current = levelValue(group, word + "*" + colorMapResource);
    KRVString pattern =
        KRVString("*.") + krvConverted(converters[KRV_CONV_CODE_TO_JOB], "advanced");
    // Both lists get the same listing as separate entries, since each list owns its own entries
    // and marks its own current one.
    queryFiles(dir, pattern, dftList);
    queryFiles(dir, pattern, list);
    // This runs after the listing, so a current value with a listed key replaces that entry
    // instead of adding a second one.
    addCurrentValue(dir, dftCurrent, dftList);
    addCurrentValue(dir, current, list);
}

void KRPrefGetCGI::setKeyMapFileList(const KRVString& prefix, const ResourceGroup& group,
                                     KRVString& current, KRVOwningElementList* list) {
    KRV_TRACE(0x2B0B);
    const KRVString word = clientWord();
    KRVString dir = prefix + "/" + word + "/K";
    KRVString base = word + "*" + keymapResource;
    // Word KR5250 with the names Keymap and Path gives the key KR5250*KeymapPath.
    KRVString lookedUp = base + pathResource;
    current = levelValue(group, lookedUp);
    if (current == "1") {
        // "1" stands for every further keymap path resource of the level.
        current = KRVString();
        KRVElementCursor cursor(group.getResources());
        for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) {
            const Resource* r = dynamic_cast<const Resource*>(cursor.element());
            if (r == nullptr)
                continue;
            const KRVString& name = r->getName();
            // KR5250*Keymap2Path qualifies. KR5250*KeymapPath itself and names with other endings
            // are skipped.
            if (!startsWith(name, base) || !endsWith(name, pathResource) || name == lookedUp)
                continue;
            // This is the same level choice as levelValue.
            const KRVString& value = scopeType == KRV_SCOPE_USER    ? r->getUserValue()
                                     : scopeType == KRV_SCOPE_GROUP ? r->getGroupValue()
                                                                    : r->getSystemValue();
            // Empty values are skipped, so the joined text never holds an empty item. Values a and
            // b make current a,b.
            if (value.length() == 0)
                continue;
            if (current.length() != 0)
                current += ",";
            current += value;
        }
    }
    queryFiles(dir, KRVString("*"), list);
    addCurrentValue(dir, current, list);
}

void KRPrefGetCGI::setPlaybackFileList(const KRVString& prefix, const ResourceGroup& group,
                                       KRVString& current, KRVOwningElementList* list) {
    KRV_TRACE(0x2B0C);
    const KRVString word = clientWord();
    KRVString dir = prefix + "/" + word + "/P";
    current = levelValue(group, word + "*" + playbackResource);
    queryFiles(dir, KRVString("*"), list);
    addCurrentValue(dir, current, list);
}

void KRPrefGetCGI::queryFiles(const KRVString& dir, const KRVString& pattern,
                              KRVOwningElementList* list) {
    KRV_TRACE(0x2B0D);
    if (list == nullptr)
        return;
    KRVString name(dir);
    DirInterface directory(name, converters[KRV_CONV_CODE_TO_JOB]);
    KRVOwningElementList found;
    int rc = 0;
    // A failed open leaves found empty, so list gains nothing; the code is only traced.
    if (directory.openDir(rc) == 1) {
        directory.readDir(&found, rc, pattern);
        directory.closeDir(rc);
    } else {
        KRV_TRACE_POINT(0x2B0D, 1);
        KRV_TRACE_VALUE(rc);
    }
    // The client names the directory by its own users directory. The prefix
    // cut is that of the name given here: the listing's own name is mapped
    // onto the installation root.
    const KRVString server = krvConverted(converters[KRV_CONV_CODE_TO_JOB], KRV_USERS_DIR);
    const KRVString client = krvConverted(converters[KRV_CONV_CODE_TO_JOB], kClientUsersDir);
    // remainder is dir without the server users prefix: for <users>ann/KR5250/K it is
    // ann/KR5250/K. An entry map1 then gets the key <client users>ann/KR5250/K/map1.
    KRVString remainder =
        dir.length() > server.length() ? dir.subString(server.length() + 1) : KRVString();
    KRVElementCursor cursor(found);
    for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) {
        KRVElement* e = cursor.element();
        if (e == nullptr)
            continue;
        const KRVString& entryName = e->getKey();
        // Listed entries carry the signed-on user as owner and are marked LISTED.
        list->emplace<FileEntry>(client + remainder + "/" + entryName, entryName, krvUser,
                                 FileEntry::LISTED);
    }
}

void KRPrefGetCGI::addCurrentValue(const KRVString& dir, const KRVString& current,
                                   KRVOwningElementList* list) {
    KRV_TRACE(0x2B0E);
    if (list == nullptr || current.length() == 0)
        return;
    const KRVString server = krvConverted(converters[KRV_CONV_CODE_TO_JOB], KRV_USERS_DIR);
    const KRVString client = krvConverted(converters[KRV_CONV_CODE_TO_JOB], kClientUsersDir);
    // dir is <users>/<user><kind>; a value names a file of such a list only as
    // <client users>/<owner><kind>/<name>, with no further '/' in the name.
    const KRVString remainder =
        dir.length() > server.length() ? dir.subString(server.length() + 1) : KRVString();
    // For remainder ann/KR5250/K the first '/' is at 4. A result of 0 means no '/', so no value
    // can name a file of this list.
    const unsigned userEnd = remainder.indexOf('/');
    if (userEnd == 0)
        return;
    // subString(4) gives /KR5250/K, and adding the slash gives /KR5250/K/.
    const KRVString kind = remainder.subString(userEnd) + "/";
    // The trailing comma lets parse cut the last item like the others: a,b becomes a,b, and yields
    // a, then b, until rest is empty.
    KRVString rest = current + ",";
    while (rest.length() != 0) {
        KRVString item;
        rest.parse(item, ',');
        // 0 is the NONE value and names no file. Items outside the client users directory are not
        // list files.
        if (item == "0" || !startsWith(item, client))
            continue;
        const KRVString path = item.subString(client.length() + 1);
        const unsigned ownerEnd = path.indexOf('/');
        // 0 means no '/' and 1 means an empty owner; both are skipped.
        if (ownerEnd <= 1)
            continue;
        const KRVString owner = path.subString(1, ownerEnd - 1);
        const KRVString tail = path.subString(ownerEnd);
        // Dot owners, another kind of list and an empty name are refused. For example,
        // bob/KR5250/C/x is refused while listing K.
        if (owner == "." || owner == ".." || !startsWith(tail, kind) ||
            tail.length() == kind.length()) {
            KRV_TRACE_POINT(0x2B0E, 1);
            continue;
        }
        const KRVString entryName = tail.subString(kind.length() + 1);
        // The owner's list directory by the link-free walk, the name asked of it
        // without following links: a value can make the page probe nothing else.
        KRVString listDir = server + owner + kind.subString(1, kind.length() - 1);
        DirInterface directory(listDir, converters[KRV_CONV_CODE_TO_JOB]);
        int rc = 0;
        // An owner directory that cannot be opened, or a name that directory lacks, drops the
        // item.
        if (directory.openDir(rc) != 1 || directory.entryExists(entryName, rc) != 1) {
            KRV_TRACE_POINT(0x2B0E, 2);
            continue;
        }
        directory.closeDir(rc);
        // The key is the item itself, the same form queryFiles gives a listed file. A listed entry
        // with that key gives way to this one, which is marked CURRENT and carries the item's
        // owner.
        list->replaceElementWithKey(
            std::make_unique<FileEntry>(item, entryName, owner, FileEntry::CURRENT));
    }
}
