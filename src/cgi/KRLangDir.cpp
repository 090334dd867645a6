// Walks the language directory from the installation root by descriptors, never following a link.
#include "cgi/KRLangDir.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>

#include "fs/KrvDirWalk.h"
#include "fs/KrvInstallRoot.h"

namespace {

// O_NOFOLLOW makes an open fail on a symbolic link and O_DIRECTORY on anything but a directory.
// O_CLOEXEC keeps the descriptors out of any program started later.
constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

bool onlyRootWrites(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == 0 &&
           (st.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

} // namespace

// The byte after the root prefix must be "/" or the end, so a sibling whose name only begins with
// the root's name is refused.
bool krvTrustedLangDir(const char* installPath) {
    const size_t n = sizeof(kKrvInstallRoot) - 1;
    if (installPath == nullptr || std::strncmp(installPath, kKrvInstallRoot, n) != 0 ||
        (installPath[n] != '/' && installPath[n] != '\0'))
        return false;
    const std::string root = krvRootPath(kKrvInstallRoot);
    krvfs::DirFd dir(open(root.c_str(), kDirFlags));
    if (!dir.valid())
        return false;
    bool trusted = onlyRootWrites(dir.get());
    bool first = true;
    const char* p = installPath + n;
    // Each component is opened with openat relative to the directory just checked, so the names
    // are resolved through the descriptors that passed. Empty and "." components are skipped, and
    // "krv" is refused only as the first component below the root.
    while (trusted && *p) {
        while (*p == '/')
            ++p;
        const char* end = p;
        while (*end && *end != '/')
            ++end;
        const std::string name(p, end);
        p = end;
        if (name.empty() || name == ".")
            continue;
        if (name == ".." || (first && name == "krv")) {
            trusted = false;
            break;
        }
        first = false;
        const int next = openat(dir.get(), name.c_str(), kDirFlags);
        // A component that is missing (ENOENT) ends the walk with the result so far. Any other
        // open failure gives false.
        if (next < 0) {
            if (errno != ENOENT)
                trusted = false;
            break;
        }
        dir.reset(next);
        trusted = onlyRootWrites(dir.get());
    }
    return trusted;
}
