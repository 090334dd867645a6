// Benchmark driver: "setup <root> <users>" writes a user database and an installation
// tree with one user directory per user; "run" builds the KR5250 user lists once
// (users from the process's user database, tree from KROVANE_ROOT) and prints sizes.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>

#include "containers/KrvStringSet.h"
#include "diag/KrvMessage.h"
#include "prefs/ObjectLists.h"
#include "text/KRVString.h"

namespace {

// True when the directory was made or the name already exists; EEXIST is also returned when the
// existing name is not a directory.
bool makeDir(const std::string& path) {
    return mkdir(path.c_str(), 0755) == 0 || errno == EEXIST;
}

// Writes passwd and group files into root and one directory per user under root/krv/users; returns
// 1 at the first failure.
int setup(const std::string& root, long users) {
    const std::string krv = root + "/krv";
    const std::string usersDir = krv + "/users";
    if (!makeDir(root) || !makeDir(krv) || !makeDir(usersDir))
        return 1;
    FILE* passwd = std::fopen((root + "/passwd").c_str(), "w");
    FILE* group = std::fopen((root + "/group").c_str(), "w");
    if (!passwd || !group)
        return 1;
    std::fprintf(passwd, "root:x:0:0:root:/root:/bin/sh\n");
    // Every generated user has primary group 100, the "users" entry written here.
    std::fprintf(group, "root:x:0:\nusers:x:100:\n");
    for (long i = 0; i < users; ++i) {
        const std::string name = "user" + std::to_string(i);
        // User i gets uid 10000 + i and home /home/user<i>; for example user3 has uid 10003.
        std::fprintf(passwd, "%s:x:%ld:100:%s:/home/%s:/bin/sh\n", name.c_str(), 10000 + i,
                     name.c_str(), name.c_str());
        const std::string dir = usersDir + "/" + name;
        if (!makeDir(dir))
            return 1;
        // Every second user has the application's preference file.
        if (i % 2 == 0) {
            if (!makeDir(dir + "/KR5250"))
                return 1;
            FILE* pref = std::fopen((dir + "/KR5250/pref").c_str(), "w");
            if (!pref)
                return 1;
            // The preference file holds only the FE FF mark, an empty UCS-2 file.
            std::fwrite("\xFE\xFF", 1, 2, pref);
            std::fclose(pref);
        }
    }
    std::fclose(passwd);
    std::fclose(group);
    return 0;
}

int run() {
    // Users come from whatever user database the process sees (for example one bind-mounted by
    // cgirun), and the tree from KROVANE_ROOT.
    ObjectLists lists("KR5250", "USER", nullptr);
    error_code_struct err{};
    int rc = 0;
    // Counts, result and rc are printed even when setObjectLists fails.
    const int result = lists.setObjectLists(err, rc);
    KrvStringSet with, without;
    lists.getObjsWithPrefs(with);
    lists.getObjsNoPrefs(without);
    // user1 has an odd index, so setup gave it a directory but no preference file.
    KRVString probe("user1");
    std::printf("result %d rc %d with %d without %d user1 %d\n", result, rc,
                with.numberOfElements(), without.numberOfElements(), lists.isSystemObj(probe));
    return result;
}

} // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    // setup needs exactly two more arguments; run ignores any extra ones.
    if (mode == "setup" && argc == 4)
        return setup(argv[2], std::atol(argv[3]));
    if (mode == "run")
        return run();
    std::fprintf(stderr, "usage: %s setup <root> <users> | run\n", argv[0]);
    return 2;
}
