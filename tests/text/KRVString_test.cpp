// Tests of KRVString: growth rule, the class-library copy and its stale flag,
// searches, editing, words and comparison, in single-byte and
// internationalised mode and under a real double-byte locale (EUC-JP).
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "classlib/IString.h"
#include "support/TextBytes.h"
#include "text/KRVString.h"

namespace {

using zrdktest::kstr;
using zrdktest::str;

// Every test starts in the C locale with internationalisation off.
class KRVStringBase : public ::testing::Test {
protected:
    // Locale and the internationalisation switch are process-wide, so both are reset before each
    // test and again after it, keeping one test's mode out of the next.
    void SetUp() override {
        std::setlocale(LC_ALL, "C");
        IString::disableInternationalization();
    }
    void TearDown() override {
        IString::disableInternationalization();
        std::setlocale(LC_ALL, "C");
    }
};

// Runs the behaviour that must not depend on the mode in both modes.
class KRVStringModes : public KRVStringBase, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        KRVStringBase::SetUp();
        // The parameter chooses the mode after the base has reset everything to single-byte.
        IString::enableInternationalization(GetParam());
    }
};

// Suffixes the test names with the mode so a failure shows which one ran.
INSTANTIATE_TEST_SUITE_P(Mode, KRVStringModes, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "I18N" : "SBCS"; });

using KRVStringCapacity = KRVStringBase;

// An n-byte text gets 16 * ((n + 1) / 16 + 1): n = 14 gives 16, n = 15 gives 32 and n = 100 gives
// 112, always leaving room for a terminating byte.
TEST_F(KRVStringCapacity, InitialCapacityIsNextMultipleOf16AboveLengthPlusOne) {
    struct Case {
        unsigned n;
        unsigned capacity;
    } cases[] = {{0, 16}, {1, 16}, {14, 16}, {15, 32}, {16, 32}, {31, 48}, {100, 112}};
    for (const Case& c : cases) {
        std::string text(c.n, 'x');
        EXPECT_EQ(KRVString(text.c_str()).capacity(), c.capacity) << c.n;
        EXPECT_EQ(KRVString(text.data(), c.n).capacity(), c.capacity) << c.n;
        EXPECT_EQ(KRVString(IString(text.c_str())).capacity(), c.capacity) << c.n;
    }
    EXPECT_EQ(KRVString().capacity(), 16u);
    EXPECT_EQ(KRVString('c').capacity(), 16u);
    // The six digits of 123456 need 7 bytes, still within the first 16.
    EXPECT_EQ(KRVString(123456).capacity(), 16u);
}

TEST_F(KRVStringCapacity, GrowthStepRisesWithEachGrowth) {
    // Each growth raises a count kept in the string, and the step is 32 times that count.
    KRVString s;
    s += std::string(16, 'a').c_str();
    EXPECT_EQ(s.capacity(), 32u); // step 32, 32 * (17 / 32 + 1)
    s += std::string(100, 'b').c_str();
    EXPECT_EQ(s.capacity(), 128u); // step 64, 64 * (117 / 64 + 1)
    EXPECT_EQ(s.length(), 116u);
    EXPECT_EQ(str(s), std::string(16, 'a') + std::string(100, 'b'));
}

TEST_F(KRVStringCapacity, OneByteAppendsGrowBy32kUpTo1024ThenBy1024) {
    KRVString s;
    std::vector<unsigned> seen{s.capacity()};
    for (int i = 0; i < 5000; ++i) {
        s += 'x';
        if (s.capacity() != seen.back())
            seen.push_back(s.capacity());
        // Capacity stays above length after every append, keeping the spare terminating byte.
        ASSERT_GT(s.capacity(), s.length());
    }
    // Growth k (k >= 1) is needed at capacity c and gives step * (c / step + 1)
    // with step = min(32 k, 1024).
    for (size_t k = 1; k < seen.size(); ++k) {
        // The formula uses c + 1: at c = 16 the first growth gives 32 * (17 / 32 + 1) = 32, the
        // second 64 * (33 / 64 + 1) = 64, so each growth adds 32 until growth 32 reaches 1024;
        // growth 33 then gives 1024 * (1025 / 1024 + 1) = 2048.
        unsigned step = 32 * k < 1024 ? 32 * k : 1024;
        EXPECT_EQ(seen[k], step * ((seen[k - 1] + 1) / step + 1)) << "growth " << k;
    }
    EXPECT_EQ(seen[32], 1024u);
    EXPECT_EQ(seen[33], 2048u);
    EXPECT_EQ(str(s), std::string(5000, 'x'));
}

