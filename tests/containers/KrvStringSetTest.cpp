// String set: growth, shared and copied texts, values, lookups, the cursor,
// and the case-insensitive quicksort including its order for equal keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <string>
#include <vector>

#include "classlib/IString.h"
#include "containers/KrvStringSet.h"
#include "text/KRVString.h"

namespace {

// Walks a cursor from the first entry until it is no longer valid and collects a copy of each
// entry's text, so every test can compare the set's contents and their order against a plain list
// of strings.
std::vector<std::string> textsOf(const KrvStringSet& set) {
    std::vector<std::string> out;
    KrvStringSet::Cursor c(set);
    for (; c.isValid(); c.setToNext()) {
        const KRVString s = c.element();
        out.emplace_back(s.bytes());
    }
    return out;
}

// Builds a set of capacity 4 with add, which copies each text and leaves every value null; the
// tests that use it add four entries or fewer, so no growth happens here.
KrvStringSet setOf(const std::vector<const char*>& texts) {
    KrvStringSet set(4);
    for (const char* t : texts)
        set.add(KRVString(t));
    return set;
}

} // namespace

// A full set grows by 200 entries: capacity 1 holding "one" becomes 201 when "two" is added, and a
// set created with capacity 0 jumps straight to 200 on its first entry.
TEST(KrvStringSetTest, GrowsBy200WhenFull) {
    KrvStringSet set(1);
    set.add(KRVString("one"));
    EXPECT_EQ(set.allocatedEntries(), 1);
    // add also takes an IString, and addString with length -1 takes the whole NUL-terminated text;
    // the listing shows all three entries in the order they were added.
    set.add(IString("two"));
    EXPECT_EQ(set.allocatedEntries(), 201);
    set.addString("three", nullptr, -1);
    EXPECT_EQ(textsOf(set), (std::vector<std::string>{"one", "two", "three"}));

    KrvStringSet none(0);
    none.addString("x", nullptr, -1);
    EXPECT_EQ(none.allocatedEntries(), 200);
    // A negative increase leaves the allocation as it was.
    none.increaseCapacity(-5); // ignored
    EXPECT_EQ(none.allocatedEntries(), 200);
}

// add stores its own copy of the text, so appending to k afterwards does not show in the set;
// addString stores the caller's pointer and value as given.
TEST(KrvStringSetTest, AddCopiesAddStringKeepsThePointer) {
    KrvStringSet set(2);
    char buffer[] = "mutable";
    KRVString k("copied");
    set.add(k);
    k += "-changed";
    // The entry keeps the buffer pointer itself (stringAt(1) == buffer) but with the given length
    // of 3.
    set.addString(buffer, &buffer, 3); // length given: only "mut" is the entry
    EXPECT_EQ(set.stringAt(1), buffer);
    EXPECT_EQ(set.lengthAt(1), 3);
    EXPECT_EQ(set.valueAt(1), &buffer);
    EXPECT_EQ(set.valueAt(0), nullptr);
    // The cursor's copy honours the stored length, so the entry reads "mut" although the buffer
    // holds "mutable".
    EXPECT_EQ(textsOf(set), (std::vector<std::string>{"copied", "mut"}));
    // An index past the end gives a null text, and a negative index gives length 0.
    EXPECT_EQ(set.stringAt(2), nullptr); // past the end
    EXPECT_EQ(set.lengthAt(-1), 0);
    // A null text is not stored, so the count stays at 2.
    set.addString(nullptr, nullptr, -1);
    EXPECT_EQ(set.numberOfElements(), 2);
}

// Lookups compare bytes exactly, unlike sort: "a" does not find "A", and neither the empty text
// nor "bb" (which starts with an entry's text) is found; KRVString and IString keys behave the
// same, and the result is an int, 1 or 0.
TEST(KrvStringSetTest, ContainsIsAnExactByteComparison) {
    KrvStringSet set = setOf({"b", "A", "c"});
    struct Case {
        const char* text;
        int want;
    } cases[] = {{"A", 1}, {"b", 1}, {"a", 0}, {"", 0}, {"bb", 0}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.text);
        EXPECT_EQ(set.containsElementWithKey(KRVString(tc.text)), tc.want);
        EXPECT_EQ(set.containsElementWithKey(IString(tc.text)), tc.want);
    }
}

