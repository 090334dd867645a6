// Building the lists of users, groups and terminals with and without preferences.
#include "prefs/ObjectListsBase.h"

#include "containers/KRVOwningElementList.h"
#include "diag/KrvMessage.h"
#include "fs/DirInterface.h"
#include "fs/KRVFactory.h"
#include "fs/KrvFile.h"
#include "prefs/GroupInfo.h"
#include "prefs/KrvClientTypes.h"
#include "psa/KrvTrace.h"

namespace {

// Lists dirName with pattern; 0 when it could not be opened, -1 when it could not be
// read, else 1.
int listDirectory(const char* dirName, const char* pattern, Converter* converter,
                  KRVOwningElementList& entries, int& rc) {
    KRVString name(dirName);
    DirInterface dir(name, converter);
    // When opening fails there is nothing to close, and rc keeps the error openDir set.
    if (!dir.openDir(rc))
        return 0;
    // readDir fills entries with the names matching pattern. On failure the directory is closed
    // with a throwaway code, so rc still holds the read error.
    if (!dir.readDir(&entries, rc, KRVString(pattern))) {
        int ignored = 0;
        dir.closeDir(ignored);
        return -1;
    }
    int ignored = 0;
    dir.closeDir(ignored);
    return 1;
}

} // namespace

ObjectListsBase::ObjectListsBase(const KRVString& client, const KRVString& kind,
                                 Converter* converter)
    : client(client), kind(kind), withPrefs(200), noPrefs(200), converter(converter),
      candidates(200) {
    KRV_TRACE(0x2901);
}

ObjectListsBase::~ObjectListsBase() {
    KRV_TRACE(0x2902);
}

int ObjectListsBase::setObjectLists(error_code_struct& err, int& rc) {
    KRV_TRACE(0x2903);
    // The comparison is exact: "user" or "Group" falls through to the terminal lists.
    if (kind == "USER")
        return setUserLists(err, rc);
    if (kind == "GROUP")
        return setGroupLists(err, rc);
    return setTerminalLists(rc);
}

// Every builder calls this first, so a second build starts from empty sets and indexes with no
// split pending.
void ObjectListsBase::clearLists() {
    withPrefs.removeAll();
    noPrefs.removeAll();
    withPrefsIndex.clear();
    noPrefsIndex.clear();
    candidates.removeAll();
    candidateIndex.clear();
    entryNames.clear();
    pendingKind = nullptr;
}

int ObjectListsBase::prepare(const char* dirName, const char* objKind, int& rc) {
    KRV_TRACE(0x2904);
    int listed = 0;
    {
        // The element list is scoped so its entries are freed once their names are copied into
        // entryNames.
        KRVOwningElementList entries;
        listed = listDirectory(dirName, "*", converter, entries, rc);
        // The directory is asked once per name: index its entries once.
        entryNames.reserve(static_cast<size_t>(entries.numberOfElements()));
        KRVElementCursor c(entries);
        for (c.setToFirst(); c.isValid(); c.setToNext())
            entryNames.insert(std::string(c.element()->getKey().bytes()));
    }
    // On failure the names are dropped and pendingKind stays null. Both sets then stay empty, and
    // isSystemObj answers 0 for every name.
    if (listed != 1) {
        KRV_TRACE_POINT(0x2904, 1);
        KRV_TRACE_VALUE(rc);
        candidates.removeAll();
        entryNames.clear();
        return listed == 0 ? CUL_DIR_OPEN : CUL_DIR_READ;
    }
    // The candidate index is built here and not in classify, so isSystemObj can answer without any
    // file checks.
    const int total = candidates.numberOfElements();
    candidateIndex.reserve(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i)
        candidateIndex.emplace(candidates.stringAt(i), static_cast<size_t>(candidates.lengthAt(i)));
    // Set only after a successful listing, so classify works just on complete data.
    pendingKind = objKind;
    return CUL_NO_ERROR;
}

void ObjectListsBase::classify() const {
    // Null when nothing was prepared or the split is already done, so calls after the first do
    // nothing.
    if (pendingKind == nullptr)
        return;
    const KRVString kindText(pendingKind);
    pendingKind = nullptr;
    // Room for every name at once: growing by the set's fixed step is quadratic.
    const int total = candidates.numberOfElements();
    // increaseCapacity takes the extra room: total minus what is already allocated.
    withPrefs.increaseCapacity(total - withPrefs.allocatedEntries());
    noPrefs.increaseCapacity(total - noPrefs.allocatedEntries());
    withPrefsIndex.reserve(static_cast<size_t>(total));
    noPrefsIndex.reserve(static_cast<size_t>(total));
    for (int i = 0; i < total; ++i) {
        const char* text = candidates.stringAt(i);
        const int length = candidates.lengthAt(i);
        std::string key(text, static_cast<size_t>(length));
        // The set's texts live as long as the process, so the lists share them.
        if (entryNames.count(key) != 0 &&
            const_cast<ObjectListsBase*>(this)->hasPrefFile(
                KRVString(text, static_cast<unsigned>(length)), kindText) == 1) {
            // Both tests passed. For example, user "ann" with an entry "ann" and the client's file
            // lands here; an "ann" entry without that file goes to noPrefs, and so does a name
            // with no entry at all, which is never checked on disk.
            withPrefs.addString(text, candidates.valueAt(i), length);
            withPrefsIndex.insert(std::move(key));
        } else {
            noPrefs.addString(text, candidates.valueAt(i), length);
            noPrefsIndex.insert(std::move(key));
        }
    }
}

