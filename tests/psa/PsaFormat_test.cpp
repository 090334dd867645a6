// Message formatting of the logging library: positional values, error numbers,
// malformed conversions, limits, catalog texts built with gencat.
#include "psa/psa.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Severity rows passed, with count 3, to every psaLogInitialize in this file. Only the row for
// severity 5 carries a text, and PrefixesNestingAndNewlineOption shows "SEV5: " leading a message
// of that severity.
const psaSeverity kSeverities[] = {
    {6, 6, nullptr, 0x1, 0},
    {3, 3, nullptr, 0x3, 1},
    {5, 5, "SEV5: ", 0x1, 1},
};

// Formats one definition through the array form, records a failure unless the result is PSA_OK,
// and returns the text up to its first NUL. The buffer is 100 bytes larger than PSA_FORMAT_BUFFER,
// so LimitsAndErrors can show that the length cap comes from the library rather than from this
// buffer.
std::string format(psaHandle* h, int index, const std::vector<psaValue>& values) {
    char buf[PSA_FORMAT_BUFFER + 100];
    int rc = psaNLSGetMessageV(h, index, buf, sizeof buf, static_cast<int>(values.size()),
                               values.data());
    EXPECT_EQ(rc, PSA_OK);
    return buf;
}

// Short builders for text and integer values, so that each row below fits on one line.
psaValue T(const char* s) {
    return psaValue::of(s);
}
psaValue I(long long v) {
    return psaValue::of(v);
}

TEST(PsaFormat, ConversionsTakeValuesAsData) {
    struct Row {
        const char* text;
        std::vector<psaValue> values;
        const char* expected;
    } rows[] = {
        {"File %1$s not found for %2$s", {T("a"), T("b")}, "File a not found for b\n"},
        {"%2$s-%1$s", {T("a"), T("b")}, "b-a\n"},
        {"%s and %s", {T("x"), T("y")}, "x and y\n"},
        // more conversions than values: the extra ones stay as text
        {"%1$s %3$s %s %s %s", {T("a"), T("b")}, "a %3$s a b %s\n"},
        {"%1$d/%2$5s|%1$-4d|", {I(42), T("ab")}, "42/   ab|42  |\n"},
        {"100%% sure", {}, "100% sure\n"},
        // malformed or unsupported conversions are copied, never interpreted
        {"%q %1$ %*d %1$n %", {T("v")}, "%q %1$ %*d %1$n %\n"},
        {"%99999d", {I(1)}, "%99999d\n"}, // width beyond the message buffer
        {"%1$.2s|%1$s", {T("abc")}, "ab|abc\n"},
        {"[%1$s]", {T(nullptr)}, "[]\n"},
        // a value is never scanned for conversions
        {"%1$s", {T("%2$s%n"), T("x")}, "%2$s%n\n"},
        // mismatched kinds are shown sensibly
        {"%1$s %2$d %3$x %4$lu",
         {I(7), T("xyz"), I(255), I(-1)},
         "7 xyz ff 18446744073709551615\n"},
        {"ends\n", {}, "ends\n"},
        {"", {}, "\n"},
    };
    // One definition per row, in row order, so row i is message index i; every row uses the same
    // flags and severity 3.
    std::vector<psaMsgDef> defs;
    for (const Row& r : rows)
        defs.push_back({0x1, 3, 1, 1, nullptr, r.text});
    psaHandle* h = nullptr;
    ASSERT_EQ(psaLogInitialize(&h, defs.data(), static_cast<int>(defs.size()), nullptr, nullptr,
                               kSeverities, 3),
              PSA_OK);
    // Unnumbered conversions take values from the first one on, whatever positional ones come
    // before them. In "%1$s %3$s %s %s %s" with a and b, %3$s has no value and stays as text,
    // while the three %s get a, b and then nothing. %4$lu with -1 gives 18446744073709551615, the
    // value read as a 64-bit unsigned number.
    for (size_t i = 0; i < std::size(rows); ++i) {
        // Names the failing row by its text in the test output.
        SCOPED_TRACE(rows[i].text);
        EXPECT_EQ(format(h, static_cast<int>(i), rows[i].values), rows[i].expected);
    }
}

