// Common platform file operations: reading the old file, writing the new file and
// putting it in the old one's place on commit.
#include "fs/KrvFileImpl.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "fs/KrvFsText.h"
#include "fs/KrvInstallRoot.h"
#include "fs/KrvNewFileRecord.h"
#include "psa/KrvTrace.h"

namespace {

// Makes a rename in parent durable: the held directory, or outside the installation
// the directory of name.
int syncDirectory(const krvfs::ParentDir& parent, const std::string& name) {
    // Below the root the directory descriptor held since openFile is synced. Otherwise the
    // directory comes from the name: "a/b/c" gives "a/b", "/c" gives "/", and "c" gives ".".
    if (parent.dir.valid())
        return fsync(parent.dir.get());
    const std::string::size_type slash = name.rfind('/');
    const std::string dir =
        slash == std::string::npos ? "." : slash == 0 ? "/" : name.substr(0, slash);
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int r = fsync(fd);
    // errno is saved across close, so the caller reads the error of fsync and not of close.
    const int saved = errno;
    close(fd);
    errno = saved;
    return r;
}

KRVString mappedName(KRVString& name) {
    const std::string raw = std::string(name.bytes());
    // A name with a NUL is left unmapped, and systemName refuses it later with EINVAL.
    if (krvfs::hasEmbeddedNul(raw))
        return name;
    return krvfs::textOf(krvRootPath(raw.c_str()));
}

} // namespace

KrvFileImpl::KrvFileImpl(KRVString& name)
    : fileName(mappedName(name)), tempFileName(), readFd(KRV_FILE_NOT_OPEN),
      writeFd(KRV_FILE_NOT_OPEN) {
    KRV_TRACE(0x1A00);
}

KrvFileImpl::~KrvFileImpl() {
    KRV_TRACE(0x1A01);
    // The file classes discard before releasing us; this only guards other owners.
    int rc = 0;
    // The qualified call runs the base discard, which closes both descriptors and removes any
    // uncommitted new file.
    if (readFd != KRV_FILE_NOT_OPEN || writeFd != KRV_FILE_NOT_OPEN)
        KrvFileImpl::closeFileAbort(rc);
}

bool KrvFileImpl::systemName(std::string& out, int& rc) const {
    out = std::string(fileName.bytes());
    if (krvfs::hasEmbeddedNul(out)) {
        rc = EINVAL;
        return false;
    }
    return true;
}

int KrvFileImpl::createNewFile(unsigned mode, int& rc) {
    KRV_TRACE(0x1A0E);
    // The counter is shared by every instance in the process and incremented before use, so two
    // opens within one second still get different suffixes.
    static unsigned long counter = 0;
    const std::string base = std::string(fileName.bytes());
    // Time, process id and a counter make the name unique to this open; O_EXCL
    // guarantees no two opens ever share a new file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[80];
        std::snprintf(suffix, sizeof suffix, "%lld.%ld.%lu", static_cast<long long>(time(nullptr)),
                      static_cast<long>(getpid()), ++counter);
        const std::string name = base + suffix;
        // The suffix is appended with no separator, so the new file lands in the directory that
        // parent holds, where closeFile renames it over parent.leaf.
        const std::string leaf = parent.leaf + suffix;
        const int fd = openat(parent.at(), leaf.c_str(),
                              O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW,
                              static_cast<mode_t>(mode));
        if (fd >= 0) {
            tempFileName = krvfs::textOf(name);
            tempLeaf = leaf;
            krvfs::recordNewFile(name);
            return fd;
        }
        // Only a name clash is retried, up to 100 times, and any other error ends the loop at
        // once. After 100 clashes rc is EEXIST.
        if (errno != EEXIST)
            break;
    }
    rc = errno;
    KRV_TRACE_POINT(0x1A0E, 1);
    KRV_TRACE_VALUE(rc);
    return -1;
}

