// Tests of the common page layer: template choice, token replacement in a
// text, terminal verification with its warning, and the generic page
// renderer.
#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cgi/KRCommonCGI.h"
#include "cgi/KRInit.h"
#include "cgi/PageTreeTest.h"
#include "support/TestSupport.h"
#include "support/TextBytes.h"

namespace {

using zrdktest::str;

class CommonProbe : public KRCommonCGI {
public:
    using KRCommonCGI::clientType;
    using KRCommonCGI::displayEndMarker;
    using KRCommonCGI::hiddenVars;
    using KRCommonCGI::htmlTemplate;
    using KRCommonCGI::krvAdmin;
    using KRCommonCGI::krvNLV;
    using KRCommonCGI::krvServer;
    using KRCommonCGI::krvUser;
    using KRCommonCGI::quietErrors;
    using KRCommonCGI::repeatEndMarker;
    using KRCommonCGI::scopeType;
    using KRCommonCGI::updateObject;
    using KRCommonCGI::warning;

    // The generic page with display blocks shown (as every page shows them)
    // or skipped.
    void render(int browse) {
        if (browse == 1) {
            renderHtml();
            return;
        }
        buildHiddenVariables();
        readHtmlTemplate(YES);
        writeGenericPage(browse);
    }
};

class CommonCGI : public cgitest::PageTreeTest {};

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

// UTF-8 text in the code set of a language's pages (real iconv).
std::string pageBytes(const std::string& lang, const std::string& utf8) {
    iconv_t cd = iconv_open(lang == "JA_JP" ? "EUC-JP" : "ISO-8859-1", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1))
        return "iconv_open failed";
    std::string in(utf8), out(3 * utf8.size(), '\0');
    char* ip = in.data();
    char* op = out.data();
    size_t il = in.size(), ol = out.size();
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    iconv_close(cd);
    return r == static_cast<size_t>(-1) ? "iconv failed" : out.substr(0, out.size() - ol);
}

