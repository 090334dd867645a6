// Link-free walk below the installation root: owning directory descriptors and the
// component-by-component open (and creation) of the directories of a file name.
#pragma once

#include <string>
#include <sys/stat.h>
#include <sys/types.h>

namespace krvfs {

// An open directory (or any) descriptor that closes itself. Move-only.
class DirFd {
public:
    DirFd() = default;
    explicit DirFd(int fd) : fd_(fd) {}
    ~DirFd();
    DirFd(DirFd&& other) noexcept : fd_(other.release()) {}
    DirFd& operator=(DirFd&& other) noexcept;
    DirFd(const DirFd&) = delete;
    DirFd& operator=(const DirFd&) = delete;

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Gives up ownership; the object becomes empty.
    int release();
    // Closes the held descriptor (if any) and takes fd.
    void reset(int fd = -1);

private:
    int fd_ = -1;
};

// Owner and mode of directories made by a walk. uid/gid -1 (the default) keep the
// process's own; the mode is set exactly (no umask).
struct MakeDirs {
    mode_t mode = 0705;
    uid_t uid = static_cast<uid_t>(-1);
    gid_t gid = static_cast<gid_t>(-1);
};

// A file name split for the *at calls: the descriptor of the directory holding it
// and the last component. noFollow is true when the name lies below the
// installation root; then no component, the last included, may be a link.
// Outside the root without directories to make, dir stays empty and leaf is the
// whole name (the *at calls then take AT_FDCWD).
struct ParentDir {
    DirFd dir;
    std::string leaf;
    bool noFollow = false;
    // The descriptor for the *at calls.
    int at() const;
};

// True when path (after root mapping) lies below the installation root, the root
// itself included; rel receives the part after the root, without leading '/'.
bool belowInstallRoot(const std::string& path, std::string& rel);

// Opens the directory holding path's last component (outside the root without make:
// nothing is opened, see ParentDir). Below the installation root
// each directory is opened from a descriptor of the root with
// O_DIRECTORY | O_NOFOLLOW: a link gives ELOOP (ENOTDIR when a component is some other
// file); a "." component is skipped and ".." is refused (EINVAL). Other names are
// resolved by the system as given (links followed), from "/" or the working
// directory. With make, a missing directory is made with mkdirat, opened again
// without following links, accepted only when it is a fresh empty directory owned by
// this process's user (else EPERM), and only then given its owner and mode through
// that descriptor. A name ending in '/' or with no last component: EISDIR.
// Returns 0 or the error number; out is filled only on success.
int openParent(const std::string& path, ParentDir& out, const MakeDirs* make = nullptr);

// Opens path itself as a directory by the same rules (the root itself allowed).
int openDirectory(const std::string& path, DirFd& out);

// fstatat of the last component; below the root without following links, and a
// link there is ELOOP. Returns 0 or the error number (ENOENT for a missing file or
// directory on the way).
int statName(const std::string& path, struct stat& st);

} // namespace krvfs
