// Directory listing over opendir/readdir with the one-star pattern rules.
#include "fs/DirInterface.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>

#include "containers/KRVElementList.h"
#include "fs/KrvDirWalk.h"
#include "fs/KrvFsText.h"
#include "fs/KrvInstallRoot.h"
#include "psa/KrvTrace.h"
#include "text/KrvConvertText.h"

namespace {

bool isDotEntry(const std::string& n) {
    return n == "." || n == "..";
}

// True when the entry is a symbolic link (asked of the directory when readdir
// does not tell the type).
bool isLink(DIR* dir, const struct dirent* e) {
    // readdir's d_type avoids a stat call; only file systems that report DT_UNKNOWN cost one.
    if (e->d_type != DT_UNKNOWN)
        return e->d_type == DT_LNK;
    struct stat st;
    // AT_SYMLINK_NOFOLLOW examines the link itself. A failed fstatat counts as not a link, so the
    // entry is kept.
    return fstatat(dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode);
}

bool endsWith(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// Decides one entry by the pattern rules documented in the header.
bool matches(const std::string& entry, const std::string& pattern) {
    // Only the first '*' is special: in "a*b*", the suffix "b*" is compared literally.
    const std::string::size_type star = pattern.find('*');
    if (star == std::string::npos) {
        if (isDotEntry(entry))
            return false;
        // The empty pattern lets every entry through except "." and "..".
        return pattern.empty() || entry == pattern;
    }
    const std::string prefix = pattern.substr(0, star);
    const std::string suffix = pattern.substr(star + 1);
    if (!prefix.empty()) {
        if (entry.compare(0, prefix.size(), prefix) != 0)
            return false;
        // Prefix and suffix may overlap: "ab*b" matches the entry "ab". The prefix "." with no
        // suffix keeps "." and "..".
        return suffix.empty() || endsWith(entry, suffix);
    }
    if (suffix.empty())
        return !isDotEntry(entry);
    return endsWith(entry, suffix);
}

} // namespace

DirObject::DirObject() : name() {
    KRV_TRACE(0x3400);
}

DirObject::DirObject(const KRVString& entryName) : name(entryName) {
    KRV_TRACE(0x3401);
}

DirObject::~DirObject() {
    KRV_TRACE(0x3402);
}

int DirObject::keyMatched(const KRVString& key) {
    KRV_TRACE(0x3403);
    return name == key ? 1 : 0;
}

KRVString& DirObject::getKey() {
    KRV_TRACE(0x3404);
    return name;
}

DirInterfaceBase::DirInterfaceBase(KRVString& name, Converter* conv)
    : dirName(name), handle(nullptr) {
    KRV_TRACE(0x3405);
    int rc = 0;
    // krvConvertOrKeep returns -1 when conversion fails; the unconverted name stays in dirName.
    if (krvConvertOrKeep(conv, dirName, rc) == -1) {
        KRV_TRACE_POINT(0x3405, 1);
        KRV_TRACE_VALUE(rc);
    }
    const std::string raw = std::string(dirName.bytes());
    // A name holding a NUL byte is not mapped onto the installation root; openDir later rejects it
    // with EINVAL.
    if (!krvfs::hasEmbeddedNul(raw))
        dirName = krvfs::textOf(krvRootPath(raw.c_str()));
}

DirInterfaceBase::~DirInterfaceBase() {
    KRV_TRACE(0x3406);
    if (handle != nullptr)
        closedir(handle);
}

int DirInterfaceBase::openDir(int& rc) {
    KRV_TRACE(0x3407);
    rc = 0;
    const std::string path = std::string(dirName.bytes());
    if (krvfs::hasEmbeddedNul(path)) {
        rc = EINVAL;
        return 0;
    }
    if (handle != nullptr)
        closedir(handle); // reopening must not leak the old stream
    handle = nullptr;
    // Opened by the link-free walk; a link at any level gives ELOOP or ENOTDIR.
    krvfs::DirFd fd;
    rc = krvfs::openDirectory(path, fd);
    if (rc == 0) {
        // On success, the stream now owns the descriptor, so fd gives it up. On failure, fd still
        // holds it.
        handle = fdopendir(fd.get());
        if (handle == nullptr)
            rc = errno;
        else
            fd.release();
    }
    if (handle == nullptr) {
        KRV_TRACE_POINT(0x3407, 1);
        KRV_TRACE_VALUE(rc);
        return 0;
    }
    return 1;
}

int DirInterfaceBase::closeDir(int& rc) {
    KRV_TRACE(0x3408);
    rc = 0;
    if (handle == nullptr)
        return 1;
    // The stream is gone after closedir whatever it reports; keeping it would
    // make the destructor close it twice.
    const int r = closedir(handle);
    handle = nullptr;
    if (r != 0) {
        rc = errno;
        return 0;
    }
    return 1;
}

int DirInterfaceBase::readDir(KRVElementList* list, int& rc, KRVString pattern) {
    KRV_TRACE(0x3409);
    rc = 0;
    if (handle == nullptr) {
        rc = EBADF;
        return 0;
    }
    if (list == nullptr) {
        rc = EINVAL;
        return 0;
    }
    const std::string pat = std::string(pattern.bytes());
    int err = 0;
    for (;;) {
        // Clearing errno separates the end of the directory (null with errno 0) from a read error
        // (null with errno set).
        errno = 0;
        const struct dirent* entry = readdir(handle);
        if (entry == nullptr) {
            err = errno;
            break;
        }
        const std::string entryName(entry->d_name);
        if (matches(entryName, pat) && !isLink(handle, entry))
            list->add(new DirObject(krvfs::textOf(entryName)));
    }
    // The rewind also runs after an error, so every call starts again at the first entry.
    rewinddir(handle);
    if (err != 0) {
        rc = err;
        KRV_TRACE_POINT(0x3409, 1);
        KRV_TRACE_VALUE(rc);
        return 0;
    }
    return 1;
}

int DirInterfaceBase::entryExists(const KRVString& entryName, int& rc) {
    KRV_TRACE(0x340D);
    rc = 0;
    if (handle == nullptr) {
        rc = EBADF;
        return 0;
    }
    const std::string n = std::string(entryName.bytes());
    // Rejecting '/' keeps the lookup to names directly in this directory; "." and ".." are not
    // reported as entries.
    if (n.empty() || isDotEntry(n) || n.find('/') != std::string::npos || krvfs::hasEmbeddedNul(n))
        return 0;
    struct stat st;
    if (fstatat(dirfd(handle), n.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        // ENOENT means the entry is missing, which is reported with rc 0, not as a failure.
        if (errno != ENOENT)
            rc = errno;
        return 0;
    }
    // A symbolic link counts as no entry, matching what readDir lists.
    return S_ISLNK(st.st_mode) ? 0 : 1;
}

KRVString DirInterfaceBase::getDirName() const {
    KRV_TRACE(0x340A);
    return dirName;
}

DirInterface::DirInterface(KRVString& name, Converter* conv) : DirInterfaceBase(name, conv) {
    KRV_TRACE(0x340B);
}

DirInterface::~DirInterface() {
    KRV_TRACE(0x340C);
}

int DirInterfaceBase::probeDir(int& rc) {
    rc = 0;
    if (handle == nullptr) {
        rc = EBADF;
        return 0;
    }
    errno = 0;
    // A null result with errno 0 is an empty directory, which counts as readable.
    const bool failed = readdir(handle) == nullptr && errno != 0;
    // errno is captured before rewinddir runs.
    rc = errno;
    rewinddir(handle);
    if (failed)
        return 0;
    rc = 0;
    return 1;
}