// The generic page, whole, as a process writes it: by language, client type
// and whether display blocks show. Each row runs in a child (the error page of
// a block without its end marker ends the process); expected texts are UTF-8,
// compared in the code set of the row's language.
TEST_F(CommonCGI, GenericPageRenderer) {
    const std::string kHidden = "<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_KRVUSER\" VALUE=\"\">\n"
                                "<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_KRVIPADDR\" VALUE=\"\">\n"
                                "<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_KRVTERM\" VALUE=\"NO\">\n"
                                "<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_KRVADMIN\" VALUE=\"YES\">\n"
                                "<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_KEY\" VALUE=\"\">\n"
                                "<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_NLV\" "
                                "VALUE=\"/usr/krovane/nlv\">\n"
                                "<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_LOCALE\" VALUE=\"\">\n"
                                "<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_SERVER\" "
                                "VALUE=\"a&lt;b&gt;\">\n"
                                "<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_WARNING\" VALUE=\"\">\n";
    auto page = [](const std::string& word) {
        return "<IMG SRC=\"KRV_SUB_GRAPHIC\">\n<H1><!--\"KRV_SUB_TITLE\"--></H1>\n"
               "S=\"KRV_SUB_SYSTEM_TEXT\"\nG=\"KRV_SUB_GROUP_TEXT\"\nU=\"KRV_SUB_USER_TEXT\"\n"
               "<!--\"KRV_SUB_DBEGIN\"-->" +
               word +
               " \"KRV_SUB_TITLE\"<!--\"KRV_SUB_DEND\"-->\n"
               "SERVER=\"KRV_SUB_SERVER\"\n<!--\"KRV_SUB_HIDDEN\"-->OTHER=\"KRV_SUB_OTHER\"\n"
               "<!--\"KRV_SUB_STOP\"-->\"KRV_SUB_TITLE\"\n";
    };
    const std::string kTail = "SERVER=a&lt;b&gt;\n" + kHidden +
                              "<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_CLIENT\" VALUE=\"KR5250\">\n"
                              "OTHER=\"KRV_SUB_OTHER\"\n<!--\"KRV_SUB_STOP\"-->\"KRV_SUB_TITLE\"";
    const std::string kEnTexts =
        "<IMG SRC=\"../image/gb5250.gif\">\n<H1>5250 Defaults</H1>\n"
        "S=Set 5250 defaults for all users\nG=Set 5250 defaults for this group:\n"
        "U=Set 5250 defaults for this user:\n";
    const std::string kJaTexts = "<IMG SRC=\"../image/gb5250.gif\">\n<H1>5250 のデフォルト</H1>\n"
                                 "S=全ユーザーの 5250 デフォルトを設定\n"
                                 "G=このグループの 5250 デフォルトを設定:\n"
                                 "U=このユーザーの 5250 デフォルトを設定:\n";
    const std::string kHeader = "PRAGMA: NO-CACHE\nCONTENT-TYPE:TEXT/HTML\n\n";
    struct Row {
        const char* lang;
        const char* client;
        int browse;
        std::string page;
        int exitCode;
        std::string expected;
    } rows[] = {
        {"EN_US", "KR5250", 1, page("Très"), 0,
         kEnTexts + "<!--\"KRV_SUB_DBEGIN\"-->Très 5250 Defaults<!--\"KRV_SUB_DEND\"-->\n" + kTail},
        {"JA_JP", "KR5250", 1, page("端末"), 0,
         kJaTexts + "<!--\"KRV_SUB_DBEGIN\"-->端末 5250 のデフォルト<!--\"KRV_SUB_DEND\"-->\n" +
             kTail},
        // No texts for this client type: the tokens go, nothing comes instead.
        {"EN_US", "PRINTER", 1, "<IMG SRC=\"KRV_SUB_GRAPHIC\">T=\"KRV_SUB_TITLE\"", 0,
         "<IMG SRC=>T="},
        // Skipped: the block's text up to the end marker, which stays.
        {"EN_US", "KR5250", 0, page("Très"), 0,
         kEnTexts + "<!--\"KRV_SUB_DBEGIN\"--><!--\"KRV_SUB_DEND\"-->\n" + kTail},
        {"JA_JP", "KR5250", 0, page("端末"), 0,
         kJaTexts + "<!--\"KRV_SUB_DBEGIN\"--><!--\"KRV_SUB_DEND\"-->\n" + kTail},
        // A plain begin token: the block starts behind the next ">".
        {"EN_US", "KR5250", 0,
         "<DIV ID=\"KRV_SUB_DBEGIN\">x\"KRV_SUB_TITLE\"<!--\"KRV_SUB_DEND\"-->y", 0,
         "<DIV ID=\"KRV_SUB_DBEGIN\"><!--\"KRV_SUB_DEND\"-->y"},
        // Lone dashes make no comment; a kept token's closing quote opens none;
        // an unclosed token runs to the end of the page.
        {"EN_US", "KR5250", 1,
         "a-\"KRV_SUB_TITLE\"-b \"KRV_SUB_OTHER\"KRV_SUB_TITLE\" c=\"KRV_SUB_TITLE", 0,
         "a-5250 Defaults-b \"KRV_SUB_OTHER\"KRV_SUB_TITLE\" c=5250 Defaults"},
        // A block without its end marker, or without ">" behind the begin
        // token, is an error when it is to be skipped, and none when shown.
        {"EN_US", "KR5250", 1, "<!--\"KRV_SUB_DBEGIN\"-->x", 0, "<!--\"KRV_SUB_DBEGIN\"-->x"},
        {"EN_US", "KR5250", 0, "T=\"KRV_SUB_TITLE\"<!--\"KRV_SUB_DBEGIN\"-->x", 255,
         kHeader + "KRV7003 Problem found with HTML file /usr/krovane/nlv/scope.htm."},
        {"EN_US", "KR5250", 0, "x \"KRV_SUB_DBEGIN\"", 255,
         kHeader + "KRV7003 Problem found with HTML file /usr/krovane/nlv/scope.htm."},
        {"JA_JP", "KR5250", 0, "<!--\"KRV_SUB_DBEGIN\"-->x", 255,
         kHeader + "KRV7003 HTML ファイル /usr/krovane/nlv/scope.htm に問題が見つかりました。"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.lang) + " " + row.client + " browse " +
                     std::to_string(row.browse) + ": " + row.page);
        // The administrator pages of the two client types.
        for (const char* file : {"nlv/scope.htm", "nlv/printer.htm"})
            ASSERT_TRUE(zrdktest::writeUcs2File(dir / file, row.page));
        ASSERT_TRUE(zrdktest::writeUcs2File(dir / "nlv/error1.htm",
                                            "\"KRV_SUB_ESCAPE_ID\" \"KRV_SUB_ESCAPE_L1\"\n"));
        setenv("NLSPATH", (zrdktest::binaryDir() + "/data/msg/" + row.lang + "/%N").c_str(), 1);
        const std::string out = dir / "out.txt";
        EXPECT_EXIT(
            {
                if (!std::freopen(out.c_str(), "w", stdout))
                    std::_Exit(3);
                initCGI("ZRDKMPGT", 0, nullptr);
                CommonProbe cgi;
                cgi.quietErrors = 0;
                cgi.krvNLV = "/usr/krovane/nlv";
                cgi.krvAdmin = 1;
                cgi.clientType = row.client;
                cgi.krvServer = "a<b>";
                cgi.setHtmlTemplate();
                cgi.createFileConverters(KRVString(row.lang));
                cgi.render(row.browse);
                std::fflush(stdout);
                std::_Exit(0);
            },
            ::testing::ExitedWithCode(row.exitCode), "");
        EXPECT_EQ(zrdktest::readFile(out), pageBytes(row.lang, row.expected));
    }
}

} // namespace
