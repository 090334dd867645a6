// Tests of the level lock: which directories it holds and how (probed with
// non-blocking flock on separate descriptions), and the paths it refuses.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "fs/KrvLevelLock.h"
#include "support/TestSupport.h"

namespace {

// The fixture points KROVANE_ROOT at a temporary directory and creates krv/users/anna there.
// "/usr/krovane/krv" then names the temporary copy.
class LevelLock : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KROVANE_ROOT", dir.path().c_str(), 1);
        zrdktest::makeDirs(dir / "krv/users/anna");
    }
    void TearDown() override { unsetenv("KROVANE_ROOT"); }
    // The lock another request could take on a directory now: "EX", "SH" or "none".
    std::string freeLock(const std::string& rel) {
        // A fresh open gets its own open file description. flock on it therefore conflicts with
        // the lock's own descriptors even inside this process.
        int fd = open((dir / rel).c_str(), O_RDONLY | O_DIRECTORY);
        EXPECT_GE(fd, 0) << rel;
        std::string got = "none";
        // An exclusive flock succeeds only when nobody holds the directory; a shared one succeeds
        // when the others hold only shared locks.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            got = "EX";
        else if (flock(fd, LOCK_SH | LOCK_NB) == 0)
            got = "SH";
        close(fd);
        return got;
    }
    zrdktest::TempDir dir;
};

TEST_F(LevelLock, DeepestExistingDirectoryExclusiveAncestorsShared) {
    struct Row {
        std::vector<std::string> dirs;
        // depth counts how many given names exist as directories below the base. Names past the
        // deepest existing one, and empty names (row three), do not count.
        unsigned depth;
        std::string exclusive; // relative to the root
    } rows[] = {
        {{"users", "anna", "KR5250"}, 2, "krv/users/anna"},
        {{"users", "anna"}, 2, "krv/users/anna"},
        {{"users", "", "anna"}, 2, "krv/users/anna"},
        {{"groups", "staff", "VEZor"}, 0, "krv"},
        {{}, 0, "krv"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.exclusive + " depth " + std::to_string(r.depth));
        KrvLevelLock lock;
        int rc = -1;
        // lock returns 1 with rc 0 even when deeper names are missing. The deepest existing
        // directory is held exclusive and the base shared.
        ASSERT_EQ(lock.lock("/usr/krovane/krv", r.dirs, rc), 1) << rc;
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(lock.depth(), r.depth);
        EXPECT_EQ(freeLock(r.exclusive), "none");
        if (r.exclusive != "krv") {
            EXPECT_EQ(freeLock("krv"), "SH");
        }
        // After unlock both the deepest directory and the base can be taken exclusive again, so
        // nothing stays held.
        lock.unlock();
        EXPECT_EQ(freeLock(r.exclusive), "EX");
        EXPECT_EQ(freeLock("krv"), "EX");
    }
}

TEST_F(LevelLock, LinksFilesAndAMissingBaseAreRefusedWithNothingHeld) {
    ASSERT_EQ(symlink(dir.path().c_str(), (dir / "krv/users/link").c_str()), 0);
    ASSERT_TRUE(zrdktest::writeFile(dir / "krv/users/file", "x"));
    struct Row {
        const char* base;
        std::vector<std::string> dirs;
        int rc;
    } rows[] = {
        {"/usr/krovane/krv", {"users", "link", "KR5250"}, ENOTDIR}, // O_DIRECTORY wins
        {"/usr/krovane/krv", {"users", "file", "KR5250"}, ENOTDIR},
        {"/usr/krovane/none", {"users"}, ENOENT},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.base) + " " + r.dirs.back());
        KrvLevelLock lock;
        int rc = 0;
        // Each refusal returns 0 with the errno in rc. The base and users are free afterwards, so
        // nothing taken before the failing name stays locked.
        EXPECT_EQ(lock.lock(r.base, r.dirs, rc), 0);
        EXPECT_EQ(rc, r.rc);
        EXPECT_EQ(freeLock("krv"), "EX");
        EXPECT_EQ(freeLock("krv/users"), "EX");
    }
}

} // namespace