// Each value is set to its own text pointer, so checking valueAt(i) == stringAt(i) after the sort
// proves that values move together with their texts.
TEST(KrvStringSetTest, SortIgnoresCaseAndMovesValuesAlong) {
    struct Case {
        std::vector<const char*> in;
        std::vector<std::string> out;
    } cases[] = {
        {{"b", "A", "c"}, {"A", "b", "c"}},
        {{}, {}},
        {{"z"}, {"z"}},
        {{"b", "a"}, {"a", "b"}},
        {{"dir10", "Dir2", "dir1", "DIR1x"}, {"dir1", "dir10", "DIR1x", "Dir2"}},
        // Equal keys keep an order that depends on the algorithm: a stable
        // sort would give a, b, B here and a, A, x, X below.
        {{"b", "a", "B"}, {"a", "B", "b"}},
        {{"x", "X", "a", "A"}, {"A", "a", "x", "X"}},
        {{"a", "A"}, {"a", "A"}},
    };
    // Keys compare upper-cased, byte by byte: "DIR1" comes before "DIR10" as its prefix, "DIR10"
    // comes before "DIR1X" because '0' sorts below 'X', and "DIR2" comes last because '2' is
    // greater than '1', which gives dir1, dir10, DIR1x, Dir2.
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.in.size());
        // With capacity 1, any input of two or more entries makes the set grow before sort runs.
        KrvStringSet set(1);
        for (const char* t : tc.in)
            set.addString(t, t, -1);
        set.sort();
        EXPECT_EQ(textsOf(set), tc.out);
        for (int i = 0; i < set.numberOfElements(); ++i)
            EXPECT_EQ(set.valueAt(i), set.stringAt(i));
    }
}

// Many entries, many duplicates and already-sorted runs: the result must be
// ordered and keep every entry.
TEST(KrvStringSetTest, SortOrdersLargeInputs) {
    // A fixed seed with a linear congruential step makes the words the same on every run.
    std::vector<std::string> words;
    unsigned seed = 12345;
    for (int i = 0; i < 600; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Each word is 1 to 4 characters long, each drawn from a, b or c in either case, so the
        // 600 words hold many repeated keys.
        std::string w(1 + (seed >> 16) % 4, 'a');
        for (char& ch : w) {
            seed = seed * 1103515245u + 12345u;
            ch = static_cast<char>(((seed >> 16) % 2 ? 'a' : 'A') + (seed >> 20) % 3);
        }
        words.push_back(w);
    }
    // Appends "m100" to "m149", a run that is already in ascending order.
    for (int i = 0; i < 50; ++i)
        words.push_back(std::string("m") + std::to_string(100 + i)); // an ascending run
    // Capacity 10 makes the set grow several times while the 650 entries are added.
    KrvStringSet set(10);
    for (const std::string& w : words)
        set.addString(w.c_str(), nullptr, -1);
    set.sort();
    std::vector<std::string> sorted = textsOf(set);
    // The sizes must match before the pairwise checks run, because an entry lost or duplicated by
    // the sort would make the later comparisons mislead.
    ASSERT_EQ(sorted.size(), words.size());
    // Upper-casing a copy of each text gives the key the sort is meant to use, and every
    // neighbouring pair must then be non-decreasing.
    auto upper = [](std::string s) {
        for (char& ch : s)
            ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
        return s;
    };
    for (size_t i = 1; i < sorted.size(); ++i)
        EXPECT_LE(upper(sorted[i - 1]), upper(sorted[i])) << i;
    // Plain sorting of both lists and comparing them shows that the sorted set is a permutation of
    // the input.
    std::vector<std::string> a = words, b = sorted;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    EXPECT_EQ(a, b);
}

// b holds 1 entry in a capacity of 2; adding 3 more needs 4, so it grows by the 2 that are missing
// rather than by 200, and the copied entries point at a's own texts.
TEST(KrvStringSetTest, AddAllFromGrowsByTheMissingAmountAndSharesTexts) {
    KrvStringSet a = setOf({"a", "b", "c"});
    KrvStringSet b(2);
    b.addString("x", nullptr, -1);
    b.addAllFrom(a);
    EXPECT_EQ(b.allocatedEntries(), 4);
    EXPECT_EQ(textsOf(b), (std::vector<std::string>{"x", "a", "b", "c"}));
    EXPECT_EQ(b.stringAt(1), a.stringAt(0));

    // Only the 4 entries present when the call starts are appended, giving 8, and the capacity
    // grows by the missing 4 to 8.
    b.addAllFrom(b); // its own entries, once
    EXPECT_EQ(b.numberOfElements(), 8);
    EXPECT_EQ(b.allocatedEntries(), 8);
}

