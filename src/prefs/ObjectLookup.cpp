// Lookups of one user or group by name through the reentrant database calls.
#include "prefs/ObjectLookup.h"

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <vector>

#include "diag/KrvMessage.h"
#include "fs/DirInterface.h"
#include "prefs/ObjectListsBase.h"
#include "psa/KrvTrace.h"
#include "text/KRVString.h"

namespace {

// Errors the lookup calls give for "no such entry" with some NSS modules.
bool meansNotFound(int e) {
    return e == 0 || e == ENOENT || e == ESRCH || e == EBADF || e == EPERM;
}

// Runs call(buffer, size, result) with a buffer grown on ERANGE. Returns 0 with
// entry set (or null when not found), else the error number.
template <typename Entry, typename Call>
int lookup(Entry& entry, Entry*& found, std::vector<char>& buffer, Call call) {
    buffer.resize(1024);
    for (;;) {
        found = nullptr;
        const int e = call(&entry, buffer.data(), buffer.size(), &found);
        // Groups with many members need more room; a limit keeps a broken entry finite.
        if (e == ERANGE && buffer.size() < (1u << 24)) {
            buffer.resize(buffer.size() * 4);
            continue;
        }
        if (found != nullptr)
            return 0;
        return meansNotFound(e) ? 0 : e;
    }
}

int findUser(const std::string& name, struct passwd& pw, struct passwd*& found,
             std::vector<char>& buffer) {
    return lookup(pw, found, buffer, [&](struct passwd* p, char* b, size_t n, struct passwd** r) {
        return getpwnam_r(name.c_str(), p, b, n, r);
    });
}

int findGroup(const std::string& name, struct group& gr, struct group*& found,
              std::vector<char>& buffer) {
    return lookup(gr, found, buffer, [&](struct group* g, char* b, size_t n, struct group** r) {
        return getgrnam_r(name.c_str(), g, b, n, r);
    });
}

// The open and read checks of the list build, without reading the entries.
int checkDirectory(const char* dirName, Converter* converter, int& rc) {
    KRVString name(dirName);
    DirInterface dir(name, converter);
    if (!dir.openDir(rc))
        return CUL_DIR_OPEN;
    if (!dir.probeDir(rc)) {
        int ignored = 0;
        dir.closeDir(ignored);
        return CUL_DIR_READ;
    }
    int ignored = 0;
    dir.closeDir(ignored);
    return CUL_NO_ERROR;
}

} // namespace

int lookupObject(const KRVString& kind, const KRVString& name, Converter* converter,
                 error_code_struct& err, int& rc, int& found) {
    KRV_TRACE(0x4F01);
    rc = 0;
    found = 0;
    err.bytesAvailable = 0;
    const bool user = kind == "USER";
    const int dirResult = checkDirectory(user ? KRV_USERS_DIR : KRV_GROUPS_DIR, converter, rc);
    if (dirResult != CUL_NO_ERROR) {
        KRV_TRACE_POINT(0x4F01, 1);
        KRV_TRACE_VALUE(rc);
        return dirResult;
    }
    const std::string key = std::string(name.bytes());
    std::vector<char> buffer;
    const char* stored = nullptr;
    int e = 0;
    struct passwd pw;
    struct passwd* pwFound = nullptr;
    struct group gr;
    struct group* grFound = nullptr;
    if (user) {
        e = findUser(key, pw, pwFound, buffer);
        stored = pwFound != nullptr ? pwFound->pw_name : nullptr;
    } else {
        e = findGroup(key, gr, grFound, buffer);
        stored = grFound != nullptr ? grFound->gr_name : nullptr;
    }
    if (e != 0) {
        KRV_TRACE_POINT(0x4F01, 2);
        KRV_TRACE_VALUE(e);
        rc = e;
        return CUL_NO_ERROR;
    }
    // Directory services may match names without regard to case; the lists never do.
    found = stored != nullptr && key == stored ? 1 : 0;
    return CUL_NO_ERROR;
}

int isGroupMember(const KRVString& user, const KRVString& group) {
    KRV_TRACE(0x4F02);
    const std::string userName = std::string(user.bytes());
    const std::string groupName = std::string(group.bytes());
    std::vector<char> buffer;
    struct passwd pw;
    struct passwd* pwFound = nullptr;
    if (findUser(userName, pw, pwFound, buffer) == 0 && pwFound != nullptr &&
        userName == pwFound->pw_name) {
        // The primary group counts by the name its id maps to, as in the lists.
        const gid_t gid = pwFound->pw_gid;
        std::vector<char> groupBuffer;
        struct group gr;
        struct group* primary = nullptr;
        lookup(gr, primary, groupBuffer, [&](struct group* g, char* b, size_t n, struct group** r) {
            return getgrgid_r(gid, g, b, n, r);
        });
        if (primary != nullptr && groupName == primary->gr_name)
            return 1;
    }
    struct group gr;
    struct group* grFound = nullptr;
    if (findGroup(groupName, gr, grFound, buffer) != 0 || grFound == nullptr ||
        groupName != grFound->gr_name)
        return 0;
    for (char** m = grFound->gr_mem; m != nullptr && *m != nullptr; ++m) {
        if (userName == *m)
            return 1;
    }
    return 0;
}
