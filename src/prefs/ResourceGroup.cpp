// Reading, merging and writing back the four preference levels of one application.
#include "prefs/ResourceGroup.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <string>

#include "fs/KRVFactory.h"
#include "fs/KrvFile.h"
#include "fs/KrvInstallPaths.h"
#include "fs/KrvReadLimit.h"
#include "prefs/Resource.h"
#include "psa/KrvTrace.h"
#include "text/KrvConversionException.h"

namespace krvprefs {

// Works on its own copy of the line. The subString calls take positions from 1, and colon 0 is
// refused. For "a: b", colon is 2, the name is "a" and the value " b" becomes "b". For ":x", colon
// is 1, the name is empty and the line is refused.
bool splitResourceLine(KRVString line, KRVString& name, KRVString& value) {
    line.stripTrailing();
    const unsigned colon = line.indexOfWithinSBCS(':');
    if (colon == 0)
        return false;
    name = line.subString(1, colon - 1);
    name.strip();
    if (name.length() == 0)
        return false;
    // A colon at the last position leaves nothing after it, so "a:" is still a resource line, with
    // an empty value.
    value = colon < line.length() ? line.subString(colon + 1, line.length() - colon) : KRVString();
    value.stripLeading();
    return true;
}

// With prefix "/krv/users/" and path "/krv/users/u1/prefs", the component runs to the next '/', so
// owner is "u1". A path equal to the prefix, a path with another start, "/krv/users//x" or
// "/krv/users/../x" yields empty.
KRVString ownerFromPath(const KRVString& path, const char* prefix) {
    const unsigned prefixLength = static_cast<unsigned>(std::strlen(prefix));
    const char* p = path;
    const unsigned length = path.length();
    if (length <= prefixLength || std::memcmp(p, prefix, prefixLength) != 0)
        return KRVString();
    unsigned end = prefixLength;
    while (end < length && p[end] != '/')
        ++end;
    // No '/' after the component: the path names a file in the directory itself.
    if (end >= length || end == prefixLength)
        return KRVString();
    KRVString owner(p + prefixLength, end - prefixLength);
    if (owner == "." || owner == "..")
        return KRVString();
    return owner;
}

} // namespace krvprefs

namespace {

// The view points into name's own bytes, so a key stored in byName lives only as long as the
// record it came from. Lookups may pass any name, but stored keys must come from a record.
std::string_view keyOf(const KRVString& name) {
    return name.bytes();
}

// Refuses a file too large to read (rc EFBIG); 0 also when its size is unknown.
// A level file opened for writing that does not exist yet has nothing to read.
int sizeAllowed(KrvFile& file, int& rc) {
    // size starts at 0, so a missing file passes the limit check as empty.
    int size = 0;
    if (!file.getFileSize(size, rc)) {
        if (rc != ENOENT)
            return 0;
        rc = 0;
    }
    if (size > kKrvMaxReadBytes) {
        rc = EFBIG;
        return 0;
    }
    return 1;
}


} // namespace

// cursor is built from resources, which the header declares before it, so the list exists when the
// cursor is bound to it.
ResourceGroup::ResourceGroup(const KRVString& client, const KRVString& controlFile,
                             const KRVString& xSystemFile, const KRVString& xGroupFile,
                             const KRVString& xUserFile, const KRVString& userExec,
                             Converter* nameConverter, Converter* readConverter,
                             Converter* writeConverter)
    : client(client), controlFile(controlFile), xSystemFile(xSystemFile), xGroupFile(xGroupFile),
      xUserFile(xUserFile), userExec(userExec), nameConverter(nameConverter),
      readConverter(readConverter), writeConverter(writeConverter), cursor(resources) {
    KRV_TRACE(0x2C01);
}

ResourceGroup::~ResourceGroup() {
    KRV_TRACE(0x2C02);
    // Level files still open are aborted first, so an uncommitted rewrite never replaces the old
    // files.
    cleanupFiles();
    // The index views the records' names: empty it before they go.
    byName.clear();
    resources.destroyAll();
}

Resource* ResourceGroup::findResource(const KRVString& name) const {
    KRV_TRACE(0x2C03);
    // Only the first record of a name is indexed, so later records of a repeated name are not
    // reachable from here.
    const auto it = byName.find(keyOf(name));
    return it == byName.end() ? nullptr : it->second;
}