TEST(PsaFormat, VariadicFormMatchesValues) {
    psaMsgDef def{0x1, 3, 1, 1, "", "%1$s=%2$d (%3$s)"};
    psaHandle* h = nullptr;
    ASSERT_EQ(psaLogInitialize(&h, &def, 1, nullptr, nullptr, kSeverities, 3), PSA_OK);
    char buf[64];
    char name[] = "key";
    // The variadic form takes a char array for the text conversion and an int for the integer one.
    // The third conversion gets no value and is copied unchanged.
    EXPECT_EQ(psaNLSGetMessage(h, 0, buf, sizeof buf, name, 5), PSA_OK);
    EXPECT_STREQ(buf, " key=5 (%3$s)\n"); // an empty prefix still adds its blank
}

TEST(PsaFormat, ErrorNumberConversionsTakeNoValue) {
    struct Row {
        const char* text;
        const char* expected;
    } rows[] = {
        {"open %m failed", "open  2  failed\n"},
        {"%1$s %2$m %3$s", "a  2  b\n"}, // positions above the removed one move down
        {"%3$s %2$y %1$s", "b  2  a\n"},
        {"%%m stays", "%m stays\n"},
    };
    // %m consumes no value, so in "%1$s %2$m %3$s" the third conversion reads value 2, b. The
    // expected texts show %2$y handled the same way.
    std::vector<psaMsgDef> defs;
    for (const Row& r : rows)
        defs.push_back({0x1, 3, 1, 1, nullptr, r.text});
    psaHandle* h = nullptr;
    ASSERT_EQ(psaLogInitialize(&h, defs.data(), static_cast<int>(defs.size()), nullptr, nullptr,
                               kSeverities, 3),
              PSA_OK);
    for (size_t i = 0; i < std::size(rows); ++i) {
        SCOPED_TRACE(rows[i].text);
        // errno is set before each call because the error number is read while the message is
        // formatted; ENOENT prints as 2, with a blank on either side.
        errno = ENOENT;
        EXPECT_EQ(format(h, static_cast<int>(i), {T("a"), T("b")}), rows[i].expected);
    }
}

TEST(PsaFormat, PrefixesNestingAndNewlineOption) {
    psaMsgDef defs[] = {
        {0x80000000u, 5, 1, 1, "PFX", "text"}, // severity prefix, then prefix and blank
        {0x1 | 0x100, 3, 1, 1, nullptr, "no end of line"},
        {0x1 | 0x40, 3, 1, 1, nullptr, "nested"},
    };
    psaHandle* h = nullptr;
    ASSERT_EQ(psaLogInitialize(&h, defs, 3, nullptr, nullptr, kSeverities, 3), PSA_OK);
    EXPECT_EQ(format(h, 0, {}), "SEV5: PFX text\n");
    EXPECT_EQ(format(h, 1, {}), "no end of line");
    // Nesting is set through psaSetNesting, not through the handle. Depth 2 puts four dots before
    // the name, as the expected text shows.
    psaSetNesting(2, "step");
    EXPECT_EQ(format(h, 2, {}), "....step: nested\n");
    // Resets the nesting so that later tests in the same process format without the dots.
    psaSetNesting(0, "");
}

