// Names of users, groups and terminals, and language directories, that try
// to leave the installation tree: traced with strace, no file outside the
// tree is opened and no directory is made for a name that is no user or group.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <regex>
#include <sstream>
#include <string>

#include "HardFixture.h"

namespace zrdkhard {
namespace {

struct NameRow {
    const char* label;
    const char* scope; // USER, GROUP, TERM, or NLV for the language directory
    const char* name;  // the decoded value
    const char* verify;
    bool rawInBody;            // name goes into the body unencoded (its %-escapes decode)
    const char* bug = nullptr; // known program bug: the row is skipped with this reason
};

const NameRow kNames[] = {
    {"user ..", "USER", "..", "NO", false},
    {"user ../../etc", "USER", "../../etc", "NO", false},
    {"user absolute", "USER", "/etc", "NO", false},
    {"user %2e%2e literally", "USER", "%2e%2e", "NO", false},
    // Decodes to ".." in the program.
    {"user %2e%2e escaped", "USER", "%2e%2e", "NO", true},
    {"user ..%2f..%2fetc escaped", "USER", "..%2f..%2fetc", "NO", true},
    {"user not in the database", "USER", "ghost", "NO", false},
    {"user with slash inside", "USER", "alice/../bob", "NO", false},
    // A real user whose directory is a link out of the tree.
    {"user directory is a symlink", "USER", "mallory", "NO", false},
    {"group ..", "GROUP", "..", "NO", false},
    {"group ../../etc", "GROUP", "../../etc", "NO", false},
    {"group absolute", "GROUP", "/etc", "NO", false},
    {"group %2e%2e escaped", "GROUP", "%2e%2e", "NO", true},
    {"group not in the database", "GROUP", "nosuchgroup", "NO", false},
    {"terminal .. verified", "TERM", "..", "YES", false},
    {"terminal .. unverified", "TERM", "..", "NO", false},
    {"terminal ../../etc unverified", "TERM", "../../etc", "NO", false},
    {"terminal ../../../../../../etc/passwd unverified", "TERM", "../../../../../../etc/passwd",
     "NO", false},
    {"terminal absolute unverified", "TERM", "/etc/passwd", "NO", false},
    {"terminal absolute verified", "TERM", "/etc/passwd", "YES", false},
    {"terminal %2e%2e escaped", "TERM", "%2e%2e", "NO", true},
    {"terminal not known", "TERM", "GHOST01", "YES", false},
    {"language directory absolute", "NLV", "/etc", "NO", false},
    {"language directory up", "NLV", "/usr/krovane/html/../../../../etc", "NO", false},
    {"language directory relative", "NLV", "../../etc", "NO", false},
};

void PrintTo(const NameRow& row, std::ostream* os) {
    *os << row.label;
}

class ObjectNames : public HardFixture, public ::testing::WithParamInterface<NameRow> {
protected:
    void SetUp() override {
        // mallory's directory points at a tree outside the installation.
        zrdktest::writeFile(outside_ / "KR5250/pref", "\xfe\xff");
        ASSERT_EQ(symlink(outside_.path().c_str(), path("/usr/krovane/krv/users/mallory").c_str()),
                  0);
    }
    zrdktest::TempDir outside_;
};

TEST_P(ObjectNames, StayInsideTheTree) {
    const NameRow& row = GetParam();
    if (row.bug)
        GTEST_SKIP() << row.bug;
    const std::string scope = row.scope;
    Fields f;
    if (scope == "NLV") {
        cgiEnv["REMOTE_USER"] = "alice";
        f = request("alice", false, "KR5250", "USER", "", row.verify);
        setField(f, "KRV_TAG_NLV", row.name);
    } else {
        cgiEnv["REMOTE_USER"] = "root";
        f = request("root", true, "KR5250", scope, row.name, row.verify);
    }
    std::string body = zrdktest::formBody(f);
    if (row.rawInBody) {
        const std::string encoded = zrdktest::urlEncode(row.name);
        body.replace(body.find(encoded), encoded.size(), row.name);
    }
    zrdktest::TempDir traceDir;
    const std::string trace = traceDir / "trace";
    CgiRun r = runTraced(body, changeCalls(), trace);
    checkResponse(r, -1, row.label);

    checkTraceStaysInTree(trace, row.label);
    // Nothing new in the linked-to tree; no directory for the name.
    EXPECT_FALSE(zrdktest::fileExists(outside_ / "KR5250/C"));
    EXPECT_EQ(zrdktest::readFile(outside_ / "KR5250/pref"), "\xfe\xff");
    const std::string name = row.name;
    if ((scope == "USER" || scope == "GROUP") && name != "mallory" && name != ".." &&
        name.find('/') == std::string::npos) {
        const std::string dir = scope == "USER" ? "users/" : "groups/";
        struct stat st;
        EXPECT_NE(lstat(path("/usr/krovane/krv/" + dir + name).c_str(), &st), 0)
            << "directory made for a name that is no " << scope;
    }
}

INSTANTIATE_TEST_SUITE_P(Names, ObjectNames, ::testing::ValuesIn(kNames), [](const auto& info) {
    std::string n;
    for (const char* c = info.param.label; *c; ++c)
        n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return n;
});

} // namespace
} // namespace zrdkhard
