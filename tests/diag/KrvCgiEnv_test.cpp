// CGI environment utilities: identity from the web server, administrators from a real
// user database (nss_wrapper in a child process), host values, code pages, converters
// and catalog texts for HTML.
#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <string>

#include "diag/KrvCgiEnv.h"
#include "diag/KrvIdentity.h"
#include "fs/KRVFactory.h"
#include "MessageHandles.h"
#include "psa/KrvTrace.h"
#include "support/TestSupport.h"
#include "support/TextBytes.h"

using diagtest::ScopedEnv;

using zrdktest::str;

// The form's user name is never believed: only the web server's variables count.
TEST(CgiIdentity, AuthTypeAndRemoteUserComeFromTheWebServer) {
    // A null field leaves the variable unset, which must read back as an empty string; AUTH_TYPE
    // keeps its case as given, and only trailing blanks, tabs and newlines are removed from
    // REMOTE_USER.
    struct Case {
        const char* authType;
        const char* remoteUser;
        const char* wantAuth;
        const char* wantUser;
    } cases[] = {
        {nullptr, nullptr, "", ""},
        {"Basic", "bob", "Basic", "bob"},
        {"Digest", "bob \t\n", "Digest", "bob"}, // trailing white space removed
        {"basic", "  bob", "basic", "  bob"},    // leading blanks are part of the name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wantUser);
        ScopedEnv auth("AUTH_TYPE", c.authType);
        ScopedEnv user("REMOTE_USER", c.remoteUser);
        EXPECT_EQ(str(getAuthType()), c.wantAuth);
        // Two unrelated arguments give the same result, showing that the argument plays no part in
        // the value returned.
        EXPECT_EQ(str(getRemoteUser(KRVString("admin"))), c.wantUser);
        EXPECT_EQ(str(getRemoteUser(KRVString("QQQQQQQQQQ"))), c.wantUser);
    }
}

// Only user names lose their trailing white space; group and terminal names keep their blanks, and
// isInUserGrp returns 1 for a name that was never set up.
TEST(CgiIdentity, NormalizingNames) {
    KRVString user("bob  \t"), group("staff  "), term("term1 ");
    normalizeUserName(user);
    normalizeGroupName(group);
    normalizeTerminalName(term);
    EXPECT_EQ(str(user), "bob");
    EXPECT_EQ(str(group), "staff  ");
    EXPECT_EQ(str(term), "term1 ");
    EXPECT_EQ(isInUserGrp(KRVString("anyone")), 1);
}

// Child side of IsAdministratorReadsTheUserDatabase: runs with nss_wrapper preloaded.
TEST(CgiIdentityChild, IsAdministrator) {
    // Runs only when the parent sets the variable, and uses the wrapped user database: boss has
    // uid 0 and is reported as an administrator, while bob (uid 1000), an unknown name and the
    // empty name all give 0.
    if (std::getenv("ZRDK_DIAG_NSS_CHILD") == nullptr)
        GTEST_SKIP() << "child process only";
    EXPECT_EQ(isAdministrator(KRVString("boss")), 1);
    EXPECT_EQ(isAdministrator(KRVString("bob")), 0);
    EXPECT_EQ(isAdministrator(KRVString("ghost")), 0); // not in the database
    EXPECT_EQ(isAdministrator(KRVString("")), 0);
}

// Writes a database with boss at uid 0 and bob at uid 1000 in group users, runs the child test by
// name with that environment plus the child flag, and treats an empty failure text as a pass.
TEST(CgiIdentity, IsAdministratorReadsTheUserDatabase) {
    zrdktest::NssDb db;
    db.addUser("boss", 0, 0);
    db.addUser("bob", 1000, 100);
    db.addGroup("users", 100, {"bob"});
    db.write();
    auto env = db.env();
    env["ZRDK_DIAG_NSS_CHILD"] = "1";
    EXPECT_EQ(zrdktest::childScenarioFailure(
                  zrdktest::runChildScenario("CgiIdentityChild.IsAdministrator", env)),
              "");
}

