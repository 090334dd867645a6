// Tests of the preference page's parts: the template table, list entries
// filled into a repeat block, and current values marked in a list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "cgi/FileEntry.h"
#include "cgi/KRPrefGetCGI.h"
#include "containers/KRVOwningElementList.h"
#include "support/TestSupport.h"
#include "support/TextBytes.h"

namespace {

class PageProbe : public KRPrefGetCGI {
public:
    using KRPrefGetCGI::clientType;
    using KRPrefGetCGI::htmlTemplate;
    using KRPrefGetCGI::krvAdmin;
    using KRPrefGetCGI::krvNLV;
    using KRPrefGetCGI::krvUser;
    using KRPrefGetCGI::scopeType;
    using KRPrefGetCGI::templateText;
};

using zrdktest::str;

using Entries = KRVOwningElementList;

TEST(PrefGetCGI, TemplateTable) {
    struct Row {
        const char* client;
        int scope;
        int admin;
        const char* file;
    } rows[] = {
        {"KR5250", KRV_SCOPE_SYSTEM, 0, "/n/kr5250s.htm"}, // SYSTEM before the flag
        {"KR5250", KRV_SCOPE_GROUP, 1, "/n/kr5250g.htm"},
        {"KR5250", KRV_SCOPE_USER, 1, "/n/kr5250u.htm"},
        {"KR5250", KRV_SCOPE_GROUP, 0, "/n/kr5250i.htm"},
        {"KR3270", KRV_SCOPE_SYSTEM, 1, "/n/kr3270s.htm"},
        {"KR3270", KRV_SCOPE_TERM, 1, "/n/kr3270u.htm"},
        {"KR3270", KRV_SCOPE_USER, 0, "/n/kr3270i.htm"},
        {"VEZOR", KRV_SCOPE_GROUP, 1, "/n/wmprefg.htm"},
        {"VEZOR", KRV_SCOPE_SYSTEM, 0, "/n/wmprefs.htm"},
        {"VEZOR", KRV_SCOPE_GENERAL, 1, "/n/wmprefu.htm"},
        {"ROZ", KRV_SCOPE_USER, 0, "/n/navbrwi.htm"},
        {"ROZ", KRV_SCOPE_GROUP, 1, "/n/navbrwg.htm"},
        {"LANG", KRV_SCOPE_USER, 1, "/n"}, // no page of its own
    };
    for (const Row& row : rows) {
        PageProbe page;
        page.krvNLV = "/n";
        page.clientType = row.client;
        page.scopeType = row.scope;
        page.krvAdmin = row.admin;
        page.setHtmlTemplate();
        EXPECT_EQ(str(page.htmlTemplate), row.file) << row.client << " " << row.scope;
    }
}

// Entries go in list order at the insertion point; the text variable may come
// before the value variable; values are escaped attribute values, texts are
// escaped too.
TEST(PrefGetCGI, FillInList) {
    PageProbe page;
    page.templateText = "<S>[END]";
    Entries list;
    list.emplace<FileEntry>("/k/a", "a", "anna", FileEntry::LISTED);
    list.emplace<FileEntry>("/k/<b>\"", "<b>\"", "anna", FileEntry::CURRENT);
    page.fillInList(KRVString("ZZZ_KEYMAPPATH"),
                    KRVString("(<!--\"ZZZ_KEYMAPPATH_TEXT\"-->=\"ZZZ_KEYMAPPATH_VALUE\")"), 4,
                    &list);
    EXPECT_EQ(str(page.templateText),
              "<S>(a (anna)=\"/k/a\")"
              "(&lt;b&gt;&quot; (anna)=\"/k/&lt;b&gt;&quot;\" SELECTED)[END]");

    PageProbe empty;
    empty.templateText = "x";
    Entries none;
    empty.fillInList(KRVString("ZZZ_KEYMAPPATH"), KRVString("(\"ZZZ_KEYMAPPATH_VALUE\")"), 1,
                     &none);
    EXPECT_EQ(str(empty.templateText), "x");
}

class CurrentValue : public ::testing::Test {
protected:
    void SetUp() override { setenv("KROVANE_ROOT", dir.path().c_str(), 1); }
    void TearDown() override { unsetenv("KROVANE_ROOT"); }
    zrdktest::TempDir dir;
};

// Only names directly in a list directory of the same kind, existing and not
// links there, are marked; any other value names no file of a list, whatever
// exists behind it.
TEST_F(CurrentValue, MarksFilesOfListDirectoriesOnly) {
    const std::string k = dir / "krv/users/bob/KR5250/K";
    ASSERT_TRUE(zrdktest::writeFile(k + "/us.kmp", "k"));
    ASSERT_TRUE(zrdktest::writeFile(k + "/sub/x.kmp", "k"));
    ASSERT_TRUE(zrdktest::writeFile(dir / "krv/users/anna/KR5250/K/de.kmp", "k"));
    ASSERT_TRUE(zrdktest::writeFile(dir / "secret", "s"));
    ASSERT_EQ(symlink((dir / "secret").c_str(), (k + "/ln.kmp").c_str()), 0);
    ASSERT_EQ(symlink("/", (dir / "krv/users/bob/r").c_str()), 0);
    // carl's keymap directory is a link to anna's.
    zrdktest::makeDirs(dir / "krv/users/carl/KR5250");
    ASSERT_EQ(symlink((dir / "krv/users/anna/KR5250/K").c_str(),
                      (dir / "krv/users/carl/KR5250/K").c_str()),
              0);
    PageProbe page;
    page.krvUser = "bob";
    Entries list;
    const KRVString listDir("/usr/krovane/krv/users/bob/KR5250/K");
    page.queryFiles(listDir, KRVString("*"), &list);
    ASSERT_EQ(list.numberOfElements(), 2); // us.kmp and sub; the link is not listed
    const char* const kUsers = "/krovane/userbase/users/";
    std::string current = "0";
    for (const char* rest :
         {"bob/KR5250/K/us.kmp", "bob/KR5250/K/gone.kmp", "../../secret", "anna/KR5250/K/de.kmp",
          "bob/KR5250/K/sub/x.kmp", "bob/KR5250/K/ln.kmp", "bob/r/etc/passwd",
          "bob/KR5250/K/../../r/etc/passwd", "bob/KR5250/K/", "bob/KR5250/K/..",
          "carl/KR5250/K/de.kmp", "anna/KR5250/C/../K/de.kmp", "../users/anna/KR5250/K/de.kmp"})
        current += std::string(",") + kUsers + rest;
    page.addCurrentValue(listDir, KRVString(current.c_str()), &list);
    std::vector<std::string> marked;
    KRVElementCursor c(list);
    for (c.setToFirst(); c.isValid(); c.setToNext()) {
        auto* e = dynamic_cast<FileEntry*>(c.element());
        ASSERT_TRUE(e);
        if (e->isCurrent() == FileEntry::CURRENT)
            marked.push_back(str(e->getKey()) + " " + str(e->getName()) + " " +
                             str(e->getOwner()));
    }
    EXPECT_EQ(marked, (std::vector<std::string>{
                          "/krovane/userbase/users/bob/KR5250/K/us.kmp us.kmp bob",
                          "/krovane/userbase/users/anna/KR5250/K/de.kmp de.kmp anna"}));
    EXPECT_EQ(list.numberOfElements(), 3);
}

// A list directory that is a link counts as absent, for listing and for values.
TEST_F(CurrentValue, LinkedListDirectoryIsAbsent) {
    ASSERT_TRUE(zrdktest::writeFile(dir / "krv/users/anna/KR5250/K/de.kmp", "k"));
    zrdktest::makeDirs(dir / "krv/users/bob/KR5250");
    ASSERT_EQ(symlink((dir / "krv/users/anna/KR5250/K").c_str(),
                      (dir / "krv/users/bob/KR5250/K").c_str()),
              0);
    PageProbe page;
    page.krvUser = "bob";
    Entries list;
    const KRVString listDir("/usr/krovane/krv/users/bob/KR5250/K");
    page.queryFiles(listDir, KRVString("*"), &list);
    page.addCurrentValue(listDir, KRVString("/krovane/userbase/users/bob/KR5250/K/de.kmp"), &list);
    EXPECT_EQ(list.numberOfElements(), 0);
}

TEST_F(CurrentValue, MissingDirectoryGivesNoEntries) {
    PageProbe page;
    page.krvUser = "bob";
    Entries list;
    page.queryFiles(KRVString("/usr/krovane/krv/users/bob/KR5250/C"), KRVString("*.advanced"),
                    &list);
    EXPECT_EQ(list.numberOfElements(), 0);
}

} // namespace
