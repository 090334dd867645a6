// Tests of the save request's value and origin rules with the real iconv
// converters of the two page code sets.
#include <gtest/gtest.h>

#include <string>

#include "cgi/KRSaveRules.h"
#include "diag/KrvCgiEnv.h"
#include "fs/KRVFactory.h"
#include "support/TextBytes.h"
#include "text/Converter.h"

namespace {

using zrdktest::kstr;

// Holds two converters, both from getTargetToUCS2Converter. Latin-1 is requested by its code
// "88591". The other uses the code page that getTargetCodePageFromLocale returns for "JA_JP".
struct Converters {
    ConverterPtr latin1 = getTargetToUCS2Converter(KRVString("88591"));
    ConverterPtr eucJp;
    Converters() {
        KRVString code;
        eucJp = getTargetToUCS2Converter(getTargetCodePageFromLocale(KRVString("JA_JP"), code));
    }
};

TEST(SaveValues, VerdictsInBothPageCodeSets) {
    Converters c;
    // Both converters must exist, because a null one would silently take the byte-per-character
    // path checked at the end.
    ASSERT_NE(c.latin1, nullptr);
    ASSERT_NE(c.eucJp, nullptr);
    struct Row {
        const char* what;
        std::string value;
        // The expected verdict for each code set. Where the two differ, byte decoding is what
        // decides.
        KrvValueVerdict latin1, eucJp;
    } rows[] = {
        {"plain", "as400.example:23", KRV_VALUE_OK, KRV_VALUE_OK},
        {"empty", "", KRV_VALUE_OK, KRV_VALUE_OK},
        {"CR", "a\rb", KRV_VALUE_CONTROL, KRV_VALUE_CONTROL},
        {"LF", "a\n", KRV_VALUE_CONTROL, KRV_VALUE_CONTROL},
        {"NUL", std::string("a\0b", 3), KRV_VALUE_CONTROL, KRV_VALUE_CONTROL},
        {"tab", "a\tb", KRV_VALUE_CONTROL, KRV_VALUE_CONTROL},
        {"DEL", "a\x7F", KRV_VALUE_CONTROL, KRV_VALUE_CONTROL},
        // 0x85 is NEL in both.
        {"C1", "a\x85", KRV_VALUE_CONTROL, KRV_VALUE_CONTROL},
        {"Latin-1 letter / kana", "\xA5\xDB", KRV_VALUE_OK, KRV_VALUE_OK},
        {"cut double byte", "ab\xA5", KRV_VALUE_OK, KRV_VALUE_UNREPRESENTABLE},
        {"4096 characters", std::string(4096, 'x'), KRV_VALUE_OK, KRV_VALUE_OK},
        {"4097 characters", std::string(4097, 'x'), KRV_VALUE_TOO_LONG, KRV_VALUE_TOO_LONG},
        // 4096 double-byte characters are 8192 bytes but 4096 characters.
        {"4096 kana",
         [] {
             std::string s;
             // Writes 4096 two-byte pairs, 8192 bytes in all. Latin-1 reads 8192 characters, over
             // the 4096 limit, so it gives TOO_LONG. The other code set reads 4096 characters,
             // exactly at the limit, so it gives OK.
             for (int i = 0; i < 4096; ++i)
                 s += "\xA5\xDB";
             return s;
         }(),
         KRV_VALUE_TOO_LONG, KRV_VALUE_OK},
        {"far too long", std::string(70000, 'x'), KRV_VALUE_TOO_LONG, KRV_VALUE_TOO_LONG},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The same bytes go through each converter. For example, "ab\xA5" is three characters in
        // Latin-1 but ends with an unfinished double-byte character in the other code set.
        EXPECT_EQ(checkSaveValue(kstr(r.value), c.latin1.get()), r.latin1);
        EXPECT_EQ(checkSaveValue(kstr(r.value), c.eucJp.get()), r.eucJp);
    }
    // Without a converter the bytes are the characters.
    EXPECT_EQ(checkSaveValue(kstr("a\x01"), nullptr), KRV_VALUE_CONTROL);
    // 4097 bytes are 4097 characters, one past the limit.
    EXPECT_EQ(checkSaveValue(kstr(std::string(4097, 'x')), nullptr), KRV_VALUE_TOO_LONG);
    EXPECT_EQ(checkSaveValue(kstr("ok"), nullptr), KRV_VALUE_OK);
}

TEST(SaveValues, TrimDropsOnlyBlanksAndTabsAround) {
    EXPECT_EQ(std::string(trimValue(kstr(" \ta b\t "))), "a b");
    // CR and LF are not trimmed; they stay so that checkSaveValue, shown above to return
    // KRV_VALUE_CONTROL for them, rejects the value.
    EXPECT_EQ(std::string(trimValue(kstr("\na\r"))), "\na\r");
    // A value of only blanks trims to empty, which the table above accepts.
    EXPECT_EQ(trimValue(kstr("   ")).length(), 0u);
}

TEST(SaveOrigin, SameHostOnly) {
    struct Row {
        const char *origin, *referer, *host;
        bool same;
    } rows[] = {
        {"http://krv.example", "", "krv.example", true},
        {"https://KRV.example", "", "krv.example", true},
        {"http://krv.example:80", "", "krv.example", true},
        {"https://krv.example:443", "", "krv.example:443", true},
        {"http://krv.example:8080", "", "krv.example:8080", true},
        {"http://krv.example:8080", "", "krv.example", false},
        {"http://krv.example", "", "krv.example:8080", false},
        {"http://evil.example", "http://krv.example/", "krv.example", false},
        {"", "http://krv.example/cgi-bin/zrdkmpgt?x", "krv.example", true},
        {"", "http://krv.example.evil/", "krv.example", false},
        {"", "http://krv.example@evil.example/", "krv.example", false},
        {"", "http://evil.example/?http://krv.example", "krv.example", false},
        {"null", "", "krv.example", false},
        {"", "/cgi-bin/zrdkmpgt", "krv.example", false},
        {"ftp://krv.example", "", "krv.example", false},
        {"", "", "krv.example", false},
        {"http://krv.example", "", "", false},
        {"http://[::1]:8080", "", "[::1]:8080", true},
        {"http://[::1]", "", "[::1]:80", true},
    };
    // Arguments are origin, referer, host. A non-empty Origin decides alone, as the evil-origin
    // row with a matching Referer shows. Ports 80 and 443 match a host without a port, and the
    // scheme's host part compares without regard to case.
    for (const Row& r : rows)
        EXPECT_EQ(isSameOrigin(r.origin, r.referer, r.host), r.same)
            << r.origin << " | " << r.referer << " | " << r.host;
}

TEST(SaveVersion, TextsDifferWithContentAndExistence) {
    EXPECT_EQ(fileVersionText("anything", false), "none");
    EXPECT_EQ(fileVersionText("", true), "vcbf29ce484222325-0");
    // An existing empty file and an absent file give different texts, so creating an empty file
    // counts as a change.
    EXPECT_NE(fileVersionText("", true), fileVersionText("", false));
    EXPECT_NE(fileVersionText("a: 1\n", true), fileVersionText("a: 2\n", true));
    // Equal content gives equal texts, so the comparison holds across separate calls.
    EXPECT_EQ(fileVersionText("a: 1\n", true), fileVersionText("a: 1\n", true));
}

} // namespace
