// Link-free walk below the installation root: links at each level, directories made
// and given away only when fresh, hard-linked files, and a racing directory owner.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "containers/KRVElementList.h"
#include "fs/DirInterface.h"
#include "fs/KrvDirWalk.h"
#include "fs/KrvPlatFileImpl.h"
#include "FsTestUtil.h"

using fstest::str;
using fstest::entries;
using fstest::statOf;
using fstest::kstr;
using zrdktest::readFile;
using zrdktest::TempDir;
using zrdktest::writeFile;

namespace {

int openWith(KrvPlatFileImpl& f, int access, int create, int makeDirs, const std::string& owner,
             int& rc) {
    return f.openFile(access, rc, create, makeDirs, RWACCESS, NOACCESS, NOACCESS, 0, kstr(owner),
                      owner.empty() ? NO_OWNER : USER_OWNER);
}

// An installation root inside a temporary directory, with a root-owned file and
// directory outside it that no operation below the root may reach.
class WalkTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir / "root";
        outside = dir / "outside";
        zrdktest::makeDirs(root + "/krv/users/alice/KR5250");
        zrdktest::makeDirs(outside + "/vdir");
        ASSERT_TRUE(writeFile(outside + "/victim", "secret"));
        ASSERT_TRUE(writeFile(outside + "/KR5250/pref", "theirs"));
        chmod((outside + "/victim").c_str(), 0600);
        setenv("KROVANE_ROOT", root.c_str(), 1);
    }
    void TearDown() override { unsetenv("KROVANE_ROOT"); }
    void expectOutsideUntouched() {
        const struct stat v = statOf(outside + "/victim");
        EXPECT_EQ(v.st_mode & 07777, 0600u);
        EXPECT_EQ(v.st_uid, 0u);
        EXPECT_EQ(readFile(outside + "/victim"), "secret");
        EXPECT_EQ(readFile(outside + "/KR5250/pref"), "theirs");
        EXPECT_EQ(entries(outside), (std::vector<std::string>{"KR5250", "vdir", "victim"}));
        EXPECT_EQ(entries(outside + "/KR5250"), std::vector<std::string>{"pref"});
        EXPECT_TRUE(entries(outside + "/vdir").empty());
    }
    TempDir dir;
    std::string root, outside;
};

} // namespace

