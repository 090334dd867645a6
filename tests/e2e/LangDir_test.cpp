// End-to-end tests of the language directory check: templates are read as root,
// so only a directory chain that no one but root can change is accepted.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <ostream>
#include <string>

#include "E2eFixture.h"

namespace zrdke2e {
namespace {

const std::string kRefused =
    "<HTML><P><P><P>KRV7002<P>Required information KRV_TAG_NLV not found or not valid.<P>";

struct LangDirRow {
    const char* label;
    const char* nlv;   // KRV_TAG_NLV of the request
    const char* setup; // what the test does to the tree first
    bool accepted;
};

void PrintTo(const LangDirRow& row, std::ostream* os) {
    *os << row.label;
}

class LangDir : public E2eFixture, public ::testing::WithParamInterface<LangDirRow> {
protected:
    // Error templates in a directory of the test's own making, modes set here
    // whatever the umask: root-owned and 0755 all the way down.
    void makeLangDir(const std::string& nlv) {
        zrdktest::makeDirs(path(nlv));
        writeErrorTemplates(nlv);
        for (std::string d = path(nlv); d.size() >= root().size(); d = d.substr(0, d.rfind('/'))) {
            ASSERT_EQ(chown(d.c_str(), 0, 0), 0) << d;
            ASSERT_EQ(chmod(d.c_str(), 0755), 0) << d;
        }
    }
};

TEST_P(LangDir, OnlyRootControlledChainsAreAccepted) {
    const LangDirRow& row = GetParam();
    const std::string setup = row.setup;
    makeLangDir("/usr/krovane/html/EN_US");
    makeLangDir("/usr/krovane/krv/users/alice/t");
    if (setup == "world-writable") {
        ASSERT_EQ(chmod(path(row.nlv).c_str(), 0777), 0);
    } else if (setup == "group-writable") {
        ASSERT_EQ(chmod(path(row.nlv).c_str(), 0775), 0);
    } else if (setup == "parent group-writable") {
        ASSERT_EQ(chmod(path("/usr/krovane/html").c_str(), 0775), 0);
    } else if (setup == "root writable") {
        ASSERT_EQ(chmod(root().c_str(), 0777), 0);
    } else if (setup == "user-owned") {
        ASSERT_EQ(chown(path(row.nlv).c_str(), 1001, 100), 0);
    } else if (setup == "parent user-owned") {
        ASSERT_EQ(chown(path("/usr/krovane/html").c_str(), 1001, 100), 0);
    } else if (setup == "link") {
        ASSERT_EQ(symlink("EN_US", path("/usr/krovane/html/LINK").c_str()), 0);
    } else if (setup == "parent link") {
        ASSERT_EQ(symlink("html", path("/usr/krovane/lnk").c_str()), 0);
    } else if (setup == "file") {
        writeRaw("/usr/krovane/html/FILE", "x");
    }
    Fields form = validHidden("anna");
    setField(form, "KRV_TAG_NLV", row.nlv);
    // A foreign REMOTE_USER: an authentication error page, drawn from the
    // directory's error template when it is accepted.
    cgiEnv["REMOTE_USER"] = "krvadmin";
    CgiRun r = run(form);
    EXPECT_EQ(r.exitStatus, 255);
    const std::string page = r.body();
    if (row.accepted) {
        EXPECT_EQ(line(page, "ID"), "KRV7005") << page;
    } else {
        EXPECT_EQ(page.compare(0, kRefused.size(), kRefused), 0) << page;
    }
}

const LangDirRow kLangDirs[] = {
    {"good", "/usr/krovane/html/EN_US", "", true},
    {"goodDoubleSlash", "/usr/krovane//html/./EN_US/", "", true},
    {"worldWritable", "/usr/krovane/html/EN_US", "world-writable", false},
    {"groupWritable", "/usr/krovane/html/EN_US", "group-writable", false},
    {"parentGroupWritable", "/usr/krovane/html/EN_US", "parent group-writable", false},
    {"rootWritable", "/usr/krovane/html/EN_US", "root writable", false},
    {"userOwned", "/usr/krovane/html/EN_US", "user-owned", false},
    {"parentUserOwned", "/usr/krovane/html/EN_US", "parent user-owned", false},
    // Root-owned and 0755, yet below krv/, where users own directories.
    {"belowKrv", "/usr/krovane/krv/users/alice/t", "", false},
    {"belowKrvDotted", "/usr/krovane/./krv/users/alice/t", "", false},
    {"link", "/usr/krovane/html/LINK", "link", false},
    {"parentLink", "/usr/krovane/lnk/EN_US", "parent link", false},
    {"notADirectory", "/usr/krovane/html/FILE", "file", false},
};

INSTANTIATE_TEST_SUITE_P(Rows, LangDir, ::testing::ValuesIn(kLangDirs),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace zrdke2e
