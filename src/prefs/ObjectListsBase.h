// Users, groups or terminals known to the system for one client application, split
// into those that have its preference file and those that do not.
#pragma once

#include <string>
#include <unordered_set>

#include "containers/KrvStringSet.h"
#include "fs/KrvInstallPaths.h"
#include "text/KRVString.h"

class Converter;
struct error_code_struct;

// Return codes of the list builders (the CUL codes).
enum : int {
    CUL_NO_ERROR = 0,
    CUL_DIR_OPEN = 50,        // users or groups directory cannot be opened
    CUL_DIR_READ = 51,        // users or groups directory cannot be read
    CUL_BOOTPTAB_ACCESS = 60, // station configuration directory cannot be opened or read
};

// Names in the sets are compared exactly (case-sensitive). Membership questions go
// through hash indexes built with the lists, so they cost no scan of the sets.
// Users and groups are split into the two sets only when a caller first asks for
// them: isSystemObj needs just the names, and one file check per name dominates on
// large sites.
// Delete through the concrete class (the destructor is not virtual).
class ObjectListsBase {
public:
    // client decides which preference file counts ("KR5250", "KR3270", "VEZOR",
    // "ROZ", "TERMINAL", ...); kind is "USER", "GROUP" or anything else for
    // terminals. The converter (not owned, may be null) converts file names.
    ObjectListsBase(const KRVString& client, const KRVString& kind, Converter* converter);

    // By kind: "USER" setUserLists, "GROUP" setGroupLists, else setTerminalLists(rc).
    // Returns their code.
    int setObjectLists(error_code_struct& err, int& rc);

    // Every login name (getUserSet) with an entry of exactly that name in the users
    // directory and the client's preference file in it goes to the objects with
    // preferences, every other to those without; database order is kept. A non-zero
    // getUserSet result is returned at once. CUL_DIR_OPEN / CUL_DIR_READ with rc =
    // errno when the directory cannot be listed (the sets are then empty).
    // err.bytesAvailable is set to 0 first.
    virtual int setUserLists(error_code_struct& err, int& rc);
    // Every "<name>.krt" entry of the station configuration directory gives terminal
    // <name> (up to the first ".krt"), all with preferences; an entry named just
    // ".krt" gives no terminal. CUL_BOOTPTAB_ACCESS (rc = errno) when the directory
    // cannot be opened or read.
    virtual int setTerminalLists(int& rc);
    // As setUserLists with the group database and the groups directory.
    virtual int setGroupLists(error_code_struct& err, int& rc);
    // Adds every login name of the user database to users; 0 on success.
    virtual int getUserSet(KrvStringSet& users, error_code_struct& err) = 0;
    // 1 when the client's preference file exists for the user (kind "USER") or group
    // (any other kind) name, else 0. A name that is empty, "." or "..", or holds a '/'
    // is never an object of its own and gives 0 without touching the file system.
    virtual int hasPrefFile(const KRVString& name, const KRVString& kind);

    // out := copy of the objects with preferences / without preferences.
    void getObjsWithPrefs(KrvStringSet& out) const;
    void getObjsNoPrefs(KrvStringSet& out) const;
    // out := the objects with preferences followed by those without.
    void getAllObjs(KrvStringSet& out) const;
    // 1 when name is in that set, else 0.
    int isObjWithPrefs(KRVString& name);
    int isObjNoPrefs(KRVString& name);
    // 1 when name is in either set (the object exists on the system).
    int isSystemObj(KRVString& name);

    const KRVString& getClient() const { return client; }
    const KRVString& getKind() const { return kind; }

protected:
    ~ObjectListsBase();
    ObjectListsBase(const ObjectListsBase&) = delete;
    ObjectListsBase& operator=(const ObjectListsBase&) = delete;

private:
    // Shared by setUserLists and setGroupLists: lists dirName and keeps the names of
    // candidates and the directory's entries for classify.
    int prepare(const char* dirName, const char* objKind, int& rc);
    // Splits the pending names into withPrefs and noPrefs (once); the sets it fills
    // are a cache of the lists, hence mutable.
    void classify() const;
    void clearLists();

    KRVString client;
    KRVString kind;
    mutable KrvStringSet withPrefs;
    mutable KrvStringSet noPrefs;
    Converter* converter;
    mutable std::unordered_set<std::string> withPrefsIndex;
    mutable std::unordered_set<std::string> noPrefsIndex;
    // Users or groups not yet split: all names in database order, their index, the
    // directory's entry names and the kind passed to hasPrefFile (null when none).
    KrvStringSet candidates;
    std::unordered_set<std::string> candidateIndex;
    std::unordered_set<std::string> entryNames;
    mutable const char* pendingKind = nullptr;
};
