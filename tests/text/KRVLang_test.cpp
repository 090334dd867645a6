// Language tables and the mapping of product locale names to installed locales.
#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <cstring>
#include <langinfo.h>
#include <locale.h>
#include <string>
#include <wchar.h>

#include "support/TextBytes.h"
#include "text/KRVLang.h"
#include "text/KrvPlat_Converter.h"
#include "text/KRVString.h"

namespace {

using zrdktest::str;

// newlocale with a null base builds a fresh locale object, freed at once; the result only tells
// whether glibc accepts the name for all categories.
bool installed(const char* name) {
    locale_t l = newlocale(LC_ALL_MASK, name, static_cast<locale_t>(nullptr));
    if (l)
        freelocale(l);
    return l != nullptr;
}

// rc starts at 7 so each call must write 0. Lookups are exact: any name missing from the table,
// including lower-case, empty or trailing-blank forms, falls back to EN_US without an error code.
TEST(KRVLang, LanguageVersions) {
    struct Row {
        const char* locale;
        const char* nlv;
    } rows[] = {
        {"JA_JP", "JA_JP"}, {"TR_TR", "TR_TR"},
        {"IT_CH", "IT_CH"}, {"ja_JP", "EN_US"}, // lookups are case-sensitive
        {"", "EN_US"},      {"JA_JP ", "EN_US"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.locale);
        int rc = 7;
        EXPECT_EQ(str(KRVLang::getKRNLVFromServer(KRVString(r.locale), rc)), r.nlv);
        EXPECT_EQ(rc, 0);
        rc = 7;
        EXPECT_EQ(str(KRVLang::getKrvNLVFromServer(KRVString(r.locale), rc)), r.nlv);
        EXPECT_EQ(rc, 0);
    }
}

// Code pages are matched as exact text; an unknown one gives an empty name and rc -1.
TEST(KRVLang, CharSetFromCodePage) {
    struct Row {
        const char* codePage;
        const char* charSet;
        int rc;
    } rows[] = {
        {"932", "SHIFT_JIS", 0},
        {"1381", "GB2312", 0},
        {"936", "GB2312", 0},
        {"1254", "WINDOWS-1254", 0},
        {"37", "", -1},
        {"0932", "", -1}, // exact text, not a number
        {"", "", -1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.codePage);
        int rc = 7;
        EXPECT_EQ(str(KRVLang::getCharSetFromCodePage(KRVString(r.codePage), rc)), r.charSet);
        EXPECT_EQ(rc, r.rc);
    }
}

TEST(KRVLang, TablesEndWithANullRow) {
    // KRV_LANG_ROWS counts the real rows; the entry at that index is the null row that the locale
    // loops in these tests stop at.
    EXPECT_EQ(LangLocaleArray[KRV_LANG_ROWS].locale, nullptr);
    EXPECT_STREQ(LangLocaleArray[KRV_LANG_ROWS - 1].locale, "TR_TR");
    EXPECT_EQ(CodePageArray[KRV_CODEPAGE_ROWS].codePage, nullptr);
    EXPECT_STREQ(CodePageArray[KRV_CODEPAGE_ROWS - 1].codePage, "1254");
}

class PlatformLocale : public ::testing::Test {
protected:
    // The string setlocale returns may be overwritten by later calls, so it is copied into saved
    // before the test changes the locale.
    void SetUp() override { saved = std::setlocale(LC_ALL, nullptr); }
    void TearDown() override { std::setlocale(LC_ALL, saved.c_str()); }
    std::string saved;
};

TEST_F(PlatformLocale, ChoosesTheLocaleWhoseCodeSetTheConvertersProduce) {
    ASSERT_TRUE(installed("ja_JP.EUC-JP")) << "run scripts/setup.sh";
    ASSERT_TRUE(installed("en_US.ISO-8859-1")) << "run scripts/setup.sh";
    EXPECT_EQ(str(KRVLang::getPlatformLocale(KRVString("JA_JP"))), "ja_JP.EUC-JP");
    EXPECT_EQ(str(KRVLang::getPlatformLocale(KRVString("EN_US"))), "en_US.ISO-8859-1");

    // Text converted for JA_JP is valid multibyte text in the locale chosen for it.
    ASSERT_NE(KRVLang::setPlatformLocale(LC_ALL, "JA_JP"), nullptr);
    EXPECT_STREQ(nl_langinfo(CODESET), "EUC-JP");
    EXPECT_GE(MB_CUR_MAX, 2u);
    KrvPlat_Converter conv("PXA-932", "unicode");
    std::u16string u = u"\u65E5\u672C\u8A9E";
    // The 6 bytes are the three UTF-16 units in host order.
    KRVString in(reinterpret_cast<const char*>(u.data()), 6), out;
    int rc = 0;
    ASSERT_EQ(conv.Convert(in, out, rc), 0);
    // With a null target mbstowcs only counts characters, so 3 comes out only if every multibyte
    // sequence decodes in the locale set above.
    EXPECT_EQ(mbstowcs(nullptr, static_cast<char*>(out), 0), 3u);
}

TEST_F(PlatformLocale, EveryProductLocaleCanBeSet) {
    for (const KrvLangLocale* row = LangLocaleArray; row->locale; ++row) {
        SCOPED_TRACE(row->locale);
        // Each locale name in the table must map to an installed locale and be accepted by
        // setPlatformLocale.
        std::string name = str(KRVLang::getPlatformLocale(KRVString(row->locale)));
        EXPECT_TRUE(installed(name.c_str())) << name;
        EXPECT_NE(KRVLang::setPlatformLocale(LC_ALL, row->locale), nullptr);
    }
}

TEST_F(PlatformLocale, OtherNamesPassUnchanged) {
    for (const char* name : {"C", "ja_JP.eucjp", "ja_JP", "BOGUS_XX"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(str(KRVLang::getPlatformLocale(KRVString(name))), name);
    }
    EXPECT_EQ(KRVLang::setPlatformLocale(LC_ALL, "BOGUS_XX"), nullptr);
    // A saved setlocale result restores as it was saved.
    ASSERT_NE(KRVLang::setPlatformLocale(LC_ALL, "JA_JP"), nullptr);
    // A null name queries the current setting, as setlocale does; the string is copied before the
    // C locale replaces it.
    std::string savedNow = KRVLang::setPlatformLocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    ASSERT_NE(KRVLang::setPlatformLocale(LC_ALL, savedNow.c_str()), nullptr);
    EXPECT_EQ(std::string(std::setlocale(LC_ALL, nullptr)), savedNow);
}

} // namespace
