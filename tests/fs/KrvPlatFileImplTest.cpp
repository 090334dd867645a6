// Platform file: open modes and their error codes, permissions and ownership passed
// to new files and directories, commit/discard, and the replace-on-close guarantees.
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <utility>

#include "fs/KrvNewFileRecord.h"
#include "fs/KrvPlatFileImpl.h"
#include "fs/KrvRequester.h"
#include "FsTestUtil.h"

using fstest::str;
using fstest::entries;
using fstest::statOf;
using fstest::kstr;
using zrdktest::readFile;
using zrdktest::TempDir;
using zrdktest::writeFile;

namespace {

// Bundles openFile's arguments with defaults. The defaults are no create, no makeDirs, rw for the
// owner, r for the group, nothing for others, an empty owner and NO_OWNER, so rows list only what
// they change.
struct OpenArgs {
    OpenArgs(int access_, int create_ = NO, int makeDirs_ = NO, unsigned ownerAuth_ = RWACCESS,
             unsigned groupAuth_ = RACCESS, unsigned otherAuth_ = NOACCESS, std::string owner_ = "",
             ownertype type_ = NO_OWNER)
        : access(access_), create(create_), makeDirs(makeDirs_), ownerAuth(ownerAuth_),
          groupAuth(groupAuth_), otherAuth(otherAuth_), owner(std::move(owner_)), type(type_) {}
    int access, create, makeDirs;
    unsigned ownerAuth, groupAuth, otherAuth;
    std::string owner;
    ownertype type;
};

// Passes the fields in openFile's order and returns its 1/0 result, with the error code in rc.
int openWith(KrvPlatFileImpl& f, const OpenArgs& a, int& rc) {
    return f.openFile(a.access, rc, a.create, a.makeDirs, a.ownerAuth, a.groupAuth, a.otherAuth, 0,
                      kstr(a.owner), a.type);
}

// Writes s through a temporary KRVString and drops the written count.
int writeText(KrvFileImpl& f, const std::string& s, int& rc) {
    KRVString t = kstr(s);
    int n = 0;
    return f.writeFile(t, n, rc);
}

class PlatFileTest : public ::testing::Test {
protected:
    // A fixed umask keeps the expected modes of new files and directories independent of the
    // environment running the tests.
    void SetUp() override { umask(022); }
    std::string path(const std::string& rel) const { return dir / rel; }
    TempDir dir;
};

} // namespace