TEST_F(KRVStringCapacity, GrowthCountTravelsWithCopiesAndAssignment) {
    KRVString s;
    s += std::string(16, 'a').c_str();  // 32, step 32
    s += std::string(100, 'a').c_str(); // 128, step 64
    s += std::string(100, 'a').c_str(); // 288, step 96
    ASSERT_EQ(s.capacity(), 288u);

    // A fresh 216-byte string would get 16 * (217 / 16 + 1) = 224, so 288 shows the copy keeps the
    // capacity instead of recomputing it.
    KRVString copy(s);
    EXPECT_EQ(copy.capacity(), 288u);
    copy += std::string(100, 'a').c_str();
    EXPECT_EQ(copy.capacity(), 384u); // fourth growth: step 128, 128 * (317 / 128 + 1)

    KRVString assigned("small");
    // Assignment takes over capacity and growth count too: "small" had 16 and no growth.
    assigned = s;
    EXPECT_EQ(assigned.capacity(), 288u);
    assigned += std::string(100, 'a').c_str();
    EXPECT_EQ(assigned.capacity(), 384u);
    EXPECT_EQ(str(assigned), std::string(316, 'a'));
}

// Moves give what copies give; the source stays an empty, usable string.
TEST_F(KRVStringCapacity, MovesTakeBytesCapacityAndGrowthCount) {
    auto grown = [] {
        KRVString s;
        s += std::string(16, 'a').c_str();
        s += std::string(100, 'a').c_str();
        s += std::string(100, 'a').c_str(); // 288 after three growths
        return s;
    };
    KRVString source = grown();
    KRVString moved(std::move(source));
    EXPECT_EQ(moved.capacity(), 288u);
    EXPECT_EQ(str(moved), std::string(216, 'a'));
    moved += std::string(100, 'a').c_str();
    EXPECT_EQ(moved.capacity(), 384u); // fourth growth, as for a copy
    EXPECT_EQ(source.length(), 0u);
    source += "reused";
    EXPECT_EQ(str(source), "reused");

    // Starts with a 512-byte capacity that the move assignment replaces, so the capacity drops to
    // 288.
    KRVString assigned(std::string(500, 'b').c_str());
    KRVString other = grown();
    assigned = std::move(other);
    EXPECT_EQ(assigned.capacity(), 288u);
    EXPECT_EQ(str(assigned), std::string(216, 'a'));
    EXPECT_EQ(other.length(), 0u);
    other += "x";
    EXPECT_EQ(str(other), "x");
    assigned = std::move(assigned); // self-move keeps the text
    EXPECT_EQ(str(assigned), std::string(216, 'a'));
}

TEST_F(KRVStringCapacity, ConcatenationResultHasNotGrown) {
    KRVString a(std::string(20, 'a').c_str());
    // 40 bytes give 16 * (41 / 16 + 1) = 48 with a growth count of 0, so the later 8-byte append
    // grows with step 32: 32 * (49 / 32 + 1) = 64.
    KRVString r = a + std::string(20, 'b').c_str();
    EXPECT_EQ(r.capacity(), 48u); // sized like a 40-byte text
    r += std::string(8, 'c').c_str();
    EXPECT_EQ(r.capacity(), 64u); // first growth: step 32
    EXPECT_EQ(a, std::string(20, 'a').c_str());
}

TEST_P(KRVStringModes, ConstructionAndNullPointers) {
    // A null C string gives an empty string while a null pointer with a length gives that many NUL
    // bytes; appending, inserting or searching for null changes nothing and finds nothing.
    EXPECT_EQ(KRVString(static_cast<const char*>(nullptr)).length(), 0u);
    EXPECT_EQ(str(KRVString(nullptr, 3)), std::string(3, '\0'));
    EXPECT_EQ(str(KRVString("a\0b", 3)), std::string("a\0b", 3));
    EXPECT_EQ(KRVString('q'), "q");
    EXPECT_EQ(KRVString(-42), "-42");
    EXPECT_EQ(KRVString(1234567890123L), "1234567890123");
    EXPECT_EQ(str(KRVString(IString("x\0y", 3))), std::string("x\0y", 3));

    KRVString s("ab");
    s += static_cast<const char*>(nullptr);
    s.insert(static_cast<const char*>(nullptr), 1);
    EXPECT_EQ(s, "ab");
    EXPECT_EQ(s.indexOf(static_cast<const char*>(nullptr)), 0u);
    EXPECT_TRUE(KRVString() == static_cast<const char*>(nullptr));
    EXPECT_EQ(NULL_STRING.length(), 0u);
    EXPECT_TRUE(KRVString() == NULL_STRING);
    EXPECT_FALSE(s == NULL_STRING);
}

TEST_P(KRVStringModes, CharPointerIsNulTerminatedInBuffer) {
    KRVString s("a\0b", 3);
    // The char* view is NUL-terminated, so strlen stops at the embedded NUL after 1 byte, and
    // after remove(3, 1) the terminator follows "ab".
    EXPECT_EQ(std::strlen(static_cast<char*>(s)), 1u);
    KRVString t("abc");
    t.remove(3, 1);
    EXPECT_STREQ(static_cast<char*>(t), "ab");
}

