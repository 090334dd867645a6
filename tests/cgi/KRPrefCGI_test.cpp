// Tests of the preference file selection: the path table by client type,
// scope and administrator flag, unsafe object names, and resource names.
#include <gtest/gtest.h>

#include <string>

#include "cgi/KRPrefCGI.h"
#include "support/TextBytes.h"

namespace {

using zrdktest::str;

class PrefProbe : public KRPrefCGI {
public:
    using KRPrefCGI::clientType;
    using KRPrefCGI::controlFile;
    using KRPrefCGI::groupFile;
    using KRPrefCGI::systemFile;
    using KRPrefCGI::userFile;
    using KRPrefCGI::krvAdmin;
    using KRPrefCGI::krvNLV;
    using KRPrefCGI::scopeType;
    using KRPrefCGI::updateObject;
};

struct PathRow {
    const char* client;
    int admin;
    int scope;
    const char* object;
    const char* control;
    const char* system;
    const char* group;
    const char* user;
};

const PathRow kPaths[] = {
    {"KR5250", 1, KRV_SCOPE_USER, "anna", "/usr/krovane/SysDef//KR5250/pref",
     "/usr/krovane/krv/SysDef//KR5250/pref", "", "/usr/krovane/krv/users/anna/KR5250/pref"},
    // A non-administrator never gets the system level.
    {"KR3270", 0, KRV_SCOPE_USER, "anna", "/usr/krovane/SysDef//KR3270/pref", "", "",
     "/usr/krovane/krv/users/anna/KR3270/pref"},
    // VEZOR lives in the mixed-case directory.
    {"VEZOR", 1, KRV_SCOPE_GROUP, "staff", "/usr/krovane/SysDef//VEZor/pref",
     "/usr/krovane/krv/SysDef//VEZor/pref", "/usr/krovane/krv/groups/staff/VEZor/pref", ""},
    {"ROZ", 1, KRV_SCOPE_TERM, "T1", "/usr/krovane/SysDef//ROZ/pref",
     "/usr/krovane/krv/SysDef//ROZ/pref", "", ""},
    {"ROZ", 1, KRV_SCOPE_SYSTEM, "SYSTEM", "/usr/krovane/SysDef//ROZ/pref",
     "/usr/krovane/krv/SysDef//ROZ/pref", "", ""},
    // Accepted by the form reader, but no preference files.
    {"LANG", 1, KRV_SCOPE_USER, "anna", "", "", "", ""},
    // Names that are not one path component build no path.
    {"KR5250", 1, KRV_SCOPE_USER, "..", "/usr/krovane/SysDef//KR5250/pref",
     "/usr/krovane/krv/SysDef//KR5250/pref", "", ""},
    {"KR5250", 1, KRV_SCOPE_GROUP, "../users/anna", "/usr/krovane/SysDef//KR5250/pref",
     "/usr/krovane/krv/SysDef//KR5250/pref", "", ""},
};

TEST(PrefCGI, PathTable) {
    for (const PathRow& row : kPaths) {
        PrefProbe page;
        page.clientType = row.client;
        page.krvAdmin = row.admin;
        page.scopeType = row.scope;
        page.updateObject = row.object;
        page.krvNLV = "/nlv";
        page.setFiles();
        SCOPED_TRACE(std::string(row.client) + " " + row.object);
        EXPECT_EQ(str(page.controlFile), row.control);
        EXPECT_EQ(str(page.systemFile), row.system);
        EXPECT_EQ(str(page.groupFile), row.group);
        EXPECT_EQ(str(page.userFile), row.user);
    }
}

TEST(PrefCGI, ResourceName) {
    PrefProbe page;
    EXPECT_EQ(str(page.getResourceName(KRVString("KRV_SUB_PlayBackPath"))), "PlayBackPath");
    EXPECT_EQ(str(page.getResourceName(KRVString("KRV_SUB_KR5250*Host"))), "KR5250*Host");
    EXPECT_EQ(str(page.getResourceName(KRVString("KRV_SUB_"))), "");
    // Only the length of the prefix counts.
    EXPECT_EQ(str(page.getResourceName(KRVString("ABCDEFGHxy"))), "xy");
    EXPECT_EQ(str(page.getResourceName(KRVString("short"))), "");
}

} // namespace