TEST(PlatFileModes, AuthorityCodesMapToPermissionBitsAndBack) {
    KRVString name("unused");
    KrvPlatFileImpl f(name);
    struct Row {
        unsigned code;
        unsigned ownerBits;
        int r, w, x;
    } rows[] = {
        {NOACCESS, 0, 0, 0, 0},    {RACCESS, 0400, 1, 0, 0},   {WACCESS, 0200, 0, 1, 0},
        {XACCESS, 0100, 0, 0, 1},  {RWXACCESS, 0700, 1, 1, 1}, {RXACCESS, 0500, 1, 0, 1},
        {RWACCESS, 0600, 1, 1, 0}, {WXACCESS, 0300, 0, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        // The same code goes to owner, group and other, so each class gets the same three bits.
        // For example RXACCESS gives 0500|0050|0005 = 0555. determineAccess maps the r/w/x flags
        // back to the code.
        EXPECT_EQ(f.setFileMode(row.code, row.code, row.code),
                  row.ownerBits | row.ownerBits >> 3 | row.ownerBits >> 6);
        EXPECT_EQ(f.determineAccess(row.r, row.w, row.x), static_cast<int>(row.code));
    }
    // rwx for the owner, r-x for the group and r-- for others give 0754.
    EXPECT_EQ(f.setFileMode(RWXACCESS, RXACCESS, RACCESS), 0754u);
    EXPECT_EQ(f.setFileMode(9, 0, 0), 0u); // unknown code: no bits
}

TEST_F(PlatFileTest, GetAuthoritiesReadsPermissionBits) {
    struct Row {
        mode_t mode;
        unsigned owner, group, other;
    } rows[] = {{0754, 4, 5, 1}, {0362, 7, 6, 2}, {0000, 0, 0, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        ASSERT_TRUE(writeFile(path("f"), "x"));
        ASSERT_EQ(chmod(path("f").c_str(), row.mode), 0);
        KRVString name = kstr(path("f"));
        KrvPlatFileImpl f(name);
        unsigned o = 99, g = 99, x = 99;
        int rc = -1;
        // getAuthorities needs no open. Its results are authority codes, not octal digits: mode
        // 0754 gives the codes for rwx, r-x and r--, which are 4, 5 and 1 here.
        ASSERT_EQ(f.getAuthorities(o, g, x, rc), 1);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(o, row.owner);
        EXPECT_EQ(g, row.group);
        EXPECT_EQ(x, row.other);
    }
    KRVString missing = kstr(path("missing"));
    KrvPlatFileImpl m(missing);
    unsigned o, g, x;
    int rc = 0;
    // A missing file gives 0 with ENOENT, and the outputs are not checked.
    EXPECT_EQ(m.getAuthorities(o, g, x, rc), 0);
    EXPECT_EQ(rc, ENOENT);
}

TEST_F(PlatFileTest, OpenReportsCreateAndAccessErrors) {
    ASSERT_TRUE(writeFile(path("existing"), "old"));
    struct Row {
        const char* what;
        const char* file;
        int access, create;
        int ok, rc;
    } rows[] = {
        {"read missing, create", "missing", READONLY, YES, 0, EACCES},
        {"read missing, no create", "missing", READONLY, NO, 0, ENOENT},
        {"write missing, no create", "missing", WRITEONLY, NO, 0, ENOENT},
        {"exclusive on existing", "existing", READWRITE, CREATE_EXCLUSIVE, 0, EEXIST},
        {"exclusive on missing", "missing", WRITEONLY, CREATE_EXCLUSIVE, 1, 0},
        {"read existing", "existing", READONLY, NO, 1, 0},
    };
    // Each row ends with closeFileAbort, and the checks after the loop show that no open, failed
    // or not, left an extra file or changed "existing".
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        KRVString name = kstr(path(row.file));
        KrvPlatFileImpl f(name);
        int rc = -1;
        OpenArgs a{row.access, row.create};
        EXPECT_EQ(openWith(f, a, rc), row.ok);
        EXPECT_EQ(rc, row.rc);
        f.closeFileAbort(rc);
    }
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"existing"});
    EXPECT_EQ(readFile(path("existing")), "old");
}

TEST_F(PlatFileTest, ReadsOldFileUntilCommitThenNewContentReplacesIt) {
    ASSERT_TRUE(writeFile(path("pref"), "old text"));
    KRVString name = kstr(path("pref"));
    KrvPlatFileImpl f(name);
    int rc = -1;
    // A read-write open with create records one pending new file in the process-wide count.
    ASSERT_EQ(openWith(f, {READWRITE, YES}, rc), 1) << rc;
    EXPECT_EQ(krvfs::recordedNewFileCount(), 1);
    ASSERT_EQ(writeText(f, "new", rc), 1);

    KRVString got;
    int n = 0;
    // Reads come from the old file, not from the "new" just written.
    ASSERT_EQ(f.readFile(got, 100, n, rc), 1);
    EXPECT_EQ(str(got), "old text");
    ASSERT_EQ(f.returnTempFileContents(got, n, rc), 1);
    EXPECT_EQ(str(got), "new");
    // setPosition also moves within the old file: offset 4 in "old text" reads "te".
    ASSERT_EQ(f.setPosition(4, rc), 1);
    ASSERT_EQ(f.readFile(got, 2, n, rc), 1);
    EXPECT_EQ(str(got), "te");
    int size = 0;
    ASSERT_EQ(f.getFileSize(size, rc), 1);
    EXPECT_EQ(size, 8); // the old file's size until commit
    EXPECT_EQ(readFile(path("pref")), "old text");
    // The old file and the pending file both exist until the commit.
    EXPECT_EQ(entries(dir.path()).size(), 2u);

    // closeFile replaces the original with the pending file, leaving one entry and clearing the
    // record.
    ASSERT_EQ(f.closeFile(rc), 1);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(readFile(path("pref")), "new");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"pref"});
    EXPECT_EQ(krvfs::recordedNewFileCount(), 0);

    // Closed again: reads give nothing, the object can be reopened.
    ASSERT_EQ(f.readFile(got, 10, n, rc), 1);
    EXPECT_EQ(n, 0);
    ASSERT_EQ(openWith(f, {READONLY}, rc), 1);
    ASSERT_EQ(f.readFile(got, 10, n, rc), 1);
    EXPECT_EQ(str(got), "new");
    f.closeFileAbort(rc);
}