int KrvFileImpl::getFileSize(int& size, int& rc) {
    KRV_TRACE(0x1A02);
    rc = 0;
    size = 0;
    struct stat st;
    // While the old file is open, its descriptor is used, so the size is that of the file being
    // read even if the name has been replaced since.
    if (readFd != KRV_FILE_NOT_OPEN) {
        if (fstat(readFd, &st) != 0) {
            rc = errno;
            return 0;
        }
    } else {
        std::string name;
        if (!systemName(name, rc))
            return 0;
        // statName returns the error number directly; below the root a link gives ELOOP.
        if ((rc = krvfs::statName(name, st)) != 0)
            return 0;
    }
    size = static_cast<int>(st.st_size);
    return 1;
}

int KrvFileImpl::closeFile(int& rc) {
    KRV_TRACE(0x1A03);
    rc = 0;
    int ok = 1;
    // A failed close of the reader marks the commit failed: fsync and rename are skipped and the
    // new file is removed below.
    if (readFd != KRV_FILE_NOT_OPEN) {
        if (close(readFd) != 0) {
            rc = errno;
            ok = 0;
        }
        readFd = KRV_FILE_NOT_OPEN;
    }
    if (writeFd != KRV_FILE_NOT_OPEN) {
        const std::string temp = std::string(tempFileName.bytes());
        const std::string name = std::string(fileName.bytes());
        // This is captured before parent is reset at the end; it is AT_FDCWD when the name lies
        // outside the root.
        const int dir = parent.at();
        if (ok && fsync(writeFd) != 0) {
            rc = errno;
            ok = 0;
        }
        // close always runs, but its error is reported only when nothing failed earlier, so rc
        // keeps the first error.
        if (close(writeFd) != 0 && ok) {
            rc = errno;
            ok = 0;
        }
        writeFd = KRV_FILE_NOT_OPEN;
        // rename replaces the old file in one step: a reader finds either file, never none.
        // Both names in the one directory held open since openFile: no link swapped
        // in meanwhile can redirect the commit.
        if (ok && renameat(dir, tempLeaf.c_str(), dir, parent.leaf.c_str()) != 0) {
            rc = errno;
            ok = 0;
        }
        if (!ok) {
            unlinkat(dir, tempLeaf.c_str(), 0); // a closed new file can never be committed
        } else if (syncDirectory(parent, name) != 0) {
            rc = errno;
            ok = 0;
        }
        // The record is dropped on both paths: after a rename the temporary name no longer exists,
        // and after a failure it has been unlinked.
        krvfs::forgetNewFile(temp);
    }
    // Resetting parent closes the held directory descriptor, so the object can be opened again.
    parent = krvfs::ParentDir();
    if (!ok) {
        KRV_TRACE_POINT(0x1A03, 1);
        KRV_TRACE_VALUE(rc);
    }
    return ok;
}

int KrvFileImpl::closeFileAbort(int& rc) {
    KRV_TRACE(0x1A04);
    rc = 0;
    // Errors from close and unlinkat are ignored here, and the discard reports success regardless.
    if (readFd != KRV_FILE_NOT_OPEN)
        close(readFd);
    if (writeFd != KRV_FILE_NOT_OPEN) {
        close(writeFd);
        const std::string temp = std::string(tempFileName.bytes());
        unlinkat(parent.at(), tempLeaf.c_str(), 0);
        krvfs::forgetNewFile(temp);
    }
    // Both descriptors are marked closed even when only one was open, so a second call does
    // nothing.
    readFd = writeFd = KRV_FILE_NOT_OPEN;
    parent = krvfs::ParentDir();
    return 1;
}

