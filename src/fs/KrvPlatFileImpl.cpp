// POSIX open with owner lookup, directory creation and permission handling.
#include "fs/KrvPlatFileImpl.h"

#include <cerrno>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fs/KrvFsText.h"
#include "fs/KrvRequester.h"
#include "psa/KrvTrace.h"

namespace {

// Permission bits of one authority code for owner; shifted for group and others.
unsigned ownerBits(unsigned code) {
    // Inverse of determineAccess. Example: code 5 gives 0500, shifted by 3 for group gives 0050,
    // and by 6 for others gives 0005.
    switch (code) {
    case 1:
        return 0400;
    case 2:
        return 0200;
    case 3:
        return 0100;
    case 4:
        return 0700;
    case 5:
        return 0500;
    case 6:
        return 0600;
    case 7:
        return 0300;
    default:
        return 0;
    }
}

} // namespace

KrvPlatFileImpl::KrvPlatFileImpl(KRVString& name) : KrvFileImpl(name) {
    KRV_TRACE(0x4600);
}

// Order: discard old state, resolve the owner, walk to the parent directory, stat the leaf, apply
// the create rules, open the old file for reading, then create the new file for writing.
int KrvPlatFileImpl::openFile(int access, int& rc, int create, int makeDirs, unsigned ownerAuth,
                              unsigned groupAuth, unsigned otherAuth, int /*codeSet*/,
                              KRVString owner, ownertype type) {
    KRV_TRACE(0x4601);
    // closeFileAbort may set rc, so rc is reset after it.
    if (readFd != KRV_FILE_NOT_OPEN || writeFd != KRV_FILE_NOT_OPEN)
        closeFileAbort(rc);
    rc = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    const unsigned mode = setFileMode(ownerAuth, groupAuth, otherAuth);

    std::string name;
    std::string ownerName = std::string(owner.bytes());
    // A NUL inside the owner would make getpwnam or getgrnam see a shorter name, so it is refused
    // like an unusable file name.
    if (!systemName(name, rc) || krvfs::hasEmbeddedNul(ownerName)) {
        rc = EINVAL;
        KRV_TRACE_POINT(0x4601, 1);
        return 0;
    }

    // For READONLY or with no owner, uid and gid stay 0; then only an existing file's owner can
    // lead to fchown below.
    if (!ownerName.empty() && access != READONLY) {
        if (type == GROUP_OWNER) {
            errno = 0;
            const struct group* gr = getgrnam(ownerName.c_str());
            if (gr == nullptr) {
                // A lookup that finds no entry returns null with errno unchanged (0), hence
                // ENOENT.
                rc = errno != 0 ? errno : ENOENT;
                KRV_TRACE_POINT(0x4601, 2);
                KRV_TRACE_TEXT(ownerName.c_str());
                return 0;
            }
            gid = gr->gr_gid;
            ownerName = krvfs::requestingUser();
        }
        errno = 0;
        const struct passwd* pw = getpwnam(ownerName.c_str());
        if (pw == nullptr) {
            rc = errno != 0 ? errno : ENOENT;
            KRV_TRACE_POINT(0x4601, 3);
            KRV_TRACE_TEXT(ownerName.c_str());
            return 0;
        }
        uid = pw->pw_uid;
        // gid is still 0 when no group was given, so the user's primary group is used.
        if (gid == 0)
            gid = pw->pw_gid;
    }

    krvfs::MakeDirs make;
    // Directories always get owner rwx and others r-x on top of the file mode. Example: file mode
    // 0640 gives directories 0745.
    make.mode = static_cast<mode_t>(mode | 0705);
    if (!ownerName.empty()) {
        make.uid = uid;
        make.gid = gid;
    }
    const bool makeMissing = create != NO && makeDirs == YES;
    const int walked = krvfs::openParent(name, parent, makeMissing ? &make : nullptr);
    // ENOENT from the walk is kept for later, so the create and access checks below decide the
    // error first.
    if (walked != 0 && walked != ENOENT) {
        rc = walked;
        KRV_TRACE_POINT(0x4601, 4);
        KRV_TRACE_VALUE(rc);
        return 0;
    }

    // The old file is looked at, never through a link below the root.
    struct stat st;
    bool exists = false;
    if (walked == 0) {
        // With noFollow a link in the leaf's place is seen as a link (and refused with ELOOP)
        // rather than as its target.
        if (fstatat(parent.at(), parent.leaf.c_str(), &st,
                    parent.noFollow ? AT_SYMLINK_NOFOLLOW : 0) == 0) {
            if (parent.noFollow && S_ISLNK(st.st_mode)) {
                rc = ELOOP;
                KRV_TRACE_POINT(0x4601, 8);
                return 0;
            }
            exists = true;
        } else if (errno != ENOENT) {
            rc = errno; // existence unknown: never replace blindly
            return 0;
        }
    }
    // Check order for a missing file: create NO gives ENOENT; otherwise READONLY gives EACCES.
    // Only after those does a missing directory that will not be made return the walk's ENOENT.
    if (!exists && create == NO) {
        rc = ENOENT;
        return 0;
    }
    if (exists && create == CREATE_EXCLUSIVE) {
        rc = EEXIST;
        return 0;
    }
    if (!exists && access == READONLY) {
        rc = EACCES;
        return 0;
    }
    if (walked != 0) {
        rc = walked; // a missing directory that is not to be made
        return 0;
    }

    // WRITEONLY never opens the old file; only reading needs its descriptor.
    if (exists && (access == READONLY || access == READWRITE)) {
        const int flags =
            O_RDONLY | O_CLOEXEC | O_NONBLOCK | (parent.noFollow ? O_NOFOLLOW : 0);
        // Attempts 1 and 2 on EBUSY each sleep one second; the third failure is returned.
        for (int attempt = 1;; ++attempt) {
            readFd = openat(parent.at(), parent.leaf.c_str(), flags);
            if (readFd >= 0)
                break;
            if (errno != EBUSY || attempt >= 3) {
                rc = errno;
                readFd = KRV_FILE_NOT_OPEN;
                KRV_TRACE_POINT(0x4601, 6);
                KRV_TRACE_VALUE(rc);
                return 0;
            }
            sleep(1);
        }
        // Non-blocking only so that a FIFO put in the file's place cannot hold the open.
        const int fl = fcntl(readFd, F_GETFL);
        // st is refreshed from the opened descriptor, so the mode, owner and link count used below
        // belong to the file actually opened, not to the earlier fstatat.
        if (fl < 0 || fcntl(readFd, F_SETFL, fl & ~O_NONBLOCK) != 0 || fstat(readFd, &st) != 0) {
            rc = errno;
            return 0;
        }
    }

    // Example: an existing 0600 file keeps 0600 even if the authority codes ask for 0754.
    unsigned fileMode = mode;
    if (exists) {
        fileMode = st.st_mode & 0777;
        uid = st.st_uid;
        gid = st.st_gid;
    }

    if (access == WRITEONLY || access == READWRITE) {
        // A second name of the file may lie anywhere: rewriting would cut it loose
        // from what its owner sees there, so such a file is never replaced.
        if (exists && st.st_nlink > 1 && !S_ISDIR(st.st_mode)) {
            rc = EMLINK;
            KRV_TRACE_POINT(0x4601, 9);
            return 0;
        }
        const int fd = createNewFile(fileMode, rc);
        if (fd < 0)
            return 0;
        writeFd = fd;
        // A root-owned file with another group keeps that group too.
        if ((uid != 0 || gid != 0) && fchown(writeFd, uid, gid) != 0) {
            rc = errno;
            KRV_TRACE_POINT(0x4601, 7);
            KRV_TRACE_VALUE(rc);
            return 0;
        }
    }
    // READONLY, and any access value other than the three, end here with only the read side (or
    // nothing) open.
    return 1;
}

