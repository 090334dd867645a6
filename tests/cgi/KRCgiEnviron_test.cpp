// The request's language and catalog in unprivileged runs (set-uid runs: tests/deploy).
#include <gtest/gtest.h>

#include <string>

#include "cgi/KRCgiEnviron.h"
#include "support/TestSupport.h"

using zrdktest::ScopedEnv;

TEST(KRCgiEnviron, CatalogFollowsNlspathElseTheUrlsLanguageInTheTree) {
    struct Case {
        const char* script; // SCRIPT_NAME, null when unset
        // An empty NLSPATH counts as unset: the third row still gets the tree's JA_JP catalog.
        const char* nlspath;
        // When unset, the catalog falls back to the tree under ZRDK_ROOT, as the seventh row
        // shows.
        const char* root; // KROVANE_ROOT
        // JA_JP only when the segment right after a leading /cgi-bin/ is exactly ja and a program
        // name follows; "jab", a bare "/cgi-bin/ja" or a prefix before /cgi-bin give EN_US.
        const char* language;
        // A non-empty NLSPATH yields the bare name krvmsg.cat, while the language still follows
        // the URL.
        const char* catalog;
    } cases[] = {
        {"/cgi-bin/zrdkmpgt", nullptr, "/opt/k", "EN_US", "/opt/k/msg/EN_US/krvmsg.cat"},
        {"/cgi-bin/ja/zrdkmpst", nullptr, "/opt/k", "JA_JP", "/opt/k/msg/JA_JP/krvmsg.cat"},
        {"/cgi-bin/ja/zrdkmpgt", "", "/opt/k", "JA_JP", "/opt/k/msg/JA_JP/krvmsg.cat"},
        {"/cgi-bin/jab/zrdkmpgt", nullptr, "/opt/k", "EN_US", "/opt/k/msg/EN_US/krvmsg.cat"},
        {"/cgi-bin/ja", nullptr, "/opt/k", "EN_US", "/opt/k/msg/EN_US/krvmsg.cat"},
        {"/x/cgi-bin/ja/zrdkmpgt", nullptr, "/opt/k", "EN_US", "/opt/k/msg/EN_US/krvmsg.cat"},
        {nullptr, nullptr, nullptr, "EN_US", ZRDK_ROOT "/msg/EN_US/krvmsg.cat"},
        {"/cgi-bin/ja/zrdkmpgt", "/n/%N", "/opt/k", "JA_JP", "krvmsg.cat"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script ? c.script : "(unset)") +
                     " NLSPATH=" + (c.nlspath ? c.nlspath : "(unset)"));
        ScopedEnv script("SCRIPT_NAME", c.script);
        ScopedEnv nls("NLSPATH", c.nlspath);
        ScopedEnv root("KROVANE_ROOT", c.root);
        EXPECT_STREQ(krvRequestLanguage(), c.language);
        EXPECT_EQ(krvCatalogName(), c.catalog);
    }
}

TEST(KRCgiEnviron, UnprivilegedRunKeepsItsEnvironment) {
    ScopedEnv preload("KRV_TEST_KEEP", "1");
    // In a run without set-uid, the environment is left in place, so the marker variable stays
    // "1".
    krvKeepCgiEnvironment();
    EXPECT_STREQ(std::getenv("KRV_TEST_KEEP"), "1");
}
