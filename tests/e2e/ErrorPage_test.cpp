// End-to-end tests of the error page: every error of the form reading and the
// checks, the hidden inputs written back, the plain-lines client, the
// template choice and its fallback, and hostile form values.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "E2eFixture.h"

namespace zrdke2e {
namespace {

class ErrorPage : public E2eFixture {
protected:
    void SetUp() override { writeErrorTemplates(); }
    // The base's hidden variables and the page layer's verify flag.
    Fields valid(const std::string& user = "anna", bool admin = false,
                 const std::string& client = "KR5250", const std::string& scope = "USER",
                 const std::string& object = "") const {
        Fields f = validHidden(user, admin, client, scope, object);
        f.emplace_back("KRV_TAG_VERIFY", "YES");
        return f;
    }
};

struct ErrorRow {
    const char* label;
    const char* field;    // field to change, or "" for none
    const char* value;    // new value; nullptr removes the field
    const char* env;      // CGI variable to change, or ""
    const char* envValue; // its new value; nullptr unsets it
    bool admin;           // administrator mode in the form
    const char* scope;    // scope of the valid form
    const char* id;
    const char* firstLevel;
};

const ErrorRow kRows[] = {
    {"user missing", "KRV_TAG_KRVUSER", nullptr, "", "", false, "USER", "KRV7002",
     "Required information KRV_TAG_KRVUSER not found or not valid."},
    {"terminal flag lower case", "KRV_TAG_KRVTERM", "yes", "", "", false, "USER", "KRV7002",
     "Required information KRV_TAG_KRVTERM not found or not valid."},
    {"address empty", "KRV_TAG_KRVIPADDR", "", "", "", false, "USER", "KRV7002",
     "Required information KRV_TAG_KRVIPADDR not found or not valid."},
    {"admin flag not YES/NO", "KRV_TAG_KRVADMIN", "Y", "", "", false, "USER", "KRV7002",
     "Required information KRV_TAG_KRVADMIN not found or not valid."},
    {"key missing", "KRV_TAG_KEY", nullptr, "", "", false, "USER", "KRV7002",
     "Required information KRV_TAG_KEY not found or not valid."},
    {"server missing", "KRV_TAG_SERVER", nullptr, "", "", false, "USER", "KRV7002",
     "Required information KRV_TAG_SERVER not found or not valid."},
    // Client names are case-sensitive.
    {"client lower case", "KRV_TAG_CLIENT", "kr5250", "", "", false, "USER", "KRV7002",
     "Required information KRV_TAG_CLIENT not found or not valid."},
    {"scope unknown", "KRV_TAG_SCOPE", "ALL", "", "", false, "USER", "KRV7002",
     "Required information KRV_TAG_SCOPE not found or not valid."},
    {"user scope, user empty", "KRV_TAG_USER", "", "", "", false, "USER", "KRV7002",
     "Required information KRV_TAG_USER not found or not valid."},
    // Trailing blanks are removed from a user name before the check.
    {"user scope, user blank", "KRV_TAG_USER", "   ", "", "", false, "USER", "KRV7002",
     "Required information KRV_TAG_USER not found or not valid."},
    {"group scope, group missing", "", nullptr, "", "", true, "GROUP", "KRV7002",
     "Required information KRV_TAG_GROUP not found or not valid."},
    {"terminal scope, terminal missing", "", nullptr, "", "", true, "TERM", "KRV7002",
     "Required information KRV_TAG_TERM not found or not valid."},
    {"AUTH_TYPE missing", "", nullptr, "AUTH_TYPE", nullptr, false, "USER", "KRV7005",
     "Error during authentication for user ."},
    {"AUTH_TYPE Digest", "", nullptr, "AUTH_TYPE", "Digest", false, "USER", "KRV7005",
     "Error during authentication for user ."},
    {"REMOTE_USER missing", "", nullptr, "REMOTE_USER", nullptr, false, "USER", "KRV7005",
     "Error during authentication for user anna."},
    // The form names another user than the one the web server signed on.
    {"forged user", "KRV_TAG_KRVUSER", "krvadmin", "", "", false, "USER", "KRV7005",
     "Error during authentication for user krvadmin."},
    {"user differs in case", "KRV_TAG_KRVUSER", "Anna", "", "", false, "USER", "KRV7005",
     "Error during authentication for user Anna."},
    {"admin mode, not an administrator", "", nullptr, "", "", true, "USER", "KRV7020", nullptr},
};

void PrintTo(const ErrorRow& row, std::ostream* os) {
    *os << row.label;
}

class ErrorRows : public ErrorPage, public ::testing::WithParamInterface<ErrorRow> {};

TEST_P(ErrorRows, GivesErrorPageWithMessage) {
    const ErrorRow& row = GetParam();
    Fields form = valid("anna", row.admin, "KR5250", row.scope);
    if (*row.field) {
        if (row.value)
            setField(form, row.field, row.value);
        else
            removeField(form, row.field);
    }
    if (*row.env) {
        if (row.envValue)
            cgiEnv[row.env] = row.envValue;
        else
            cgiEnv.erase(row.env);
    }
    CgiRun r = run(form);
    EXPECT_EQ(r.exitStatus, 255);
    EXPECT_EQ(r.out.compare(0, kHeader.size(), kHeader), 0);
    EXPECT_EQ(r.headerCount(), 1);
    std::string page = r.body();
    EXPECT_EQ(line(page, "T"), "error1");
    EXPECT_EQ(line(page, "ID"), row.id);
    if (row.firstLevel) {
        EXPECT_EQ(line(page, "L1"), row.firstLevel);
    }
    // No detail: the detail tokens stay in the page as comments.
    EXPECT_EQ(line(page, "DID"), "<!--\"KRV_SUB_DIAG_ID\"-->");
    EXPECT_NE(line(page, "L2").find("<P>"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Rows, ErrorRows, ::testing::ValuesIn(kRows), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.label; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

TEST_F(ErrorPage, AuthTypeIgnoresCase) {
    // "basic" is accepted; the request then fails later, at the scope.
    cgiEnv["AUTH_TYPE"] = "bASIC";
    Fields form = valid();
    setField(form, "KRV_TAG_SCOPE", "NONE");
    CgiRun r = run(form);
    EXPECT_EQ(r.exitStatus, 255);
    EXPECT_EQ(line(r.body(), "L1"), "Required information KRV_TAG_SCOPE not found or not valid.");
}

TEST_F(ErrorPage, NoPostBody) {
    cgiEnv["REQUEST_METHOD"] = "GET";
    CgiRun r = runBody("");
    EXPECT_EQ(r.exitStatus, 255);
    EXPECT_EQ(r.headerCount(), 1);
    // Nothing was read, not even the language directory: fallback markup.
    EXPECT_EQ(
        r.body().rfind("<HTML><P><P><P>KRV7004<P>Unable to process data from HTML page.<P>", 0), 0u)
        << r.body();
}

// An error half-way through the form writes back what was read so far:
// unread texts empty, unread flags "NO", the unread scope empty and the
// update object as an input with an empty name.
TEST_F(ErrorPage, HiddenInputsOfAnErrorHalfWay) {
    Fields form = valid();
    setField(form, "KRV_TAG_SCOPE", "EVERYONE");
    CgiRun r = run(form);
    ASSERT_EQ(r.exitStatus, 255);
    Fields expected = {{"KRV_TAG_KRVUSER", "anna"}, {"KRV_TAG_KRVIPADDR", "10.1.2.3"},
                       {"KRV_TAG_KRVTERM", "NO"},   {"KRV_TAG_KRVADMIN", "NO"},
                       {"KRV_TAG_KEY", "K42"},      {"KRV_TAG_NLV", kNlv},
                       {"KRV_TAG_LOCALE", "EN_US"}, {"KRV_TAG_SERVER", "krv.example"},
                       {"KRV_TAG_SCOPE", ""},       {"", ""},
                       {"KRV_TAG_CLIENT", "KR5250"}};
    EXPECT_EQ(hiddenInputs(r.body()), expected);
    EXPECT_EQ(line(r.body(), "SERVER"), "krv.example");

    // Earlier: after the user, nothing else is read yet.
    form = valid();
    setField(form, "KRV_TAG_KRVTERM", "MAYBE");
    setField(form, "KRV_TAG_KRVADMIN", "YES");
    r = run(form);
    ASSERT_EQ(r.exitStatus, 255);
    expected = {{"KRV_TAG_KRVUSER", "anna"}, {"KRV_TAG_KRVIPADDR", ""},
                {"KRV_TAG_KRVTERM", "NO"},   {"KRV_TAG_KRVADMIN", "NO"},
                {"KRV_TAG_KEY", ""},         {"KRV_TAG_NLV", kNlv},
                {"KRV_TAG_LOCALE", "EN_US"}, {"KRV_TAG_SERVER", ""},
                {"KRV_TAG_SCOPE", ""},       {"", ""},
                {"KRV_TAG_CLIENT", ""}};
    EXPECT_EQ(hiddenInputs(r.body()), expected);
    // Each input is one line of its own.
    EXPECT_NE(r.body().find("<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_KRVTERM\" VALUE=\"NO\">\n"),
              std::string::npos);
}

TEST_F(ErrorPage, JavaClientGetsPlainLines) {
    Fields form = valid("anna", false, "ZOLTA_GET_INFO");
    setField(form, "KRV_TAG_SCOPE", "WORLD");
    CgiRun r = run(form);
    EXPECT_EQ(r.exitStatus, 255);
    EXPECT_EQ(r.out, kHeader + "ZOLTA_GET_INFO\nKRV7002\n");
}

// The language directory is unknown: "/error1.htm" at the file-system root
// cannot be read and one line of fallback markup is written instead.
// The locale is read even before it.
TEST_F(ErrorPage, MissingLanguageDirectoryGivesFallbackMarkup) {
    for (const char* field : {"KRV_TAG_NLV", "KRV_TAG_LOCALE"}) {
        Fields form = valid();
        removeField(form, field);
        CgiRun r = run(form);
        EXPECT_EQ(r.exitStatus, 255);
        EXPECT_EQ(r.headerCount(), 1);
        std::string page = r.body();
        const std::string start = std::string("<HTML><P><P><P>KRV7002<P>Required information ") +
                                  field + " not found or not valid.<P>";
        EXPECT_EQ(page.compare(0, start.size(), start), 0) << page;
        EXPECT_EQ(page.substr(page.size() - 7), "</HTML>");
    }
}

// Template files are read as root: a language directory outside the
// installation tree, or one that climbs out of it, is not accepted.
TEST_F(ErrorPage, LanguageDirectoryOutsideTheTreeIsRejected) {
    for (const char* nlv : {"/etc", "/", "relative/EN_US", "/usr/krovane/../../etc",
                            "/usr/krovane/html/..", "/usr/krovaneX/html"}) {
        Fields form = valid();
        setField(form, "KRV_TAG_NLV", nlv);
        CgiRun r = run(form);
        EXPECT_EQ(r.exitStatus, 255) << nlv;
        const std::string start =
            "<HTML><P><P><P>KRV7002<P>Required information KRV_TAG_NLV not found or not valid.<P>";
        EXPECT_EQ(r.body().compare(0, start.size(), start), 0) << nlv << "\n" << r.body();
    }
    // Names that merely contain two dots stay valid.
    Fields form = valid();
    setField(form, "KRV_TAG_NLV", "/usr/krovane/html/..EN_US");
    const std::string page = run(form).body();
    EXPECT_EQ(page.find("KRV_TAG_NLV not found"), std::string::npos) << page;
    EXPECT_NE(page.find("KRV7001"), std::string::npos) << page;
}

// Values from the form reach the fallback markup escaped, once.
TEST_F(ErrorPage, FallbackMarkupIsEscaped) {
    Fields form = valid("<b>&x</b>");
    cgiEnv["REMOTE_USER"] = "anna";
    setField(form, "KRV_TAG_NLV", "/usr/krovane/html/XX_XX");
    CgiRun r = run(form);
    EXPECT_EQ(r.exitStatus, 255);
    std::string page = r.body();
    EXPECT_EQ(page.rfind("<HTML><P><P><P>KRV7005<P>Error during authentication for user "
                         "&lt;b&gt;&amp;x&lt;/b&gt;.<P>",
                         0),
              0u)
        << page;
    EXPECT_EQ(page.find("<b>"), std::string::npos);
}

// A page template that cannot be read: "KRV7001" with the file operation's
// code as detail, on the second error template.
TEST_F(ErrorPage, UnreadablePageTemplateUsesSecondTemplate) {
    CgiRun r = run(valid());
    ASSERT_EQ(r.exitStatus, 255) << r.out;
    std::string page = r.body();
    EXPECT_EQ(line(page, "T"), "error2") << page;
    EXPECT_EQ(line(page, "ID"), "KRV7001");
    EXPECT_EQ(line(page, "DID"), "CPE2"); // ENOENT
    EXPECT_NE(line(page, "L1").find(kNlv + "/"), std::string::npos);
    EXPECT_EQ(r.headerCount(), 1);
}

// A lossy conversion of the error template is logged only; the page is written.
TEST_F(ErrorPage, LossyTemplateConversionStillGivesPage) {
    writeTemplate("error1.htm", "T=error1\nEURO=\xE2\x82\xAC\nID=<!--\"KRV_SUB_ESCAPE_ID\"-->\n");
    Fields form = valid();
    removeField(form, "KRV_TAG_KEY");
    CgiRun r = run(form);
    EXPECT_EQ(r.exitStatus, 255);
    EXPECT_EQ(line(r.body(), "T"), "error1");
    EXPECT_EQ(line(r.body(), "ID"), "KRV7002");
}

// Hostile values: each is escaped once for its place, and nothing in a value
// is taken for a template token.
struct HostileRow {
    const char* label;
    const char* field;
    const char* value;
    const char* expectInput; // expected VALUE of that hidden input
};

const HostileRow kHostile[] = {
    {"markup in key", "KRV_TAG_KEY", "<script>alert('x')</script>",
     "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
    {"quote breaks out of the attribute", "KRV_TAG_KEY", "\" onmouseover=\"x",
     "&quot; onmouseover=&quot;x"},
    // Already escaped text is escaped again as data, not taken as an entity.
    {"entity in key", "KRV_TAG_KEY", "&quot;", "&amp;quot;"},
    // A token in a value is not replaced.
    {"token in server", "KRV_TAG_SERVER", "\"KRV_SUB_HIDDEN\"", "&quot;KRV_SUB_HIDDEN&quot;"},
};

void PrintTo(const HostileRow& row, std::ostream* os) {
    *os << row.label;
}

class Hostile : public ErrorPage, public ::testing::WithParamInterface<HostileRow> {};

TEST_P(Hostile, ValueIsEscapedOnce) {
    const HostileRow& row = GetParam();
    Fields form = valid();
    setField(form, row.field, row.value);
    setField(form, "KRV_TAG_SCOPE", "BAD"); // fail after everything else was read
    CgiRun r = run(form);
    ASSERT_EQ(r.exitStatus, 255);
    bool found = false;
    for (const auto& [name, value] : hiddenInputs(r.body())) {
        if (name == row.field) {
            EXPECT_EQ(value, row.expectInput);
            found = true;
        }
    }
    EXPECT_TRUE(found);
    EXPECT_EQ(r.body().find(row.value), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Values, Hostile, ::testing::ValuesIn(kHostile), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.label; *p; ++p)
        n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return n;
});

// The update object keeps the single escaping of its double quotes.
TEST_F(ErrorPage, UpdateObjectQuoteEscapedOnce) {
    Fields form = valid("anna", false, "KR5250", "GROUP", "a\"b<c");
    setField(form, "KRV_TAG_KRVADMIN", "YES"); // anna is no administrator: KRV7020
    CgiRun r = run(form);
    ASSERT_EQ(r.exitStatus, 255);
    EXPECT_EQ(line(r.body(), "ID"), "KRV7020");
    Fields inputs = hiddenInputs(r.body());
    bool found = false;
    for (const auto& [name, value] : inputs) {
        if (name == "KRV_TAG_GROUP") {
            EXPECT_EQ(value, "a&quot;b&lt;c");
            found = true;
        }
    }
    EXPECT_TRUE(found);
}

// A user name with markup, signed on as such, reaches the message text escaped.
TEST_F(ErrorPage, MessageParameterIsEscaped) {
    Fields form = valid("<i>eve</i>");
    CgiRun r = run(form); // REMOTE_USER is anna: KRV7005 names the form's user
    ASSERT_EQ(r.exitStatus, 255);
    EXPECT_EQ(line(r.body(), "L1"), "Error during authentication for user &lt;i&gt;eve&lt;/i&gt;.");
    EXPECT_EQ(r.body().find("<i>"), std::string::npos);
}

// A token inside a message parameter is text, not a token of the page.
TEST_F(ErrorPage, TokenInMessageParameterIsNotReplaced) {
    CgiRun r = run(valid("\"KRV_SUB_HIDDEN\""));
    ASSERT_EQ(r.exitStatus, 255);
    EXPECT_EQ(line(r.body(), "L1"), "Error during authentication for user \"KRV_SUB_HIDDEN\".");
}

// %00 in a hidden value is refused for the variable that holds it.
TEST_F(ErrorPage, PercentZeroIsRefused) {
    for (const char* field : {"KRV_TAG_KRVUSER", "KRV_TAG_NLV", "KRV_TAG_USER"}) {
        Fields form = valid();
        for (auto& f : form)
            if (f.first == field)
                f.second += std::string(1, '\0') + "/../x";
        if (std::string(field) == "KRV_TAG_KRVUSER")
            cgiEnv["REMOTE_USER"] = "anna";
        CgiRun r = run(form);
        EXPECT_EQ(r.exitStatus, 255) << field;
        std::string body = r.body();
        EXPECT_NE(body.find(std::string("Required information ") + field), std::string::npos)
            << field << "\n"
            << body;
    }
}

} // namespace
} // namespace zrdke2e

namespace zrdke2e {
namespace {

// A request that fails after the preference levels were opened leaves no new
// (uncommitted) preference file behind.
TEST_F(ErrorPage, ErrorAfterOpeningPreferencesLeavesNoNewFiles) {
    writePrefFile("/usr/krovane/SysDef//ROZ/pref", "");
    // A repeat block without its end marker fails after the levels were read.
    writeTemplate("navbrwu.htm", "<HTML><!--\"KRV_SUB_RBEGIN\"--> \"ZZZ_X_VALUE\"</HTML>");
    cgiEnv["REMOTE_USER"] = "krvadmin";
    Fields form = valid("krvadmin", true, "ROZ", "USER", "anna");
    CgiRun r = run(form);
    ASSERT_EQ(r.exitStatus, 255);
    ASSERT_EQ(line(r.body(), "ID"), "KRV7003") << r.body();

    std::vector<std::string> left;
    std::function<void(const std::string&)> scan = [&](const std::string& dir) {
        DIR* d = opendir(dir.c_str());
        if (!d)
            return;
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            std::string full = dir + "/" + name;
            struct stat st;
            if (stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                scan(full);
            else if (name.rfind("pref", 0) == 0 && name != "pref")
                left.push_back(full);
        }
        closedir(d);
    };
    scan(root());
    EXPECT_TRUE(left.empty()) << left.front();
}

} // namespace
} // namespace zrdke2e