TEST_F(PlatFileTest, ClearFileEmptiesOnlyTheNewFile) {
    ASSERT_TRUE(writeFile(path("pref"), "old"));
    KRVString name = kstr(path("pref"));
    KrvPlatFileImpl f(name);
    int rc = 0;
    ASSERT_EQ(openWith(f, {WRITEONLY, YES}, rc), 1);
    ASSERT_EQ(writeText(f, "discarded", rc), 1);
    // clearFile truncates only the pending file; the old one is untouched until the commit.
    ASSERT_EQ(f.clearFile(rc), 1);
    ASSERT_EQ(writeText(f, "kept", rc), 1);
    ASSERT_EQ(f.closeFile(rc), 1);
    EXPECT_EQ(readFile(path("pref")), "kept");
}

TEST_F(PlatFileTest, AbortKeepsOldFileAndRemovesNewOne) {
    ASSERT_TRUE(writeFile(path("pref"), "old"));
    KRVString name = kstr(path("pref"));
    KrvPlatFileImpl f(name);
    int rc = 0;
    ASSERT_EQ(openWith(f, {READWRITE, YES}, rc), 1);
    ASSERT_EQ(writeText(f, "new text", rc), 1);
    // Abort removes the pending file and its record and keeps the old content.
    EXPECT_EQ(f.closeFileAbort(rc), 1);
    EXPECT_EQ(readFile(path("pref")), "old");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"pref"});
    EXPECT_EQ(krvfs::recordedNewFileCount(), 0);
}

TEST_F(PlatFileTest, FailedCommitLeavesOldFileAndNoNewFile) {
    // A directory in the file's place makes the rename fail.
    ASSERT_EQ(mkdir(path("pref").c_str(), 0755), 0);
    KRVString name = kstr(path("pref"));
    KrvPlatFileImpl f(name);
    int rc = 0;
    ASSERT_EQ(openWith(f, {WRITEONLY, YES}, rc), 1);
    ASSERT_EQ(writeText(f, "new", rc), 1);
    // The commit fails with EISDIR, and the pending file is removed anyway rather than left beside
    // the directory.
    EXPECT_EQ(f.closeFile(rc), 0);
    EXPECT_EQ(rc, EISDIR);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"pref"});
    EXPECT_EQ(krvfs::recordedNewFileCount(), 0);
}

TEST_F(PlatFileTest, ExistingFileKeepsModeAndOwnerNotTheRequestedOnes) {
    ASSERT_TRUE(writeFile(path("pref"), "old"));
    ASSERT_EQ(chmod(path("pref").c_str(), 0640), 0);
    ASSERT_EQ(chown(path("pref").c_str(), 4242, 4343), 0);
    KRVString name = kstr(path("pref"));
    KrvPlatFileImpl f(name);
    int rc = 0;
    // Requests a system owner and wider authorities. An existing file's mode, uid and gid win over
    // them.
    OpenArgs a{WRITEONLY, YES, YES, RWXACCESS, RXACCESS, RXACCESS, "root", SYSTEM_OWNER};
    ASSERT_EQ(openWith(f, a, rc), 1) << rc;
    // The pending file already carries the old file's mode before anything is written, so the mode
    // holds from the start.
    const struct stat fresh = statOf(str(f.getTempFileName()));
    EXPECT_EQ(fresh.st_mode & 0777, 0640u);
    ASSERT_EQ(writeText(f, "new", rc), 1);
    ASSERT_EQ(f.closeFile(rc), 1);
    const struct stat st = statOf(path("pref"));
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_uid, 4242u);
    EXPECT_EQ(st.st_gid, 4343u);
}

