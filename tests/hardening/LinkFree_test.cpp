// Links anywhere below the installation root, end to end: the built page program
// over the demo tree with links at each level, under strace where it is available.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "HardFixture.h"

namespace zrdkhard {
namespace {

bool haveStrace() {
    // Checks the same fixed path that runTraced executes.
    return access("/usr/bin/strace", X_OK) == 0;
}

class LinkFree : public HardFixture {
protected:
    void SetUp() override {
        // These files lie outside the root and are the targets of the links. The pref names the
        // host "leaked.example", so any page holding "leaked" read through a link.
        ASSERT_TRUE(zrdktest::writeFile(outside_ / "KR5250/pref", "KR5250*Host: leaked.example\n"));
        ASSERT_TRUE(zrdktest::writeFile(outside_ / "KR5250/C/evil.advanced", "c"));
        ASSERT_TRUE(zrdktest::writeFile(outside_ / "secret", "s"));
        // Mode 0600 is the value that expectOutsideUntouched compares against, to detect a chmod
        // made through a link.
        chmod((outside_ / "secret").c_str(), 0600);
    }
public:
    // Real path of an installation path.
    std::string at(const std::string& installPath) const { return path(installPath); }
    // Replaces the installation path `at` by a link to target.
    void link(const std::string& at, const std::string& target) {
        // Removes whatever is at the path first, since symlink fails when its name already exists.
        // The ASSERT returns only from link.
        zrdktest::removeTree(path(at));
        ASSERT_EQ(symlink(target.c_str(), path(at).c_str()), 0) << at;
    }
protected:
    // Runs the request (traced when strace is there) and checks the trace.
    CgiRun traced(const Fields& f, const std::string& what) {
        // Without strace, only the page checks apply. The trace checks need the traced run.
        if (!haveStrace())
            return run(f);
        zrdktest::TempDir traceDir;
        const std::string trace = traceDir / "trace";
        // fileCalls is used so that paths the program merely stats or probes are held to the tree
        // as well.
        CgiRun r = runTraced(zrdktest::formBody(f), fileCalls(), trace);
        checkTraceStaysInTree(trace, what);
        return r;
    }
    void expectOutsideUntouched() {
        // Content, mode and owner together reveal a write, a chmod or a chown that went through a
        // link.
        EXPECT_EQ(zrdktest::readFile(outside_ / "KR5250/pref"), "KR5250*Host: leaked.example\n");
        struct stat st;
        ASSERT_EQ(stat((outside_ / "secret").c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        EXPECT_EQ(st.st_uid, geteuid());
    }
    zrdktest::TempDir outside_;
};

struct LinkRow {
    const char* label;
    const char* user;    // signed-on user
    bool admin;
    const char* client;
    const char* scope;
    const char* object;
    std::function<void(LinkFree&, const std::string& outside)> makeLinks;
    const char* error;   // message id of the error page, or "" for a page
    const char* absent;  // text that must not be on the page
};

const std::string kUsers = "/usr/krovane/krv/users";

// Rows with a message id link a whole directory level out of the tree and expect that level's
// error page. Rows with "" link to bob's data and expect a normal page without bob's names, such
// as "night.advanced" for his colour maps.
const LinkRow kLinkRows[] = {
    {"user directory", "alice", false, "KR5250", "USER", "",
     [](LinkFree& t, const std::string& o) { t.link(kUsers + "/alice", o); }, "KRV7008",
     "leaked"},
    {"group directory", "root", true, "KR5250", "GROUP", "sales",
     [](LinkFree& t, const std::string& o) { t.link("/usr/krovane/krv/groups/sales", o); },
     "KRV7036", "leaked"},
    {"application directory", "alice", false, "KR5250", "USER", "",
     [](LinkFree& t, const std::string& o) { t.link(kUsers + "/alice/KR5250", o + "/KR5250"); },
     "KRV7008", "leaked"},
    {"preference file to another user's", "alice", false, "KR5250", "USER", "",
     [](LinkFree& t, const std::string&) {
         t.link(kUsers + "/alice/KR5250/pref", t.at(kUsers + "/bob/KR5250/pref"));
     },
     "KRV7008", "dvorak"},
    {"ROZ directory", "alice", false, "ROZ", "USER", "",
     [](LinkFree& t, const std::string& o) { t.link(kUsers + "/alice/ROZ", o); }, "KRV7008",
     "leaked"},
    {"colour map directory", "alice", false, "KR5250", "USER", "",
     [](LinkFree& t, const std::string&) {
         t.link(kUsers + "/alice/KR5250/C", t.at(kUsers + "/bob/KR5250/C"));
     },
     "", "night.advanced"},
    {"keymap directory", "alice", false, "KR5250", "USER", "",
     [](LinkFree& t, const std::string&) {
         t.link(kUsers + "/alice/KR5250/K", t.at(kUsers + "/bob/KR5250/K"));
     },
     "", "dvorak"},
    {"playback directory", "alice", false, "KR5250", "USER", "",
     [](LinkFree& t, const std::string&) {
         t.link(kUsers + "/alice/KR5250/P", t.at(kUsers + "/bob/KR5250/P"));
     },
     "", "report.pbk"},
    {"list entry", "alice", false, "KR5250", "USER", "",
     [](LinkFree& t, const std::string&) {
         zrdktest::makeDirs(t.at(kUsers + "/alice/KR5250/K"));
         t.link(kUsers + "/alice/KR5250/K/stolen.kmp", t.at(kUsers + "/bob/KR5250/K/dvorak.kmp"));
     },
     "", "stolen"},
    {"value through a linked directory", "alice", false, "KR5250", "USER", "",
     [](LinkFree& t, const std::string& o) {
         // r points at "/". The preference values then name files below r: one in outside_ and
         // /etc/passwd. Neither may reach the page, as the absent text and the passwd check show.
         t.link(kUsers + "/alice/r", "/");
         zrdktest::writeUcs2File(t.at(kUsers + "/alice/KR5250/pref"),
                             "KR5250*ColorMapPath: /krovane/userbase/users/alice/r" + o +
                                 "/KR5250/C/evil.advanced\n"
                                 "KR5250*PlayBackPath: /krovane/userbase/users/alice/r/etc/passwd\n");
     },
     "", "evil.advanced"},
};

void PrintTo(const LinkRow& row, std::ostream* os) {
    *os << row.label;
}

class LinkTable : public LinkFree, public ::testing::WithParamInterface<LinkRow> {};

TEST_P(LinkTable, LinkGivesTheLevelsErrorOrAbsence) {
    const LinkRow& row = GetParam();
    row.makeLinks(*this, outside_.path());
    // The web server's user is set to the row's user, so only the link, not a sign-on mismatch,
    // can lead to an error page.
    cgiEnv["REMOTE_USER"] = row.user;
    const CgiRun r = traced(request(row.user, row.admin, row.client, row.scope, row.object),
                             row.label);
    const std::string error = row.error;
    // An empty message id means a normal page with exit 0; any id means an error page with exit
    // 255.
    checkResponse(r, error.empty() ? 0 : 255, row.label);
    if (!error.empty()) {
        EXPECT_NE(r.body().find(error), std::string::npos) << shown(r.body());
    }
    EXPECT_EQ(r.body().find(row.absent), std::string::npos) << shown(r.body());
    EXPECT_EQ(r.body().find("passwd"), std::string::npos);
    expectOutsideUntouched();
}

INSTANTIATE_TEST_SUITE_P(Levels, LinkTable, ::testing::ValuesIn(kLinkRows),
                         [](const auto& info) {
                             std::string n;
                             // gtest names take only letters, digits and '_': "user directory"
                             // becomes "user_directory".
                             for (const char* c = info.param.label; *c; ++c)
                                 n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return n;
                         });

// A page only reads: for a user or group with no directory yet, it shows the
// levels above and makes nothing.
TEST_F(LinkFree, PageForAnObjectWithoutDirectoryCreatesNothing) {
    // Without alice's directory, her user page, root's view of alice and the krvusers group page
    // must each come from the levels above.
    zrdktest::removeTree(path(kUsers + "/alice"));
    struct Row {
        const char* user;
        bool admin;
        const char* scope;
        const char* object;
        const char* dir;
    } rows[] = {
        {"alice", false, "USER", "", "/usr/krovane/krv/users/alice"},
        {"root", true, "USER", "alice", "/usr/krovane/krv/users/alice"},
        {"root", true, "GROUP", "krvusers", "/usr/krovane/krv/groups/krvusers"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.user) + " " + row.scope);
        cgiEnv["REMOTE_USER"] = row.user;
        const CgiRun r = traced(request(row.user, row.admin, "KR5250", row.scope, row.object),
                                 std::string(row.scope) + " without directory");
        checkResponse(r, 0, row.scope);
        struct stat st;
        // lstat is used so that a link or file of any kind left at that path counts as made.
        EXPECT_NE(lstat(path(row.dir).c_str(), &st), 0) << "made " << row.dir;
    }
}

// A hard-linked preference file is read like any other and left as it is.
TEST_F(LinkFree, HardLinkedPreferenceFileIsOnlyRead) {
    const std::string pref = path(kUsers + "/alice/KR5250/pref");
    const std::string before = zrdktest::readFile(pref);
    // The second name is placed outside the tree, which leaves the file with a link count of 2.
    ASSERT_EQ(::link(pref.c_str(), (outside_ / "second").c_str()), 0);
    const CgiRun r = traced(request("alice", false, "KR5250", "USER"), "hard link");
    checkResponse(r, 0, "hard link");
    EXPECT_NE(r.body().find("ocean.advanced"), std::string::npos);
    EXPECT_EQ(zrdktest::readFile(pref), before);
    struct stat st;
    ASSERT_EQ(stat(pref.c_str(), &st), 0);
    // A count still at 2 shows the file was not replaced, for example by writing a new file and
    // renaming it over the old one, which would leave count 1.
    EXPECT_EQ(st.st_nlink, 2u);
}

} // namespace
} // namespace zrdkhard