TEST(PsaFormat, LimitsAndErrors) {
    std::string longText(5000, 'x');
    psaMsgDef defs[] = {{0x1, 3, 1, 1, nullptr, "abcdefghij"},
                        {0x1, 3, 1, 1, nullptr, longText.c_str()}};
    psaHandle* h = nullptr;
    ASSERT_EQ(psaLogInitialize(&h, defs, 2, nullptr, nullptr, kSeverities, 3), PSA_OK);

    // An 8-byte buffer keeps 7 characters and the NUL, so "abcdefghij" becomes "abcdefg" and the
    // call still returns PSA_OK.
    char small[8];
    EXPECT_EQ(psaNLSGetMessage(h, 0, small, sizeof small), PSA_OK);
    EXPECT_STREQ(small, "abcdefg");
    // The 5000-character text is cut to PSA_FORMAT_BUFFER - 1 characters, even though format
    // supplies 100 more bytes.
    EXPECT_EQ(format(h, 1, {}).size(), static_cast<size_t>(PSA_FORMAT_BUFFER - 1));

    // buf starts non-empty to show that a failing call clears it.
    char buf[32] = "old";
    EXPECT_EQ(psaNLSGetMessage(h, 2, buf, sizeof buf), PSA_ERR_INDEX); // index == count
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(psaNLSGetMessage(h, -1, buf, sizeof buf), PSA_ERR_INDEX);
    EXPECT_EQ(psaNLSGetMessage(nullptr, 0, buf, sizeof buf), PSA_ERR_INDEX);
    EXPECT_EQ(psaLogInfo(h, 2, nullptr), PSA_ERR_INDEX);

    // With nullptr and 0, psaNLSGetText returns the whole text. With a 4-byte buffer it keeps 3
    // characters and the NUL, and an out-of-range index gives nullptr.
    EXPECT_STREQ(psaNLSGetText(h, 0, nullptr, 0), "abcdefghij");
    EXPECT_STREQ(psaNLSGetText(h, 0, small, 4), "abc");
    EXPECT_EQ(psaNLSGetText(h, 2, nullptr, 0), nullptr);

    const psaSeverity bad[] = {{3, 3, nullptr, 0x3, 1}, {9, 9, nullptr, 0x3, 1}};
    // h2 starts non-null, pointing at h, to show that a failed initialize leaves the handle set to
    // nullptr. Here the second severity row, 9, makes it return PSA_ERR_LEVEL.
    psaHandle* h2 = reinterpret_cast<psaHandle*>(&h);
    EXPECT_EQ(psaLogInitialize(&h2, defs, 2, nullptr, nullptr, bad, 2), PSA_ERR_LEVEL);
    EXPECT_EQ(h2, nullptr);
}

// Catalog: set 1 holds texts for numbers 1 and 2; number 3 is missing, number 4 is empty.
TEST(PsaFormat, CatalogTextsReplaceDefaults) {
    zrdktest::TempDir dir;
    // The \\r\\n in the source reaches the catalog as the two characters backslash-r and
    // backslash-n. The expected text shows the library turning them into a carriage return and a
    // newline.
    ASSERT_TRUE(zrdktest::writeFile(dir / "m.msg", "$set 1\n"
                                                   "1 KRV7001: first %1$s\\r\\n\\r\\nsecond %2$s\n"
                                                   "2 catalog two\n"
                                                   "4 \n"));
    std::string cmd = "gencat " + (dir / "m.cat") + " " + (dir / "m.msg");
    ASSERT_EQ(std::system(cmd.c_str()), 0);

    // Only definition 0 takes its catalog text. Definition 1 has 0x80 set and keeps its default
    // even though the catalog holds number 2. Numbers 3 (absent) and 4 (empty) also fall back to
    // their defaults.
    psaMsgDef defs[] = {
        {0x80000000u, 3, 1, 1, "", "default one"},
        {0x1 | 0x80, 3, 1, 2, nullptr, "default two"}, // keeps its default
        {0x80000000u, 3, 1, 3, nullptr, "default three"},
        {0x80000000u, 3, 1, 4, nullptr, "default four"},
    };
    std::string catalog = dir / "m.cat";
    psaLogConfig cfg{catalog.c_str(), 0, 0, "", 0, 0, nullptr, 0};
    psaHandle* h = nullptr;
    ASSERT_EQ(psaLogInitialize(&h, defs, 4, &cfg, nullptr, kSeverities, 3), PSA_OK);
    // The empty prefix still adds the leading blank before the catalog text.
    EXPECT_EQ(format(h, 0, {T("A"), T("B")}), " KRV7001: first A\r\n\r\nsecond B\n");
    EXPECT_STREQ(psaNLSGetText(h, 1, nullptr, 0), "default two");
    EXPECT_STREQ(psaNLSGetText(h, 2, nullptr, 0), "default three");
    EXPECT_STREQ(psaNLSGetText(h, 3, nullptr, 0), "default four");
    EXPECT_STREQ(defs[0].text, "default one"); // the caller's table is not changed

    std::string missing = dir / "none.cat";
    cfg.catalog = missing.c_str();
    // Reinitializing the same handle with a catalog that does not exist still returns PSA_OK and
    // falls back to the default texts.
    ASSERT_EQ(psaLogInitialize(&h, defs, 4, &cfg, nullptr, kSeverities, 3), PSA_OK);
    EXPECT_STREQ(psaNLSGetText(h, 0, nullptr, 0), "default one");
}

} // namespace