TEST_F(PlatFileTest, RootOwnedFileKeepsItsGroup) {
    ASSERT_TRUE(writeFile(path("pref"), "old"));
    ASSERT_EQ(chown(path("pref").c_str(), 0, 4343), 0);
    KRVString name = kstr(path("pref"));
    KrvPlatFileImpl f(name);
    int rc = 0;
    // The file is already root-owned, and the commit keeps both its uid 0 and its group.
    ASSERT_EQ(openWith(f, {WRITEONLY, YES}, rc), 1);
    ASSERT_EQ(f.closeFile(rc), 1);
    EXPECT_EQ(statOf(path("pref")).st_uid, 0u);
    EXPECT_EQ(statOf(path("pref")).st_gid, 4343u);
}

TEST_F(PlatFileTest, UnknownOwnerFailsBeforeAnythingIsCreated) {
    KRVString name = kstr(path("a/pref"));
    KrvPlatFileImpl f(name);
    int rc = 0;
    OpenArgs a{READWRITE, YES, YES, RWACCESS, RACCESS, NOACCESS, "no-such-user-zrdk", USER_OWNER};
    // The owner lookup fails with ENOENT before makeDirs would create "a", so the directory stays
    // empty.
    EXPECT_EQ(openWith(f, a, rc), 0);
    EXPECT_EQ(rc, ENOENT);
    EXPECT_TRUE(entries(dir.path()).empty());
}

TEST_F(PlatFileTest, ExistenceDirectoryAndDeleteResults) {
    ASSERT_TRUE(writeFile(path("file"), "x"));
    ASSERT_EQ(mkdir(path("sub").c_str(), 0755), 0);
    struct Row {
        const char* file;
        int exists, existsRc, isDir, isDirRc;
    } rows[] = {
        {"file", 1, 0, 0, 0},
        {"sub", 1, 0, 1, 0},
        {"missing", 0, 0, 0, ENOENT}, // a missing file is not an error for fileExist
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        KRVString name = kstr(path(row.file));
        KrvPlatFileImpl f(name);
        int rc = -1;
        // For a missing file fileExist returns 0 with rc 0, while isDirectory reports ENOENT.
        EXPECT_EQ(f.fileExist(rc), row.exists);
        EXPECT_EQ(rc, row.existsRc);
        EXPECT_EQ(f.isDirectory(rc), row.isDir);
        EXPECT_EQ(rc, row.isDirRc);
    }
    KRVString name = kstr(path("file"));
    KrvPlatFileImpl f(name);
    int rc = 0;
    EXPECT_EQ(f.deleteFile(rc), 1);
    EXPECT_FALSE(zrdktest::fileExists(path("file")));
    // A second delete of the same name fails with ENOENT.
    EXPECT_EQ(f.deleteFile(rc), 0);
    EXPECT_EQ(rc, ENOENT);
}

