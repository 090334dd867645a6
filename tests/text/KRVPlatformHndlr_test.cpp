// Tests of KRVPlatformHndlr: the growth step and the shift-in / shift-out
// word scan.
#include <gtest/gtest.h>

#include <string>

#include "text/KRVPlatformHndlr.h"
#include "text/KRVString.h"

namespace {

TEST(KRVPlatformHndlr, GrowthStepIs32TimesCountCappedAt1024) {
    KRVString s;
    for (unsigned k = 1; k <= 40; ++k)
        EXPECT_EQ(KRVPlatformHndlr::calculateIncrmnt(s), k * 32 < 1024 ? k * 32 : 1024u) << k;
    // The count lives in the string: its next growth uses the capped step.
    s += "twenty bytes of text";
    EXPECT_EQ(s.capacity(), 1024u);
}

TEST(KRVPlatformHndlr, WordScanKeepsDoubleByteRunsInTheWord) {
    struct Case {
        std::string text;
        unsigned pos;
        unsigned expected;
    } cases[] = {
        {"abc def", 0, 3},
        {"abc def", 3, 3}, // at white space: no move
        {"abc", 3, 3},     // at the length: no move
        {"ab\x0F \x0E"
         "c d",
         0, 6},
        {"\x0F  ", 0, 3},                 // unterminated run: to the length
        {"a\x0F\x0E b", 0, 3},            // empty run
        {"\x0Fx \x0E\x0F y\x0E z", 0, 8}, // two runs in one word
        {"a\x0E b", 0, 2},                // a lone shift-out is an ordinary byte
        {std::string("a\0b c", 5), 0, 3}, // NUL is not white space
        {"x\tz", 0, 1},
    };
    for (const Case& c : cases) {
        KRVString s(c.text.data(), c.text.size());
        unsigned pos = c.pos;
        KRVPlatformHndlr::skipOverNonWhiteSpaces(s, pos);
        EXPECT_EQ(pos, c.expected) << "row starting at " << c.pos << " of " << c.text;
    }
}

TEST(KRVPlatformHndlr, AdvanceBeyondShiftInStopsAfterShiftOutOrAtLength) {
    struct Case {
        const char* text;
        unsigned pos;
        unsigned expected;
    } cases[] = {
        {"\x0F"
         "ab\x0E"
         "cd",
         0, 4},
        {"x\x0F\x0E", 1, 3},
        {"\x0F"
         "ab",
         0, 3},
        {"ab", 2, 2}, // already at the length
    };
    for (const Case& c : cases) {
        KRVString s(c.text);
        unsigned pos = c.pos;
        KRVPlatformHndlr::advanceBeyondShiftIn(s, pos);
        EXPECT_EQ(pos, c.expected) << c.text;
    }
}

} // namespace
