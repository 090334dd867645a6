// End-to-end tests of the user and group checks against a directory-service
// database that answers lookups by name but enumerates nothing (a test NSS
// module behind nss_wrapper): its users and groups get their pages.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "PageFixture.h"

namespace zrdke2e {
namespace {

class LookupOnly : public PageFixture {
protected:
    void SetUp() override {
        PageFixture::SetUp();
        // dirk and his group exist only in the module; anna stays in the files.
        ASSERT_TRUE(
            zrdktest::writeFile(db.path() + "/passwd", "dirk:x:3001:3100:dirk:/:/bin/sh\n"));
        ASSERT_TRUE(zrdktest::writeFile(db.path() + "/group", "dirgroup:x:3100:\n"
                                                              "project:x:3200:dirk\n"));
        cgiEnv["NSS_WRAPPER_MODULE_SO_PATH"] = ZRDK_NSS_LOOKUPONLY;
        cgiEnv["NSS_WRAPPER_MODULE_FN_PREFIX"] = "zrdklookup";
        cgiEnv["ZRDK_LOOKUP_PASSWD"] = db.path() + "/passwd";
        cgiEnv["ZRDK_LOOKUP_GROUP"] = db.path() + "/group";
        writePrefFile("/usr/krovane/krv/users/dirk/KR5250/pref", "KR5250*Host: dirk.example\n");
    }
    // Output of getent with the module in front of a files database of root only.
    std::string getent(const std::vector<std::string>& args) {
        zrdktest::NssDb files;
        std::map<std::string, std::string> env = files.env();
        for (const char* k : {"NSS_WRAPPER_MODULE_SO_PATH", "NSS_WRAPPER_MODULE_FN_PREFIX",
                              "ZRDK_LOOKUP_PASSWD", "ZRDK_LOOKUP_GROUP"})
            env[k] = cgiEnv[k];
        std::vector<std::string> argv = {"/usr/bin/getent"};
        argv.insert(argv.end(), args.begin(), args.end());
        return zrdktest::runProcess(argv, env).out;
    }
    zrdktest::TempDir db;
};

// The module is what the tests claim: found by name, invisible to enumeration.
TEST_F(LookupOnly, DatabaseDoesNotEnumerate) {
    EXPECT_EQ(getent({"passwd", "dirk"}).rfind("dirk:", 0), 0u);
    EXPECT_EQ(getent({"passwd"}).find("dirk"), std::string::npos);
    EXPECT_EQ(getent({"group", "dirgroup"}).rfind("dirgroup:", 0), 0u);
    EXPECT_EQ(getent({"group"}).find("dirgroup"), std::string::npos);
}

TEST_F(LookupOnly, PagesOfDirectoryUsersAndGroups) {
    struct Row {
        const char* label;
        const char* user; // signed on
        bool admin;
        const char* scope;
        const char* object;
        const char* id; // error page id, or "" for the page
    } rows[] = {
        {"admin_views_user", "krvadmin", true, "USER", "dirk", ""},
        {"user_views_himself", "dirk", false, "USER", "dirk", ""},
        {"admin_views_group", "krvadmin", true, "GROUP", "dirgroup", ""},
        {"primary_group_member", "dirk", false, "GROUP", "dirgroup", ""},
        {"listed_group_member", "dirk", false, "GROUP", "project", ""},
        {"files_user_not_member", "anna", false, "GROUP", "project", "KRV7018"},
        {"missing_user_admin", "krvadmin", true, "USER", "ghost", "KRV7034"},
        {"missing_user_nonadmin", "dirk", false, "USER", "ghost", "KRV7018"},
        {"missing_group_admin", "krvadmin", true, "GROUP", "ghosts", "KRV7039"},
        // The service matches without regard to case; the check does not.
        {"user_differs_in_case", "krvadmin", true, "USER", "DIRK", "KRV7034"},
        {"group_differs_in_case", "krvadmin", true, "GROUP", "DirGroup", "KRV7039"},
    };
    for (const auto& row : rows) {
        CgiRun r = runAs(row.user, request(row.user, row.admin, "KR5250", row.scope, row.object));
        if (*row.id == '\0') {
            EXPECT_EQ(r.exitStatus, 0) << row.label << "\n" << r.out;
            EXPECT_EQ(r.body().find("Error KRV"), std::string::npos) << row.label;
        } else {
            EXPECT_EQ(r.exitStatus, 255) << row.label;
            EXPECT_EQ(line(r.body(), "ID"), row.id) << row.label;
        }
    }
    CgiRun r = runAs("krvadmin", request("krvadmin", true, "KR5250", "USER", "dirk"));
    EXPECT_NE(r.body().find("dirk.example"), std::string::npos) << r.out;
}

// The directory checks of the lists still come first.
TEST_F(LookupOnly, UnlistableUsersDirectory) {
    zrdktest::removeTree(path("/usr/krovane/krv/users"));
    CgiRun r = runAs("krvadmin", request("krvadmin", true, "KR5250", "USER", "dirk"));
    EXPECT_EQ(r.exitStatus, 255);
    EXPECT_EQ(line(r.body(), "ID"), "KRV7023");
    EXPECT_EQ(line(r.body(), "DID"), "CPE2");
}

} // namespace
} // namespace zrdke2e