bool ResourceGroup::reserveFor(const KRVString& text) {
    const char* p = text;
    // An upper bound on new names: "a: 1\nb: 2\n" counts 2 line feeds plus 1, three lines, though
    // it holds two. With 84,999 index entries those three go past kMaxRecords and the file is
    // refused.
    const size_t lines = static_cast<size_t>(std::count(p, p + text.length(), '\n')) + 1;
    // A 4 MiB file of very short lines would still make half a million records.
    if (byName.size() + lines > kMaxRecords)
        return false;
    // One rehash at most per file instead of one per doubling.
    byName.reserve(byName.size() + lines);
    return true;
}

Resource* ResourceGroup::append(const KRVString& name, const KRVString& controlValue) {
    // The record goes into the list first, since the index key must view the name stored in it.
    // emplace on byName does nothing when the name is already indexed, which keeps the earliest
    // record.
    Resource* r = resources.emplace<Resource>(name, controlValue);
    byName.emplace(keyOf(r->getName()), r);
    return r;
}

Resource* ResourceGroup::findOrAppend(const KRVString& name) {
    KRV_TRACE(0x2C04);
    Resource* r = findResource(name);
    return r != nullptr ? r : append(name, KRVString());
}

int ResourceGroup::readWhole(KrvFile& file, KRVString& text, int& rc) {
    // The size check runs before any byte is read, so an oversize file fails with rc EFBIG unread.
    if (!sizeAllowed(file, rc))
        return 0;
    int bytesRead = 0;
    try {
        return file.readAllFile(text, bytesRead, rc);
    } catch (const KrvConversionException& e) {
        // Values read with substitutions would be shown (and saved back) altered.
        lossyFile = e.getConvFile();
        rc = EILSEQ;
        return 0;
    }
}

int ResourceGroup::openLevel(KrvFilePtr& file, const KRVString& fileName, unsigned groupAuth,
                             unsigned otherAuth, const KRVString& owner, ownertype ownerType,
                             bool write, KRVString& text, int& rc) {
    KRV_TRACE(0x2C05);
    // A new file object on each call, held by the member passed in. After a failed open or read it
    // is left set, and the caller's cleanupFiles aborts and releases it.
    file = KRVFactory::makeApplPrefFile(fileName, nameConverter);
    file->setConverters(readConverter, writeConverter);
    // Only the write branch passes the owner, owner type and access values; a read-only open
    // passes none of them.
    const int opened =
        write ? file->openFile(READWRITE, rc, YES, YES, RWXACCESS, groupAuth, otherAuth, owner,
                               ownerType)
              : file->openFile(READONLY, rc, NO, NO, NOACCESS, NOACCESS, NOACCESS, KRVString(),
                               NO_OWNER);
    if (!opened && !write && rc == ENOENT) {
        // Only read: a missing file or directory is an empty level, and stays missing.
        rc = 0;
        file.reset();
        return 1;
    }
    if (!opened) {
        KRV_TRACE_POINT(0x2C05, 1);
        KRV_TRACE_VALUE(rc);
        return 0;
    }
    // Returning -1 rather than 0 lets readResourceData tell a read failure (CRS_*_READ) from an
    // open failure (CRS_*_OPEN).
    if (!readWhole(*file, text, rc)) {
        KRV_TRACE_POINT(0x2C05, 2);
        KRV_TRACE_VALUE(rc);
        return -1;
    }
    // Only read: released at once (which discards, as nothing was written).
    if (!write)
        file.reset();
    return 1;
}

void ResourceGroup::setWrittenLevels(unsigned levels) {
    // Bits outside LEVEL_ALL are dropped, so 0x0F keeps 7. It must be called before
    // readResourceData, which reads writtenLevels as it opens each level.
    writtenLevels = levels & LEVEL_ALL;
}

