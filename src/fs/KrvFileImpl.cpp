// Common platform file operations: reading the old file, writing the new file and
// putting it in the old one's place on commit.
#include "KrvFileImpl.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "KrvFsText.h"
#include "KrvNewFileRecord.h"
#include "KrvRoot.h"
#include "KrvTrace.h"

namespace {

// Directory holding path, for the fsync that makes a rename durable.
std::string directoryOf(const std::string& path) {
    const std::string::size_type slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

int syncDirectory(const std::string& dir) {
    const int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int r = fsync(fd);
    const int saved = errno;
    close(fd);
    errno = saved;
    return r;
}

KRVString mappedName(KRVString& name) {
    const std::string raw = krvfs::bytesOf(name);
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
    if (readFd != KRV_FILE_NOT_OPEN || writeFd != KRV_FILE_NOT_OPEN)
        KrvFileImpl::closeFileAbort(rc);
}

bool KrvFileImpl::systemName(std::string& out, int& rc) const {
    out = krvfs::bytesOf(fileName);
    if (krvfs::hasEmbeddedNul(out)) {
        rc = EINVAL;
        return false;
    }
    return true;
}

int KrvFileImpl::createNewFile(unsigned mode, int& rc) {
    KRV_TRACE(0x1A0E);
    static unsigned long counter = 0;
    const std::string base = krvfs::bytesOf(fileName);
    // Time, process id and a counter make the name unique to this open; O_EXCL
    // guarantees no two opens ever share a new file.
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[80];
        std::snprintf(suffix, sizeof suffix, "%lld.%ld.%lu", static_cast<long long>(time(nullptr)),
                      static_cast<long>(getpid()), ++counter);
        const std::string name = base + suffix;
        const int fd =
            open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
        if (fd >= 0) {
            tempFileName = krvfs::textOf(name);
            krvfs::recordNewFile(name);
            return fd;
        }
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
    std::string name;
    if (!systemName(name, rc))
        return 0;
    struct stat st;
    if (stat(name.c_str(), &st) != 0) {
        rc = errno;
        return 0;
    }
    size = static_cast<int>(st.st_size);
    return 1;
}

int KrvFileImpl::closeFile(int& rc) {
    KRV_TRACE(0x1A03);
    rc = 0;
    int ok = 1;
    if (readFd != KRV_FILE_NOT_OPEN) {
        if (close(readFd) != 0) {
            rc = errno;
            ok = 0;
        }
        readFd = KRV_FILE_NOT_OPEN;
    }
    if (writeFd != KRV_FILE_NOT_OPEN) {
        const std::string temp = krvfs::bytesOf(tempFileName);
        const std::string name = krvfs::bytesOf(fileName);
        if (ok && fsync(writeFd) != 0) {
            rc = errno;
            ok = 0;
        }
        if (close(writeFd) != 0 && ok) {
            rc = errno;
            ok = 0;
        }
        writeFd = KRV_FILE_NOT_OPEN;
        // rename replaces the old file in one step: a reader finds either file, never none.
        if (ok && rename(temp.c_str(), name.c_str()) != 0) {
            rc = errno;
            ok = 0;
        }
        if (!ok) {
            unlink(temp.c_str()); // a closed new file can never be committed
        } else if (syncDirectory(directoryOf(name)) != 0) {
            rc = errno;
            ok = 0;
        }
        krvfs::forgetNewFile(temp);
    }
    if (!ok) {
        KRV_TRACE_POINT(0x1A03, 1);
        KRV_TRACE_VALUE(rc);
    }
    return ok;
}

int KrvFileImpl::closeFileAbort(int& rc) {
    KRV_TRACE(0x1A04);
    rc = 0;
    if (readFd != KRV_FILE_NOT_OPEN)
        close(readFd);
    if (writeFd != KRV_FILE_NOT_OPEN) {
        close(writeFd);
        const std::string temp = krvfs::bytesOf(tempFileName);
        unlink(temp.c_str());
        krvfs::forgetNewFile(temp);
    }
    readFd = writeFd = KRV_FILE_NOT_OPEN;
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
    const std::string data = krvfs::bytesOf(text);
    size_t done = 0;
    // A short write is continued, so success always means every byte is written.
    do {
        const ssize_t n = write(writeFd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            rc = errno;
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
    if (access(name.c_str(), F_OK) == 0)
        return 1;
    if (errno != ENOENT)
        rc = errno;
    return 0;
}

int KrvFileImpl::isDirectory(int& rc) {
    KRV_TRACE(0x1A0B);
    rc = 0;
    std::string name;
    if (!systemName(name, rc))
        return 0;
    struct stat st;
    if (stat(name.c_str(), &st) != 0) {
        rc = errno;
        return 0;
    }
    return S_ISDIR(st.st_mode) ? 1 : 0;
}

KRVString KrvFileImpl::getFileName() const {
    KRV_TRACE(0x1A0C);
    return fileName;
}

int KrvFileImpl::deleteFile(int& rc) {
    KRV_TRACE(0x1A0D);
    closeFileAbort(rc);
    std::string name;
    if (!systemName(name, rc))
        return 0;
    if (unlink(name.c_str()) != 0) {
        rc = errno;
        return 0;
    }
    return 1;
}
