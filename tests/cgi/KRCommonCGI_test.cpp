// Tests of the common page layer: template choice, token replacement in a
// text, terminal verification with its warning, and the generic page
// renderer on the streaming buffer.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "cgi/KRCommonCGI.h"
#include "cgi/KRInit.h"
#include "support/TestSupport.h"
#include "support/TextBytes.h"

namespace {

using zrdktest::str;

class CommonProbe : public KRCommonCGI {
public:
    using KRCommonCGI::clientType;
    using KRCommonCGI::displayEndMarker;
    using KRCommonCGI::repeatEndMarker;
    using KRCommonCGI::warning;
    using KRCommonCGI::hiddenVars;
    using KRCommonCGI::htmlTemplate;
    using KRCommonCGI::krvAdmin;
    using KRCommonCGI::krvNLV;
    using KRCommonCGI::krvServer;
    using KRCommonCGI::krvUser;
    using KRCommonCGI::scopeType;
    using KRCommonCGI::updateObject;
};

class CommonCGI : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KROVANE_ROOT", dir.path().c_str(), 1);
        setenv("NLSPATH", (zrdktest::binaryDir() + "/data/msg/EN_US/%N").c_str(), 1);
    }
    void TearDown() override { unsetenv("KROVANE_ROOT"); }
    zrdktest::TempDir dir;
};

TEST_F(CommonCGI, TemplateByAdministratorAndClient) {
    struct Row {
        int admin;
        const char* client;
        const char* file;
    } rows[] = {
        {0, "TERMINAL", "/nlv/setmain.htm"}, // a non-administrator always gets the main page
        {1, "TERMINAL", "/nlv/term.htm"},    {1, "PRINTER", "/nlv/printer.htm"},
        {1, "USRGRP", "/nlv/ugrp1.htm"},     {1, "ZOLTA", "/nlv/zolta.htm"},
        {1, "KR5250", "/nlv/scope.htm"},
    };
    for (const Row& row : rows) {
        CommonProbe page;
        page.krvNLV = "/nlv";
        page.krvAdmin = row.admin;
        page.clientType = row.client;
        page.setHtmlTemplate();
        EXPECT_EQ(str(page.htmlTemplate), row.file) << row.client;
    }
}

TEST_F(CommonCGI, ReplaceVariableInBuffer) {
    struct Row {
        const char* text;
        int pos;
        const char* result;
    } rows[] = {
        {"a<!--\"KRV_SUB_TITLE\"-->b", 7, "aXb"}, // the whole comment goes
        {"a\"KRV_SUB_TITLE\"b", 3, "aXb"},        // only the quotes and name go
        {"\"KRV_SUB_TITLE\"b", 2, "Xb"},          // quote at the start: plain form
        {"abc", 9, "abc"},                        // outside the text: unchanged
    };
    CommonProbe page;
    for (const Row& row : rows) {
        KRVString text(row.text);
        page.replaceVariableInBuffer(text, KRVString("X"), row.pos);
        EXPECT_EQ(str(text), row.result) << row.text;
    }
}

TEST_F(CommonCGI, TerminalVerificationAndWarning) {
    ASSERT_TRUE(zrdktest::writeFile(dir / "krv/StationConfig/AB12CD.krt", "t"));
    struct Row {
        const char* typed;
        const char* object;
        const char* warning;
    } rows[] = {
        {"ab:12:cd", "AB12CD", ""},
        {"ab:99", "ab:99", "TERM"}, // not found: typed form, warning for the next page
    };
    for (const Row& row : rows) {
        CommonProbe page;
        page.updateObject = row.typed;
        page.verifyTerminal();
        EXPECT_EQ(str(page.updateObject), row.object);
        EXPECT_EQ(str(page.warning), row.warning);
        page.appendWarning();
        EXPECT_EQ(str(page.hiddenVars),
                  std::string("<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_WARNING\" "
                              "VALUE=\"") +
                      row.warning + "\">\n");
    }
}

TEST_F(CommonCGI, HiddenVariablesInOrder) {
    CommonProbe page;
    page.krvUser = "anna";
    page.buildHiddenVariables();
    std::string h = str(page.hiddenVars);
    const char* names[] = {"KRV_TAG_KRVUSER",  "KRV_TAG_KRVIPADDR", "KRV_TAG_KRVTERM",
                           "KRV_TAG_KRVADMIN", "KRV_TAG_KEY",       "KRV_TAG_NLV",
                           "KRV_TAG_LOCALE",   "KRV_TAG_SERVER",    "KRV_TAG_WARNING",
                           "KRV_TAG_CLIENT"};
    size_t at = 0;
    for (const char* n : names) {
        size_t next = h.find(std::string("NAME=\"") + n + "\"", at);
        ASSERT_NE(next, std::string::npos) << n;
        at = next;
    }
}

// The generic page: texts and graphic by client type, the display block
// kept, server escaped, unknown tokens and everything behind STOP unchanged.
TEST_F(CommonCGI, GenericPageRenderer) {
    static bool initialised = false;
    if (!initialised)
        initialised = initCGI("ZRDKMPGT", 0, nullptr) == 0;
    const std::string page =
        "<IMG SRC=\"KRV_SUB_GRAPHIC\">\n<H1><!--\"KRV_SUB_TITLE\"--></H1>\n"
        "S=\"KRV_SUB_SYSTEM_TEXT\"\nG=\"KRV_SUB_GROUP_TEXT\"\nU=\"KRV_SUB_USER_TEXT\"\n"
        "<!--\"KRV_SUB_DBEGIN\"-->browse<!--\"KRV_SUB_DEND\"-->\n"
        "SERVER=\"KRV_SUB_SERVER\"\n<!--\"KRV_SUB_HIDDEN\"-->OTHER=\"KRV_SUB_OTHER\"\n"
        "<!--\"KRV_SUB_STOP\"-->\"KRV_SUB_TITLE\"\n";
    // The administrator pages of the two client types below.
    for (const char* file : {"nlv/scope.htm", "nlv/printer.htm"})
        ASSERT_TRUE(zrdktest::writeUcs2File(dir / file, page));
    struct Row {
        const char* client;
        const char* expected;
    } rows[] = {
        {"KR5250", "<IMG SRC=\"../image/gb5250.gif\">\n<H1>5250 Defaults</H1>\n"
                   "S=Set 5250 defaults for all users\nG=Set 5250 defaults for this group:\n"
                   "U=Set 5250 defaults for this user:\n"},
        // No texts for this client type: the tokens go, nothing comes instead.
        {"PRINTER", "<IMG SRC=>\n<H1></H1>\nS=\nG=\nU=\n"},
    };
    for (const Row& row : rows) {
        CommonProbe cgi;
        cgi.krvNLV = "/usr/krovane/nlv";
        cgi.krvAdmin = 1;
        cgi.clientType = row.client;
        cgi.krvServer = "a<b>";
        cgi.setHtmlTemplate();
        cgi.createFileConverters(KRVString("EN_US"));
        ::testing::internal::CaptureStdout();
        cgi.renderHtml();
        std::fflush(stdout);
        std::string out = ::testing::internal::GetCapturedStdout();
        std::string hidden = str(cgi.hiddenVars);
        EXPECT_EQ(out, std::string(row.expected) +
                           "<!--\"KRV_SUB_DBEGIN\"-->browse<!--\"KRV_SUB_DEND\"-->\n"
                           "SERVER=a&lt;b&gt;\n" +
                           hidden +
                           "OTHER=\"KRV_SUB_OTHER\"\n<!--\"KRV_SUB_STOP\"-->\"KRV_SUB_TITLE\"")
            << row.client;
    }
}

} // namespace