int ResourceGroup::readResourceData(int& rc) {
    KRV_TRACE(0x2C06);
    rc = 0;
    lossyFile = KRVString();
    // Level files of an earlier read would otherwise be lost while still open.
    cleanupFiles();

    // Released on every return; releasing discards, as nothing is written to it.
    KrvFilePtr control = KRVFactory::makeApplPrefFile(controlFile, nameConverter);
    control->setConverters(readConverter, writeConverter);
    if (!control->openFile(READONLY, rc, NO, NO, NOACCESS, NOACCESS, NOACCESS, KRVString(),
                           NO_OWNER)) {
        KRV_TRACE_POINT(0x2C06, 1);
        KRV_TRACE_VALUE(rc);
        return CRS_CONTROL_OPEN;
    }
    KRVString text;
    if (!readWhole(*control, text, rc)) {
        KRV_TRACE_POINT(0x2C06, 2);
        KRV_TRACE_VALUE(rc);
        return CRS_CONTROL_READ;
    }
    // Every control line makes a record; a repeated name is found first by lookups.
    if (!reserveFor(text)) {
        rc = EFBIG;
        KRV_TRACE_POINT(0x2C06, 3);
        return CRS_CONTROL_READ;
    }
    controlNames.clear();
    krvprefs::forEachResourceLine(text, [this](const KRVString& name, const KRVString& value) {
        append(name, value);
        controlNames.emplace(name.bytes());
    });
    int closeRc = 0;
    control->closeFile(closeRc);
    control.reset();

    if (xSystemFile.length() != 0) {
        // Reset before each level: a missing read-only file returns without touching text, which
        // would otherwise still hold the previous file's text.
        text = KRVString();
        const int r = openLevel(systemFile, xSystemFile, RXACCESS, RXACCESS, KRVString("root"),
                                SYSTEM_OWNER, (writtenLevels & LEVEL_SYSTEM) != 0, text, rc);
        if (r != 1) {
            cleanupFiles();
            return r == 0 ? CRS_SYSTEM_OPEN : CRS_SYSTEM_READ;
        }
        if (!reserveFor(text)) {
            rc = EFBIG;
            cleanupFiles();
            return CRS_SYSTEM_READ;
        }
        systemText = text;
        krvprefs::forEachResourceLine(text, [this](const KRVString& name, const KRVString& value) {
            // A repeated name in one level keeps the value of its last line, the same value
            // readValues takes as the read value. A name first met here is appended after all
            // earlier records.
            findOrAppend(name)->setSystemValue(value);
        });
    }
    if (xGroupFile.length() != 0) {
        text = KRVString();
        const int r =
            openLevel(groupFile, xGroupFile, RXACCESS, RXACCESS,
                      krvprefs::ownerFromPath(xGroupFile, KRV_GROUPS_DIR), GROUP_OWNER,
                      (writtenLevels & LEVEL_GROUP) != 0, text, rc);
        if (r != 1) {
            cleanupFiles();
            return r == 0 ? CRS_GROUP_OPEN : CRS_GROUP_READ;
        }
        if (!reserveFor(text)) {
            rc = EFBIG;
            cleanupFiles();
            return CRS_GROUP_READ;
        }
        groupText = text;
        krvprefs::forEachResourceLine(text, [this](const KRVString& name, const KRVString& value) {
            findOrAppend(name)->setGroupValue(value);
        });
    }
    if (xUserFile.length() != 0) {
        text = KRVString();
        const int r =
            openLevel(userFile, xUserFile, NOACCESS, NOACCESS,
                      krvprefs::ownerFromPath(xUserFile, KRV_USERS_DIR), USER_OWNER,
                      (writtenLevels & LEVEL_USER) != 0, text, rc);
        if (r != 1) {
            cleanupFiles();
            return r == 0 ? CRS_USER_OPEN : CRS_USER_READ;
        }
        if (!reserveFor(text)) {
            rc = EFBIG;
            cleanupFiles();
            return CRS_USER_READ;
        }
        userText = text;
        krvprefs::forEachResourceLine(text, [this](const KRVString& name, const KRVString& value) {
            findOrAppend(name)->setUserValue(value);
        });
    }
    return CRS_NO_ERROR;
}

namespace {

// The last value each name has in a level text: the value the level was read with.
std::map<std::string, std::string> readValues(const KRVString& text) {
    // Later lines overwrite earlier ones, so "a: 1\na: 2" gives a -> "2".
    std::map<std::string, std::string> values;
    krvprefs::forEachResourceLine(text, [&values](const KRVString& name, const KRVString& value) {
        values[std::string(name.bytes())] =
            std::string(value.bytes());
    });
    return values;
}

} // namespace