int KrvFileImpl::readFile(KRVString& text, unsigned count, int& bytesRead, int& rc) {
    KRV_TRACE(0x1A05);
    rc = 0;
    bytesRead = 0;
    if (readFd == KRV_FILE_NOT_OPEN || count == 0) {
        text = KRVString();
        return 1;
    }
    std::vector<char> buf(count);
    size_t got = 0;
    // Reads repeat until count bytes arrive or the file ends, and EINTR restarts the read, so
    // fewer bytes mean only that the end was reached.
    while (got < count) {
        const ssize_t n = read(readFd, buf.data() + got, count - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            rc = errno;
            KRV_TRACE_POINT(0x1A05, 1);
            KRV_TRACE_VALUE(rc);
            return 0;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    text = KRVString(buf.data(), static_cast<unsigned>(got));
    bytesRead = static_cast<int>(got);
    return 1;
}

int KrvFileImpl::setPosition(int position, int& rc) {
    KRV_TRACE(0x1A06);
    rc = 0;
    // lseek may place the position past the end; a later read then returns no bytes.
    if (lseek(readFd, position, SEEK_SET) == static_cast<off_t>(-1)) {
        rc = errno;
        return 0;
    }
    return 1;
}

int KrvFileImpl::writeFile(KRVString& text, int& bytesWritten, int& rc) {
    KRV_TRACE(0x1A07);
    rc = 0;
    bytesWritten = 0;
    const std::string data = std::string(text.bytes());
    size_t done = 0;
    // A short write is continued, so success always means every byte is written.
    do {
        const ssize_t n = write(writeFd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            rc = errno;
            // On failure bytesWritten holds what reached the file, for example 4096 of 10000 bytes
            // when the second write fails.
            bytesWritten = static_cast<int>(done);
            KRV_TRACE_POINT(0x1A07, 1);
            KRV_TRACE_VALUE(rc);
            return 0;
        }
        done += static_cast<size_t>(n);
    } while (done < data.size());
    bytesWritten = static_cast<int>(done);
    return 1;
}

int KrvFileImpl::clearFile(int& rc) {
    KRV_TRACE(0x1A08);
    rc = 0;
    // Without the seek the next write would land at the old offset behind a hole of NULs.
    if (ftruncate(writeFd, 0) != 0 || lseek(writeFd, 0, SEEK_SET) == static_cast<off_t>(-1)) {
        rc = errno;
        return 0;
    }
    return 1;
}

int KrvFileImpl::returnTempFileContents(KRVString& text, int& bytesRead, int& rc) {
    KRV_TRACE(0x1A09);
    rc = 0;
    bytesRead = 0;
    text = KRVString();
    if (writeFd == KRV_FILE_NOT_OPEN)
        return 1;
    // Reading from offset 0 to st_size leaves the write position at the end of the data, so the
    // next writeFile still appends.
    if (lseek(writeFd, 0, SEEK_SET) == static_cast<off_t>(-1)) {
        rc = errno;
        return 0;
    }
    struct stat st;
    if (fstat(writeFd, &st) != 0) {
        rc = errno;
        return 0;
    }
    if (st.st_size == 0)
        return 1;
    std::vector<char> buf(static_cast<size_t>(st.st_size));
    size_t got = 0;
    while (got < buf.size()) {
        const ssize_t n = read(writeFd, buf.data() + got, buf.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            rc = errno;
            return 0;
        }
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    text = KRVString(buf.data(), static_cast<unsigned>(got));
    bytesRead = static_cast<int>(got);
    return 1;
}

int KrvFileImpl::fileExist(int& rc) {
    KRV_TRACE(0x1A0A);
    rc = 0;
    std::string name;
    if (!systemName(name, rc))
        return 0;
    struct stat st;
    const int err = krvfs::statName(name, st);
    if (err == 0)
        return 1;
    if (err != ENOENT)
        rc = err;
    return 0;
}

int KrvFileImpl::isDirectory(int& rc) {
    KRV_TRACE(0x1A0B);
    rc = 0;
    std::string name;
    if (!systemName(name, rc))
        return 0;
    struct stat st;
    if ((rc = krvfs::statName(name, st)) != 0)
        return 0;
    // Below the root a link is never taken for a directory. Outside it, stat follows links, so a
    // link to a directory answers true.
    return S_ISDIR(st.st_mode) ? 1 : 0;
}

KRVString KrvFileImpl::getFileName() const {
    KRV_TRACE(0x1A0C);
    return fileName;
}

int KrvFileImpl::deleteFile(int& rc) {
    KRV_TRACE(0x1A0D);
    // The discard always sets rc to 0, and the steps below overwrite it.
    closeFileAbort(rc);
    std::string name;
    if (!systemName(name, rc))
        return 0;
    krvfs::ParentDir dir;
    if ((rc = krvfs::openParent(name, dir)) != 0)
        return 0;
    // Flag 0 refuses directories. The name is removed relative to the opened parent, or from the
    // working directory (AT_FDCWD) outside the root.
    if (unlinkat(dir.at(), dir.leaf.c_str(), 0) != 0) {
        rc = errno;
        return 0;
    }
    return 1;
}