TEST_F(PlatFileTest, NameWithEmbeddedNulIsRefusedAndNamesNothingElse) {
    ASSERT_TRUE(writeFile(path("pref"), "keep"));
    // Cut at the NUL this would be the existing file "pref".
    KRVString name = kstr(path("pref") + std::string("\0x", 2));
    KrvPlatFileImpl f(name);
    unsigned o, g, x;
    int size = 0, rc = 0;
    // Each call refuses the name with EINVAL before touching the file system, so "pref" is neither
    // read nor changed.
    EXPECT_EQ(f.fileExist(rc), 0);
    EXPECT_EQ(rc, EINVAL);
    EXPECT_EQ(f.getFileSize(size, rc), 0);
    EXPECT_EQ(rc, EINVAL);
    EXPECT_EQ(f.isDirectory(rc), 0);
    EXPECT_EQ(rc, EINVAL);
    EXPECT_EQ(f.getAuthorities(o, g, x, rc), 0);
    EXPECT_EQ(rc, EINVAL);
    EXPECT_EQ(openWith(f, {READWRITE, YES, YES}, rc), 0);
    EXPECT_EQ(rc, EINVAL);
    EXPECT_EQ(f.deleteFile(rc), 0);
    EXPECT_EQ(rc, EINVAL);
    EXPECT_EQ(readFile(path("pref")), "keep");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"pref"});

    // In a directory part, the name must not create the truncated directory.
    KRVString deep = kstr(path("a") + std::string("\0b/pref", 7));
    KrvPlatFileImpl d(deep);
    // makeDirs must not create "a" from the part of the name before the NUL.
    EXPECT_EQ(openWith(d, {READWRITE, YES, YES}, rc), 0);
    EXPECT_EQ(rc, EINVAL);
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"pref"});
}

TEST_F(PlatFileTest, TwoWritersInOneSecondBothCommitCompleteTexts) {
    KRVString name = kstr(path("pref"));
    KrvPlatFileImpl first(name), second(name);
    int rc = 0;
    ASSERT_EQ(openWith(first, {WRITEONLY, YES}, rc), 1);
    ASSERT_EQ(openWith(second, {WRITEONLY, YES}, rc), 1);
    // Two objects on one name get distinct pending names, so neither overwrites the other's text,
    // and the last commit wins whole.
    EXPECT_NE(str(first.getTempFileName()), str(second.getTempFileName()));
    ASSERT_EQ(writeText(first, "the first writer's longer text", rc), 1);
    ASSERT_EQ(writeText(second, "second", rc), 1);
    EXPECT_EQ(first.closeFile(rc), 1);
    EXPECT_EQ(second.closeFile(rc), 1) << rc;
    EXPECT_EQ(readFile(path("pref")), "second");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"pref"});
}

TEST_F(PlatFileTest, ConcurrentWriterProcessesLeaveOneCompleteText) {
    // The two texts differ in length and letter, so a mix or a truncated file would match neither.
    const std::string texts[2] = {std::string(3000, 'a'), std::string(50, 'b')};
    pid_t pids[2];
    for (int i = 0; i < 2; ++i) {
        pids[i] = fork();
        ASSERT_GE(pids[i], 0);
        if (pids[i] == 0) {
            int ok = 1;
            for (int round = 0; round < 50 && ok; ++round) {
                KRVString name = kstr(path("pref"));
                KrvPlatFileImpl f(name);
                int rc = 0;
                ok = openWith(f, {WRITEONLY, YES}, rc) && writeText(f, texts[i], rc) &&
                     f.closeFile(rc);
            }
            // _exit ends the child without exit handlers or the test framework's teardown. Status
            // 0 means that every round succeeded.
            _exit(ok ? 0 : 1);
        }
    }
    for (pid_t p : pids) {
        int status = 0;
        ASSERT_EQ(waitpid(p, &status, 0), p);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const std::string content = readFile(path("pref"));
    EXPECT_TRUE(content == texts[0] || content == texts[1]) << content.size();
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"pref"});
}

TEST_F(PlatFileTest, ReaderNeverFindsTheFileMissingDuringCommits) {
    const std::string texts[2] = {"version one", "the second version"};
    ASSERT_TRUE(writeFile(path("pref"), texts[0]));
    const pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        int ok = 1;
        for (int round = 0; round < 100 && ok; ++round) {
            KRVString name = kstr(path("pref"));
            KrvPlatFileImpl f(name);
            int rc = 0;
            ok = openWith(f, {WRITEONLY, YES}, rc) && writeText(f, texts[round % 2], rc) &&
                 f.closeFile(rc);
        }
        _exit(ok ? 0 : 1);
    }
    int missing = 0, partial = 0, reads = 0, status = 0;
    bool done = false;
    while (!done) {
        // The writer's end is noted before the read, so at least one read follows its last commit.
        done = waitpid(writer, &status, WNOHANG) == writer;
        const int fd = open(path("pref").c_str(), O_RDONLY);
        // A failed open would mean the name was briefly absent between two commits.
        if (fd < 0) {
            ++missing;
            continue;
        }
        // 64 bytes hold either text (11 or 18 bytes) in one read.
        char buf[64];
        const ssize_t n = read(fd, buf, sizeof buf);
        close(fd);
        // A failed or empty read gives an empty string, which counts as partial.
        const std::string got(buf, n > 0 ? static_cast<size_t>(n) : 0);
        if (got != texts[0] && got != texts[1])
            ++partial;
        ++reads;
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(partial, 0);
    EXPECT_GT(reads, 0);
}