TEST_P(KRVStringModes, IndexOperator) {
    KRVString s("abc");
    // Positions are 1-based: 2 and 3u write over 'b' and 'c', through the int and unsigned
    // overloads.
    s[2] = 'X';
    s[3u] = 'Y';
    EXPECT_EQ(s, "aXY");
    EXPECT_EQ(s.lastIndexOf("Y"), 3u); // the class-library copy sees the writes
    // Outside the text: the spare byte after it, the text is unchanged.
    s[0] = 'z';
    s[99] = 'z';
    s[-1] = 'z';
    EXPECT_EQ(s, "aXY");
    const KRVString& c = s;
    // Const reads outside 1 to length, here 0 and 4, return NUL.
    EXPECT_EQ(c[1], 'a');
    EXPECT_EQ(c[4], '\0');
    EXPECT_EQ(c[0], '\0');
}

TEST_P(KRVStringModes, AssignmentAndSelfAssignment) {
    KRVString a("first value that is long enough to grow");
    KRVString b("x");
    KRVString& ref = a;
    a = ref;
    EXPECT_EQ(a, "first value that is long enough to grow");
    a = b; // smaller into larger buffer
    EXPECT_EQ(a, "x");
    b = KRVString("now a longer value than sixteen bytes");
    EXPECT_EQ(b, "now a longer value than sixteen bytes");
    a.indexOf("x"); // builds the class-library copy
    a = b;
    // "bytes" begins at byte 33 of the new 37-byte text, a position that only a rebuilt copy can
    // report.
    EXPECT_EQ(a.lastIndexOf("bytes"), 33u); // the old copy is stale
    EXPECT_TRUE(a.getIString() == IString("now a longer value than sixteen bytes"));
}

// Searches in the C locale give the same results in both modes.
TEST_P(KRVStringModes, IndexOf) {
    struct Case {
        const char* text;
        const char* pattern;
        unsigned start;
        unsigned expected;
    } cases[] = {
        {"abc", "b", 0, 2}, // start 0 is taken as 1
        {"xyz", "b", 0, 0},     {"abcabc", "bc", 1, 2},
        {"abcabc", "bc", 3, 5}, {"abcabc", "bc", 6, 0}, // fewer bytes remain than the pattern has
        {"abc", "c", 3, 3},                             // match on the last byte
        {"abc", "a", 4, 0},                             // start beyond the length
        {"abc", "a", 99, 0},                            //
        {"abc", "", 1, 0},                              // empty pattern finds nothing
        {"", "a", 1, 0},                                //
        {"aab", "ab", 1, 2},                            // restart after a partial match
        {"abc", "abcd", 1, 0},                          // pattern longer than the text
    };
    for (const Case& c : cases) {
        KRVString s(c.text);
        SCOPED_TRACE(std::string(c.text) + " / " + c.pattern + " from " + std::to_string(c.start));
        EXPECT_EQ(s.indexOf(c.pattern, c.start), c.expected);
        EXPECT_EQ(s.indexOf(KRVString(c.pattern), c.start), c.expected);
        EXPECT_EQ(s.indexOf(IString(c.pattern), c.start), c.expected);
        EXPECT_EQ(s.indexOfWithinSBCS(c.pattern, c.start), c.expected);
        EXPECT_EQ(s.indexOfWithinSBCS(KRVString(c.pattern), c.start), c.expected);
        EXPECT_EQ(s.indexOfWithinSBCS(IString(c.pattern), c.start), c.expected);
        if (std::strlen(c.pattern) == 1) {
            EXPECT_EQ(s.indexOf(c.pattern[0], c.start), c.expected);
            EXPECT_EQ(s.indexOfWithinSBCS(c.pattern[0], c.start), c.expected);
            EXPECT_EQ(s.indexOfAnyOf(c.pattern[0], c.start), c.expected);
        }
        // includes agrees with a search starting at the first byte.
        EXPECT_EQ(s.includes(c.pattern), s.indexOf(c.pattern, 1) != 0);
    }
}

// Returns the first position holding any byte of the set: "xc" first hits 'c' at 3, and from 4 the
// 'c' at 6. An empty set or a start past the length gives 0.
TEST_P(KRVStringModes, IndexOfAnyOf) {
    KRVString s("abcabc");
    EXPECT_EQ(s.indexOfAnyOf("xc"), 3u);
    EXPECT_EQ(s.indexOfAnyOf("xc", 4), 6u);
    EXPECT_EQ(s.indexOfAnyOf(KRVString("cb"), 0), 2u);
    EXPECT_EQ(s.indexOfAnyOf(IString("zy")), 0u);
    EXPECT_EQ(s.indexOfAnyOf(""), 0u);
    EXPECT_EQ(s.indexOfAnyOf("a", 7), 0u);
}