// Assignment replaces b's three entries with a's two and shares a's text pointers.
TEST(KrvStringSetTest, AssignmentCopyAndRemoveAll) {
    KrvStringSet a = setOf({"a", "b"});
    KrvStringSet b = setOf({"x", "y", "z"});
    b = a;
    EXPECT_EQ(textsOf(b), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(b.stringAt(0), a.stringAt(0));
    // Assigning through a reference exercises self-assignment.
    KrvStringSet& same = b;
    b = same; // self-assignment keeps the entries
    EXPECT_EQ(b.numberOfElements(), 2);
    // c is copied before removeAll, so it must keep "a" and "b" after b is emptied; b keeps its
    // allocation of 4 with no entries, and lookups in b then fail.
    KrvStringSet c(b);
    b.removeAll();
    EXPECT_EQ(b.numberOfElements(), 0);
    EXPECT_EQ(b.allocatedEntries(), 4);
    EXPECT_EQ(textsOf(c), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(b.containsElementWithKey(KRVString("a")), 0);
}

// A text with an embedded NUL and an arbitrary value pointer (the set's own address) checks that
// the cursor returns the full stored length and the stored value.
TEST(KrvStringSetTest, CursorGivesCopiesAndStopsAtTheEnd) {
    KrvStringSet set(2);
    static const char withNul[] = {'a', '\0', 'b'};
    set.addString(withNul, &set, 3);
    KrvStringSet::Cursor c(set);
    EXPECT_TRUE(c.isValid());
    EXPECT_EQ(c.writableSet(), nullptr);
    KRVString s = c.element();
    EXPECT_EQ(s, KRVString("a\0b", 3));
    s.upperCase(); // a copy: the set's text stays
    EXPECT_EQ(std::string(set.stringAt(0), 3), std::string("a\0b", 3));
    EXPECT_EQ(c.value(), &set);
    // Stepping past the only entry returns 0; the cursor then yields an empty string and a null
    // value, and setToFirst returns 1 when it lands on an entry.
    EXPECT_EQ(c.setToNext(), 0);
    EXPECT_EQ(c.element(), KRVString());
    EXPECT_EQ(c.value(), nullptr);
    EXPECT_EQ(c.setToFirst(), 1);
    c.invalidate();
    set.addString("more", nullptr, -1);
    EXPECT_FALSE(c.isValid()); // stays invalid when the set grows

    // A cursor created without a mode, like a READ_ONLY one, gives no writable set; only WRITABLE
    // hands back the set itself.
    KrvStringSet::Cursor w(set, KrvStringSet::Cursor::WRITABLE);
    EXPECT_EQ(w.writableSet(), &set);
    KrvStringSet::Cursor r(set, KrvStringSet::Cursor::READ_ONLY);
    EXPECT_EQ(r.writableSet(), nullptr);
}

// Under a double-byte locale with internationalisation on, the sort keys are
// upper-cased character by character: double-byte texts keep their bytes
// and sort after the single-byte letters.
TEST(KrvStringSetTest, SortKeepsDoubleByteTextsIntact) {
    // The current locale is saved so that it can be restored, and the test skips where the EUC-JP
    // locale is not available.
    std::string saved = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "ja_JP.EUC-JP") == nullptr)
        GTEST_SKIP() << "ja_JP.EUC-JP not generated (scripts/setup.sh)";
    // The internationalisation flag and the locale are both restored before the result is checked,
    // so later tests run with the settings they started with.
    bool wasOn = IString::isInternationalized();
    IString::enableInternationalization(true);
    KrvStringSet set(2);
    set.addString("\xA4\xA2x", nullptr, -1); // hiragana a, then x
    set.addString("b", nullptr, -1);
    set.addString("A", nullptr, -1);
    set.sort();
    std::vector<std::string> got = textsOf(set);
    IString::enableInternationalization(wasOn);
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(got, (std::vector<std::string>{"A", "b", "\xA4\xA2x"}));
}