int ResourceGroup::writeLevel(KrvFile& file, const KRVString& readText,
                              const KRVString& (Resource::*value)() const, int& rc) {
    // Hand-kept lines (comments, blank lines) and the lines of unchanged resources
    // stay as they were; a changed resource is written where it stood first. The
    // text is converted and written in one piece.
    const std::map<std::string, std::string> before = readValues(readText);
    // done holds every name already handled, so a changed name is written once, at its first line,
    // and the append pass skips it.
    std::set<std::string> done;
    std::string out;
    auto append = [&out](const KRVString& name, const KRVString& v) {
        out.append(name.bytes());
        out += ": ";
        out.append(v.bytes());
        out += '\n';
    };
    const char* p = readText;
    const unsigned len = readText.length();
    unsigned start = 0;
    while (start < len) {
        unsigned end = start;
        while (end < len && p[end] != '\n')
            ++end;
        // A kept line is copied with its line feed; a last line without one is copied without one.
        const unsigned lineEnd = end < len ? end + 1 : end; // the line feed kept
        KRVString line(p + start, end - start);
        const unsigned lineStart = start;
        start = end + 1;
        KRVString name, old;
        // Non-resource lines, blank ones and those with no ':' included, go out byte for byte.
        if (!krvprefs::splitResourceLine(line, name, old)) {
            out.append(p + lineStart, lineEnd - lineStart);
            continue;
        }
        const std::string key(name.bytes());
        const Resource* r = findResource(name);
        // A name whose record was deleted counts as empty, so its lines are dropped unless the
        // level read it as empty too.
        const KRVString now = r != nullptr ? (r->*value)() : KRVString();
        const auto was = before.find(key);
        // Compared with the last read value. For "a: 1\na: 2" and a current value 2, both lines
        // are copied. With current value 3, "a: 3" replaces the first line and the second is
        // dropped.
        if (was != before.end() &&
            std::string(now.bytes()) == was->second) {
            out.append(p + lineStart, lineEnd - lineStart);
            continue;
        }
        // The name is marked done even when its value is now empty, so every one of its lines is
        // dropped.
        if (!done.insert(key).second || now.length() == 0)
            continue;
        append(name, now);
    }
    // A last line kept without its line feed: the next line starts anew.
    bool openLine = !out.empty() && out.back() != '\n';
    KRVElementCursor c(resources);
    for (c.setToFirst(); c.isValid(); c.setToNext()) {
        const Resource* r = static_cast<const Resource*>(c.element());
        const KRVString& now = (r->*value)();
        const std::string key(r->getName().bytes());
        // Only names the read text lacked are appended. A name repeated in the list is written
        // once, with the value of its first record that has one.
        if (now.length() == 0 || before.count(key) != 0 || !done.insert(key).second)
            continue;
        if (openLine)
            out += '\n';
        openLine = false;
        append(r->getName(), now);
    }
    if (out.empty())
        return 1;
    KRVString text(out.data(), static_cast<unsigned>(out.size()));
    int written = 0;
    return file.writeFile(text, written, rc);
}

int ResourceGroup::updateXServerFiles(int& rc) {
    KRV_TRACE(0x2C07);
    rc = 0;
    // Every write comes before any close, so a write failure returns with no level committed. A
    // close failure after an earlier close leaves that earlier level committed.
    if (systemFile && !writeLevel(*systemFile, systemText, &Resource::getSystemValue, rc))
        return CRS_SYSTEM_WRITE;
    if (groupFile && !writeLevel(*groupFile, groupText, &Resource::getGroupValue, rc))
        return CRS_GROUP_WRITE;
    if (userFile && !writeLevel(*userFile, userText, &Resource::getUserValue, rc))
        return CRS_USER_WRITE;
    if (systemFile) {
        if (!systemFile->closeFile(rc))
            return CRS_SYSTEM_CLOSE;
        // Released only after a successful close; on failure it stays set, for cleanupFiles or the
        // destructor to abort.
        systemFile.reset();
    }
    if (groupFile) {
        if (!groupFile->closeFile(rc))
            return CRS_GROUP_CLOSE;
        groupFile.reset();
    }
    if (userFile) {
        if (!userFile->closeFile(rc))
            return CRS_USER_CLOSE;
        userFile.reset();
    }
    return CRS_NO_ERROR;
}

void ResourceGroup::cleanupFiles() {
    KRV_TRACE(0x2C08);
    for (KrvFilePtr* f : {&systemFile, &groupFile, &userFile}) {
        if (!*f)
            continue;
        int rc = 0;
        (*f)->closeFileAbort(rc);
        f->reset();
    }
    systemText = groupText = userText = KRVString();
}

const KRVString& ResourceGroup::getClient() const {
    KRV_TRACE(0x2C09);
    return client;
}

const KRVString& ResourceGroup::getControlFile() const {
    KRV_TRACE(0x2C0A);
    return controlFile;
}

const KRVString& ResourceGroup::getXSystemFile() const {
    KRV_TRACE(0x2C0B);
    return xSystemFile;
}

const KRVString& ResourceGroup::getXGroupFile() const {
    KRV_TRACE(0x2C0C);
    return xGroupFile;
}

const KRVString& ResourceGroup::getXUserFile() const {
    KRV_TRACE(0x2C0D);
    return xUserFile;
}