// The start of a backward search is the last position a match may begin at, clamped to the length:
// "bc" from 4 finds the match at 2, not the one at 5.
TEST_P(KRVStringModes, BackwardSearches) {
    KRVString s("abcabc");
    EXPECT_EQ(s.lastIndexOf("bc"), 5u);
    EXPECT_EQ(s.lastIndexOf(KRVString("bc"), 4), 2u);
    EXPECT_EQ(s.lastIndexOf(IString("abc"), 99), 4u);
    EXPECT_EQ(s.lastIndexOf("abcabcx"), 0u);
    EXPECT_EQ(s.lastIndexOf('b'), 5u);
    EXPECT_EQ(s.lastIndexOf('b', 4), 2u);
    EXPECT_EQ(s.lastIndexOf('b', 99), 5u);
    EXPECT_EQ(s.lastIndexOf('z'), 0u);

    KRVString t("ab   ");
    // lastIndexOfAnyBut gives the last position holding a byte outside the set: in "ab   " that is
    // 'b' at 2, or 'a' at 1 once 'b' joins the set, and 0 when every byte is in it.
    EXPECT_EQ(t.lastIndexOfAnyBut(" "), 2u);
    EXPECT_EQ(t.lastIndexOfAnyBut(' ', 4), 2u);
    EXPECT_EQ(t.lastIndexOfAnyBut(KRVString(" b")), 1u);
    EXPECT_EQ(t.lastIndexOfAnyBut(IString("ab ")), 0u);
}

TEST_F(KRVStringBase, ByteSearchesSeeEmbeddedNulBytes) {
    // NUL is an ordinary byte here: in "a\0b\0c" the bytes sit at 1 to 5, so 'b' is at 3 and the
    // last NUL at 4.
    KRVString s("a\0b\0c", 5);
    EXPECT_EQ(s.indexOf('b'), 3u);
    EXPECT_EQ(s.indexOf("c"), 5u);
    EXPECT_EQ(s.indexOf('\0', 3), 4u);
    EXPECT_EQ(s.indexOf(KRVString("b\0c", 3)), 3u);
    EXPECT_EQ(s.lastIndexOf('\0'), 4u);
    EXPECT_EQ(s.indexOfAnyOf(KRVString("\0", 1)), 2u);
}

TEST_F(KRVStringBase, LastIndexOfCharFromZeroFindsNothingInSingleByteMode) {
    // Backward from 0 finds nothing, unlike forward searches, which take a start of 0 as 1.
    EXPECT_EQ(KRVString("abc").lastIndexOf('a', 0), 0u);
}

// Editing: each row starts from a text, applies one operation and names the
// resulting bytes.
struct EditCase {
    const char* name;
    std::string initial;
    std::function<void(KRVString&)> edit;
    std::string expected;
};