// Whatever level is a link, every operation on the file refuses it and nothing
// outside the tree is read, made or changed.
TEST_F(WalkTest, LinkAtEachLevelIsRefused) {
    struct Row {
        const char* label;
        const char* link; // below root
        const char* target; // below outside, "" for "/"
    } rows[] = {
        {"users directory", "krv/users", ""},
        {"user directory", "krv/users/alice", ""},
        {"application directory", "krv/users/alice/KR5250", "KR5250"},
        {"application directory to a directory", "krv/users/alice/KR5250", "vdir"},
        {"preference file", "krv/users/alice/KR5250/pref", "KR5250/pref"},
        {"preference file to a root file", "krv/users/alice/KR5250/pref", "victim"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        zrdktest::removeTree(root + "/krv");
        zrdktest::makeDirs(root + "/krv/users/alice/KR5250");
        const std::string at = root + "/" + row.link;
        zrdktest::removeTree(at);
        const std::string target = *row.target ? outside + "/" + row.target : outside;
        ASSERT_EQ(symlink(target.c_str(), at.c_str()), 0);

        KRVString name("/usr/krovane/krv/users/alice/KR5250/pref");
        KrvPlatFileImpl f(name);
        int rc = 0;
        EXPECT_EQ(openWith(f, READONLY, NO, NO, "", rc), 0);
        EXPECT_TRUE(rc == ELOOP || rc == ENOTDIR) << rc;
        EXPECT_EQ(openWith(f, READWRITE, YES, YES, "root", rc), 0);
        EXPECT_TRUE(rc == ELOOP || rc == ENOTDIR) << rc;
        EXPECT_EQ(openWith(f, WRITEONLY, YES, YES, "", rc), 0);
        EXPECT_EQ(f.fileExist(rc), 0);
        EXPECT_TRUE(rc == ELOOP || rc == ENOTDIR) << rc;
        int size = 0;
        EXPECT_EQ(f.getFileSize(size, rc), 0);
        EXPECT_EQ(f.isDirectory(rc), 0);
        unsigned o = 0, g = 0, x = 0;
        EXPECT_EQ(f.getAuthorities(o, g, x, rc), 0);
        int ignored = 0;
        f.closeFileAbort(ignored);

        KRVString listName("/usr/krovane/krv/users/alice/KR5250");
        DirInterface list(listName, nullptr);
        if (std::string(row.link) != "krv/users/alice/KR5250/pref") {
            EXPECT_EQ(list.openDir(rc), 0);
            EXPECT_TRUE(rc == ELOOP || rc == ENOTDIR) << rc;
        } else {
            // The directory itself is fine: the link in it is not listed.
            ASSERT_EQ(list.openDir(rc), 1);
            KRVElementList found;
            EXPECT_EQ(list.readDir(&found, rc, KRVString("*")), 1);
            EXPECT_EQ(found.numberOfElements(), 0);
            EXPECT_EQ(list.entryExists(KRVString("pref"), rc), 0);
        }
        expectOutsideUntouched();
    }
}

// The entry check answers only for names directly in the directory.
TEST_F(WalkTest, EntryExistsOnlyForPlainNamesInTheDirectory) {
    ASSERT_TRUE(writeFile(root + "/krv/users/alice/KR5250/C/map", "m"));
    ASSERT_EQ(symlink("/", (root + "/krv/users/alice/KR5250/C/r").c_str()), 0);
    KRVString name("/usr/krovane/krv/users/alice/KR5250/C");
    DirInterface d(name, nullptr);
    int rc = 0;
    ASSERT_EQ(d.openDir(rc), 1);
    struct Row {
        const char* name;
        int want;
    } rows[] = {{"map", 1}, {"gone", 0}, {"r", 0},  {"r/etc", 0}, {"../C/map", 0},
                {".", 0},   {"..", 0},   {"", 0},  {"map/", 0}};
    for (const Row& row : rows)
        EXPECT_EQ(d.entryExists(KRVString(row.name), rc), row.want) << row.name;
}

// The old file's size comes from the open descriptor, not from its name.
TEST_F(WalkTest, SizeOfTheOpenFileIsThatOfItsDescriptor) {
    const std::string pref = root + "/krv/users/alice/KR5250/pref";
    ASSERT_TRUE(writeFile(pref, "12345"));
    KRVString name("/usr/krovane/krv/users/alice/KR5250/pref");
    KrvPlatFileImpl f(name);
    int rc = 0;
    ASSERT_EQ(openWith(f, READONLY, NO, NO, "", rc), 1) << rc;
    ASSERT_TRUE(writeFile(pref + ".new", "1234567890"));
    ASSERT_EQ(rename((pref + ".new").c_str(), pref.c_str()), 0);
    int size = 0;
    ASSERT_EQ(f.getFileSize(size, rc), 1);
    EXPECT_EQ(size, 5);
    f.closeFileAbort(rc);
    ASSERT_EQ(f.getFileSize(size, rc), 1);
    EXPECT_EQ(size, 10);
}

// A file with a second hard link is read but never rewritten, inside the tree or not.
TEST_F(WalkTest, HardLinkedFileIsNeverRewritten) {
    for (const std::string& file :
         {root + "/krv/users/alice/KR5250/pref", dir / "elsewhere/pref"}) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(writeFile(file, "mine"));
        ASSERT_EQ(link(file.c_str(), (file + "2").c_str()), 0);
        KRVString name = kstr(file.compare(0, root.size(), root) == 0
                                  ? "/usr/krovane" + file.substr(root.size())
                                  : file);
        KrvPlatFileImpl f(name);
        int rc = 0;
        ASSERT_EQ(openWith(f, READONLY, NO, NO, "", rc), 1);
        EXPECT_EQ(openWith(f, READWRITE, YES, NO, "", rc), 0);
        EXPECT_EQ(rc, EMLINK);
        EXPECT_EQ(openWith(f, WRITEONLY, YES, NO, "", rc), 0);
        EXPECT_EQ(rc, EMLINK);
        f.closeFileAbort(rc);
        EXPECT_EQ(readFile(file), "mine");
        EXPECT_EQ(statOf(file).st_nlink, 2u);
    }
}

// Directories made below the root get exactly the mode asked, whatever the umask,
// and the commit lands in the directory walked to.
TEST_F(WalkTest, CreatePathBelowTheRoot) {
    const mode_t old = umask(077);
    KRVString name("/usr/krovane/krv/groups/staff/KR5250/pref");
    KrvPlatFileImpl f(name);
    int rc = 0;
    ASSERT_EQ(f.openFile(WRITEONLY, rc, YES, YES, RWACCESS, RACCESS, NOACCESS, 0, kstr("root"),
                         USER_OWNER),
              1)
        << rc;
    KRVString data("x");
    int n = 0;
    ASSERT_EQ(f.writeFile(data, n, rc), 1);
    ASSERT_EQ(f.closeFile(rc), 1) << rc;
    umask(old);
    for (const char* d : {"/krv/groups", "/krv/groups/staff", "/krv/groups/staff/KR5250"})
        EXPECT_EQ(statOf(root + d).st_mode & 07777, 0745u) << d;
    EXPECT_EQ(readFile(root + "/krv/groups/staff/KR5250/pref"), "x");
    EXPECT_EQ(entries(root + "/krv/groups/staff/KR5250"), std::vector<std::string>{"pref"});
}

