// Directory listing: the one-star pattern rules, where "." and ".." are kept, repeated
// reads, and the open/read/close failures.
#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>

#include "containers/KRVElementList.h"
#include "fs/DirInterface.h"
#include "FsTestUtil.h"

using fstest::str;
using fstest::kstr;
using zrdktest::TempDir;

namespace {

// Each test gets a fresh temporary directory holding eight empty files, among them a dot-file and
// a name with a literal star.
class DirTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* n :
             {"a.kmp", "b.kmp", ".advanced", "x.advanced", "abc", "ab", "readme", "star*"})
            ASSERT_TRUE(zrdktest::writeFile(dir / n, ""));
    }
    void TearDown() override { KRVNoKeyElement::cleanUp(); }

    // Sorted names of the list's entries.
    static std::vector<std::string> names(KRVElementList& list) {
        std::vector<std::string> out;
        KRVElementCursor c(list);
        for (c.setToFirst(); c.isValid(); c.setToNext())
            out.push_back(str(c.element()->getKey()));
        std::sort(out.begin(), out.end());
        return out;
    }

    // Opens, reads with one pattern and closes through a new DirInterface each time, expecting 1
    // from every call and rc 0 after the read.
    std::vector<std::string> list(const std::string& pattern) {
        KRVString name = kstr(dir.path());
        DirInterface d(name, nullptr);
        int rc = -1;
        EXPECT_EQ(d.openDir(rc), 1);
        KRVElementList l;
        EXPECT_EQ(d.readDir(&l, rc, kstr(pattern)), 1);
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(d.closeDir(rc), 1);
        return names(l);
    }

    TempDir dir;
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(DirTest, PatternRules) {
    // The full listing has these eight names; "" and "*" keep neither "." nor "..".
    const Names all = {".advanced", "a.kmp", "ab", "abc", "b.kmp", "readme", "star*", "x.advanced"};
    struct Row {
        const char* pattern;
        Names expected;
    } rows[] = {
        {"", all},
        {"*", all},
        {"*.advanced", {".advanced", "x.advanced"}}, // the whole name may be the suffix
        {"*.kmp", {"a.kmp", "b.kmp"}},
        {"a*", {"a.kmp", "ab", "abc"}},
        {".*", {".", "..", ".advanced"}}, // a prefix of "." keeps "." and ".."
        {"*.", {".", ".."}},              // so does a suffix they end with
        {"ab*bc", {"abc"}},               // prefix and suffix share the "b"
        {"readme", {"readme"}},
        {"nothere", {}},
        {".", {}},             // an exact name never lists "." or ".."
        {"star**", {"star*"}}, // a second star is an ordinary character
        {"abc*d", {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pattern);
        EXPECT_EQ(list(row.pattern), row.expected);
    }
}

TEST_F(DirTest, EveryReadStartsAtTheFirstEntry) {
    KRVString name = kstr(dir.path());
    DirInterface d(name, nullptr);
    int rc = 0;
    ASSERT_EQ(d.openDir(rc), 1);
    KRVElementList first, both;
    ASSERT_EQ(d.readDir(&first, rc, KRVString("*.kmp")), 1);
    ASSERT_EQ(d.readDir(&both, rc, KRVString("*.kmp")), 1);
    ASSERT_EQ(d.readDir(&both, rc, KRVString("*.kmp")), 1);
    // Each readDir appends to the list it is given and restarts at the first entry, so two reads
    // into one list hold every match twice: 2 and 4 elements.
    EXPECT_EQ(first.numberOfElements(), 2);
    EXPECT_EQ(both.numberOfElements(), 4);
    EXPECT_EQ(names(both), (Names{"a.kmp", "a.kmp", "b.kmp", "b.kmp"}));
    EXPECT_NE(both.elementWithKey("b.kmp"), nullptr);
    EXPECT_EQ(d.closeDir(rc), 1);
}

// The probe reads one entry and leaves the listing whole.
TEST_F(DirTest, ProbeKeepsTheListingWhole) {
    KRVString name = kstr(dir.path());
    DirInterface d(name, nullptr);
    int rc = -1;
    // Probing before openDir fails with 0 and rc EBADF.
    EXPECT_EQ(d.probeDir(rc), 0); // not open yet
    EXPECT_EQ(rc, EBADF);
    ASSERT_EQ(d.openDir(rc), 1);
    EXPECT_EQ(d.probeDir(rc), 1);
    EXPECT_EQ(rc, 0);
    KRVElementList l;
    ASSERT_EQ(d.readDir(&l, rc, KRVString("*")), 1);
    // Eight is the fixture's files; "." and ".." are not counted.
    EXPECT_EQ(l.numberOfElements(), 8);
    EXPECT_EQ(d.probeDir(rc), 1);

    TempDir empty;
    KRVString emptyName = kstr(empty.path());
    DirInterface e(emptyName, nullptr);
    ASSERT_EQ(e.openDir(rc), 1);
    // An empty directory still probes as 1.
    EXPECT_EQ(e.probeDir(rc), 1);
}

TEST_F(DirTest, OpenAndReadFailures) {
    KRVString missing = kstr(dir / "missing");
    DirInterface m(missing, nullptr);
    int rc = 0;
    EXPECT_EQ(m.openDir(rc), 0);
    EXPECT_EQ(rc, ENOENT);
    KRVElementList l;
    EXPECT_EQ(m.readDir(&l, rc, KRVString("*")), 0); // never opened
    EXPECT_EQ(rc, EBADF);

    // Cut at the NUL this would name the existing directory.
    KRVString nul = kstr(dir.path() + std::string("\0x", 2));
    DirInterface n(nul, nullptr);
    EXPECT_EQ(n.openDir(rc), 0);
    EXPECT_EQ(rc, EINVAL);
}

TEST_F(DirTest, InstallationPathsFollowKrovaneRoot) {
    ASSERT_EQ(setenv("KROVANE_ROOT", dir.path().c_str(), 1), 0);
    KRVString name("/usr/krovane/sub");
    DirInterface d(name, nullptr);
    // Unsetting the variable right after construction still yields the mapped name, so the
    // "/usr/krovane" prefix is replaced by KROVANE_ROOT when the object is built.
    unsetenv("KROVANE_ROOT");
    EXPECT_EQ(str(d.getDirName()), dir / "sub");
}

TEST(DirObjectKey, MatchesExactBytesOnly) {
    DirObject* o = new DirObject(KRVString("Name.kmp"));
    // keyMatched compares the whole key byte for byte: case differences and shorter prefixes both
    // give 0.
    EXPECT_EQ(o->keyMatched(KRVString("Name.kmp")), 1);
    EXPECT_EQ(o->keyMatched(KRVString("name.kmp")), 0);
    EXPECT_EQ(o->keyMatched(KRVString("Name.km")), 0);
    EXPECT_EQ(str(o->getKey()), "Name.kmp");
    delete o;
}
