// End-to-end tests of the check that the user, group or terminal a page is
// about exists: every error row, the terminal name forms, and names that
// try to leave the installation tree.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "PageFixture.h"

namespace zrdke2e {
namespace {

class Verify : public PageFixture {};

struct VerifyErrorRow {
    const char* label;
    const char* user; // signed-on user
    bool admin;
    const char* scope;
    const char* object;
    const char* verify;  // KRV_TAG_VERIFY; nullptr leaves it out
    const char* removed; // installation directory removed first, or ""
    const char* id;
    const char* templ;
    const char* detail; // detail id, or "" for none
    const char* firstLevel;
};

const VerifyErrorRow kVerifyErrors[] = {
    {"verify_missing", "krvadmin", true, "SYSTEM", "", nullptr, "", "KRV7002", "error1", "",
     "Required information KRV_TAG_VERIFY not found or not valid."},
    // Exact comparison: the lower-case word is not accepted.
    {"verify_lower_case", "anna", false, "USER", "anna", "yes", "", "KRV7002", "error1", "",
     "Required information KRV_TAG_VERIFY not found or not valid."},
    {"general_scope_verify_missing", "krvadmin", true, "GENERAL", "", nullptr, "", "KRV7002",
     "error1", "", "Required information KRV_TAG_VERIFY not found or not valid."},
    {"user_missing_admin", "krvadmin", true, "USER", "ghost", "NO", "", "KRV7034", "error1", "",
     "User ghost not found."},
    {"user_missing_nonadmin", "anna", false, "USER", "ghost", "NO", "", "KRV7018", "error1", "",
     "Unable to access information for ghost."},
    // User names are compared exactly.
    {"user_differs_in_case", "krvadmin", true, "USER", "Anna", "NO", "", "KRV7034", "error1", "",
     "User Anna not found."},
    // The lists cannot be built: even an existing login name fails, with the
    // platform error as detail.
    {"users_dir_unlistable", "krvadmin", true, "USER", "anna", "NO", "/usr/krovane/krv/users",
     "KRV7023", "error2", "CPE2", "Unable to verify user profile anna."},
    {"group_missing_admin", "krvadmin", true, "GROUP", "ghosts", "NO", "", "KRV7039", "error1", "",
     "Group ghosts not found."},
    {"group_missing_nonadmin", "anna", false, "GROUP", "ghosts", "NO", "", "KRV7018", "error1", "",
     "Unable to access information for ghosts."},
    // Without administrator rights a user sees only himself and his own groups;
    // another existing user or group reads like a missing one.
    {"other_user_nonadmin", "anna", false, "USER", "root", "NO", "", "KRV7018", "error1", "",
     "Unable to access information for root."},
    {"foreign_group_nonadmin", "anna", false, "GROUP", "root", "NO", "", "KRV7018", "error1", "",
     "Unable to access information for root."},
    {"groups_dir_unlistable", "krvadmin", true, "GROUP", "staff", "NO", "/usr/krovane/krv/groups",
     "KRV7041", "error2", "CPE2", "Unable to verify group staff."},
};

// Names the row in test output.
void PrintTo(const VerifyErrorRow& row, std::ostream* os) {
    *os << row.label;
}

class VerifyErrors : public Verify, public ::testing::WithParamInterface<VerifyErrorRow> {};

TEST_P(VerifyErrors, GivesErrorPage) {
    const VerifyErrorRow& row = GetParam();
    if (*row.removed)
        zrdktest::removeTree(path(row.removed));
    Fields form = request(row.user, row.admin, "KR5250", row.scope, row.object);
    if (row.verify)
        setField(form, "KRV_TAG_VERIFY", row.verify);
    else
        removeField(form, "KRV_TAG_VERIFY");
    CgiRun r = runAs(row.user, form);
    EXPECT_EQ(r.exitStatus, 255);
    EXPECT_EQ(r.headerCount(), 1);
    const std::string body = r.body();
    EXPECT_EQ(line(body, "T"), row.templ) << body;
    EXPECT_EQ(line(body, "ID"), row.id);
    EXPECT_EQ(line(body, "L1"), row.firstLevel);
    EXPECT_EQ(line(body, "DID"), *row.detail ? row.detail : "<!--\"KRV_SUB_DIAG_ID\"-->");
}

INSTANTIATE_TEST_SUITE_P(Rows, VerifyErrors, ::testing::ValuesIn(kVerifyErrors),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(Verify, MissingPostBody) {
    cgiEnv["REQUEST_METHOD"] = "GET";
    CgiRun r = runAs("anna", request("anna", false, "KR5250", "USER"));
    EXPECT_EQ(r.exitStatus, 255);
    EXPECT_EQ(r.headerCount(), 1);
    // The language directory is not read yet: the fallback markup, no detail.
    EXPECT_EQ(r.body().rfind("<HTML><P><P><P>KRV7004<P>", 0), 0u) << r.body();
}

// SYSTEM and GENERAL check no object: the pages come even when no user list
// could be built.
TEST_F(Verify, SystemAndGeneralCheckNoObject) {
    zrdktest::removeTree(path("/usr/krovane/krv/users"));
    for (const char* scope : {"SYSTEM", "GENERAL"}) {
        CgiRun r = runAs("krvadmin", request("krvadmin", true, "ROZ", scope, "", "YES"));
        EXPECT_EQ(r.exitStatus, 0) << scope << r.out;
    }
}

// A user who is not an administrator still reaches his own group's page.
TEST_F(Verify, NonAdministratorSeesOwnGroup) {
    CgiRun r = runAs("anna", request("anna", false, "KR5250", "GROUP", "staff"));
    EXPECT_EQ(r.exitStatus, 0) << r.out;
}

// The terminal name that the page writes back, by verify flag and list.
TEST_F(Verify, TerminalNames) {
    writeRaw("/usr/krovane/krv/StationConfig/AABBCCDDEEFF.krt", "t");
    writeRaw("/usr/krovane/krv/StationConfig/other.cfg", "t");
    struct Row {
        const char* verify;
        const char* typed;
        const char* written;
    } rows[] = {
        {"NO", "AA:BB:CC:DD:EE:FF", "aabbccddeeff"},
        // Without a colon the name is left as it is.
        {"NO", "AbC", "AbC"},
        // The list's form wins.
        {"YES", "aa:bb:cc:dd:ee:ff", "AABBCCDDEEFF"},
        // Not in the list: no error, the name stays as typed.
        {"YES", "11:22:33", "11:22:33"},
        {"YES", "other", "other"},
    };
    for (const Row& row : rows) {
        CgiRun r =
            runAs("krvadmin", request("krvadmin", true, "KR5250", "TERM", row.typed, row.verify));
        ASSERT_EQ(r.exitStatus, 0) << row.typed << r.out;
        Fields hidden = hiddenInputs(r.body());
        std::string written = "<none>";
        for (const auto& [name, value] : hidden)
            if (name == "KRV_TAG_TERM")
                written = value;
        EXPECT_EQ(written, row.written) << row.verify << " " << row.typed;
    }
}

// Names from the form that would climb out of the users or groups directory
// are never found, even when the user database holds them, and no file or
// directory appears outside the installation tree.
TEST_F(Verify, NamesCannotLeaveTheTree) {
    addUser("..", 2001, 100);
    addUser("a/b", 2002, 100);
    addGroup("..", 2003);
    struct Row {
        const char* scope;
        const char* name;
        const char* id;
    } rows[] = {
        {"USER", "..", "KRV7034"},  {"USER", "../../etc", "KRV7034"},
        {"USER", "a/b", "KRV7034"}, {"USER", ".", "KRV7034"},
        {"GROUP", "..", "KRV7039"}, {"GROUP", "../users/anna", "KRV7039"},
    };
    for (const Row& row : rows) {
        CgiRun r = runAs("krvadmin", request("krvadmin", true, "KR5250", row.scope, row.name));
        EXPECT_EQ(r.exitStatus, 255) << row.name;
        EXPECT_EQ(line(r.body(), "ID"), row.id) << row.name;
    }
    EXPECT_FALSE(exists(path("/usr/krovane/krv/KR5250")));
    EXPECT_FALSE(exists(path("/usr/krovane/etc")));
    EXPECT_FALSE(exists(path("/usr/krovane/krv/users/a")));
}

} // namespace
} // namespace zrdke2e