std::vector<EditCase> editCases() {
    // Positions are 1-based. insert(text, n) puts text after byte n, replace(text, first, last)
    // replaces bytes first to last with last clipped to the length, remove(start, count) drops
    // count bytes, and change(pattern, replacement, start, max) swaps at most max matches from
    // start without rescanning what it put in, so "aaaa" with "aa" to "a" gives "aa".
    return {
        {"append text", "ab", [](KRVString& s) { s += "cd"; }, "abcd"},
        {"append KRVString", "ab", [](KRVString& s) { s += KRVString("c\0d", 3); },
         std::string("abc\0d", 5)},
        {"append IString", "ab", [](KRVString& s) { s += IString("cd"); }, "abcd"},
        {"append char", "ab", [](KRVString& s) { s += 'c'; }, "abc"},
        {"append itself", "abc", [](KRVString& s) { s += s; }, "abcabc"},
        // a pointer into the own buffer while the buffer must grow
        {"append own text while growing", "0123456789abcdef",
         [](KRVString& s) { s += static_cast<char*>(s); }, "0123456789abcdef0123456789abcdef"},
        {"insert beyond length appends", "ab", [](KRVString& s) { s.insert("x", 99); }, "abx"},
        {"insert at 0 in front", "ab", [](KRVString& s) { s.insert("x", 0); }, "xab"},
        {"insert after first byte", "ab", [](KRVString& s) { s.insert(KRVString("xy"), 1); },
         "axyb"},
        {"insert IString", "ab", [](KRVString& s) { s.insert(IString("x"), 2); }, "abx"},
        {"insert char", "ab", [](KRVString& s) { s.insert('x', 1); }, "axb"},
        {"insert itself", "ab", [](KRVString& s) { s.insert(s, 1); }, "aabb"},
        {"replace middle", "abcd", [](KRVString& s) { s.replace("XYZ", 2, 3); }, "aXYZd"},
        {"replace by shorter", "abcd", [](KRVString& s) { s.replace(KRVString("X"), 1, 3); }, "Xd"},
        {"replace by empty", "abcd", [](KRVString& s) { s.replace(IString(""), 2, 3); }, "ad"},
        {"replace grows", "ab", [](KRVString& s) { s.replace(std::string(40, 'z').c_str(), 1, 1); },
         std::string(40, 'z') + "b"},
        {"replace last clipped", "abcd", [](KRVString& s) { s.replace("X", 3, 99); }, "abX"},
        {"replace first beyond appends", "ab", [](KRVString& s) { s.replace("X", 9, 9); }, "abX"},
        {"replace empty range inserts", "ab", [](KRVString& s) { s.replace("X", 2, 1); }, "aXb"},
        {"replace by itself", "ab", [](KRVString& s) { s.replace(s, 2, 2); }, "aab"},
        {"change is not rescanned", "aaaa", [](KRVString& s) { s.change("aa", "a"); }, "aa"},
        {"change limited", "a.a.a", [](KRVString& s) { s.change(".", "/", 1, 1); }, "a/a.a"},
        {"change all", "a.a.a", [](KRVString& s) { s.change(KRVString("."), KRVString("//")); },
         "a//a//a"},
        {"change from start", "a.a.a",
         [](KRVString& s) { s.change(IString("."), IString("/"), 3); }, "a.a/a"},
        {"change max 0", "a.a", [](KRVString& s) { s.change(".", "/", 1, 0); }, "a.a"},
        {"change growing replacement", "aaa", [](KRVString& s) { s.change("a", "aa"); }, "aaaaaa"},
        {"change to empty", "xaxbx", [](KRVString& s) { s.change("x", ""); }, "ab"},
        {"change empty pattern", "ab", [](KRVString& s) { s.change("", "x"); }, "ab"},
        {"change itself", "ab", [](KRVString& s) { s.change(s, KRVString("x")); }, "x"},
        {"change char limited", "a.a.a", [](KRVString& s) { s.change('.', '/', 1, 1); }, "a/a.a"},
        {"change char all", "a.a.a", [](KRVString& s) { s.change('.', '/'); }, "a/a/a"},
        {"change char to itself ends", "aaa", [](KRVString& s) { s.change('a', 'a'); }, "aaa"},
        {"remove", "abcd", [](KRVString& s) { s.remove(2, 2); }, "ad"},
        {"remove clipped", "abcd", [](KRVString& s) { s.remove(3, 99); }, "ab"},
        {"remove start 0", "abcd", [](KRVString& s) { s.remove(0, 1); }, "abcd"},
        {"remove beyond", "abcd", [](KRVString& s) { s.remove(9, 1); }, "abcd"},
        {"strip trailing blanks only", "   ", [](KRVString& s) { s.stripTrailing(); }, ""},
        {"strip both", " a b ", [](KRVString& s) { s.strip(); }, "a b"},
        {"strip leading all six", " \t\n\v\f\rx ", [](KRVString& s) { s.stripLeading(); }, "x "},
        {"high bytes are not white", "\xA0x\xA0", [](KRVString& s) { s.strip(); }, "\xA0x\xA0"},
        {"strip leading char", "**a*", [](KRVString& s) { s.stripLeading('*'); }, "a*"},
        {"strip trailing char", "**a*", [](KRVString& s) { s.stripTrailing('*'); }, "**a"},
        {"strip char all", "***", [](KRVString& s) { s.stripTrailing('*'); }, ""},
        {"strip blank bytewise", "  a  ", [](KRVString& s) { s.stripTrailing(' '); }, "  a"},
        {"strip control bytewise",
         "\x01\x01"
         "a",
         [](KRVString& s) { s.stripLeading('\x01'); }, "a"},
        {"upper case", "aBc1", [](KRVString& s) { s.upperCase(); }, "ABC1"},
        {"lower case", "aBc1", [](KRVString& s) { s.lowerCase(); }, "abc1"},
        {"left justify pads", "ab", [](KRVString& s) { s.leftJustify(5); }, "ab   "},
        {"left justify cuts", "abc", [](KRVString& s) { s.leftJustify(1); }, "a"},
        {"left justify grows buffer", "a", [](KRVString& s) { s.leftJustify(40); },
         std::string("a").append(39, ' ')},
        {"overlay", "abcd", [](KRVString& s) { s.overlayWith(KRVString("XY")); }, "XYcd"},
        {"overlay longer", "a", [](KRVString& s) { s.overlayWith(KRVString("XY")); }, "XY"},
        {"overlay itself", "ab", [](KRVString& s) { s.overlayWith(s); }, "ab"},
        {"d2c", "16706", [](KRVString& s) { s.d2c(); }, "AB"},
        {"remove words", "  one two  ", [](KRVString& s) { s.removeWords(1, 1); }, "   two  "},
        {"remove words to end", "  one two  ", [](KRVString& s) { s.removeWords(2, 9); }, "  one "},
        {"remove missing word", "  one two  ", [](KRVString& s) { s.removeWords(3, 1); },
         "  one two  "},
    };
}

