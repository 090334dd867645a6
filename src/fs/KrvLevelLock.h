// KrvLevelLock: serialises the compare-and-write of one preference level file
// between concurrent save requests with flock on the directories above it.
#pragma once

#include <string>
#include <vector>

// The lock of one level file: from the writable tree's base directory down to
// the file's directory, every existing directory is locked shared and the
// deepest one exclusive. A save of the same file therefore waits for another,
// also while the file's directory does not exist yet and is being created; saves
// of different files only share locks. Directories are opened one below the
// other without following links. Taking the locks top-down keeps them free of
// deadlock. The locks are released with the object (or when the process ends).
class KrvLevelLock {
public:
    KrvLevelLock() = default;
    ~KrvLevelLock();
    KrvLevelLock(const KrvLevelLock&) = delete;
    KrvLevelLock& operator=(const KrvLevelLock&) = delete;

    // base: an installation path ("/usr/krovane/krv"), mapped onto the
    // installation root; dirs: the components of the file's directory below it
    // (for instance {"users", "anna", "KR5250"}; empty components are skipped).
    // Waits for the locks. Returns 1, or 0 with rc = errno when base cannot be
    // opened, a component is not a directory or is a link (ENOTDIR), or a
    // lock fails; then nothing stays locked.
    int lock(const char* base, const std::vector<std::string>& dirs, int& rc);
    // Releases every lock; nothing when not locked.
    void unlock();
    // Number of the components below base that existed when the lock was taken.
    unsigned depth() const { return static_cast<unsigned>(fds.size()) - 1; }

private:
    std::vector<int> fds; // base first; the last one holds the exclusive lock
};