int ObjectListsBase::setUserLists(error_code_struct& err, int& rc) {
    KRV_TRACE(0x2905);
    clearLists();
    err.bytesAvailable = 0;
    const int result = getUserSet(candidates, err);
    if (result != 0) {
        KRV_TRACE_POINT(0x2905, 1);
        KRV_TRACE_VALUE(result);
        // Drops any names getUserSet added before it failed, so isSystemObj cannot see a partial
        // list.
        candidates.removeAll();
        return result;
    }
    return prepare(KRV_USERS_DIR, "USER", rc);
}

int ObjectListsBase::setGroupLists(error_code_struct& err, int& rc) {
    KRV_TRACE(0x2906);
    clearLists();
    err.bytesAvailable = 0;
    GroupInfo groups;
    const int result = groups.getGroupList(candidates, err);
    if (result != 0) {
        KRV_TRACE_POINT(0x2906, 1);
        KRV_TRACE_VALUE(result);
        candidates.removeAll();
        return result;
    }
    return prepare(KRV_GROUPS_DIR, "GROUP", rc);
}

int ObjectListsBase::setTerminalLists(int& rc) {
    KRV_TRACE(0x2907);
    clearLists();
    KRVOwningElementList entries;
    const int listed = listDirectory(KRV_TERMINALS_DIR, "*.krt", converter, entries, rc);
    if (listed != 1) {
        KRV_TRACE_POINT(0x2907, 1);
        KRV_TRACE_VALUE(rc);
        // Open and read failures share one code here, unlike the users and groups directories.
        return CUL_BOOTPTAB_ACCESS;
    }
    KRVElementCursor c(entries);
    for (c.setToFirst(); c.isValid(); c.setToNext()) {
        const std::string entry = std::string(c.element()->getKey().bytes());
        // Cut at the first ".krt": "ws1.krt" gives "ws1", and "a.krt.b.krt" gives "a".
        std::string name = entry.substr(0, entry.find(".krt"));
        // A file named just ".krt" names no terminal.
        if (name.empty())
            continue;
        // Terminals go straight into withPrefs and noPrefs stays empty. pendingKind stays null, so
        // classify leaves these sets alone.
        withPrefs.add(KRVString(name.data(), static_cast<unsigned>(name.size())));
        withPrefsIndex.insert(std::move(name));
    }
    return CUL_NO_ERROR;
}

int ObjectListsBase::hasPrefFile(const KRVString& name, const KRVString& kind) {
    KRV_TRACE(0x2908);
    // Such a name would lead out of the object's own directory.
    if (name.length() == 0 || name == "." || name == ".." || name.indexOfWithinSBCS('/') != 0) {
        KRV_TRACE_POINT(0x2908, 1);
        return 0;
    }
    const bool user = kind == "USER";
    // The object's path is the users or groups directory constant followed directly by the name.
    KRVString path = KRVString(user ? KRV_USERS_DIR : KRV_GROUPS_DIR) + name;
    const KrvClientType* type = krvClientType(client);
    // An unknown client counts as KRV_OBJFILE_NONE, so the test falls to the object's directory
    // itself.
    switch (type != nullptr ? type->objectFile : KRV_OBJFILE_NONE) {
    case KRV_OBJFILE_PREF:
        path += KRVString("/") + type->prefDir + "/pref";
        break;
    case KRV_OBJFILE_OWN:
        path += "/";
        path += name;
        path += user ? ".kru" : ".krg";
        break;
    case KRV_OBJFILE_STARTUP:
        path += "/startup.krv";
        break;
    case KRV_OBJFILE_ENVVARS:
        path += "/envvars.krv";
        break;
    case KRV_OBJFILE_ZOLTA:
        // No separator is added: group "ops" gives the groups directory plus "opsZOLTA".
        path += "ZOLTA";
        break;
    case KRV_OBJFILE_NONE:
        break;
    }
    KrvFilePtr file = KRVFactory::makeApplPrefFile(path, converter);
    int rc = 0;
    // Only a result of exactly 1 counts; any failure of the check reads as "no preference file".
    return file->fileExist(rc) == 1 ? 1 : 0;
}

void ObjectListsBase::getObjsWithPrefs(KrvStringSet& out) const {
    KRV_TRACE(0x2909);
    // Each getter runs classify first, so the file checks happen only on the first request after a
    // build.
    classify();
    out = withPrefs;
}

void ObjectListsBase::getObjsNoPrefs(KrvStringSet& out) const {
    KRV_TRACE(0x290A);
    classify();
    out = noPrefs;
}

void ObjectListsBase::getAllObjs(KrvStringSet& out) const {
    KRV_TRACE(0x290B);
    classify();
    out = withPrefs;
    // Objects without preferences are appended after those with them, each set in its own order.
    out.addAllFrom(noPrefs);
}

int ObjectListsBase::isObjWithPrefs(KRVString& name) {
    KRV_TRACE(0x290C);
    classify();
    // The name is compared through its bytes() text, so the match is exact and case-sensitive.
    return withPrefsIndex.count(std::string(name.bytes())) != 0 ? 1 : 0;
}

int ObjectListsBase::isObjNoPrefs(KRVString& name) {
    KRV_TRACE(0x290D);
    classify();
    return noPrefsIndex.count(std::string(name.bytes())) != 0 ? 1 : 0;
}

int ObjectListsBase::isSystemObj(KRVString& name) {
    KRV_TRACE(0x290E);
    const std::string key = std::string(name.bytes());
    // Users and groups are found in candidateIndex even before classify. Terminals are never
    // candidates, so they are found only through withPrefsIndex.
    if (candidateIndex.count(key) != 0)
        return 1;
    return withPrefsIndex.count(key) != 0 || noPrefsIndex.count(key) != 0 ? 1 : 0;
}