TEST_P(KRVStringModes, EditsChangeBytesAndKeepTheClassLibraryCopyInStep) {
    for (const EditCase& c : editCases()) {
        SCOPED_TRACE(c.name);
        KRVString s = kstr(c.initial);
        s.lastIndexOf("x"); // builds the class-library copy before the edit
        c.edit(s);
        EXPECT_EQ(str(s), c.expected);
        // Every edit must keep room for the terminating byte.
        EXPECT_GT(s.capacity(), s.length());
        // A forgotten stale flag would leave the old copy in place.
        IString copy = s.getIString();
        EXPECT_EQ(std::string(copy.contents(), copy.length()), c.expected);
        if (!c.expected.empty()) {
            // lastIndexOf uses the class-library copy, so it must also see the edited text;
            // find_last_of is 0-based, hence the + 1.
            EXPECT_EQ(s.lastIndexOf(std::string(1, c.expected.back()).c_str()),
                      c.expected.find_last_of(c.expected.back()) + 1);
        }
    }
}

TEST_P(KRVStringModes, ParseSplitsFieldsOffTheFront) {
    KRVString s("a,b");
    KRVString out("old");
    // parse moves the field before the first delimiter into out, replacing what out held, and
    // keeps only the text after the delimiter; with no delimiter left, the whole text moves out
    // and the string becomes empty.
    s.parse(out, ',');
    EXPECT_EQ(out, "a");
    EXPECT_EQ(s, "b");
    s.parse(out, ',');
    EXPECT_EQ(out, "b");
    EXPECT_EQ(s, "");
    // The emptied string's class-library copy is refreshed too, so the old "b" is not found.
    EXPECT_EQ(s.lastIndexOf("b"), 0u);

    KRVString lead(",x,");
    lead.parse(out, ',');
    // A leading delimiter gives an empty field.
    EXPECT_EQ(out, "");
    EXPECT_EQ(lead, "x,");
    lead.parse(out, ',');
    EXPECT_EQ(out, "x");
    EXPECT_EQ(lead, "");
}

TEST_P(KRVStringModes, ExtractionAndConversion) {
    KRVString s("abcdef");
    // subString takes a 1-based start and a length, clipping at the end; a start past the end
    // gives "" and 0 counts as 1.
    EXPECT_EQ(s.subString(3, 2), "cd");
    EXPECT_EQ(s.subString(5, 99), "ef");
    EXPECT_EQ(s.subString(9, 1), "");
    EXPECT_EQ(s.subString(0, 2), "ab");
    EXPECT_EQ(s.subString(4), "def");
    EXPECT_EQ(s.subString(7), "");
    EXPECT_EQ(KRVString("ab\0cd", 5).subString(2), "b"); // up to the first NUL

    char dst[8];
    // This form copies into dst and terminates it; the fourth argument caps the byte count, so 3
    // asked with cap 2 gives "bc".
    EXPECT_STREQ(s.subString(2, 3, dst), "bcd");
    EXPECT_STREQ(s.subString(2, 3, dst, 2), "bc");
    EXPECT_STREQ(s.subString(5, 7, dst), "ef");
    EXPECT_STREQ(s.subString(9, 3, dst), "");

    struct {
        const char* text;
        long asInt;
    } numbers[] = {{" 42abc", 42}, {"abc", 0}, {"-7", -7}, {"+12 ", 12}, {"", 0}};
    // Numbers are read from the front after leading white space and an optional sign, stopping at
    // the first other byte; no digits give 0.
    for (const auto& n : numbers)
        EXPECT_EQ(KRVString(n.text).asInt(), n.asInt) << n.text;
    EXPECT_EQ(KRVString("123x").asUnsigned(), 123ul);
    EXPECT_DOUBLE_EQ(KRVString(" 2.5e1z").asDouble(), 25.0);

    EXPECT_TRUE(KRVString("0123").isDigits());
    EXPECT_FALSE(KRVString("12a").isDigits());
    EXPECT_FALSE(KRVString("").isDigits());
    EXPECT_TRUE(KRVString("abZ").isAlphabetic());
    EXPECT_FALSE(KRVString("ab1").isAlphabetic());
}

TEST_P(KRVStringModes, ConcatenationLeavesOperandsUnchanged) {
    KRVString s("ab");
    EXPECT_EQ(s + "cd", "abcd");
    EXPECT_EQ(s + KRVString("c\0d", 3), KRVString("abc\0d", 5));
    EXPECT_EQ(s + IString("x"), "abx");
    EXPECT_EQ(s + 'z', "abz");
    EXPECT_EQ("pre" + s, "preab");
    // A null left operand counts as empty.
    EXPECT_EQ(static_cast<const char*>(nullptr) + s, "ab");
    EXPECT_EQ(s + s, "abab");
    EXPECT_EQ(s, "ab");
}

