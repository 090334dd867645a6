// Tests of the preference page's parts: the template table, list entries
// filled into a repeat block, and current values marked in a list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "FileEntry.h"
#include "KRPrefGetCGI.h"
#include "KRVElementList.h"
#include "support/TestSupport.h"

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

std::string str(const KRVString& s) {
    return std::string(static_cast<const char*>(s), s.length());
}

// Deletes the entries with the list.
struct Entries : KRVElementList {
    ~Entries() override {
        KRVElementCursor c(*this);
        for (c.setToFirst(); c.isValid(); c.setToNext())
            delete c.element();
    }
};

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
    list.add(new FileEntry("/k/a", "a", "anna", 0));
    list.add(new FileEntry("/k/<b>\"", "<b>\"", "anna", 1));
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

TEST_F(CurrentValue, MarksExistingFilesOnly) {
    ASSERT_TRUE(zrdktest::writeFile(dir / "krv/users/bob/KR5250/K/us.kmp", "k"));
    ASSERT_TRUE(zrdktest::writeFile(dir / "krv/users/anna/KR5250/K/de.kmp", "k"));
    ASSERT_TRUE(zrdktest::writeFile(dir / "secret", "s"));
    PageProbe page;
    page.krvUser = "bob";
    Entries list;
    page.queryFiles(KRVString("/usr/krovane/krv/users/bob/KR5250/K"), KRVString("*"), &list);
    ASSERT_EQ(list.numberOfElements(), 1);
    page.addCurrentValue(KRVString("0,/krovane/userbase/users/bob/KR5250/K/us.kmp,"
                                   "/krovane/userbase/users/anna/KR5250/K/gone.kmp,"
                                   "/krovane/userbase/users/../../secret,"
                                   "/krovane/userbase/users/anna/KR5250/K/de.kmp"),
                         &list);
    // The listed entry is replaced by the marked one; a missing file, "0" and
    // a path out of the users directory add nothing.
    ASSERT_EQ(list.numberOfElements(), 2);
    KRVElementCursor c(list);
    c.setToFirst();
    auto* first = dynamic_cast<FileEntry*>(c.element());
    c.setToNext();
    auto* second = dynamic_cast<FileEntry*>(c.element());
    ASSERT_TRUE(first && second);
    EXPECT_EQ(str(first->getKey()), "/krovane/userbase/users/bob/KR5250/K/us.kmp");
    EXPECT_EQ(first->isCurrent(), 1);
    EXPECT_EQ(str(first->getOwner()), "bob");
    EXPECT_EQ(str(second->getName()), "de.kmp");
    EXPECT_EQ(str(second->getOwner()), "anna");
    EXPECT_EQ(second->isCurrent(), 1);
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
