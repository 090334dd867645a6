// Installation paths move with KROVANE_ROOT; every other path stays as it is.
#include <gtest/gtest.h>

#include "fs/KrvInstallRoot.h"
#include "support/TestSupport.h"

TEST(KrvInstallRoot, PathsUnderTheInstallationRootMove) {
    struct Case {
        const char* root; // KROVANE_ROOT, null when unset
        const char* path;
        const char* want;
    } cases[] = {
        {nullptr, "/usr/krovane/traceOn", "/usr/krovane/traceOn"},
        {"", "/usr/krovane/traceOn", "/usr/krovane/traceOn"}, // empty counts as unset
        {"/opt/k", "/usr/krovane/traceOn", "/opt/k/traceOn"},
        {"/opt/k/", "/usr/krovane/SysDef/oKendo.ins", "/opt/k/SysDef/oKendo.ins"},
        {"/opt/k", "/usr/krovane", "/opt/k"},
        {"/opt/k", "/usr/krovaneX/a", "/usr/krovaneX/a"}, // only the whole directory name
        {"/opt/k", "/krovane/userbase/users/bob", "/krovane/userbase/users/bob"}, // client side
        {"/opt/k", "relative/usr/krovane", "relative/usr/krovane"},
        {"/", "/usr/krovane/a", "/a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.root ? c.root : "(unset)") + " " + c.path);
        zrdktest::ScopedEnv root("KROVANE_ROOT", c.root);
        EXPECT_EQ(krvRootPath(c.path), c.want);
    }
    zrdktest::ScopedEnv root("KROVANE_ROOT", "/opt/k");
    EXPECT_EQ(krvRootPath(nullptr), "");
}
