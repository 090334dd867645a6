// IString on the single-byte buffer.
#include "classlib/ClasslibTestSupport.h"

#include <gtest/gtest.h>

#include <cctype>
#include <climits>
#include <cstring>
#include <sstream>

using classlib_test::ScopedI18N;
using classlib_test::ScopedLocale;
using classlib_test::ScopedSink;
using classlib_test::str;

namespace {

// Every test runs in the C locale with internationalisation off.
class IStringC : public ::testing::Test {
protected:
    ScopedLocale locale{"C"};
    ScopedI18N i18n{false};
    ScopedSink sink; // keeps the expected exceptions' reports off stderr
};

// ---- construction ----

TEST_F(IStringC, NullTextIsEmptyAndSharesTheEmptyBuffer) {
    // Four ways of making empty text (default, null pointer, empty literal, null with length 0)
    // all point at the one shared empty buffer, so comparing contents() pointers shows nothing was
    // allocated.
    IString a;
    IString b(static_cast<const char*>(nullptr));
    IString c("");
    IString d(nullptr, 0);
    EXPECT_EQ(a.length(), 0u);
    EXPECT_EQ(b.length(), 0u);
    EXPECT_STREQ(static_cast<const char*>(b), "");
    EXPECT_EQ(a.contents(), IString::nullBuffer());
    EXPECT_EQ(b.contents(), IString::nullBuffer());
    EXPECT_EQ(c.contents(), IString::nullBuffer());
    EXPECT_EQ(d.contents(), IString::nullBuffer());
    EXPECT_EQ(IBuffer::fromContents(a.contents()), IBuffer::nullBufferObject());
    if (IBuffer::nullIBufferObject() == nullptr) { // first used in a single-byte locale
        EXPECT_STREQ(a.buffer()->className(), "IBuffer");
    }
}

TEST_F(IStringC, ConcatenatingEmptyStringsAllocatesNothing) {
    // Joining two empty operands, in any of the four operator forms below, hands back the shared
    // empty buffer instead of a new one.
    IString a, b;
    IString c = a + b;
    EXPECT_EQ(c.contents(), IString::nullBuffer());
    a += b;
    EXPECT_EQ(a.contents(), IString::nullBuffer());
    IString d = a + "";
    EXPECT_EQ(d.contents(), IString::nullBuffer());
    IString e = "" + a;
    EXPECT_EQ(e.contents(), IString::nullBuffer());
}

TEST_F(IStringC, EmptyBufferReferenceCountFollowsItsUsers) {
    IBuffer* empty = IBuffer::nullBufferObject();
    IString first; // makes sure it exists
    // Read again once an IString exists, so the count below comes from the empty buffer the
    // strings in this test share.
    empty = IBuffer::nullBufferObject();
    unsigned long before = empty->count();
    {
        IString a, b, c;
        // Each of the three default strings adds one reference to the shared empty buffer, and
        // leaving the block takes all three back.
        EXPECT_EQ(empty->count(), before + 3);
    }
    EXPECT_EQ(empty->count(), before);
}

TEST_F(IStringC, NumericConstructors) {
    // The expected texts show integers in full, including 64-bit LONG_MIN, and doubles with at
    // most 15 significant digits, so 1.0/3.0 gives fifteen 3s and 1e20 switches to "1e+20".
    EXPECT_EQ(str(IString(0)), "0");
    EXPECT_EQ(str(IString(-42)), "-42");
    EXPECT_EQ(str(IString(42L)), "42");
    EXPECT_EQ(str(IString(static_cast<short>(-7))), "-7");
    EXPECT_EQ(str(IString(4000000000u)), "4000000000");
    EXPECT_EQ(str(IString(18446744073709551615ul)), "18446744073709551615");
    EXPECT_EQ(str(IString(static_cast<unsigned short>(65535))), "65535");
    EXPECT_EQ(str(IString(LONG_MIN)), "-9223372036854775808");
    EXPECT_EQ(str(IString(1.5)), "1.5");
    EXPECT_EQ(str(IString(0.1)), "0.1");
    EXPECT_EQ(str(IString(1.0 / 3.0)), "0.333333333333333");
    EXPECT_EQ(str(IString(1e20)), "1e+20");
    EXPECT_EQ(str(IString('x')), "x");
}

TEST_F(IStringC, RangeConstructors) {
    EXPECT_EQ(str(IString("abcdef", 3)), "abc");
    // A null pointer with a length gives that many pad characters, blank unless a pad is passed;
    // the multi-part forms fill each pointer and length pair in turn, so
    // ("ab",2,nullptr,1,"z",1,'.') gives "ab" + "." + "z".
    EXPECT_EQ(str(IString(nullptr, 3)), "   ");
    EXPECT_EQ(str(IString(nullptr, 3, '*')), "***");
    EXPECT_EQ(str(IString("ab", 2, "cd", 2)), "abcd");
    EXPECT_EQ(str(IString("ab", 2, nullptr, 2, '-')), "ab--");
    EXPECT_EQ(str(IString("ab", 2, nullptr, 1, "z", 1, '.')), "ab.z");
    EXPECT_EQ(str(IString(nullptr, 1, nullptr, 1, nullptr, 1, '#')), "###");
    // The length, not a NUL, ends the text: all three bytes are kept and a terminating NUL still
    // follows at index 3.
    IString withNul("a\0b", 3);
    EXPECT_EQ(withNul.length(), 3u);
    EXPECT_EQ(withNul.contents()[3], '\0');
}

TEST_F(IStringC, CopySharesTheBufferAndChangesUnshare) {
    IString a("hello");
    // A copy shares the buffer, raising its count to 2; writing b[1] first gives b its own buffer,
    // so a keeps "hello" and its count drops back to 1.
    IString b(a);
    EXPECT_EQ(a.contents(), b.contents());
    EXPECT_EQ(a.buffer()->count(), 2u);
    b[1] = 'j';
    EXPECT_NE(a.contents(), b.contents());
    EXPECT_EQ(str(a), "hello");
    EXPECT_EQ(str(b), "jello");
    EXPECT_EQ(a.buffer()->count(), 1u);
    IString c;
    c = a;
    EXPECT_EQ(c.contents(), a.contents());
    c = c; // self-assignment keeps the text
    EXPECT_EQ(str(c), "hello");
    IString d(std::move(c));
    EXPECT_EQ(str(d), "hello");
    EXPECT_EQ(c.length(), 0u);
}

TEST_F(IStringC, BufferLayout) {
    IString a("abc");
    IBuffer* b = a.buffer();
    // The characters start headerSize bytes after the IBuffer object itself, and a NUL sits at
    // contents()[length], here index 3.
    EXPECT_EQ(reinterpret_cast<const char*>(b) + IBuffer::headerSize, a.contents());
    EXPECT_EQ(b->length(), 3u);
    EXPECT_EQ(b->count(), 1u);
    EXPECT_EQ(a.contents()[3], '\0');
}

TEST_F(IStringC, RefCountedCopyStartsAtZero) {
    struct Counted : IMRefCounted {};
    Counted x;
    x.addRef();
    x.addRef();
    // Copy construction does not take over x's count of 2 but starts at 0, and assignment keeps
    // z's own count of 1; removeRef bringing the count to 0 deletes the heap object.
    Counted y(x);
    EXPECT_EQ(y.count(), 0u);
    Counted z;
    z.addRef();
    z = x;
    EXPECT_EQ(z.count(), 1u);
    auto* heap = new Counted;
    heap->addRef();
    heap->removeRef(); // destroyed at 0 (ASan checks it)
}

// ---- access ----

TEST_F(IStringC, IndexOperatorExtendsWithBlanks) {
    IString s("abc");
    // Indexes are 1-based; writing at 6 into "abc" fills positions 4 and 5 with blanks and makes
    // the length 6. The lines after show unsigned, long and unsigned long indexes accepted too.
    s[6] = 'x';
    EXPECT_EQ(str(s), "abc  x");
    EXPECT_EQ(s.length(), 6u);
    s[1u] = 'A';
    s[2L] = 'B';
    s[3ul] = 'C';
    EXPECT_EQ(str(s), "ABC  x");
}

TEST_F(IStringC, IndexOperatorErrors) {
    IString s("abc");
    const IString& c = s;
    // The const operator reads positions 1 to length only; index 4 on "abc" raises IInvalidRequest
    // with id 52, recoverable, with one recorded location.
    EXPECT_EQ(c[1], 'a');
    EXPECT_EQ(c[3u], 'c');
    try {
        (void)c[4];
        FAIL() << "no exception";
    } catch (const IInvalidRequest& e) {
        EXPECT_EQ(e.errorId(), 52u);
        EXPECT_TRUE(e.isRecoverable());
        ASSERT_EQ(e.locationCount(), 1u);
        EXPECT_STREQ(e.locationAtIndex(0)->fileName(), "src/istring5.cpp");
        EXPECT_STREQ(e.name(), "IInvalidRequest");
    }
    EXPECT_THROW((void)c[-1], IInvalidRequest);
    EXPECT_THROW((void)c[0], IInvalidRequest);
    EXPECT_THROW((void)c[-1L], IInvalidRequest);
    EXPECT_THROW((void)c[100ul], IInvalidRequest);
    // The non-const operator also rejects 0 and negative indexes instead of extending, and the
    // failed calls leave "abc" unchanged.
    EXPECT_THROW((void)s[-1], IInvalidRequest);
    EXPECT_THROW((void)s[0], IInvalidRequest);
    EXPECT_THROW((void)s[LONG_MIN], IInvalidRequest);
    EXPECT_EQ(str(s), "abc");
    // An index that no buffer can reach is the size overflow.
    try {
        (void)s[0xFFFFFFEFul];
        FAIL() << "no exception";
    } catch (const IInvalidRequest& e) {
        // An index this large is refused with id 51 rather than 52, and ULONG_MAX fails the same
        // way.
        EXPECT_EQ(e.errorId(), 51u);
    }
    EXPECT_THROW((void)s[ULONG_MAX], IInvalidRequest);
    EXPECT_EQ(str(s), "abc");
}

// One subString call: start is a 1-based position, pad fills any part of the requested length past
// the end, and expected is the result.
struct SubCase {
    const char* text;
    unsigned start;
    unsigned length; // UINT_MAX: the one-argument form
    char pad;
    const char* expected;
};

TEST_F(IStringC, SubStringTable) {
    // Start 0 acts like 1; the one-argument form gives the rest of the text, while an explicit
    // length is filled out with pad, e.g. start 3 length 4 on "abcd" gives "cd" plus two '*', and
    // start 9 length 3 gives "---".
    const SubCase cases[] = {
        {"abcd", 5, UINT_MAX, ' ', ""},
        {"abcd", 3, 4, '*', "cd**"},
        {"abcd", 1, UINT_MAX, ' ', "abcd"},
        {"abcd", 0, UINT_MAX, ' ', "abcd"},
        {"abcd", 4, UINT_MAX, ' ', "d"},
        {"abcd", 2, 2, ' ', "bc"},
        {"abcd", 9, 3, '-', "---"},
        {"abcd", 0, 2, ' ', "ab"},
        {"abcd", 1, 0, ' ', ""},
        {"", 1, 2, ' ', "  "},
        {"abcd", 4, 1, ' ', "d"},
        {"abcd", UINT_MAX, 1, '.', "."},
        {"abcd", UINT_MAX, UINT_MAX, ' ', ""},
    };
    for (const SubCase& c : cases) {
        IString s(c.text);
        IString r =
            c.length == UINT_MAX ? s.subString(c.start) : s.subString(c.start, c.length, c.pad);
        EXPECT_EQ(str(r), c.expected) << c.text << " " << c.start << " " << c.length;
    }
    IString s("abcd");
    EXPECT_EQ(str(s.subString(2, 2)), "bc"); // default pad
    // A length no buffer can hold raises IInvalidRequest even though the text is short.
    EXPECT_THROW(s.subString(1, 0xFFFFFFEFu), IInvalidRequest);
}

// ---- searching ----

struct SearchCase {
    const char* text;
    const char* what;
    unsigned start;
    unsigned expected;
};

TEST_F(IStringC, IndexOfTable) {
    // indexOf returns the 1-based position of the first match at or after start, or 0: start 0
    // acts like 1, an empty needle or one longer than the text gives 0, and "aa" in "aaa" from 2
    // is found at 2 using the last two characters.
    const SearchCase cases[] = {
        {"abc", "b", 0, 2},     {"xyz", "b", 0, 0},        {"abcabc", "bc", 1, 2},
        {"abcabc", "bc", 3, 5}, {"abcabc", "bc", 6, 0},    {"abcabc", "", 1, 0},
        {"", "a", 1, 0},        {"abc", "abcd", 1, 0},     {"abc", "abc", 1, 1},
        {"abc", "c", 3, 3},     {"abc", "c", 4, 0},        {"abc", "bc", 3, 0},
        {"aaa", "aa", 2, 2},    {"abc", "a", UINT_MAX, 0},
    };
    for (const SearchCase& c : cases) {
        IString s(c.text);
        EXPECT_EQ(s.indexOf(c.what, c.start), c.expected) << c.text << "/" << c.what;
        EXPECT_EQ(s.indexOf(IString(c.what), c.start), c.expected) << c.text << "/" << c.what;
        if (std::strlen(c.what) == 1) {
            EXPECT_EQ(s.indexOf(c.what[0], c.start), c.expected) << c.text << "/" << c.what;
        }
    }
    EXPECT_EQ(IString("abc").indexOf(static_cast<const char*>(nullptr)), 0u);
    // An embedded NUL is an ordinary byte for searching, so 'b' in "a\0b" is at 3 and "\0b" at 2.
    EXPECT_EQ(IString("a\0b", 3).indexOf('b'), 3u);
    EXPECT_EQ(IString("a\0b", 3).indexOf(IString("\0b", 2)), 2u);
}

TEST_F(IStringC, LastIndexOfTable) {
    // lastIndexOf finds the last match that begins at or before start: from 4, "bc" in "abcabc"
    // gives 2 because the match at 5 begins too late; a start past the end is clipped, and 0 acts
    // like 1.
    const SearchCase cases[] = {
        {"abcabc", "bc", UINT_MAX, 5}, {"abcabc", "bc", 5, 5},
        {"abcabc", "bc", 4, 2},        {"abcabc", "bc", 6, 5},
        {"abcabc", "bc", 1, 0},        {"abcabc", "bc", 0, 0},
        {"abc", "abcd", UINT_MAX, 0},  {"abc", "", UINT_MAX, 0},
        {"", "a", UINT_MAX, 0},        {"abc", "a", 0, 1},
        {"abca", "a", UINT_MAX, 4},    {"abca", "a", 3, 1},
        {"abc", "abc", 1, 1},          {"abc", "abc", 100, 1},
    };
    for (const SearchCase& c : cases) {
        IString s(c.text);
        EXPECT_EQ(s.lastIndexOf(c.what, c.start), c.expected) << c.text << "/" << c.what;
        EXPECT_EQ(s.lastIndexOf(IString(c.what), c.start), c.expected) << c.text;
        if (std::strlen(c.what) == 1) {
            EXPECT_EQ(s.lastIndexOf(c.what[0], c.start), c.expected) << c.text;
        }
    }
}

TEST_F(IStringC, SetSearchTable) {
    IString s("hello, world");
    // Positions in "hello, world" run from h at 1 to d at 12; "ow" first hits the 'o' at 5, and
    // from 6 the 'w' at 8. An empty set or a start past 12 gives 0.
    EXPECT_EQ(s.indexOfAnyOf("ow"), 5u);
    EXPECT_EQ(s.indexOfAnyOf("ow", 6), 8u);
    EXPECT_EQ(s.indexOfAnyOf("xyz"), 0u);
    EXPECT_EQ(s.indexOfAnyOf(""), 0u);
    EXPECT_EQ(s.indexOfAnyOf(IString("d")), 12u);
    EXPECT_EQ(s.indexOfAnyOf('l', 5), 11u);
    EXPECT_EQ(s.indexOfAnyOf("h", 13), 0u);
    // indexOfAnyBut finds the first character outside the set: after "hel" comes 'o' at 5; with an
    // empty set every character qualifies, so the start itself comes back, 1 by default or 4.
    EXPECT_EQ(s.indexOfAnyBut("hel"), 5u);
    EXPECT_EQ(s.indexOfAnyBut(IString("hel"), 0), 5u);
    EXPECT_EQ(s.indexOfAnyBut('h'), 2u);
    EXPECT_EQ(s.indexOfAnyBut(""), 1u);
    EXPECT_EQ(s.indexOfAnyBut("", 4), 4u);
    EXPECT_EQ(s.indexOfAnyBut("", 13), 0u);
    EXPECT_EQ(IString("aaa").indexOfAnyBut("a"), 0u);
    // "lo" last occurs at the 'l' at 11, and searching back from 10 at the 'o' at 9; a start of 0
    // acts like 1, so 'h' is found at 1.
    EXPECT_EQ(s.lastIndexOfAnyOf("lo"), 11u);
    EXPECT_EQ(s.lastIndexOfAnyOf("lo", 10), 9u);
    EXPECT_EQ(s.lastIndexOfAnyOf("h", 0), 1u);
    EXPECT_EQ(s.lastIndexOfAnyOf(""), 0u);
    EXPECT_EQ(s.lastIndexOfAnyOf('z'), 0u);
    // From the end, 'd' and 'l' are passed over to reach 'r' at 10; from 4 the 'l's at 4 and 3 are
    // passed to reach 'e' at 2.
    EXPECT_EQ(s.lastIndexOfAnyBut("dl"), 10u);
    EXPECT_EQ(s.lastIndexOfAnyBut(IString("dl"), 4), 2u);
    EXPECT_EQ(s.lastIndexOfAnyBut('d', 100), 11u);
    // An empty set gives the (clamped) start position itself.
    EXPECT_EQ(s.lastIndexOfAnyBut(""), 12u);
    EXPECT_EQ(s.lastIndexOfAnyBut("", 7), 7u);
    EXPECT_EQ(s.lastIndexOfAnyBut("", 0), 1u);
    EXPECT_EQ(IString().lastIndexOfAnyBut(""), 0u);
    EXPECT_EQ(IString("aaa").lastIndexOfAnyBut("a"), 0u);
    // A set longer than the string still finds its characters.
    EXPECT_EQ(IString("ab").lastIndexOfAnyOf("xyzab"), 2u);
}

TEST_F(IStringC, TestSearches) {
    // In "ab12cd3" the digits are at 3, 4 and 7, so from 5 the next is 7, the last non-digit is
    // 'd' at 6, and from 4 two digits remain.
    IStringTest digit(isdigit);
    IString s("ab12cd3");
    EXPECT_EQ(s.indexOf(digit), 3u);
    EXPECT_EQ(s.indexOf(digit, 5), 7u);
    EXPECT_EQ(s.indexOfAnyOf(digit, 8), 0u);
    EXPECT_EQ(s.indexOfAnyBut(digit, 3), 5u);
    EXPECT_EQ(s.lastIndexOf(digit), 7u);
    EXPECT_EQ(s.lastIndexOfAnyOf(digit, 6), 4u);
    EXPECT_EQ(s.lastIndexOfAnyBut(digit), 6u);
    EXPECT_EQ(s.occurrencesOf(digit), 3u);
    EXPECT_EQ(s.occurrencesOf(digit, 4), 2u);
    // Only kind 1 (a plain function) ever matches.
    IStringTest other(IStringTest::user, isdigit);
    EXPECT_FALSE(other.test('1'));
    EXPECT_EQ(s.indexOf(other), 0u);
    EXPECT_TRUE(digit.test('1'));
    EXPECT_FALSE(digit.test('x'));
    // Bytes above 0x7F reach the function as unsigned values.
    struct Seen : IStringTest {
        // Mutable because test is const; it keeps the value the search passed in.
        mutable int last = -1;
        Seen() : IStringTest(isdigit) {}
        bool test(int c) const override {
            last = c;
            return false;
        }
    } seen;
    IString high("\xff");
    EXPECT_EQ(high.indexOf(seen), 0u);
    EXPECT_EQ(seen.last, 0xff);
}

TEST_F(IStringC, OccurrencesOf) {
    IString s("aaaa");
    // Matches are counted without overlap, so "aa" occurs twice in "aaaa", not three times; from 3
    // two 'a' remain, and an empty needle or a start past the end counts 0.
    EXPECT_EQ(s.occurrencesOf("aa"), 2u);
    EXPECT_EQ(s.occurrencesOf("a"), 4u);
    EXPECT_EQ(s.occurrencesOf('a', 3), 2u);
    EXPECT_EQ(s.occurrencesOf(""), 0u);
    EXPECT_EQ(s.occurrencesOf(IString("aaaaa")), 0u);
    EXPECT_EQ(s.occurrencesOf("a", 5), 0u);
}

// ---- tests ----

TEST_F(IStringC, CharacterClassTests) {
    EXPECT_TRUE(IString("0123").isDigits());
    EXPECT_FALSE(IString("01a").isDigits());
    // Empty text fails these tests, as isDigits on "" and isASCII on IString() show; 0x7f counts
    // as ASCII while 0x80 does not.
    EXPECT_FALSE(IString("").isDigits());
    EXPECT_TRUE(IString("09afAF").isHexDigits());
    EXPECT_FALSE(IString("0g").isHexDigits());
    EXPECT_TRUE(IString("0110").isBinaryDigits());
    EXPECT_FALSE(IString("012").isBinaryDigits());
    EXPECT_TRUE(IString("abcXYZ").isAlphabetic());
    EXPECT_FALSE(IString("ab1").isAlphabetic());
    EXPECT_TRUE(IString("ab1").isAlphanumeric());
    EXPECT_FALSE(IString("ab 1").isAlphanumeric());
    EXPECT_TRUE(IString("\t\n").isControl());
    EXPECT_FALSE(IString("a").isControl());
    EXPECT_TRUE(IString("a!").isGraphics());
    EXPECT_FALSE(IString("a !").isGraphics());
    EXPECT_TRUE(IString("abc").isLowerCase());
    EXPECT_FALSE(IString("aBc").isLowerCase());
    EXPECT_TRUE(IString("ABC").isUpperCase());
    EXPECT_FALSE(IString("AbC").isUpperCase());
    EXPECT_TRUE(IString("a b").isPrintable());
    EXPECT_FALSE(IString("a\tb").isPrintable());
    EXPECT_TRUE(IString("!?.").isPunctuation());
    EXPECT_FALSE(IString("!a").isPunctuation());
    EXPECT_TRUE(IString(" \t\r\n").isWhiteSpace());
    EXPECT_FALSE(IString(" x").isWhiteSpace());
    EXPECT_TRUE(IString("abc\x7f").isASCII());
    EXPECT_FALSE(IString("ab\x80").isASCII());
    EXPECT_FALSE(IString().isASCII());
}

TEST_F(IStringC, CodeSetTestsInTheSingleByteBuffer) {
    IString s("ab\xa4\xa2");
    // In the single-byte buffer every byte counts as SBCS whatever its value, so the DBCS and MBCS
    // tests are false and the validity tests pass; empty text is not SBCS yet is valid MBCS.
    EXPECT_TRUE(s.isSBCS());
    EXPECT_FALSE(s.isDBCS());
    EXPECT_FALSE(s.isMBCS());
    EXPECT_TRUE(s.isValidDBCS());
    EXPECT_TRUE(s.isValidMBCS());
    EXPECT_TRUE(s.includesSBCS());
    EXPECT_FALSE(s.includesDBCS());
    EXPECT_FALSE(s.includesMBCS());
    EXPECT_FALSE(IString().isSBCS());
    EXPECT_TRUE(IString().isValidMBCS());
    EXPECT_EQ(s.charType(3), IStringEnum::SBCS);
}

struct LikeCase {
    const char* text;
    const char* pattern;
    bool expected;
};

TEST_F(IStringC, IsLikeTable) {
    // '*' matches any run, including none, '?' exactly one character, and the pattern must cover
    // the whole text: "a?" fails on "abc" and "?" fails on "". In "abcbc" the '*' of "a*bc" must
    // stretch past the first "bc".
    const LikeCase cases[] = {
        {"abc", "abc", true},     {"abc", "a*", true},
        {"abc", "*c", true},      {"abc", "a?c", true},
        {"abc", "a?", false},     {"abc", "*", true},
        {"", "*", true},          {"", "", true},
        {"", "?", false},         {"abc", "", false},
        {"abcbc", "a*bc", true},  {"abcbd", "a*bc", false},
        {"aXbXc", "a*b*c", true}, {"abc", "*b*", true},
        {"abc", "*x*", false},    {"mississippi", "m*iss*ppi", true},
        {"abc", "abc*", true},    {"abc", "abcd*", false},
        {"abc", "???", true},     {"abc", "????", false},
        {"aaab", "*ab", true},    {"ab", "a**b", true},
    };
    for (const LikeCase& c : cases) {
        EXPECT_EQ(IString(c.text).isLike(c.pattern), c.expected) << c.text << " ~ " << c.pattern;
        EXPECT_EQ(IString(c.text).isLike(IString(c.pattern)), c.expected) << c.text;
    }
    // The second and third arguments replace '*' and '?', so '%' matches the literal '*' and '_'
    // one character; a null pattern matches the empty text.
    EXPECT_TRUE(IString("a*c").isLike("a%c", '%', '_'));
    EXPECT_TRUE(IString("abc").isLike("_b_", '%', '_'));
    EXPECT_TRUE(IString("").isLike(static_cast<const char*>(nullptr)));
}

TEST_F(IStringC, IsAbbrevFor) {
    // The receiver must be a prefix of the argument and no longer than it; a minimum of 3 rejects
    // "pr" but accepts "pri", and the empty text qualifies only when no minimum is given.
    EXPECT_TRUE(IString("pr").isAbbrevFor("print"));
    EXPECT_TRUE(IString("print").isAbbrevFor("print"));
    EXPECT_FALSE(IString("prints").isAbbrevFor("print"));
    EXPECT_FALSE(IString("px").isAbbrevFor("print"));
    EXPECT_FALSE(IString("pr").isAbbrevFor("print", 3));
    EXPECT_TRUE(IString("pri").isAbbrevFor(IString("print"), 3));
    EXPECT_TRUE(IString("").isAbbrevFor("print"));
    EXPECT_FALSE(IString("").isAbbrevFor("print", 1));
    EXPECT_TRUE(IString("pr").isAbbreviationFor("print"));
}

// ---- editing ----

struct InsertCase {
    const char* text;
    const char* what;
    unsigned index;
    const char* expected;
};

TEST_F(IStringC, InsertTable) {
    // The index counts the characters kept before the inserted text: 0 prepends, 2 appends to
    // "ab", and 4 first pads positions 3 and 4 with blanks.
    const InsertCase cases[] = {
        {"ab", "x", 0, "xab"},   {"ab", "x", 1, "axb"}, {"ab", "x", 2, "abx"},
        {"ab", "x", 4, "ab  x"}, {"", "x", 0, "x"},     {"ab", "", 1, "ab"},
        {"", "", 0, ""},
    };
    for (const InsertCase& c : cases) {
        IString s(c.text);
        s.insert(c.what, c.index);
        EXPECT_EQ(str(s), c.expected) << c.text << " + " << c.what << " @" << c.index;
        IString t(c.text);
        t.insert(IString(c.what), c.index);
        EXPECT_EQ(str(t), c.expected);
    }
    IString s("ab");
    s.insert("x", 4, '.');
    EXPECT_EQ(str(s), "ab..x");
    IString self("ab");
    // Inserting a string into itself uses the text from before the call, so "ab" at 1 gives "a" +
    // "ab" + "b".
    self.insert(self, 1);
    EXPECT_EQ(str(self), "aabb");
}

struct RemoveCase {
    const char* text;
    unsigned start;
    unsigned count; // UINT_MAX: one-argument form
    const char* expected;
};

TEST_F(IStringC, RemoveTable) {
    // Start 0 acts like 1; without a count everything to the end goes, a start past the end
    // changes nothing, and a count past the end is cut there, so 5 with 100 on "abcdef" gives
    // "abcd".
    const RemoveCase cases[] = {
        {"abcdef", 2, 3, "aef"},    {"abcdef", 2, UINT_MAX, "a"},
        {"abcdef", 0, 1, "bcdef"},  {"abcdef", 7, 1, "abcdef"},
        {"abcdef", 5, 100, "abcd"}, {"", 1, 1, ""},
        {"abcdef", 1, 0, "abcdef"}, {"abcdef", 1, 6, ""},
        {"abcdef", 6, 1, "abcde"},  {"abcdef", UINT_MAX, UINT_MAX, "abcdef"},
    };
    for (const RemoveCase& c : cases) {
        IString s(c.text);
        if (c.count == UINT_MAX) {
            s.remove(c.start);
        } else {
            s.remove(c.start, c.count);
        }
        EXPECT_EQ(str(s), c.expected) << c.text << " " << c.start << " " << c.count;
    }
    IString all("abc");
    all.remove(1);
    EXPECT_TRUE(classlib_test::holdsEmptyBuffer(all));
}

TEST_F(IStringC, UnchangedTextKeepsItsBuffer) {
    IString s("abc");
    // Each call below leaves "abc" as it was (remove(9) is past the end, 3 is the current width,
    // 'b' already stands at 2), and none of them may replace the buffer.
    const char* p = s.contents();
    s.remove(9);
    s.strip();
    s.leftJustify(3);
    s.center(3);
    s.change("x", "y");
    s.translate("xyz", "XYZ");
    s.lowerCase();
    IString(s).reverse();  // a copy: the original keeps its buffer
    s.overlayWith("b", 2); // in place
    s.copy(1);
    s += "";
    s.rightJustify(3);
    s.stripLeading("x");
    s.insert("", 1);
    EXPECT_EQ(s.contents(), p);
}

struct ChangeCase {
    const char* text;
    const char* pattern;
    const char* replacement;
    unsigned start;
    unsigned max;
    const char* expected;
};

TEST_F(IStringC, ChangeTable) {
    // Matches are replaced left to right without overlap, and replacements are not searched again:
    // "aaaa" gives "aa", and "a" to "aa" in "aaa" stops after three changes. Start 3 skips the '.'
    // at 2, max 1 stops after one, and an empty pattern or max 0 changes nothing.
    const ChangeCase cases[] = {
        {"aaaa", "aa", "a", 1, UINT_MAX, "aa"},    {"a.a.a", ".", "/", 1, 1, "a/a.a"},
        {"a.a.a", ".", "/", 1, UINT_MAX, "a/a/a"}, {"a.a.a", ".", "/", 3, UINT_MAX, "a.a/a"},
        {"a.a.a", ".", "", 1, UINT_MAX, "aaa"},    {"abc", "b", "xyz", 1, UINT_MAX, "axyzc"},
        {"abc", "", "x", 1, UINT_MAX, "abc"},      {"abc", "b", "x", 1, 0, "abc"},
        {"aaa", "a", "aa", 1, UINT_MAX, "aaaaaa"}, {"abab", "ab", "", 1, UINT_MAX, ""},
        {"abc", "c", "d", 9, UINT_MAX, "abc"},     {"abc", "abcd", "x", 1, UINT_MAX, "abc"},
    };
    for (const ChangeCase& c : cases) {
        IString s(c.text);
        s.change(c.pattern, c.replacement, c.start, c.max);
        EXPECT_EQ(str(s), c.expected) << c.text << " " << c.pattern << "->" << c.replacement;
        IString t(c.text);
        t.change(IString(c.pattern), IString(c.replacement), c.start, c.max);
        EXPECT_EQ(str(t), c.expected);
    }
    IString s("x-y");
    s.change(IString("-"), "+");
    s.change("y", IString("z"));
    EXPECT_EQ(str(s), "x+z");
}

struct OverlayCase {
    const char* text;
    const char* what;
    unsigned pos;
    const char* expected;
};

TEST_F(IStringC, OverlayTable) {
    // The overlay starts at pos, 0 acting like 1, and extends the text as needed: at 6 on "abcdef"
    // it replaces 'f' and adds 'Y'; at 6 on "abc" positions 4 and 5 are first padded with blanks.
    const OverlayCase cases[] = {
        {"abcdef", "XY", 1, "XYcdef"}, {"abcdef", "XY", 0, "XYcdef"},
        {"abcdef", "XY", 3, "abXYef"}, {"abcdef", "XY", 6, "abcdeXY"},
        {"abc", "XY", 6, "abc  XY"},   {"", "XY", 1, "XY"},
        {"abc", "", 2, "abc"},         {"abc", "XYZW", 1, "XYZW"},
        {"abc", "X", 4, "abcX"},
    };
    for (const OverlayCase& c : cases) {
        IString s(c.text);
        s.overlayWith(c.what, c.pos);
        EXPECT_EQ(str(s), c.expected) << c.text << " " << c.what << " @" << c.pos;
    }
    IString pad("ab");
    pad.overlayWith(IString("Z"), 5, '*');
    EXPECT_EQ(str(pad), "ab**Z");
    // In place when held only by the caller, copied when shared.
    IString own("abcdef");
    const char* p = own.contents();
    own.overlayWith("XY", 2);
    EXPECT_EQ(own.contents(), p);
    EXPECT_EQ(str(own), "aXYdef");
    IString shared(own);
    shared.overlayWith("Q", 1);
    EXPECT_EQ(str(own), "aXYdef");
    EXPECT_EQ(str(shared), "QXYdef");
    IString self("abc");
    // Overlaying a string with itself uses the old text, so "abc" at 2 gives "a" + "abc".
    self.overlayWith(self, 2);
    EXPECT_EQ(str(self), "aabc");
}

struct JustifyCase {
    const char* text;
    unsigned n;
    const char* left;
    const char* right;
    const char* center;
};

TEST_F(IStringC, JustificationTable) {
    // rightJustify pads or cuts at the front, so "abcdef" to 3 gives "def"; center gives the
    // smaller half to the left, splitting 3 blanks around "abc" as 1 and 2, and cutting "abcdefg"
    // to 4 drops 1 on the left and 2 on the right.
    const JustifyCase cases[] = {
        {"abc", 5, "abc  ", "  abc", " abc "},
        {"abc", 6, "abc   ", "   abc", " abc  "},
        {"abcdef", 3, "abc", "def", "bcd"},
        {"abcdefg", 4, "abcd", "defg", "bcde"},
        {"abc", 3, "abc", "abc", "abc"},
        {"abc", 0, "", "", ""},
        {"", 2, "  ", "  ", "  "},
        {"abcdef", 5, "abcde", "bcdef", "abcde"},
    };
    for (const JustifyCase& c : cases) {
        IString l(c.text), r(c.text), m(c.text);
        EXPECT_EQ(str(l.leftJustify(c.n)), c.left) << c.text << " " << c.n;
        EXPECT_EQ(str(r.rightJustify(c.n)), c.right) << c.text << " " << c.n;
        EXPECT_EQ(str(m.center(c.n)), c.center) << c.text << " " << c.n;
    }
    IString s("ab");
    EXPECT_EQ(str(s.center(5, '*')), "*ab**");
    IString t("ab");
    EXPECT_EQ(str(t.leftJustify(4, '-')), "ab--");
    IString u("ab");
    EXPECT_EQ(str(u.rightJustify(4, '0')), "00ab");
    // Widths near the 32-bit maximum raise IInvalidRequest instead of allocating.
    EXPECT_THROW(IString("a").leftJustify(0xFFFFFFEFu), IInvalidRequest);
    EXPECT_THROW(IString("a").rightJustify(0xFFFFFFFFu), IInvalidRequest);
    EXPECT_THROW(IString("a").center(0xFFFFFFF0u), IInvalidRequest);
}

struct StripCase {
    const char* text;
    const char* both;
    const char* leading;
    const char* trailing;
};

TEST_F(IStringC, StripTable) {
    // The default strip removes blanks only, so the tab in "\tab " stays.
    const StripCase cases[] = {
        {"  ab  ", "ab", "ab  ", "  ab"},
        {"ab", "ab", "ab", "ab"},
        {"    ", "", "", ""},
        {"", "", "", ""},
        {" a b ", "a b", "a b ", " a b"},
        {"\tab ", "\tab", "\tab ", "\tab"},
    };
    for (const StripCase& c : cases) {
        IString b(c.text), l(c.text), t(c.text);
        EXPECT_EQ(str(b.strip()), c.both) << "[" << c.text << "]";
        EXPECT_EQ(str(l.stripLeading()), c.leading) << "[" << c.text << "]";
        EXPECT_EQ(str(t.stripTrailing()), c.trailing) << "[" << c.text << "]";
    }
    IString blanks("   ");
    blanks.strip();
    // Text that was all blanks ends up on the shared empty buffer.
    EXPECT_TRUE(classlib_test::holdsEmptyBuffer(blanks));
    IString s("xxaxbxx");
    EXPECT_EQ(str(IString(s).strip('x')), "axb");
    EXPECT_EQ(str(IString(s).stripLeading('x')), "axbxx");
    EXPECT_EQ(str(IString(s).stripTrailing('x')), "xxaxb");
    EXPECT_EQ(str(IString("-+a+-").strip("+-")), "a");
    EXPECT_EQ(str(IString("-+a+-").stripLeading(IString("+-"))), "a+-");
    EXPECT_EQ(str(IString("-+a+-").stripTrailing("+-")), "-+a");
    EXPECT_EQ(str(IString("-+a+-").strip(IString("+-"))), "a");
    // The second argument picks the side; leading, trailing and both are 0, 1 and 2, as checked
    // below.
    EXPECT_EQ(str(IString("-+a+-").strip(IString("+-"), IStringEnum::leading)), "a+-");
    EXPECT_EQ(str(IString("-+a+-").strip(IString("+-"), IStringEnum::trailing)), "-+a");
    EXPECT_EQ(str(IString("ab").strip("")), "ab");
    IStringTest space(isspace);
    EXPECT_EQ(str(IString("\t a \n").strip(space)), "a");
    EXPECT_EQ(str(IString("\t a \n").stripLeading(space)), "a \n");
    EXPECT_EQ(str(IString("\t a \n").stripTrailing(space)), "\t a");
    EXPECT_EQ(str(IString(" \t").strip(space, IStringEnum::both)), "");
    EXPECT_EQ(str(IString("  ab  ").stripBlanks()), "ab");
    EXPECT_EQ(static_cast<int>(IStringEnum::leading), 0);
    EXPECT_EQ(static_cast<int>(IStringEnum::trailing), 1);
    EXPECT_EQ(static_cast<int>(IStringEnum::both), 2);
}

TEST_F(IStringC, TranslateCaseReverseCopy) {
    EXPECT_EQ(str(IString("abcabc").translate("ab", "xy")), "xycxyc");
    // Each input-table character maps to the one at the same position in the output table; past
    // the end of a shorter output table the pad is used, blank by default, so 'b' and 'c' become
    // blanks.
    EXPECT_EQ(str(IString("abcabc").translate("abc", "x")), "x  x  ");
    EXPECT_EQ(str(IString("abcabc").translate("abc", "x", '-')), "x--x--");
    EXPECT_EQ(str(IString("aba").translate("aa", "xy")), "xbx"); // first mapping wins
    EXPECT_EQ(str(IString("abc").translate(IString(""), IString("x"))), "abc");
    EXPECT_EQ(str(IString("Hello, World 1").upperCase()), "HELLO, WORLD 1");
    EXPECT_EQ(str(IString("Hello, World 1").lowerCase()), "hello, world 1");
    EXPECT_EQ(str(IString("abc").reverse()), "cba");
    EXPECT_EQ(str(IString("").reverse()), "");
    // copy(n) repeats the text n times, 0 giving empty text; 3 × 0x60000000 bytes exceeds 32 bits
    // and raises IInvalidRequest.
    EXPECT_EQ(str(IString("ab").copy(3)), "ababab");
    EXPECT_EQ(str(IString("ab").copy(1)), "ab");
    EXPECT_EQ(str(IString("ab").copy(0)), "");
    EXPECT_EQ(str(IString("").copy(5)), "");
    EXPECT_THROW(IString("abc").copy(0x60000000u), IInvalidRequest);
}

// ---- conversions ----

TEST_F(IStringC, NumericConversions) {
    // A leading number is read and anything after it ignored, blanks before it are skipped, and
    // text without a number, or empty text, gives 0.
    EXPECT_EQ(IString(" 42abc").asInt(), 42);
    EXPECT_EQ(IString("abc").asInt(), 0);
    EXPECT_EQ(IString("-17").asInt(), -17);
    EXPECT_EQ(IString("4294967295").asUnsigned(), 4294967295ul);
    EXPECT_DOUBLE_EQ(IString("2.5e1x").asDouble(), 25.0);
    EXPECT_EQ(IString().asInt(), 0);
}

struct CodingCase {
    const char* in;
    unsigned inLen;
    const char* out;
    unsigned outLen;
};

TEST_F(IStringC, B2cTable) {
    // Bits are grouped by 8 from the right, the leftmost group taking the rest, so "1" gives 0x01
    // and nine digits give 0x01 0x01; any character other than '0' or '1', even a blank, makes the
    // result empty.
    const CodingCase cases[] = {
        {"01000001", 8, "A", 1},
        {"1", 1, "\x01", 1},
        {"100000001", 9, "\x01\x01", 2},
        {"0100000101000010", 16, "AB", 2},
        {"", 0, "", 0},
        {"012", 3, "", 0},
        {"0100 0001", 9, "", 0},
        {"11111111", 8, "\xff", 1},
        {"0", 1, "\0", 1},
    };
    for (const CodingCase& c : cases) {
        IString s(c.in, c.inLen);
        EXPECT_EQ(str(IString::b2c(s)), std::string(c.out, c.outLen)) << c.in;
        EXPECT_EQ(str(s.b2c()), std::string(c.out, c.outLen)) << c.in;
    }
}

TEST_F(IStringC, C2bC2xX2c) {
    EXPECT_EQ(str(IString::c2b(IString("A"))), "01000001");
    // c2b writes 8 bits per byte and c2x two upper-case hex digits per byte; x2c accepts either
    // case and an odd count by reading the first digit alone, so "141" gives 0x01 then 'A'.
    EXPECT_EQ(str(IString::c2b(IString("\x01\xff", 2))), "0000000111111111");
    EXPECT_EQ(str(IString::c2b(IString())), "");
    EXPECT_EQ(str(IString::c2x(IString("\x01\xab\xff", 3))), "01ABFF");
    EXPECT_EQ(str(IString::c2x(IString("a\0", 2))), "6100");
    EXPECT_EQ(str(IString("AB").c2x()), "4142");
    EXPECT_EQ(str(IString::x2c(IString("4142"))), "AB");
    EXPECT_EQ(str(IString::x2c(IString("6a6B"))), "jk");
    EXPECT_EQ(str(IString::x2c(IString("141"))), "\x01"
                                                 "A");
    EXPECT_EQ(str(IString::x2c(IString("4G"))), "");
    EXPECT_EQ(str(IString::x2c(IString(""))), "");
    EXPECT_EQ(str(IString("00FF").x2c()), std::string("\0\xff", 2));
    // Round trips.
    IString all(nullptr, 256);
    for (unsigned i = 0; i < 256; ++i) {
        all[i + 1] = static_cast<char>(i);
    }
    EXPECT_EQ(IString::x2c(IString::c2x(all)), all);
    EXPECT_EQ(IString::b2c(IString::c2b(all)), all);
}

TEST_F(IStringC, C2dD2c) {
    // c2d reads the bytes as one unsigned big-endian number, so 0x01 0x00 is 256 and nine 0xff
    // bytes are 2^72 − 1, beyond 64 bits; empty text gives "0".
    EXPECT_EQ(str(IString::c2d(IString("\x01\x00", 2))), "256");
    EXPECT_EQ(str(IString::c2d(IString("A"))), "65");
    EXPECT_EQ(str(IString::c2d(IString())), "0");
    EXPECT_EQ(str(IString::c2d(IString("\xff\xff\xff\xff\xff\xff\xff\xff\xff", 9))),
              "4722366482869645213695");
    EXPECT_EQ(str(IString::d2c(IString("65"))), "A");
    // d2c writes the fewest bytes that hold the value, "0" giving one NUL byte; empty, negative or
    // non-digit text gives empty text. 16706 is 0x4142, that is "AB".
    EXPECT_EQ(str(IString::d2c(IString("256"))), std::string("\x01\x00", 2));
    EXPECT_EQ(str(IString::d2c(IString("0"))), std::string("\0", 1));
    EXPECT_EQ(str(IString::d2c(IString("4722366482869645213695"))),
              "\xff\xff\xff\xff\xff\xff\xff\xff\xff");
    EXPECT_EQ(str(IString::d2c(IString(""))), "");
    EXPECT_EQ(str(IString::d2c(IString("-1"))), "");
    EXPECT_EQ(str(IString::d2c(IString("12a"))), "");
    EXPECT_EQ(str(IString("16706").d2c()), "AB");
    EXPECT_EQ(str(IString("AB").c2d()), "16706");
}

// ---- operators ----

TEST_F(IStringC, Concatenation) {
    IString a("ab");
    EXPECT_EQ(str(a + IString("cd")), "abcd");
    EXPECT_EQ(str(a + "cd"), "abcd");
    EXPECT_EQ(str("cd" + a), "cdab");
    EXPECT_EQ(str(a + 'c'), "abc");
    EXPECT_EQ(str('c' + a), "cab");
    EXPECT_EQ(str(a + static_cast<const char*>(nullptr)), "ab");
    a += "c";
    a += IString("d");
    a += 'e';
    // Appending a string to itself doubles "abcde".
    a += a;
    EXPECT_EQ(str(a), "abcdeabcde");
}

TEST_F(IStringC, BitOperators) {
    IString a("\x0f\xf0\xff", 3), b("\xff\x0f", 2);
    // Bytes combine pairwise and the result is as long as the longer operand, whose extra bytes
    // pass through: 0x0f & 0xff = 0x0f, 0xf0 & 0x0f = 0x00, and the third 0xff comes from a alone.
    EXPECT_EQ(str(a & b), std::string("\x0f\x00\xff", 3));
    EXPECT_EQ(str(a | b), std::string("\xff\xff\xff", 3));
    EXPECT_EQ(str(a ^ b), std::string("\xf0\xff\xff", 3));
    EXPECT_EQ(str(b & a), std::string("\x0f\x00\xff", 3));
    EXPECT_EQ(str(b ^ a), std::string("\xf0\xff\xff", 3));
    EXPECT_EQ(str(~IString("\x0f\x00", 2)), std::string("\xf0\xff", 2));
    // OR with a blank (0x20) turns 'A' into 'a', AND with 0xdf turns 'a' into 'A', and XOR with a
    // blank flips the case.
    EXPECT_EQ(str(IString("a") | " "), "a");
    EXPECT_EQ(str("A" | IString(" ")), "a");
    EXPECT_EQ(str(IString("a") & "\xdf"), "A");
    EXPECT_EQ(str("a" & IString("\xdf")), "A");
    EXPECT_EQ(str(IString("a") ^ " "), "A");
    EXPECT_EQ(str("a" ^ IString(" ")), "A");
    IString c("ab");
    c &= IString("\xdf\xdf");
    EXPECT_EQ(str(c), "AB");
    c |= "  ";
    EXPECT_EQ(str(c), "ab");
    c ^= "  ";
    EXPECT_EQ(str(c), "AB");
    // "AB" & "\xdf" keeps 'A' and passes 'B' through from the longer side; empty operands change
    // nothing.
    c &= "\xdf";
    c |= IString("");
    c ^= IString("");
    EXPECT_EQ(str(c), "AB");
    EXPECT_EQ((IString() & IString()).contents(), IString::nullBuffer());
    EXPECT_EQ(str(~IString()), "");
}

struct CompareCase {
    const char* a;
    const char* b;
    IString::Comparison expected;
};

TEST_F(IStringC, ComparisonTable) {
    // With internationalisation off, comparison is by unsigned byte value with a prefix first, so
    // 0x80 sorts after 'a' and 'B' (0x42) before 'a' (0x61). Every relational operator, with a
    // char pointer on either side, must agree with compare.
    const CompareCase cases[] = {
        {"abc", "abc", IString::equal},      {"abc", "abd", IString::lessThan},
        {"b", "aa", IString::greaterThan},   {"ab", "abc", IString::lessThan},
        {"abc", "ab", IString::greaterThan}, {"", "a", IString::lessThan},
        {"a", "", IString::greaterThan},     {"", "", IString::equal},
        {"\x80", "a", IString::greaterThan}, {"B", "a", IString::lessThan},
    };
    for (const CompareCase& c : cases) {
        EXPECT_EQ(IString(c.a).compare(IString(c.b)), c.expected) << c.a << " ? " << c.b;
        EXPECT_EQ(IString(c.a).compare(c.b), c.expected) << c.a << " ? " << c.b;
        EXPECT_EQ(IString(c.a) == IString(c.b), c.expected == IString::equal);
        EXPECT_EQ(IString(c.a) != c.b, c.expected != IString::equal);
        EXPECT_EQ(c.a < IString(c.b), c.expected == IString::lessThan);
        EXPECT_EQ(IString(c.a) <= IString(c.b), c.expected != IString::greaterThan);
        EXPECT_EQ(IString(c.a) > c.b, c.expected == IString::greaterThan);
        EXPECT_EQ(c.a >= IString(c.b), c.expected != IString::lessThan);
    }
    IString s("x");
    EXPECT_EQ(s.compare(s), IString::equal);
    // A buffer compared with a null pointer is greater, and an embedded NUL is compared as an
    // ordinary byte.
    EXPECT_EQ(s.buffer()->compare(nullptr), IString::greaterThan);
    EXPECT_TRUE(IString("a\0b", 3) < IString("a\0c", 3));
    EXPECT_TRUE(s == "x");
    EXPECT_TRUE("x" == s);
    EXPECT_FALSE("y" == s);
}

TEST_F(IStringC, I18NCollationInTheSingleByteBuffer) {
    // A single-byte locale with a real collation (new buffers stay IBuffer).
    ScopedLocale latin("en_US.ISO-8859-1");
    ASSERT_TRUE(latin.ok()) << "locale en_US.ISO-8859-1 missing: run scripts/setup.sh";
    IString upperB("B"), lowerA("a");
    EXPECT_STREQ(upperB.buffer()->className(), "IBuffer");
    // With the switch off these strings compare by byte value; switched on, compare follows the
    // locale's collation, putting 'a' before 'B'.
    IString::disableInternationalization();
    EXPECT_EQ(upperB.compare(lowerA), IString::lessThan); // byte order: 'B' < 'a'
    IString::enableInternationalization(true);
    EXPECT_EQ(upperB.compare(lowerA), IString::greaterThan); // collation: a < B
    EXPECT_TRUE(IString("b") > IString("A"));
    EXPECT_EQ(IString("ab").compare(IString("abc")), IString::lessThan);
}

// ---- switches ----

TEST_F(IStringC, EnableAndDisableInternationalization) {
    // No argument means on and false means off; enabling also sets gI18N_InitDone.
    IString::enableInternationalization(true);
    EXPECT_TRUE(IString::isInternationalized());
    EXPECT_TRUE(gI18N_InitDone);
    IString::disableInternationalization();
    EXPECT_FALSE(IString::isInternationalized());
    IString::enableInternationalization();
    EXPECT_TRUE(IString::isInternationalized());
    IString::enableInternationalization(false);
    EXPECT_FALSE(IString::isInternationalized());
}

// The switch reads "VOPRA_I18N" on first query: each value in a fresh process.
struct EnvCase {
    const char* value; // null: unset
    bool on;
};

class I18NEnvironment : public ::testing::TestWithParam<EnvCase> {};

TEST_P(I18NEnvironment, FirstQueryReadsTheVariable) {
    // The threadsafe style runs each child as a fresh run of the test program, so the environment
    // change cannot leak into other tests.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child sets or clears VOPRA_I18N, clears gI18N_InitDone to force a first read, and asks
    // twice; exit 0 means both answers match and the flag is set, and std::_Exit skips destructors
    // and exit handlers.
    const EnvCase c = GetParam();
    EXPECT_EXIT(
        {
            if (c.value != nullptr) {
                setenv("VOPRA_I18N", c.value, 1);
            } else {
                unsetenv("VOPRA_I18N");
            }
            gI18N_InitDone = false;
            bool on = IString::isInternationalized();
            bool again = IString::isInternationalized();
            std::_Exit(on == c.on && again == c.on && gI18N_InitDone ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Only "on" in any mix of case switches on; a longer word, a prefix, an empty value or no variable
// leaves it off.
INSTANTIATE_TEST_SUITE_P(Values, I18NEnvironment,
                         ::testing::Values(EnvCase{"ON", true}, EnvCase{"on", true},
                                           EnvCase{"oN", true}, EnvCase{"On", true},
                                           EnvCase{"ONX", false}, EnvCase{"OFF", false},
                                           EnvCase{"", false}, EnvCase{"O", false},
                                           EnvCase{nullptr, false}));

TEST(IStringI18NCollation, LowerCaseOnSwitchesToTheLocaleCollation) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // With "on" set before the first query, the new strings follow the locale's collation, so "B"
    // is greater than "a"; exit code 2 marks a missing locale, apart from a failed check.
    EXPECT_EXIT(
        {
            setenv("VOPRA_I18N", "on", 1);
            gI18N_InitDone = false;
            if (std::setlocale(LC_ALL, "en_US.ISO-8859-1") == nullptr) {
                std::_Exit(2);
            }
            bool ok = IString("B").compare(IString("a")) == IString::greaterThan;
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
    // "onn" is not accepted, so comparison stays in byte order and "B" is less than "a".
    EXPECT_EXIT(
        {
            setenv("VOPRA_I18N", "onn", 1);
            gI18N_InitDone = false;
            if (std::setlocale(LC_ALL, "en_US.ISO-8859-1") == nullptr) {
                std::_Exit(2);
            }
            bool ok = IString("B").compare(IString("a")) == IString::lessThan;
            std::_Exit(ok ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---- size overflow ----

TEST_F(IStringC, SizeOverflowRaisesMessage51) {
    try {
        // This overflow is raised where the buffer is allocated, so its one location is
        // src/ibuffer0.cpp, while the index error came from src/istring5.cpp.
        IString s(nullptr, 0xFFFFFFEFu);
        FAIL() << "no exception";
    } catch (const IInvalidRequest& e) {
        EXPECT_EQ(e.errorId(), 51u);
        EXPECT_TRUE(e.isRecoverable());
        EXPECT_STREQ(e.errorCodeGroup(), IException::baseLibrary);
        ASSERT_EQ(e.locationCount(), 1u);
        EXPECT_STREQ(e.locationAtIndex(0)->fileName(), "src/ibuffer0.cpp");
    }
    EXPECT_THROW(IString(nullptr, 0xFFFFFFFFu), IInvalidRequest);
    // Sums that wrap past 32 bits.
    EXPECT_THROW(IString(nullptr, 0x80000000u, nullptr, 0x80000000u), IInvalidRequest);
    // 1 + 0xFFFFFFFF wraps to 0 in 32 bits and must still be refused; the next line wraps to 1.
    EXPECT_THROW(IString("a", 1, nullptr, 0xFFFFFFFFu), IInvalidRequest);
    EXPECT_THROW(IString("a", 1, nullptr, 0x7FFFFFFFu, nullptr, 0x80000001u), IInvalidRequest);
    // Sums that do not wrap but are too long.
    EXPECT_THROW(IString(nullptr, 0x7FFFFFF8u, nullptr, 0x7FFFFFF8u), IInvalidRequest);
    // Failed insert and overlay calls at huge positions must leave "abc" untouched, as the last
    // check confirms.
    IString big("abc");
    EXPECT_THROW(big.insert("x", 0xFFFFFFF0u), IInvalidRequest);
    EXPECT_THROW(big.overlayWith("x", 0xFFFFFFF0u), IInvalidRequest);
    EXPECT_THROW(big.overlayWith("xy", UINT_MAX), IInvalidRequest);
    EXPECT_EQ(str(big), "abc");
}

TEST_F(IStringC, OverflowIsLoggedBeforeItIsThrown) {
    ScopedSink local;
    EXPECT_THROW(IString(nullptr, 0xFFFFFFF0u), IInvalidRequest);
    EXPECT_EQ(local.sink.logged, 1);
    ASSERT_GE(local.sink.lines.size(), 4u);
    // The first line carries the exception name, function, file and line; the next three give the
    // id 51, the library's group name and the text heading.
    EXPECT_EQ(local.sink.lines[0].rfind("IInvalidRequest exception thrown.\n  function: ", 0), 0u);
    EXPECT_NE(local.sink.lines[0].find("\n  file: src/ibuffer0.cpp\n  line: "), std::string::npos);
    EXPECT_EQ(local.sink.lines[1], "   Error Id is 51");
    EXPECT_EQ(local.sink.lines[2], "   Error Code group is PXA Class Library");
    EXPECT_EQ(local.sink.lines[3], "   Exception text is:");
}

// ---- bad input ----

TEST_F(IStringC, NullPointersAreEmptyTexts) {
    const char* np = nullptr;
    IString s("abc");
    // A null pointer acts as empty text: searches for it find nothing, yet indexOfAnyBut gives 1
    // and lastIndexOfAnyBut 3, since every character lies outside an empty set.
    EXPECT_EQ(s.indexOf(np), 0u);
    EXPECT_EQ(s.lastIndexOf(np), 0u);
    EXPECT_EQ(s.indexOfAnyOf(np), 0u);
    EXPECT_EQ(s.indexOfAnyBut(np), 1u);
    EXPECT_EQ(s.lastIndexOfAnyOf(np), 0u);
    EXPECT_EQ(s.lastIndexOfAnyBut(np), 3u);
    EXPECT_EQ(s.occurrencesOf(np), 0u);
    EXPECT_FALSE(s.isLike(np));
    EXPECT_FALSE(s.isAbbrevFor(np));
    EXPECT_EQ(str(IString(s).insert(np, 1)), "abc");
    EXPECT_EQ(str(IString(s).change(np, np)), "abc");
    // A null replacement deletes the match, and a null output table makes translate map 'b' to the
    // blank pad.
    EXPECT_EQ(str(IString(s).change("b", np)), "ac");
    EXPECT_EQ(str(IString(s).overlayWith(np, 2)), "abc");
    EXPECT_EQ(str(IString(s).strip(np)), "abc");
    EXPECT_EQ(str(IString(s).stripLeading(np)), "abc");
    EXPECT_EQ(str(IString(s).stripTrailing(np)), "abc");
    EXPECT_EQ(str(IString(s).translate(np, np)), "abc");
    EXPECT_EQ(str(IString(s).translate("b", np)), "a c");
    EXPECT_EQ(str(s + np), "abc");
    EXPECT_EQ(str(np + s), "abc");
    EXPECT_EQ(str(IString(s) += np), "abc");
    EXPECT_EQ(str(s & np), "abc");
    EXPECT_EQ(str(np | s), "abc");
    EXPECT_EQ(str(s ^ np), "abc");
    EXPECT_EQ(s.compare(np), IString::greaterThan);
    EXPECT_TRUE(IString() == np);
    EXPECT_TRUE(np < s);
    EXPECT_EQ(str(IString(static_cast<const unsigned char*>(nullptr))), "");
    EXPECT_EQ(str(IString(static_cast<const signed char*>(nullptr))), "");
    // An IStringTest without a function matches nothing, so indexOf gives 0 and indexOfAnyBut the
    // first position.
    IStringTest none(static_cast<IStringTest::CFunction*>(nullptr));
    EXPECT_FALSE(none.test('a'));
    EXPECT_EQ(s.indexOf(none), 0u);
    EXPECT_EQ(s.indexOfAnyBut(none), 1u);
}

TEST_F(IStringC, ExtremePositionsAreClipped) {
    // For each start below, results stay within the 3-character text, subString of length 2 is
    // padded to 2, and change keeps the length 3.
    const unsigned far[] = {0u, 4u, 1000u, 0x7FFFFFFFu, 0xFFFFFFEEu, UINT_MAX};
    for (unsigned pos : far) {
        IString s("abc");
        EXPECT_LE(s.indexOf("a", pos), 3u);
        EXPECT_LE(s.indexOf('c', pos), 3u);
        EXPECT_LE(s.lastIndexOf("bc", pos), 3u);
        EXPECT_LE(s.indexOfAnyOf("abc", pos), 3u);
        EXPECT_LE(s.indexOfAnyBut("x", pos), 3u);
        EXPECT_LE(s.lastIndexOfAnyOf("abc", pos), 3u);
        EXPECT_LE(s.lastIndexOfAnyBut("x", pos), 3u);
        EXPECT_LE(s.occurrencesOf("a", pos), 1u);
        EXPECT_LE(s.subString(pos).length(), 3u);
        EXPECT_EQ(s.subString(pos, 2).length(), 2u);
        EXPECT_EQ(s.charType(pos), IStringEnum::SBCS);
        IString r(s);
        r.remove(pos, UINT_MAX);
        EXPECT_LE(r.length(), 3u);
        IString c(s);
        c.change("a", "b", pos);
        EXPECT_EQ(c.length(), 3u);
    }
    IString s("abc");
    EXPECT_EQ(s.lastIndexOf("c", UINT_MAX), 3u);
    EXPECT_EQ(s.indexOf("a", UINT_MAX), 0u);
    EXPECT_EQ(str(IString(s).remove(2, UINT_MAX)), "a");
    EXPECT_EQ(str(IString(s).insert("x", 5)), "abc  x");
    // Insert at 5 pads two blanks, but at UINT_MAX the padded length cannot be held and
    // IInvalidRequest is raised.
    EXPECT_THROW(IString(s).insert("x", UINT_MAX), IInvalidRequest);
    EXPECT_THROW(IString(s).overlayWith("x", 0xFFFFFFEFu), IInvalidRequest);
}

// ---- debug ----

TEST_F(IStringC, DebugTexts) {
    IString shortText("hello");
    char expected[200];
    // Buffer debug text gives address, reference count, length and data; up to 23 bytes are shown
    // whole.
    std::snprintf(expected, sizeof expected, "IBuffer(@%p,refs=1,len=5,data=[hello])",
                  static_cast<void*>(shortText.buffer()));
    EXPECT_EQ(str(shortText.buffer()->asDebugInfo()), expected);
    // From 24 bytes on only the first 10 and last 10 bytes are shown around "...", and the copy
    // raises refs to 2.
    IString longText("0123456789abcdefghijklmnopqrstuvwxyz"); // 36 bytes
    IString copy(longText);
    std::snprintf(expected, sizeof expected,
                  "IBuffer(@%p,refs=2,len=36,data=[0123456789...qrstuvwxyz])",
                  static_cast<void*>(longText.buffer()));
    EXPECT_EQ(str(longText.buffer()->asDebugInfo()), expected);
    IString exactly23("abcdefghijklmnopqrstuvw");
    EXPECT_NE(str(exactly23.buffer()->asDebugInfo()).find("data=[abcdefghijklmnopqrstuvw])"),
              std::string::npos);
    IString exactly24("abcdefghijklmnopqrstuvwx");
    EXPECT_NE(str(exactly24.buffer()->asDebugInfo()).find("data=[abcdefghij...opqrstuvwx])"),
              std::string::npos);
    char head[100];
    // IString's debug text wraps its buffer's debug text after its own address and "pBuffer->".
    std::snprintf(head, sizeof head, "IString(@%p,pBuffer->", static_cast<void*>(&shortText));
    std::snprintf(expected, sizeof expected, "%sIBuffer(@%p,refs=1,len=5,data=[hello]))", head,
                  static_cast<void*>(shortText.buffer()));
    EXPECT_EQ(str(shortText.asDebugInfo()), expected);
}

TEST_F(IStringC, StreamOutput) {
    // Output writes all length bytes, the embedded NUL included.
    std::ostringstream os;
    os << IString("a\0b", 3);
    EXPECT_EQ(os.str(), std::string("a\0b", 3));
}

} // namespace