const KRVString& ResourceGroup::getUserExec() const {
    KRV_TRACE(0x2C0E);
    return userExec;
}

KRVElementList& ResourceGroup::getResources() const {
    KRV_TRACE(0x2C0F);
    return resources;
}

int ResourceGroup::isControlResource(const KRVString& name) const {
    // Answered from controlNames, not the list or the index: a deleted control record's name still
    // gives 1, and a name added by a set call gives 0.
    return controlNames.count(std::string(name.bytes())) != 0 ? 1 : 0;
}

KRVString ResourceGroup::getControlResourceValue(const KRVString& name) const {
    KRV_TRACE(0x2C10);
    const Resource* r = findResource(name);
    return r ? r->getControlValue() : KRVString();
}

KRVString ResourceGroup::getSystemResourceValue(const KRVString& name) const {
    KRV_TRACE(0x2C11);
    const Resource* r = findResource(name);
    return r ? r->getSystemValue() : KRVString();
}

KRVString ResourceGroup::getGroupResourceValue(const KRVString& name) const {
    KRV_TRACE(0x2C12);
    const Resource* r = findResource(name);
    return r ? r->getGroupValue() : KRVString();
}

KRVString ResourceGroup::getUserResourceValue(const KRVString& name) const {
    KRV_TRACE(0x2C13);
    const Resource* r = findResource(name);
    return r ? r->getUserValue() : KRVString();
}

KRVString ResourceGroup::getCurrentResourceValue(const KRVString& name) const {
    KRV_TRACE(0x2C14);
    const Resource* r = findResource(name);
    if (r == nullptr)
        return KRVString();
    // Empty means not set. With user "", group "blue" and system "red", the result is "blue".
    if (r->getUserValue().length() != 0)
        return r->getUserValue();
    if (r->getGroupValue().length() != 0)
        return r->getGroupValue();
    if (r->getSystemValue().length() != 0)
        return r->getSystemValue();
    return r->getControlValue();
}

int ResourceGroup::setSystemResourceValue(const KRVString& name, KRVString& value) {
    KRV_TRACE(0x2C15);
    // An empty value is stored as given; when the level is written back, writeLevel drops that
    // name's lines.
    findOrAppend(name)->setSystemValue(value);
    return 1;
}

int ResourceGroup::setGroupResourceValue(const KRVString& name, KRVString& value) {
    KRV_TRACE(0x2C16);
    findOrAppend(name)->setGroupValue(value);
    return 1;
}

int ResourceGroup::setUserResourceValue(const KRVString& name, KRVString& value) {
    KRV_TRACE(0x2C17);
    findOrAppend(name)->setUserValue(value);
    return 1;
}

int ResourceGroup::deleteResource(const KRVString& name) {
    KRV_TRACE(0x2C18);
    // A copy: name may be the record's own, which is deleted below.
    const KRVString key(name);
    Resource* r = findResource(key);
    if (r == nullptr)
        return 0;
    // The index views r's name: drop the entry while r lives.
    byName.erase(keyOf(key));
    // Invalidated before the destroy so the cursor never refers to the deleted record; it is then
    // reused for the search below.
    cursor.invalidate();
    const int removed = resources.destroyElementWithKey(key);
    // A repeated control line of the same name now comes first.
    if (resources.locateElementWithKey(key, cursor)) {
        Resource* next = static_cast<Resource*>(cursor.element());
        byName.emplace(keyOf(next->getName()), next);
    }
    return removed;
}

void ResourceGroup::printResources() {
    KRV_TRACE(0x2C19);
    std::printf("Starting printResources...\n");
    std::printf("Number of resources: %d\n", resources.numberOfElements());
    KRVElementCursor c(resources);
    int n = 1;
    for (c.setToFirst(); c.isValid(); c.setToNext(), ++n) {
        // A copy used for lookups by name, so for a repeated name each entry prints the first
        // record's values.
        const KRVString name = static_cast<Resource*>(c.element())->getName();
        std::printf("Resource %d: %s\n", n, static_cast<char*>(name));
        std::printf("  Control Value: %s\n", static_cast<char*>(getControlResourceValue(name)));
        std::printf("  System Value: %s\n", static_cast<char*>(getSystemResourceValue(name)));
        std::printf("  Group Value: %s\n", static_cast<char*>(getGroupResourceValue(name)));
        std::printf("  User Value: %s\n", static_cast<char*>(getUserResourceValue(name)));
        std::printf("  Current Value: %s\n", static_cast<char*>(getCurrentResourceValue(name)));
    }
}