// Example: a file with mode 0754 gives codes 4, 5 and 1.
int KrvPlatFileImpl::getAuthorities(unsigned& ownerAuth, unsigned& groupAuth, unsigned& otherAuth,
                                    int& rc) {
    KRV_TRACE(0x4602);
    rc = 0;
    std::string name;
    if (!systemName(name, rc))
        return 0;
    struct stat st;
    if ((rc = krvfs::statName(name, st)) != 0)
        return 0;
    const mode_t m = st.st_mode;
    ownerAuth =
        static_cast<unsigned>(determineAccess((m & 0400) != 0, (m & 0200) != 0, (m & 0100) != 0));
    groupAuth =
        static_cast<unsigned>(determineAccess((m & 040) != 0, (m & 020) != 0, (m & 010) != 0));
    otherAuth = static_cast<unsigned>(determineAccess((m & 04) != 0, (m & 02) != 0, (m & 01) != 0));
    return 1;
}

// Only the value 1 counts as set; any other non-zero argument counts as clear.
int KrvPlatFileImpl::determineAccess(int read, int write, int execute) {
    KRV_TRACE(0x4603);
    const bool r = read == 1, w = write == 1, x = execute == 1;
    if (r && w && x)
        return 4;
    if (r && w)
        return 6;
    if (r && x)
        return 5;
    if (w && x)
        return 7;
    if (r)
        return 1;
    if (w)
        return 2;
    if (x)
        return 3;
    return 0;
}

// Example: codes 4, 5, 1 give 0700 + 0050 + 0004 = 0754.
unsigned KrvPlatFileImpl::setFileMode(unsigned ownerAuth, unsigned groupAuth, unsigned otherAuth) {
    KRV_TRACE(0x4604);
    return ownerBits(ownerAuth) + (ownerBits(groupAuth) >> 3) + (ownerBits(otherAuth) >> 6);
}
