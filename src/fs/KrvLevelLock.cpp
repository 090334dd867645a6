// Hierarchical directory locks around the rewrite of a preference level file.
#include "fs/KrvLevelLock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "fs/KrvInstallRoot.h"
#include "psa/KrvTrace.h"

namespace {

// Retries flock while it is interrupted by a signal (EINTR), so a signal arriving during a long
// wait for another save does not fail the lock; any other error is returned with errno set.
int lockFd(int fd, int how) {
    int r;
    do {
        r = flock(fd, how);
    } while (r != 0 && errno == EINTR);
    return r;
}

// Opens one component relative to an already opened directory; O_NOFOLLOW makes a link in the
// component's place fail instead of being followed, and O_DIRECTORY rejects a non-directory (both
// reported as ENOTDIR per the header).
int openDir(int at, const std::string& name) {
    return openat(at, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

} // namespace

KrvLevelLock::~KrvLevelLock() {
    unlock();
}

// Closing a descriptor releases its flock; the deepest directory, which holds the exclusive lock,
// is closed first.
void KrvLevelLock::unlock() {
    for (auto it = fds.rbegin(); it != fds.rend(); ++it)
        close(*it);
    fds.clear();
}

// A parent is locked shared only after its child has been opened, and the child is pushed
// afterwards, so fds always ends at the deepest directory reached.
int KrvLevelLock::lock(const char* base, const std::vector<std::string>& dirs, int& rc) {
    KRV_TRACE(0x4F01);
    unlock();
    rc = 0;
    std::vector<std::string> parts;
    for (const std::string& d : dirs)
        if (!d.empty())
            parts.push_back(d);
    const std::string top = krvRootPath(base);
    // Each pass starts from the base again. Passes repeat only when a missing directory appears
    // between the two opens below.
    for (;;) {
        int fd = open(top.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            rc = errno;
            return 0;
        }
        fds.push_back(fd);
        size_t i = 0;
        for (;; ++i) {
            // Every component exists, so the file's own directory takes the exclusive lock.
            if (i == parts.size()) {
                if (lockFd(fds.back(), LOCK_EX) != 0) {
                    rc = errno;
                    unlock();
                    return 0;
                }
                return 1;
            }
            int child = openDir(fds.back(), parts[i]);
            if (child < 0 && errno != ENOENT) {
                rc = errno;
                unlock();
                return 0;
            }
            // Example with dirs {"users","anna","KR5250"} and KR5250 missing: base and users are
            // locked shared, and anna is locked exclusive. If KR5250 is still missing after that,
            // the call returns 1 with depth() 2.
            if (child < 0) {
                // The deepest existing directory: whoever creates below it holds it.
                if (lockFd(fds.back(), LOCK_EX) != 0) {
                    rc = errno;
                    unlock();
                    return 0;
                }
                child = openDir(fds.back(), parts[i]);
                // The second open runs while the exclusive lock is held, so a directory made by
                // another save after it is seen here.
                if (child < 0 && errno == ENOENT)
                    return 1;
                // Made meanwhile (or unusable now): start again from the top.
                if (child >= 0)
                    close(child);
                else if (errno != ENOENT) {
                    rc = errno;
                    unlock();
                    return 0;
                }
                // Drops every lock and starts again, so the exclusive lock ends up on the new
                // directory rather than its parent.
                break;
            }
            if (lockFd(fds.back(), LOCK_SH) != 0) {
                rc = errno;
                close(child);
                unlock();
                return 0;
            }
            fds.push_back(child);
        }
        unlock();
    }
}