// ---- The racer: the directory's owner swaps each new directory for a link ----------

namespace {

constexpr unsigned kRacerUid = 5401, kRacerGid = 5402;
#ifdef ZRDK_LIBASAN
constexpr int kRounds = 300; // each round costs the sanitizer build some 60 ms
#else
constexpr int kRounds = 3000;
#endif

// Keeps replacing KR5250 in the current directory by a link to target until killed.
[[noreturn]] void race(const std::string& fileTarget, const std::string& dirTarget) {
    for (unsigned long i = 0;; ++i) {
        const std::string moved = "m" + std::to_string(i);
        if (rename("KR5250", moved.c_str()) == 0) {
            const std::string& target = i % 2 ? fileTarget : dirTarget;
            symlink(target.c_str(), "KR5250");
        }
    }
}

// Removes KR5250 below dir, whatever it is now, without following links.
void clearRound(const std::string& dir) {
    const std::string app = dir + "/KR5250";
    struct stat st;
    if (lstat(app.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode))
        zrdktest::removeTree(app);
    else
        unlink(app.c_str());
}

} // namespace

// Child scenario: runs only when re-executed with ZRDK_FS_CHILD_DIR (as root).
TEST(WalkRaceChild, CreateWhileTheOwnerSwapsDirectories) {
    const std::string base = fstest::childDir();
    if (base.empty())
        GTEST_SKIP() << "child scenario";
    const std::string root = base + "/root";
    const std::string alice = root + "/krv/users/alice";
    setenv("KROVANE_ROOT", root.c_str(), 1);
    const pid_t racer = fork();
    ASSERT_GE(racer, 0);
    if (racer == 0) {
        if (chdir(alice.c_str()) != 0 || setgid(kRacerGid) != 0 || setuid(kRacerUid) != 0)
            _exit(3);
        race(base + "/outside/victim", base + "/outside/vdir");
    }
    int made = 0, refused = 0;
    for (int i = 0; i < kRounds; ++i) {
        KRVString name("/usr/krovane/krv/users/alice/KR5250/pref");
        KrvPlatFileImpl f(name);
        int rc = 0;
        if (openWith(f, WRITEONLY, YES, YES, "alice", rc) == 1) {
            KRVString data("x");
            int n = 0;
            if (f.writeFile(data, n, rc) == 1 && f.closeFile(rc) == 1)
                ++made;
        } else if (rc == ELOOP || rc == ENOTDIR || rc == EPERM) {
            ++refused; // a link met on the way, or a swapped directory not given away
        }
        f.closeFileAbort(rc);
        clearRound(alice);
    }
    kill(racer, SIGKILL);
    int status = 0;
    waitpid(racer, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "racer could not start: " << status;
    std::printf("made %d, refused %d, of %d\n", made, refused, kRounds);
    // The racer must have hit the program, else this proves nothing.
    EXPECT_LT(made, kRounds);
}

TEST_F(WalkTest, RacingOwnerGainsNothingOutsideTheTree) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the racer as another user";
    zrdktest::NssDb db;
    db.addUser("alice", kRacerUid, kRacerGid);
    db.addGroup("alicegrp", kRacerGid);
    db.write();
    const std::string alice = root + "/krv/users/alice";
    zrdktest::removeTree(alice + "/KR5250");
    ASSERT_EQ(chown(alice.c_str(), kRacerUid, kRacerGid), 0);
    ASSERT_EQ(chmod(alice.c_str(), 0705), 0);
    const struct stat vdirBefore = statOf(outside + "/vdir");
    const zrdktest::ProcessResult r = fstest::runChildScenario(
        db, "WalkRaceChild.CreateWhileTheOwnerSwapsDirectories", dir.path(), "root");
    ASSERT_EQ(zrdktest::childScenarioFailure(r), "");
    const std::string::size_type summary = r.out.find("made ");
    if (summary != std::string::npos)
        std::printf("%s\n", r.out.substr(summary, r.out.find('\n', summary) - summary).c_str());
    expectOutsideUntouched();
    const struct stat d = statOf(outside + "/vdir");
    EXPECT_EQ(d.st_uid, vdirBefore.st_uid);
    EXPECT_EQ(d.st_gid, vdirBefore.st_gid);
    EXPECT_EQ(d.st_mode, vdirBefore.st_mode);
    // Every directory the program made and gave away is alice's and nothing else is.
    for (const std::string& e : entries(alice)) {
        struct stat st;
        ASSERT_EQ(lstat((alice + "/" + e).c_str(), &st), 0);
        if (S_ISDIR(st.st_mode) && st.st_uid != kRacerUid) {
            EXPECT_EQ(st.st_uid, 0u) << e; // made, moved away before it was checked
            EXPECT_TRUE(entries(alice + "/" + e).empty()) << e;
        }
    }
}