// A non-empty HTTP_HOST wins, and ":" plus SERVER_PORT is added to it unless it already holds a
// port ("web" with 443 gives "web:443"); otherwise SERVER_NAME is used, with port 80 or an unset
// port left off, and the web address is SERVER_NAME or empty.
TEST(CgiHost, HostValueFromTheCgiVariables) {
    struct Case {
        const char *httpHost, *serverName, *serverPort, *want;
    } cases[] = {
        {nullptr, "srv", "80", "srv"},
        {nullptr, "srv", "8080", "srv:8080"},
        {nullptr, "srv", nullptr, "srv"},
        {"web:81", "srv", "8080", "web:81"}, // a port in the host is kept as it is
        {"web", "srv", "443", "web:443"},
        {"", "srv", "8080", "srv:8080"}, // an empty HTTP_HOST counts as unset
        {nullptr, nullptr, "8080", ":8080"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        ScopedEnv host("HTTP_HOST", c.httpHost);
        ScopedEnv name("SERVER_NAME", c.serverName);
        ScopedEnv port("SERVER_PORT", c.serverPort);
        EXPECT_EQ(str(getKrvHostValue(nullptr)), c.want);
        EXPECT_EQ(str(getKrvWebIpAddress(nullptr)), c.serverName ? c.serverName : "");
    }
}

// The same code page is returned and written into the out parameter, replacing "junk"; a locale
// not in the table, including a lower-case or empty one, gives "88591".
TEST(CgiCodePages, TargetCodePageFromTheLanguageTable) {
    struct Case {
        const char *locale, *want;
    } cases[] = {
        {"JA_JP", "PXA-932"}, {"EN_US", "ISO8859-1"},
        {"ZH_TW", "big5"},    {"ja_JP", "88591"}, // exact, case-sensitive
        {"", "88591"},
    };
    for (const Case& c : cases) {
        KRVString codePage("junk");
        EXPECT_EQ(str(getTargetCodePageFromLocale(KRVString(c.locale), codePage)), c.want);
        EXPECT_EQ(str(codePage), c.want);
    }
}

// These target names and the job converters return null; for ISO8859-1 both directions exist, and
// the 4 Latin-1 bytes of "caf\xe9" become 8 UCS-2 bytes, 2 per character, then convert back to the
// same bytes.
TEST(CgiCodePages, ConvertersBetweenUcs2AndTheTarget) {
    EXPECT_EQ(getUCS2ToTargetConverter(KRVString("unicode")), nullptr);
    EXPECT_EQ(getTargetToUCS2Converter(KRVString("unicode")), nullptr);
    EXPECT_EQ(getLatin1ToTargetConverter(KRVString("ISO8859-1")), nullptr);
    EXPECT_EQ(getTargetToLatin1Converter(KRVString("ISO8859-1")), nullptr);
    EXPECT_EQ(getCodeToJobConverter(), nullptr);
    EXPECT_EQ(getJobToCodeConverter(), nullptr);

    ConverterPtr toUcs2 = getTargetToUCS2Converter(KRVString("ISO8859-1"));
    ConverterPtr fromUcs2 = getUCS2ToTargetConverter(KRVString("ISO8859-1"));
    ASSERT_NE(toUcs2, nullptr);
    ASSERT_NE(fromUcs2, nullptr);
    KRVString latin("caf\xe9"), ucs2, back;
    int rc = 0;
    EXPECT_EQ(toUcs2->Convert(latin, ucs2, rc), 0);
    EXPECT_EQ(ucs2.length(), 8u);
    EXPECT_EQ(fromUcs2->Convert(ucs2, back, rc), 0);
    EXPECT_EQ(str(back), "caf\xe9");
}

// Under the C locale the platform name is "C", and the error structure reports 0 bytes available;
// the locale is restored afterwards.
TEST(CgiCodePages, PlatformLocaleName) {
    std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    error_code_struct err{};
    EXPECT_EQ(str(getLangIdFromPlatform(KRVString("EN_US"), err, KRVString())), "C");
    EXPECT_EQ(err.bytesAvailable, 0);
    std::setlocale(LC_ALL, saved.c_str());
}

// "&P", "&N" and "&B" each become "<P>", while an "&" followed by any other character stays as it
// is, so "&&PP" keeps the first "&", turns "&P" into "<P>" and leaves the final "P";
// insertLineFeeds then leaves all of these texts unchanged.
TEST(CgiTexts, MessageTextMarkupBecomesParagraphs) {
    struct Case {
        const char *in, *want;
    } cases[] = {
        {"Do this: &P -- item &B done", "Do this: <P> -- item <P> done"},
        {"a&Nb&P&Bc", "a<P>b<P><P>c"},
        {"no markup & here", "no markup & here"},
        {"&&PP", "&<P>P"},
        {"", ""},
    };
    for (const Case& c : cases) {
        KRVString t(c.in);
        processMessageText(t);
        EXPECT_EQ(str(t), c.want);
        insertLineFeeds(t);
        EXPECT_EQ(str(t), c.want);
    }
}

// With tracing on, the capture keeps the first 13 characters of the id and the fixed error code,
// and its text is the two values, each with its NUL: "JA_JP\0" (6 bytes) plus "x\0" (2 bytes)
// gives 8.
TEST(CgiTexts, LangIdMappingErrorCapturesFirstFailureData) {
    int16_t savedFlag = gIsTraceOn;
    gIsTraceOn = 1;
    int depth = zrdk_pFFDCInfo->depth;
    logLangIdMappingError(KRVString("LANGMAPPINGERR42"), KRVString("JA_JP"), KRVString("x"));
    EXPECT_EQ(std::string(zrdk_pFFDCInfo->errorId, 13), "LANGMAPPINGER");
    EXPECT_EQ(zrdk_pFFDCInfo->errorCode, 0x35200000u);
    EXPECT_EQ(zrdk_pFFDCInfo->captureLength, 8);
    EXPECT_EQ(std::memcmp(zrdk_pFFDCInfo->captureText, "JA_JP\0x\0", 8), 0);
    EXPECT_EQ(zrdk_pFFDCInfo->depth, depth); // the capture closes the operation

    gIsTraceOn = 0;
    // With tracing off, nothing is captured, so the id from the first call is still present.
    logLangIdMappingError(KRVString("OTHER"), KRVString("y"), KRVString("z"));
    EXPECT_EQ(std::string(zrdk_pFFDCInfo->errorId, 13), "LANGMAPPINGER");
    gIsTraceOn = savedFlag;
}