TEST_P(KRVStringModes, OrderIsLengthFirstThenUnsignedBytes) {
    struct Case {
        std::string a, b;
        bool less;
    } cases[] = {
        {"b", "aa", true}, // shorter first
        {"aa", "b", false},
        {"ab", "ac", true},
        {"ac", "ab", false},
        {"ab", "ab", false},
        {"", "a", true},
        {"", "", false},
        {"\x7f", "\x80", true}, // unsigned byte comparison
        {std::string("a\0b", 3), std::string("a\0c", 3), true},
    };
    for (const Case& c : cases) {
        // A shorter string always sorts first, whatever its bytes; equal lengths compare bytes as
        // unsigned, NULs included, so 0x7f sorts before 0x80.
        EXPECT_EQ(kstr(c.a) < kstr(c.b), c.less) << c.a << " < " << c.b;
    }
}

TEST_P(KRVStringModes, EqualityNeedsSameLengthAndBytes) {
    KRVString s("abc");
    EXPECT_TRUE(s == KRVString("abc"));
    EXPECT_TRUE(s == "abc");
    EXPECT_TRUE("abc" == s);
    EXPECT_TRUE(s == IString("abc"));
    EXPECT_TRUE(IString("abc") == s);
    EXPECT_TRUE(s != "abcd");
    EXPECT_TRUE("ab" != s);
    EXPECT_TRUE(s != IString("abd"));
    EXPECT_TRUE(IString("ABC") != s);
    EXPECT_TRUE(s != KRVString("ab"));
    EXPECT_FALSE(KRVString("a\0b", 3) == KRVString("a\0c", 3)); // bytes past a NUL count
    EXPECT_FALSE(KRVString("a\0b", 3) == "a");
}

TEST_P(KRVStringModes, WordOperations) {
    KRVString s("  one two  ");
    // Words are runs of bytes other than the six C white-space bytes, numbered from 1; a missing
    // word gives "" or 0. In "  one two  " the words start at 3 and 7, words(2, 5) runs to the end
    // of the text, and wordIndexOfPhrase only matches one whole word.
    EXPECT_EQ(s.numWords(), 2u);
    EXPECT_EQ(s.word(1), "one");
    EXPECT_EQ(s.word(2), "two");
    EXPECT_EQ(s.word(3), "");
    EXPECT_EQ(s.word(0), "");
    EXPECT_EQ(s.indexOfWord(1), 3u);
    EXPECT_EQ(s.indexOfWord(2), 7u);
    EXPECT_EQ(s.indexOfWord(3), 0u);
    EXPECT_EQ(s.lengthOfWord(2), 3u);
    EXPECT_EQ(s.lengthOfWord(3), 0u);
    EXPECT_EQ(s.words(1, 1), "one");
    EXPECT_EQ(s.words(1, 2), "one two");
    EXPECT_EQ(s.words(2, 5), "two  "); // words run out: trailing white space included
    EXPECT_EQ(s.words(3, 1), "");
    EXPECT_EQ(s.words(1, 0), "");
    EXPECT_EQ(s.wordIndexOfPhrase("two"), 2u);
    EXPECT_EQ(s.wordIndexOfPhrase(KRVString("one")), 1u);
    EXPECT_EQ(s.wordIndexOfPhrase("tw"), 0u); // exact length only
    EXPECT_EQ(s.wordIndexOfPhrase("one two"), 0u);
    EXPECT_EQ(s.wordIndexOfPhrase(""), 0u);

    EXPECT_EQ(KRVString("").numWords(), 0u);
    EXPECT_EQ(KRVString(" \t\n").numWords(), 0u);
    EXPECT_EQ(KRVString("a\tb\nc\rd\ve\ff").numWords(), 6u);
    // 0xA0 is not white space, so it belongs to the words around it.
    EXPECT_EQ(KRVString("\xA0x\xA0 y").numWords(), 2u);
    EXPECT_EQ(KRVString("last").word(1), "last");
}