namespace {
// A global keeps the object reachable and it is never deleted. Only the exit path, not a
// destructor, can remove its pending file.
KrvPlatFileImpl* heldOpen = nullptr; // reachable at exit, as a request's files are
}

TEST_F(PlatFileTest, ExitWhileWritingLeavesNoNewFile) {
    struct Row {
        const char* what;
        int exitCode;
    } rows[] = {{"error page exit", -1}, {"normal end", 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(writeFile(path("pref"), "old"));
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            KRVString name = kstr(path("pref"));
            heldOpen = new KrvPlatFileImpl(name);
            int rc = 0;
            if (!openWith(*heldOpen, {READWRITE, YES}, rc) || !writeText(*heldOpen, "new", rc))
                _exit(3);
            // Exits with 4 unless the pending file is on disk, so the later check proves that the
            // exit path removed it.
            if (entries(dir.path()).size() != 2)
                _exit(4); // the new file is on disk
            std::exit(row.exitCode);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        // exit(-1) is seen as status 255, hence the mask with 0xFF.
        EXPECT_EQ(WEXITSTATUS(status), row.exitCode & 0xFF);
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"pref"});
        EXPECT_EQ(readFile(path("pref")), "old");
    }
}

TEST_F(PlatFileTest, ExitHandlerLeavesOtherProcessesNewFilesAlone) {
    KRVString name = kstr(path("pref"));
    KrvPlatFileImpl f(name);
    int rc = 0;
    ASSERT_EQ(openWith(f, {WRITEONLY, YES}, rc), 1);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        std::exit(0); // inherits the record but must not clean our file
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(zrdktest::fileExists(str(f.getTempFileName())));
    ASSERT_EQ(f.closeFile(rc), 1);
    EXPECT_TRUE(zrdktest::fileExists(path("pref")));
}

// ---- Ownership through users and groups from nss_wrapper -------------------------

namespace {

constexpr unsigned kAliceUid = 5101, kAliceGid = 5102, kBobUid = 5201, kBobGid = 5202,
                   kStaffGid = 5301;

// Built once on first use and never freed. write() stores the users and groups, with bob as a
// member of staff.
zrdktest::NssDb& nssDb() {
    static zrdktest::NssDb* db = [] {
        auto* d = new zrdktest::NssDb();
        d->addUser("alice", kAliceUid, kAliceGid);
        d->addUser("bob", kBobUid, kBobGid);
        d->addGroup("alicegrp", kAliceGid);
        d->addGroup("bobgrp", kBobGid);
        d->addGroup("staff", kStaffGid, {"bob"});
        d->write();
        return d;
    }();
    return *db;
}

void expectChildPassed(const zrdktest::ProcessResult& r) {
    // An empty failure text means the child scenario passed.
    EXPECT_EQ(zrdktest::childScenarioFailure(r), "");
}

} // namespace

