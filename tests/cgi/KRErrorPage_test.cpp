// Tests of the error page: the template choice and token table, and the
// errors recorded by lower layers. Error pages end the process, so they run
// in a death-test child whose standard output goes to a file.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cgi/KRInit.h"
#include "cgi/KRMgrCGI.h"
#include "cgi/PageTreeTest.h"
#include "support/TestSupport.h"

namespace {

using zrdktest::TempDir;

class TestPage : public KRMgrCGI {
public:
    void setHtmlTemplate() override {}
    void processFormInput() override {}
    void renderHtml() override {}
    void buildHiddenVariables() override {
        appendKrvUser();
        appendKrvAdmin();
    }

    using KRMgrCGI::errorCode;
    using KRMgrCGI::hiddenVars;
    using KRMgrCGI::krvNLV;
    using KRMgrCGI::krvServer;
    using KRMgrCGI::krvUser;
    using KRMgrCGI::quietErrors;
};

class ErrorPage : public cgitest::PageTreeTest {
protected:
    // Error templates naming themselves, with every token of the error page.
    void writeErrorTemplates() {
        for (const char* name : {"error1", "error2", "error"})
            zrdktest::writeUcs2File(dir / (std::string("nlv/") + name + ".htm"),
                                    std::string("T=") + name +
                                        "\nID=\"KRV_SUB_ESCAPE_ID\"\n"
                                        "DID=<!--\"KRV_SUB_DIAG_ID\"-->\n"
                                        "OTHER=\"KRV_SUB_OTHER\"\n"
                                        "SERVER=\"KRV_SUB_SERVER\"\n"
                                        "<!--\"KRV_SUB_HIDDEN\"-->"
                                        "\"KRV_SUB_STOP\"\nAFTER=\"KRV_SUB_ESCAPE_ID\"\n");
    }

    // Runs an error page in a child and returns what it wrote.
    template <class F> std::string errorPageOf(F&& makeError) {
        std::string out = dir / "out.txt";
        EXPECT_EXIT(
            {
                if (!std::freopen(out.c_str(), "w", stdout))
                    std::_Exit(3);
                initCGI("ZRDKMPGT", 0, nullptr);
                makeError();
            },
            ::testing::ExitedWithCode(255), "");
        return zrdktest::readFile(out);
    }
};

// Error page: the template by detail and quiet flag, the token table (a DIAG
// token stays without detail, an unknown token stays, nothing after STOP is
// replaced) and the hidden inputs built when none exist yet.
TEST_F(ErrorPage, ErrorPageTemplateAndTokens) {
    writeErrorTemplates();
    struct Row {
        bool quiet;
        bool detail;
        const char* expected;
    } rows[] = {
        {false, false,
         "T=error1\nID=KRV7002\nDID=<!--\"KRV_SUB_DIAG_ID\"-->\nOTHER=\"KRV_SUB_OTHER\"\n"
         "SERVER=a&amp;b\n<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_KRVUSER\" VALUE=\"eve\">\n"
         "<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_KRVADMIN\" VALUE=\"NO\">\n"
         "\"KRV_SUB_STOP\"\nAFTER=\"KRV_SUB_ESCAPE_ID\""},
        {false, true,
         "T=error2\nID=KRV7002\nDID=CPE13\nOTHER=\"KRV_SUB_OTHER\"\n"
         "SERVER=a&amp;b\n<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_KRVUSER\" VALUE=\"eve\">\n"
         "<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_KRVADMIN\" VALUE=\"NO\">\n"
         "\"KRV_SUB_STOP\"\nAFTER=\"KRV_SUB_ESCAPE_ID\""},
        // Quiet errors use the one template whatever the detail.
        {true, true,
         "T=error\nID=KRV7002\nDID=CPE13\nOTHER=\"KRV_SUB_OTHER\"\n"
         "SERVER=a&amp;b\n<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_KRVUSER\" VALUE=\"eve\">\n"
         "<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_KRVADMIN\" VALUE=\"NO\">\n"
         "\"KRV_SUB_STOP\"\nAFTER=\"KRV_SUB_ESCAPE_ID\""},
    };
    for (const Row& row : rows) {
        std::string out = errorPageOf([&] {
            TestPage page;
            page.createFileConverters("EN_US");
            page.krvNLV = KRVString((dir / "nlv").c_str());
            page.krvServer = "a&b";
            page.krvUser = "eve";
            page.quietErrors = row.quiet ? 1 : 0;
            KrvMessage msg{KrvMessageId("KRV7002")};
            msg.addParm(KRVString("KRV_TAG_KEY"), 30);
            page.renderErrorHtml(msg, row.detail ? KrvMessage(13) : KrvMessage());
        });
        EXPECT_EQ(out, "PRAGMA: NO-CACHE\nCONTENT-TYPE:TEXT/HTML\n\n" + std::string(row.expected))
            << row.quiet << row.detail;
    }
}

// The error recorded by a lower layer: a product id is shown itself; any
// other id becomes the detail of "KRV7005".
TEST_F(ErrorPage, EnvironmentError) {
    writeErrorTemplates();
    struct Row {
        const char* id;
        const char* expected;
    } rows[] = {
        {"KRV7004", "T=error1\nID=KRV7004\nDID=<!--\"KRV_SUB_DIAG_ID\"-->\n"},
        {"CPF2204", "T=error2\nID=KRV7005\nDID=CPF2204\n"},
    };
    for (const Row& row : rows) {
        std::string out = errorPageOf([&] {
            TestPage page;
            page.createFileConverters("EN_US");
            page.krvNLV = KRVString((dir / "nlv").c_str());
            page.hiddenVars = "-";
            std::memcpy(page.errorCode.exceptionId, row.id, 7);
            // More available than the record holds: only its own data is used.
            page.errorCode.bytesAvailable = 400;
            std::memset(page.errorCode.exceptionData, 'x', sizeof(page.errorCode.exceptionData));
            page.environmentError();
        });
        std::string body = out.substr(out.find("\n\n") + 2);
        EXPECT_EQ(body.substr(0, std::string(row.expected).size()), row.expected) << row.id;
    }
}

} // namespace