// The shift-in / shift-out run counts as part of its word only when
// internationalised.
TEST_F(KRVStringBase, ShiftRunsJoinWordsOnlyWhenInternationalised) {
    const KRVString s("ab\x0F \x41\x0E"
                      "c de");
    // In single-byte mode 0x0F and 0x0E are ordinary bytes, so the blank splits the run and the
    // words are "ab\x0F", "\x41\x0Ec" and "de".
    EXPECT_EQ(s.numWords(), 3u);
    EXPECT_EQ(s.word(2), "\x41\x0E"
                         "c");

    IString::enableInternationalization(true);
    EXPECT_EQ(s.numWords(), 2u);
    EXPECT_EQ(s.word(1), "ab\x0F \x41\x0E"
                         "c");
    EXPECT_EQ(s.word(2), "de");
    // Internationalised, the run from 0x0F to 0x0E swallows the blank at 4, so the first word
    // spans bytes 1 to 7 and "de" starts at 9.
    EXPECT_EQ(s.indexOfWord(2), 9u);
    EXPECT_EQ(s.wordIndexOfPhrase("de"), 2u);

    KRVString unterminated("a\x0F b c");
    // A run never closed by 0x0E reaches the end of the text, making everything one word, so
    // removing word 1 empties the string.
    EXPECT_EQ(unterminated.numWords(), 1u);
    EXPECT_EQ(unterminated.words(1, 3), "a\x0F b c");
    unterminated.removeWords(1, 1);
    EXPECT_EQ(unterminated, "");
}

// A real double-byte locale: EUC-JP, where 0xC6 0xFC and 0xCB 0xDC are two
// characters.
class KRVStringEucJp : public KRVStringBase {
protected:
    void SetUp() override {
        KRVStringBase::SetUp();
        ASSERT_NE(std::setlocale(LC_ALL, "ja_JP.EUC-JP"), nullptr)
            << "locale ja_JP.EUC-JP missing: run scripts/setup.sh";
        ASSERT_GE(MB_CUR_MAX, 2u);
    }
    // Bytes 1-2 and 3-4 are the two characters, 5 is 'a', 6 is ',', and 7-8 repeat the first
    // character.
    const char* text = "\xC6\xFC\xCB\xDC"
                       "a,\xC6\xFC";
};

TEST_F(KRVStringEucJp, SingleByteModeSearchesBytes) {
    KRVString s(text);
    EXPECT_EQ(s.indexOf("\xFC\xCB"), 2u); // straddles two characters
    EXPECT_EQ(s.indexOf('\xFC'), 2u);
    EXPECT_EQ(s.indexOfAnyOf("\xDC\xFC"), 2u);
}

TEST_F(KRVStringEucJp, InternationalisedSearchesNeverMatchInsideACharacter) {
    IString::enableInternationalization(true);
    KRVString s(text);
    // Internationalised, a match may only begin at a character start, so the straddling pattern
    // gives 0 and "\xCB\xDC" is found at 3.
    EXPECT_EQ(s.indexOf("\xFC\xCB"), 0u);
    EXPECT_EQ(s.indexOf(KRVString("\xCB\xDC")), 3u);
    // Starting at 2, inside the first character, the search finds the repeat at 7.
    EXPECT_EQ(s.indexOf("\xC6\xFC", 2), 7u);
    EXPECT_EQ(s.indexOf('a'), 5u);
    // The byte search stays available.
    EXPECT_EQ(s.indexOfWithinSBCS("\xFC\xCB"), 2u);
    EXPECT_EQ(s.indexOfWithinSBCS('\xFC'), 2u);
    EXPECT_FALSE(s.includes("\xFC\xCB"));

    // change and parse follow the character-aware search.
    KRVString c(text);
    // The straddling pattern matches nothing, so the text is unchanged; then the character at 1
    // and its repeat at 7 both become "J".
    c.change("\xFC\xCB", "X");
    EXPECT_EQ(c, text);
    c.change("\xC6\xFC", "J");
    EXPECT_EQ(c, "J\xCB\xDC"
                 "a,J");
    KRVString out;
    c.parse(out, ',');
    EXPECT_EQ(out, "J\xCB\xDC"
                   "a");
    EXPECT_EQ(c, "J");
}

TEST_F(KRVStringEucJp, BackwardSearchIsAlwaysCharacterAware) {
    KRVString s(text);
    // Even without internationalisation the string form of the backward search steps by character,
    // so the straddling pattern gives 0 and from 6 only the match at 1 can begin.
    EXPECT_EQ(s.lastIndexOf("\xFC\xCB"), 0u);
    EXPECT_EQ(s.lastIndexOf("\xC6\xFC"), 7u);
    EXPECT_EQ(s.lastIndexOf("\xC6\xFC", 6), 1u);
    EXPECT_EQ(s.lastIndexOf('\xFC'), 8u); // the char form searches bytes unless internationalised
    IString::enableInternationalization(true);
    EXPECT_EQ(s.lastIndexOf('\xFC'), 0u); // only ever a second byte
}

TEST_F(KRVStringEucJp, WordsKeepDoubleByteCharactersWhole) {
    IString::enableInternationalization(true);
    KRVString s("\xC6\xFC\xCB\xDC \xA1\xA1x"); // 0xA1A1 is the ideographic space
    // The ideographic space separates words as a blank does, and the two double-byte characters
    // stay one word.
    EXPECT_EQ(s.numWords(), 2u);
    EXPECT_EQ(s.word(2), "\xA1\xA1x");
}

} // namespace
