// Tests of the page base: hidden inputs, header, templates, the environment
// flag and the marker files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cgi/KRMgrCGI.h"
#include "cgi/PageTreeTest.h"
#include "psa/KrvTrace.h"
#include "support/TestSupport.h"
#include "support/TextBytes.h"

namespace {

using zrdktest::str;

using zrdktest::TempDir;

// Makes KRMgrCGI constructible by giving the four overridden hooks empty bodies, and turns the
// protected members named below public so the tests can set inputs and read results directly.
class TestPage : public KRMgrCGI {
public:
    void setHtmlTemplate() override {}
    void processFormInput() override {}
    void renderHtml() override {}
    void buildHiddenVariables() override {}

    using KRMgrCGI::appendHiddenString;
    using KRMgrCGI::charset;
    using KRMgrCGI::hiddenVars;
    using KRMgrCGI::htmlTemplate;
    using KRMgrCGI::krvKey;
    using KRMgrCGI::scopeType;
    using KRMgrCGI::templateText;
    using KRMgrCGI::updateObject;
};

// The fixture's dir member is the directory whose marker files and template files the tests below
// create, and the page's constructor and showZolta react to it.
class MgrCGI : public cgitest::PageTreeTest {};

// Each of the five special characters becomes exactly one entity. A second escaping pass would
// show up as "&amp;quot;" in the expected text.
TEST_F(MgrCGI, HiddenInputsAreEscapedOnce) {
    TestPage page;
    page.appendHiddenString("KRV_TAG_KEY", "a\"b<c>&'d");
    EXPECT_EQ(str(page.hiddenVars), "<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_KEY\" "
                                    "VALUE=\"a&quot;b&lt;c&gt;&amp;&#39;d\">\n");
}

TEST_F(MgrCGI, UpdateObjectByScope) {
    struct Row {
        int scope;
        const char* expected; // "" when nothing is written
    } rows[] = {
        {KRV_SCOPE_SYSTEM, ""},
        {KRV_SCOPE_USER, "<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_USER\" VALUE=\"x&quot;y\">\n"},
        {KRV_SCOPE_TERM, "<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_TERM\" VALUE=\"x&quot;y\">\n"},
        {KRV_SCOPE_GROUP, "<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_GROUP\" VALUE=\"x&quot;y\">\n"},
        // GENERAL (and any unknown code) writes an input with an empty name.
        {KRV_SCOPE_GENERAL, "<INPUT TYPE=\"HIDDEN\" NAME=\"\" VALUE=\"x&quot;y\">\n"},
    };
    for (const Row& row : rows) {
        // A fresh page for each row, so hiddenVars holds only this row's input and the SYSTEM row
        // can check for an empty result.
        TestPage page;
        page.scopeType = row.scope;
        page.updateObject = "x\"y";
        page.appendUpdateObject();
        EXPECT_EQ(str(page.hiddenVars), row.expected) << row.scope;
    }
}

TEST_F(MgrCGI, ScopeAndFlagWords) {
    TestPage page;
    // An unused scope code still writes the input, with an empty VALUE, so the form keeps the
    // field.
    page.scopeType = 3; // not a scope in use
    page.appendScopeType();
    page.scopeType = KRV_SCOPE_GROUP;
    page.appendScopeType();
    // Nothing in this test sets a term flag, so the page writes "NO".
    page.appendKrvTerm();
    EXPECT_EQ(str(page.hiddenVars),
              "<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_SCOPE\" VALUE=\"\">\n"
              "<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_SCOPE\" VALUE=\"GROUP\">\n"
              "<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_KRVTERM\" VALUE=\"NO\">\n");
}

TEST_F(MgrCGI, HeaderIsWrittenOnce) {
    TestPage page;
    page.charset = "ISO-8859-1";
    testing::internal::CaptureStdout();
    // The second call must add nothing: the expected capture holds one header, closed by the blank
    // line that ends CGI headers.
    page.writeContentType();
    page.writeContentType();
    // Flushing before the capture ends makes output still held in the stdout buffer count.
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "PRAGMA: NO-CACHE\nCONTENT-TYPE:TEXT/HTML; CHARSET=ISO-8859-1\n\n");
}

// "\xC3\xA9" is the UTF-8 form of é, which writeUcs2File stores as UCS-2. The page converts it to
// the one Latin-1 byte 0xE9 and strips the trailing "\n \n".
TEST_F(MgrCGI, ReadsUcs2TemplateWithoutTrailingWhiteSpace) {
    ASSERT_TRUE(zrdktest::writeUcs2File(dir / "t.htm", "<P>\xC3\xA9t\xC3\xA9</P>\n \n"));
    TestPage page;
    page.createFileConverters("EN_US");
    page.htmlTemplate = KRVString((dir / "t.htm").c_str());
    EXPECT_EQ(page.readHtmlTemplate(YES), 1);
    EXPECT_EQ(str(page.templateText), "<P>\xE9t\xE9</P>"); // Latin-1 target
    page.htmlTemplate = KRVString((dir / "none.htm").c_str());
    // A missing template gives 0 instead of 1.
    EXPECT_EQ(page.readHtmlTemplate(NO), 0);
}

TEST_F(MgrCGI, SetupEnvironmentCutsKeyAtNul) {
    TestPage page;
    // The explicit length 5 keeps the NUL inside the string; setupEnvironment cuts the key at that
    // NUL, leaving "ab".
    page.krvKey = KRVString("ab\0cd", 5);
    page.setupEnvironment();
    EXPECT_EQ(str(page.krvKey), "ab");
}

TEST_F(MgrCGI, MarkerFiles) {
    // Set to 1 first, so a reading of 0 proves the constructor switched tracing off rather than
    // leaving it unchanged.
    gIsTraceOn = 1;
    { TestPage page; }
    EXPECT_EQ(gIsTraceOn, 0) << "no trace marker: tracing off";
    ASSERT_TRUE(zrdktest::writeFile(dir / "traceOn", ""));
    gIsTraceOn = 1;
    {
        TestPage page;
        EXPECT_EQ(gIsTraceOn, 1);
        // showZolta looks for SysDef/oKendo.ins on each call. It gives 0 here and 1 once the file
        // exists, with the same page object.
        EXPECT_EQ(page.showZolta(), 0);
        ASSERT_TRUE(zrdktest::writeFile(dir / "SysDef/oKendo.ins", ""));
        EXPECT_EQ(page.showZolta(), 1);
    }
    // Resets the global so later tests do not run with tracing on.
    gIsTraceOn = 0;
}

} // namespace
