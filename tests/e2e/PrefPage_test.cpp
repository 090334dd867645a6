// End-to-end tests of the preference page: whole pages for the central
// requests, values by level, selection lists, template choice, the page's
// error rows and hostile values in preferences and file names.
#include <gtest/gtest.h>

#include <unistd.h>

#include <ostream>
#include <string>

#include "PageFixture.h"

namespace zrdke2e {
namespace {

const std::string kUsers = "/usr/krovane/krv/users/";
const std::string kClientUsers = "/krovane/userbase/users/";
// Bytes after the byte-order mark of a file just above the 4 MiB read limit.
constexpr size_t kOversized = 4 * 1024 * 1024 + 2;

class PrefPage : public PageFixture {
protected:
    // krvadmin's 5250 files: one per list directory, and a file that the
    // colour map pattern does not take.
    void writeAdminFiles() {
        writeRaw(kUsers + "krvadmin/KR5250/C/blue.advanced", "c");
        writeRaw(kUsers + "krvadmin/KR5250/C/notes.txt", "n");
        writeRaw(kUsers + "krvadmin/KR5250/K/us.kmp", "k");
        writeRaw(kUsers + "krvadmin/KR5250/P/login.pb", "p");
        // Another user's keymap, named by a preference value.
        writeRaw(kUsers + "anna/KR5250/K/de.kmp", "k");
    }
};

// Administrator krvadmin edits anna's 5250 preferences: all four lists, the
// keymap "1" convention across two users' files, NONE and DEFAULT words.
TEST_F(PrefPage, Kr5250UserPageGolden) {
    writeAdminFiles();
    writePrefFile("/usr/krovane/krv/SysDef//KR5250/pref", "KR5250*Port: 2323\n");
    writePrefFile(kUsers + "anna/KR5250/pref", "KR5250*Host: as400.example\n"
                                               "KR5250*ColorMapPath: " +
                                                   kClientUsers +
                                                   "krvadmin/KR5250/C/blue.advanced\n"
                                                   "KR5250*DefaultColorMapPath: 0\n"
                                                   "KR5250*KeymapPath: 1\n"
                                                   "KR5250*Keymap1Path: " +
                                                   kClientUsers +
                                                   "krvadmin/KR5250/K/us.kmp\n"
                                                   "KR5250*Keymap2Path: " +
                                                   kClientUsers + "anna/KR5250/K/de.kmp\n");
    CgiRun r = runAs("krvadmin", request("krvadmin", true, "KR5250", "USER", "anna"));
    ASSERT_EQ(r.exitStatus, 0) << r.out;
    expectGolden("kr5250_user.html", r.out);
}

TEST_F(PrefPage, BrowserSystemPageGolden) {
    writePrefFile("/usr/krovane/krv/SysDef//ROZ/pref", "ROZ*Proxy: proxy.example:8080\n");
    CgiRun r = runAs("krvadmin", request("krvadmin", true, "ROZ", "SYSTEM"));
    ASSERT_EQ(r.exitStatus, 0) << r.out;
    expectGolden("roz_system.html", r.out);
}

TEST_F(PrefPage, WindowManagerGroupPageGolden) {
    writePrefFile("/usr/krovane/krv/groups/staff/VEZor/pref", "VEZOR*Font: courier 12\n");
    CgiRun r = runAs("krvadmin", request("krvadmin", true, "VEZOR", "GROUP", "staff"));
    ASSERT_EQ(r.exitStatus, 0) << r.out;
    expectGolden("vezor_group.html", r.out);
}

TEST_F(PrefPage, Kr3270NonAdministratorPageGolden) {
    writeRaw(kUsers + "anna/KR3270/P/start.pb", "p");
    writePrefFile(kUsers + "anna/KR3270/pref", "KR3270*Host: mainframe.example\n"
                                               "KR3270*PlayBackPath: " +
                                                   kClientUsers + "anna/KR3270/P/start.pb\n");
    CgiRun r = runAs("anna", request("anna", false, "KR3270", "USER"));
    ASSERT_EQ(r.exitStatus, 0) << r.out;
    expectGolden("kr3270_user_nonadmin.html", r.out);
}

// Template by client, scope and administrator flag: SYSTEM wins over the
// flag, GROUP only counts for an administrator.
TEST_F(PrefPage, TemplateChoice) {
    struct Row {
        const char* client;
        const char* scope;
        bool admin;
        const char* object;
        const char* page;
    } rows[] = {
        {"VEZOR", "GROUP", true, "staff", "PAGE=wmprefg"},
        {"VEZOR", "SYSTEM", false, "", "PAGE=wmprefs"}, // non-administrator, still the system page
        {"ROZ", "USER", true, "anna", "PAGE=navbrwu"},
        {"ROZ", "GENERAL", true, "", "PAGE=navbrwu"},
        {"KR3270", "TERM", true, "T1", "PAGE=kr3270u"},
        {"KR5250", "USER", false, "anna", "PAGE=kr5250i"},
    };
    for (const Row& row : rows) {
        const std::string user = row.admin ? "krvadmin" : "anna";
        CgiRun r = runAs(user, request(user, row.admin, row.client, row.scope, row.object));
        EXPECT_EQ(r.exitStatus, 0) << row.client << " " << row.scope;
        EXPECT_NE(r.out.find(row.page), std::string::npos) << row.client << " " << row.scope;
    }
}

// Each level shows only its own values; TERM and GENERAL show the system level.
TEST_F(PrefPage, ValuesOfTheEditedLevel) {
    writePrefFile("/usr/krovane/krv/SysDef//KR5250/pref", "KR5250*Port: 2323\n");
    writePrefFile(kUsers + "anna/KR5250/pref", "KR5250*Host: user.example\n");
    struct Row {
        const char* scope;
        const char* object;
        const char* host;
        const char* port;
    } rows[] = {
        // The user file does not set the port: DEFAULT although the system sets it.
        {"USER", "anna", "VALUE=\"user.example\"", "PORT=\"DEFAULT\""},
        {"TERM", "T1", "VALUE=\"DEFAULT\"", "PORT=\"2323\""},
        {"GENERAL", "", "VALUE=\"DEFAULT\"", "PORT=\"2323\""},
        {"SYSTEM", "", "VALUE=\"DEFAULT\"", "PORT=\"2323\""},
    };
    for (const Row& row : rows) {
        CgiRun r = runAs("krvadmin", request("krvadmin", true, "KR5250", row.scope, row.object));
        ASSERT_EQ(r.exitStatus, 0) << row.scope << r.out;
        EXPECT_NE(r.out.find(row.host), std::string::npos) << row.scope;
        EXPECT_NE(r.out.find(row.port), std::string::npos) << row.scope;
    }
}

// A non-administrator reads no system file: its values never show.
TEST_F(PrefPage, NonAdministratorReadsNoSystemLevel) {
    writePrefFile("/usr/krovane/krv/SysDef//KR5250/pref", "KR5250*Port: 2323\n");
    CgiRun r = runAs("anna", request("anna", false, "KR5250", "SYSTEM"));
    ASSERT_EQ(r.exitStatus, 0) << r.out;
    EXPECT_NE(r.out.find("PORT=\"DEFAULT\""), std::string::npos);
}

// Selection words and marks: an empty value is DEFAULT, "0" NONE, a file
// NOSELECTION with its entry SELECTED; a value naming a missing file marks
// nothing but still says NOSELECTION.
TEST_F(PrefPage, SelectionWordsAndMarks) {
    writeRaw(kUsers + "anna/KR5250/C/red.advanced", "c");
    writePrefFile(kUsers + "anna/KR5250/pref", "KR5250*ColorMapPath: " + kClientUsers +
                                                   "anna/KR5250/C/red.advanced\n"
                                                   "KR5250*DefaultColorMapPath: 0\n"
                                                   "KR5250*PlayBackPath: " +
                                                   kClientUsers + "anna/KR5250/P/gone.pb\n");
    CgiRun r = runAs("anna", request("anna", false, "KR5250", "USER"));
    ASSERT_EQ(r.exitStatus, 0) << r.out;
    const std::string body = r.body();
    EXPECT_EQ(line(body, "CSEL"), "NOSELECTION");
    EXPECT_EQ(line(body, "DSEL"), "NONE");
    EXPECT_EQ(line(body, "KSEL"), "DEFAULT");
    EXPECT_EQ(line(body, "PSEL"), "NOSELECTION");
    const std::string red = kClientUsers + "anna/KR5250/C/red.advanced";
    // Listed in both colour map lists, marked only in the one whose value names it.
    EXPECT_NE(body.find("<OPTION VALUE=\"" + red + "\" SELECTED>red.advanced (anna)"),
              std::string::npos);
    EXPECT_NE(body.find("<OPTION VALUE=\"" + red + "\">red.advanced (anna)"), std::string::npos);
    EXPECT_EQ(body.find("gone.pb"), std::string::npos);
}

// Three directory entries give three copies, in the order the directory
// yields them, before the end marker; an unknown list drops its block.
TEST_F(PrefPage, RepeatBlocks) {
    for (const char* f : {"a.pb", "b.pb", "c.pb"})
        writeRaw(kUsers + "anna/KR5250/P/" + f, "p");
    writeTemplate("kr5250i.htm", "<SELECT>\n<!--\"KRV_SUB_RBEGIN\"-->[\"ZZZ_PLAYBACKPATH_VALUE\"|"
                                 "<!--\"ZZZ_PLAYBACKPATH_TEXT\"-->]<!--\"KRV_SUB_REND\"-->\n"
                                 "<!--\"KRV_SUB_RBEGIN\"-->[\"ZZZ_OTHER_VALUE\"]"
                                 "<!--\"KRV_SUB_REND\"-->\n</SELECT>\n");
    CgiRun r = runAs("anna", request("anna", false, "KR5250", "USER"));
    ASSERT_EQ(r.exitStatus, 0) << r.out;
    const std::string body = r.body();
    size_t end = body.find("<!--\"KRV_SUB_REND\"-->");
    ASSERT_NE(end, std::string::npos);
    int copies = 0;
    for (const char* f : {"a.pb", "b.pb", "c.pb"}) {
        std::string entry = "[\"" + kClientUsers + "anna/KR5250/P/" + f + "\"|" + f + " (anna)]";
        size_t at = body.find(entry);
        EXPECT_NE(at, std::string::npos) << entry;
        EXPECT_LT(at, end);
        copies += at != std::string::npos;
    }
    EXPECT_EQ(copies, 3);
    EXPECT_EQ(body.find("ZZZ_"), std::string::npos);
    EXPECT_NE(body.find("<!--\"KRV_SUB_RBEGIN\"--><!--\"KRV_SUB_REND\"-->"), std::string::npos);
}

// Markup in a preference value and in file names reaches the page escaped,
// once; the program's own quotes and " SELECTED" stay.
TEST_F(PrefPage, HostileValuesAreEscaped) {
    const std::string evil = "<b>x\"'&.advanced";
    writeRaw(kUsers + "anna/KR5250/C/" + evil, "c");
    writePrefFile(kUsers + "anna/KR5250/pref", "KR5250*Host: \"><script>alert('x')</script>\n"
                                               "KR5250*ColorMapPath: " +
                                                   kClientUsers + "anna/KR5250/C/" + evil + "\n");
    CgiRun r = runAs("anna", request("anna", false, "KR5250", "USER"));
    ASSERT_EQ(r.exitStatus, 0) << r.out;
    const std::string body = r.body();
    EXPECT_EQ(body.find("<script>"), std::string::npos);
    EXPECT_EQ(body.find("<b>"), std::string::npos);
    EXPECT_EQ(body.find("&amp;quot;"), std::string::npos);
    EXPECT_NE(body.find("VALUE=\"&quot;&gt;&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;\">"),
              std::string::npos);
    const std::string escaped = "&lt;b&gt;x&quot;&#39;&amp;.advanced";
    EXPECT_NE(body.find("<OPTION VALUE=\"" + kClientUsers + "anna/KR5250/C/" + escaped +
                        "\" SELECTED>" + escaped + " (anna)"),
              std::string::npos)
        << body;
}

// A value that looks like a token is page content: it is not filled in.
TEST_F(PrefPage, ValuesAreNotTemplates) {
    writePrefFile(kUsers + "anna/KR5250/pref", "KR5250*Host: \"KRV_SUB_HIDDEN\"\n");
    Fields form = request("anna", false, "KR5250", "USER");
    setField(form, "KRV_TAG_KEY", "KRV_SUB_HIDDEN");
    CgiRun r = runAs("anna", form);
    ASSERT_EQ(r.exitStatus, 0) << r.out;
    EXPECT_EQ(hiddenInputs(r.body()).size(), 11u);
    EXPECT_NE(r.body().find("VALUE=\"&quot;KRV_SUB_HIDDEN&quot;\">"), std::string::npos);
}

// A preference value must not make the page look at files outside the users
// directory, even when they exist.
TEST_F(PrefPage, CurrentValueCannotLeaveUsersDirectory) {
    writeRaw("/usr/krovane/secret.pb", "s");
    writePrefFile(kUsers + "anna/KR5250/pref",
                  "KR5250*PlayBackPath: " + kClientUsers + "anna/../../secret.pb\n");
    CgiRun r = runAs("anna", request("anna", false, "KR5250", "USER"));
    ASSERT_EQ(r.exitStatus, 0) << r.out;
    EXPECT_EQ(r.body().find("secret.pb ("), std::string::npos);
}

struct PageErrorRow {
    const char* label;
    const char* setup; // what the tree lacks or holds instead
    const char* id;
    const char* templ;
    const char* detail;
};

// Names the row in test output.
void PrintTo(const PageErrorRow& row, std::ostream* os) {
    *os << row.label;
}

class PageErrors : public PrefPage, public ::testing::WithParamInterface<PageErrorRow> {};

TEST_P(PageErrors, GivesErrorPage) {
    const PageErrorRow& row = GetParam();
    const std::string setup = row.setup;
    Fields form = request("krvadmin", true, "KR5250", "USER", "anna");
    if (setup == "no control file") {
        zrdktest::removeTree(path("/usr/krovane/SysDef/KR5250"));
    } else if (setup == "system file is a directory") {
        zrdktest::makeDirs(path("/usr/krovane/krv/SysDef/KR5250/pref"));
    } else if (setup == "user file is a directory") {
        zrdktest::makeDirs(path(kUsers + "anna/KR5250/pref"));
    } else if (setup == "group file is a directory") {
        zrdktest::makeDirs(path("/usr/krovane/krv/groups/staff/KR5250/pref"));
        form = request("krvadmin", true, "KR5250", "GROUP", "staff");
    } else if (setup == "repeat block without end") {
        writeTemplate("kr5250u.htm",
                      "<!--\"KRV_SUB_RBEGIN\"--><OPTION VALUE=\"ZZZ_KEYMAPPATH_VALUE\">");
    } else if (setup == "no template") {
        zrdktest::removeTree(path(kNlv + "/kr5250u.htm"));
    } else if (setup == "template is a link") {
        writeTemplate("other.htm", "<HTML>secret</HTML>");
        zrdktest::removeTree(path(kNlv + "/kr5250u.htm"));
        ASSERT_EQ(symlink("other.htm", path(kNlv + "/kr5250u.htm").c_str()), 0);
    } else if (setup.rfind("oversized ", 0) == 0) {
        // One byte-order mark and 4 MiB + 1 characters: past the limit by two bytes.
        const std::string big = std::string("\xFE\xFF") + std::string(kOversized, 'a');
        const std::string file = setup == "oversized template" ? kNlv + "/kr5250u.htm"
                                 : setup == "oversized control file"
                                     ? std::string("/usr/krovane/SysDef/KR5250/pref")
                                     : kUsers + "anna/KR5250/pref";
        writeRaw(file, big);
    } else if (setup.rfind("lossy ", 0) == 0) {
        // Characters the page's code set lacks: read only with substitutions.
        const std::string level = setup.substr(6);
        const std::string file = level == "control" ? "/usr/krovane/SysDef/KR5250/pref"
                                 : level == "system" ? "/usr/krovane/krv/SysDef/KR5250/pref"
                                 : level == "group"  ? "/usr/krovane/krv/groups/staff/KR5250/pref"
                                                     : kUsers + "anna/KR5250/pref";
        writeUcs2(file, "KR5250*Title: \xE6\x97\xA5\xE6\x9C\xAC\n");
        if (level == "group")
            form = request("krvadmin", true, "KR5250", "GROUP", "staff");
    } else if (setup == "too many lines") {
        // Far below 4 MiB, but more than the 85,000 records a request may hold.
        std::string many = "\xFE\xFF";
        for (int i = 0; i < 85000; ++i) {
            for (char c : "r" + std::to_string(i) + ":\n") {
                many += '\0';
                many += c;
            }
        }
        writeRaw(kUsers + "anna/KR5250/pref", many);
    }
    CgiRun r = runAs("krvadmin", form);
    EXPECT_EQ(r.exitStatus, 255);
    EXPECT_EQ(r.headerCount(), 1);
    const std::string body = r.body();
    EXPECT_EQ(line(body, "T"), row.templ) << body;
    EXPECT_EQ(line(body, "ID"), row.id);
    EXPECT_EQ(line(body, "DID"), row.detail);
    EXPECT_EQ(hiddenInputs(body).size(), 11u);
}

const PageErrorRow kPageErrors[] = {
    {"control", "no control file", "KRV7006", "error2", "CPE2"},
    {"system", "system file is a directory", "KRV7007", "error2", "CPE21"},
    {"user", "user file is a directory", "KRV7008", "error2", "CPE21"},
    {"group", "group file is a directory", "KRV7036", "error2", "CPE21"},
    // The detail comment stays when there is no detail.
    {"block", "repeat block without end", "KRV7003", "error1", "<!--\"KRV_SUB_DIAG_ID\"-->"},
    {"template", "no template", "KRV7001", "error2", "CPE2"},
    {"templatelink", "template is a link", "KRV7001", "error2", "CPE40"},
    // Files above 4 MiB are refused with their own error and EFBIG.
    {"templatebig", "oversized template", "KRV7001", "error2", "CPE27"},
    {"controlbig", "oversized control file", "KRV7006", "error2", "CPE27"},
    {"userbig", "oversized user file", "KRV7008", "error2", "CPE27"},
    {"usermany", "too many lines", "KRV7008", "error2", "CPE27"},
    // A file read only with substitutions is unreadable (EILSEQ) at its level.
    {"controllossy", "lossy control", "KRV7006", "error2", "CPE84"},
    {"systemlossy", "lossy system", "KRV7007", "error2", "CPE84"},
    {"grouplossy", "lossy group", "KRV7036", "error2", "CPE84"},
    {"userlossy", "lossy user", "KRV7008", "error2", "CPE84"},
};

INSTANTIATE_TEST_SUITE_P(Rows, PageErrors, ::testing::ValuesIn(kPageErrors),
                         [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace zrdke2e
