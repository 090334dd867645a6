// Directory walk by descriptors: below the installation root no component is
// resolved through a link, and a directory is given away only through the descriptor
// of the fresh directory this process just made.
#include "fs/KrvDirWalk.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "fs/KrvInstallRoot.h"

namespace krvfs {

DirFd::~DirFd() {
    reset();
}

DirFd& DirFd::operator=(DirFd&& other) noexcept {
    if (this != &other)
        reset(other.release());
    return *this;
}

int DirFd::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

void DirFd::reset(int fd) {
    if (fd_ >= 0)
        close(fd_);
    fd_ = fd;
}

int ParentDir::at() const {
    return dir.valid() ? dir.get() : AT_FDCWD;
}

namespace {

constexpr int kDirFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

std::string installRoot() {
    std::string root = krvRootPath(kKrvInstallRoot);
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root;
}

std::vector<std::string> components(const std::string& rel) {
    std::vector<std::string> out;
    std::string::size_type pos = 0;
    while (pos <= rel.size()) {
        std::string::size_type slash = rel.find('/', pos);
        if (slash == std::string::npos)
            slash = rel.size();
        if (slash > pos)
            out.push_back(rel.substr(pos, slash - pos));
        pos = slash + 1;
    }
    return out;
}

// True when fd is a directory this process's user owns that holds no entries.
bool isFreshDirectory(int fd) {
    struct stat st;
    // No link-count test: some file systems count 1 for every directory.
    if (fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid())
        return false;
    const int copy = dup(fd);
    if (copy < 0)
        return false;
    DIR* d = fdopendir(copy);
    if (d == nullptr) {
        close(copy);
        return false;
    }
    bool empty = true;
    while (const struct dirent* e = readdir(d)) {
        const std::string n(e->d_name);
        if (n != "." && n != "..") {
            empty = false;
            break;
        }
    }
    closedir(d);
    return empty;
}

// Makes name in dir and gives it owner and mode through its own descriptor.
int makeDirectory(int dir, const std::string& name, const MakeDirs& make, DirFd& out) {
    if (mkdirat(dir, name.c_str(), 0700) != 0)
        return errno;
    // Between mkdirat and this open the parent's owner may swap the name: only the
    // fresh directory itself is accepted.
    DirFd fresh(openat(dir, name.c_str(), kDirFlags | O_NOFOLLOW));
    if (!fresh.valid())
        return errno;
    if (!isFreshDirectory(fresh.get()))
        return EPERM; // something else took its place: never give that away
    if ((make.uid != static_cast<uid_t>(-1) || make.gid != static_cast<gid_t>(-1)) &&
        fchown(fresh.get(), make.uid, make.gid) != 0)
        return errno;
    if (fchmod(fresh.get(), make.mode) != 0)
        return errno;
    out = std::move(fresh);
    return 0;
}

// Opens comps[0..count) one by one from start.
int openChain(DirFd start, const std::vector<std::string>& comps, size_t count, bool noFollow,
              const MakeDirs* make, DirFd& out) {
    DirFd cur = std::move(start);
    for (size_t i = 0; i < count; ++i) {
        const std::string& c = comps[i];
        if (c == ".")
            continue;
        if (noFollow && c == "..")
            return EINVAL;
        DirFd next(openat(cur.get(), c.c_str(), kDirFlags | (noFollow ? O_NOFOLLOW : 0)));
        if (!next.valid()) {
            int err = errno;
            if (err == ENOENT && make != nullptr) {
                err = makeDirectory(cur.get(), c, *make, next);
                // Made meanwhile by someone else: open what is there now, by the rules.
                if (err == EEXIST && !next.valid()) {
                    next.reset(openat(cur.get(), c.c_str(),
                                      kDirFlags | (noFollow ? O_NOFOLLOW : 0)));
                    err = next.valid() ? 0 : errno;
                }
            }
            if (err != 0)
                return err;
        }
        cur = std::move(next);
    }
    out = std::move(cur);
    return 0;
}

struct Split {
    DirFd start;
    std::vector<std::string> comps;
    bool noFollow = false;
};

int split(const std::string& path, Split& s) {
    if (path.empty())
        return ENOENT;
    std::string rel;
    if (belowInstallRoot(path, rel)) {
        s.noFollow = true;
        s.start.reset(open(installRoot().c_str(), kDirFlags));
        s.comps = components(rel);
    } else {
        s.start.reset(open(path[0] == '/' ? "/" : ".", kDirFlags));
        s.comps = components(path);
    }
    return s.start.valid() ? 0 : errno;
}

} // namespace

bool belowInstallRoot(const std::string& path, std::string& rel) {
    const std::string root = installRoot();
    if (root == "/") {
        if (path.empty() || path[0] != '/')
            return false;
        rel = path.substr(1);
        return true;
    }
    if (path.compare(0, root.size(), root) != 0)
        return false;
    if (path.size() == root.size()) {
        rel.clear();
        return true;
    }
    if (path[root.size()] != '/')
        return false;
    rel = path.substr(root.size() + 1);
    return true;
}

int openParent(const std::string& path, ParentDir& out, const MakeDirs* make) {
    if (!path.empty() && path.back() == '/')
        return EISDIR;
    std::string rel;
    if (make == nullptr && !path.empty() && !belowInstallRoot(path, rel)) {
        // Outside the installation the name stays whole, resolved by the system.
        out.dir.reset();
        out.leaf = path;
        out.noFollow = false;
        return 0;
    }
    Split s;
    if (const int err = split(path, s))
        return err;
    if (s.comps.empty())
        return EISDIR;
    const std::string leaf = s.comps.back();
    if (s.noFollow && (leaf == "." || leaf == ".."))
        return EINVAL;
    DirFd dir;
    if (const int err =
            openChain(std::move(s.start), s.comps, s.comps.size() - 1, s.noFollow, make, dir))
        return err;
    out.dir = std::move(dir);
    out.leaf = leaf;
    out.noFollow = s.noFollow;
    return 0;
}

int openDirectory(const std::string& path, DirFd& out) {
    std::string rel;
    if (!path.empty() && !belowInstallRoot(path, rel)) {
        out.reset(open(path.c_str(), kDirFlags));
        return out.valid() ? 0 : errno;
    }
    Split s;
    if (const int err = split(path, s))
        return err;
    return openChain(std::move(s.start), s.comps, s.comps.size(), s.noFollow, nullptr, out);
}

int statName(const std::string& path, struct stat& st) {
    std::string rel;
    if (!belowInstallRoot(path, rel))
        return stat(path.c_str(), &st) == 0 ? 0 : errno;
    ParentDir p;
    if (const int err = openParent(path, p)) {
        // The root itself (no last component) is stated as a directory.
        if (err != EISDIR)
            return err;
        DirFd d;
        if (const int e = openDirectory(path, d))
            return e;
        return fstat(d.get(), &st) == 0 ? 0 : errno;
    }
    if (fstatat(p.dir.get(), p.leaf.c_str(), &st, p.noFollow ? AT_SYMLINK_NOFOLLOW : 0) != 0)
        return errno;
    return p.noFollow && S_ISLNK(st.st_mode) ? ELOOP : 0;
}

} // namespace krvfs