// Child scenario: runs only when re-executed with ZRDK_FS_CHILD_DIR.
TEST(PlatFileNssChild, MakeDirsForUserOwner) {
    const std::string dir = fstest::childDir();
    // In a normal run childDir is empty and the scenario is skipped; only the re-executed child
    // runs it.
    if (dir.empty())
        GTEST_SKIP() << "child scenario";
    umask(022);
    KRVString name = kstr(dir + "/a/b/pref");
    KrvPlatFileImpl f(name);
    int rc = 0;
    OpenArgs a{READWRITE, YES, YES, RWACCESS, RACCESS, NOACCESS, "alice", USER_OWNER};
    ASSERT_EQ(openWith(f, a, rc), 1) << rc;
    // The file name itself appears only at the commit, though the directories are made at open.
    EXPECT_FALSE(zrdktest::fileExists(dir + "/a/b/pref")); // not before the commit
    ASSERT_EQ(writeText(f, "text", rc), 1);
    ASSERT_EQ(f.closeFile(rc), 1) << rc;
}

TEST(PlatFileOwnership, DirectoriesMadeTwoDeepBelongToTheOwner) {
    TempDir dir;
    // Runs the named scenario in a child process, with the last argument as the requesting user.
    expectChildPassed(fstest::runChildScenario(nssDb(), "PlatFileNssChild.MakeDirsForUserOwner",
                                               dir.path(), "bob"));
    for (const std::string sub : {"/a", "/a/b"}) {
        SCOPED_TRACE(sub);
        const struct stat st = statOf(dir.path() + sub);
        ASSERT_TRUE(S_ISDIR(st.st_mode));
        // New directories get the file's mode 0640 plus 0705, less the umask: 0745 & ~022 = 0745.
        EXPECT_EQ(st.st_mode & 0777, (0640u | 0705u) & ~022u);
        EXPECT_EQ(st.st_uid, kAliceUid);
        EXPECT_EQ(st.st_gid, kAliceGid);
    }
    const struct stat st = statOf(dir.path() + "/a/b/pref");
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(st.st_uid, kAliceUid);
    EXPECT_EQ(st.st_gid, kAliceGid);
    EXPECT_EQ(readFile(dir.path() + "/a/b/pref"), "text");
}

TEST(PlatFileNssChild, GroupOwnerGivesRequestingUser) {
    const std::string dir = fstest::childDir();
    if (dir.empty())
        GTEST_SKIP() << "child scenario";
    // The parent passes "bob  " in REMOTE_USER, and the trailing blanks are dropped from the
    // requesting user's name.
    krvfs::setRequestingUser(std::getenv("REMOTE_USER"));
    KRVString name = kstr(dir + "/grp/pref");
    KrvPlatFileImpl f(name);
    int rc = 0;
    // With a group owner the uid comes from the requesting user, bob, and the gid from the group,
    // staff.
    OpenArgs a{WRITEONLY, YES, YES, RWACCESS, RWACCESS, NOACCESS, "staff", GROUP_OWNER};
    ASSERT_EQ(openWith(f, a, rc), 1) << rc;
    ASSERT_EQ(f.closeFile(rc), 1) << rc;
    // The object is reused after closeFile. An unknown group fails with ENOENT, and makeDirs is
    // off.
    OpenArgs unknown{WRITEONLY, YES, NO, RWACCESS, NOACCESS, NOACCESS, "nogroup-zrdk", GROUP_OWNER};
    EXPECT_EQ(openWith(f, unknown, rc), 0);
    EXPECT_EQ(rc, ENOENT);
}

TEST(PlatFileOwnership, GroupOwnerTakesGroupAndRequestingUser) {
    TempDir dir;
    // The trailing blanks of the requesting user's name are not part of it.
    expectChildPassed(fstest::runChildScenario(
        nssDb(), "PlatFileNssChild.GroupOwnerGivesRequestingUser", dir.path(), "bob  "));
    const struct stat d = statOf(dir.path() + "/grp");
    EXPECT_EQ(d.st_uid, kBobUid);
    EXPECT_EQ(d.st_gid, kStaffGid);
    const struct stat st = statOf(dir.path() + "/grp/pref");
    EXPECT_EQ(st.st_uid, kBobUid);
    EXPECT_EQ(st.st_gid, kStaffGid);
    // Only the committed file remains in grp, with no pending file left behind.
    EXPECT_EQ(entries(dir.path() + "/grp"), std::vector<std::string>{"pref"});
}
