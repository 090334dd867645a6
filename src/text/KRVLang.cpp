// KRVLang: language and code-page tables, and product locale names mapped to
// installed locales.
#include "text/KRVLang.h"

#include <cctype>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <string>

#include "psa/KrvTrace.h"
#include "text/KrvCodeSetNames.h"

// findLocale scans these rows in order and stops at the all-null end row, so that row must stay
// last and KRV_LANG_ROWS must match the 28 rows above it; IT_IT and IT_CH share the language code
// "ITA".
const KrvLangLocale LangLocaleArray[KRV_LANG_ROWS + 1] = {
    {"NL_BE", "NLB", "NL_BE", "NL_BE", "ISO8859-1"},
    {"NL_NL", "NLD", "NL_NL", "NL_NL", "ISO8859-1"},
    {"FR_BE", "FRB", "FR_BE", "FR_BE", "ISO8859-1"},
    {"FR_CA", "FRC", "FR_CA", "FR_CA", "ISO8859-1"},
    {"FR_FR", "FRA", "FR_FR", "FR_FR", "ISO8859-1"},
    {"FR_CH", "FRS", "FR_CH", "FR_CH", "ISO8859-1"},
    {"PT_BR", "PTB", "PT_BR", "PT_BR", "ISO8859-1"},
    {"PT_PT", "PTG", "PT_PT", "PT_PT", "ISO8859-1"},
    {"CS_CZ", "CSY", "CS_CZ", "CS_CZ", "ISO8859-2"},
    {"DA_DK", "DAN", "DA_DK", "DA_DK", "ISO8859-1"},
    {"EN_US", "ENU", "EN_US", "EN_US", "ISO8859-1"},
    {"FI_FI", "FIN", "FI_FI", "FI_FI", "ISO8859-1"},
    {"DE_DE", "DEU", "DE_DE", "DE_DE", "ISO8859-1"},
    {"DE_CH", "DES", "DE_CH", "DE_CH", "ISO8859-1"},
    {"EL_GR", "ELL", "EL_GR", "EL_GR", "ISO8859-7"},
    {"HU_HU", "HUN", "HU_HU", "HU_HU", "ISO8859-2"},
    {"IT_IT", "ITA", "IT_IT", "IT_IT", "ISO8859-1"},
    {"IT_CH", "ITA", "IT_CH", "IT_CH", "ISO8859-1"},
    {"JA_JP", "JPN", "JA_JP", "JA_JP", "PXA-932"},
    {"KO_KR", "KOR", "KO_KR", "KO_KR", "PXA-eucKR"},
    {"NO_NO", "NON", "NO_NO", "NO_NO", "ISO8859-1"},
    {"PL_PL", "PLK", "PL_PL", "PL_PL", "ISO8859-2"},
    {"RU_RU", "RUS", "RU_RU", "RU_RU", "ISO8859-5"},
    {"ZH_CN", "CHS", "ZH_CN", "ZH_CN", "GBK"},
    {"ES_ES", "ESP", "ES_ES", "ES_ES", "ISO8859-1"},
    {"SV_SE", "SVE", "SV_SE", "SV_SE", "ISO8859-1"},
    {"ZH_TW", "CHT", "ZH_TW", "ZH_TW", "big5"},
    {"TR_TR", "TRK", "TR_TR", "TR_TR", "ISO8859-9"},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// getCharSetFromCodePage stops at the null end row; code pages "1381" and "936" both give
// "GB2312".
const KrvCodePage CodePageArray[KRV_CODEPAGE_ROWS + 1] = {
    {"819", "ISO-8859-1"},    {"912", "ISO-8859-2"},    {"915", "ISO-8859-5"},
    {"813", "ISO-8859-7"},    {"920", "ISO-8859-9"},    {"932", "SHIFT_JIS"},
    {"949", "ISO-2022-KR"},   {"1381", "GB2312"},       {"936", "GB2312"},
    {"950", "BIG5"},          {"1250", "WINDOWS-1250"}, {"1251", "WINDOWS-1251"},
    {"1252", "WINDOWS-1252"}, {"1253", "WINDOWS-1253"}, {"1254", "WINDOWS-1254"},
    {nullptr, nullptr},
};

namespace {

// Linear scan that compares exact bytes and length through KRVString's operator== with a C string,
// so "ja_JP" or "JA_JP.UTF-8" finds no row and the first matching row wins.
const KrvLangLocale* findLocale(const KRVString& locale) {
    for (const KrvLangLocale* row = LangLocaleArray; row->locale; ++row)
        if (locale == row->locale)
            return row;
    return nullptr;
}

bool installed(const std::string& name) {
    // Only probes whether the name can be loaded; the locale is freed at once and the process
    // locale is left unchanged.
    locale_t l = newlocale(LC_ALL_MASK, name.c_str(), static_cast<locale_t>(nullptr));
    if (!l)
        return false;
    freelocale(l);
    return true;
}

// "JA_JP" -> "ja_JP"; Norwegian is installed as Bokmal.
std::string systemLangCountry(const char* productLocale) {
    // The table keeps "NO_NO", but the system name uses the Bokmal language code.
    if (std::strcmp(productLocale, "NO_NO") == 0)
        return "nb_NO";
    std::string s(productLocale);
    // When there is no underscore, u is npos and the whole name is lowercased; otherwise only the
    // part before the first '_' is, so "ZH_TW" becomes "zh_TW".
    size_t u = s.find('_');
    for (size_t i = 0; i < s.size() && i < u; ++i)
        s[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
    return s;
}

// For example, "JA_JP" becomes "ja_JP" plus the row's code-set name if that locale loads, else
// "ja_JP.UTF-8" if that loads, else "C". A name not in the table, such as "C" or an earlier
// setlocale result, is returned unchanged.
std::string platformLocale(const char* locale) {
    const KrvLangLocale* row = findLocale(KRVString(locale));
    if (!row)
        return locale;
    std::string base = systemLangCountry(row->locale);
    // A null code-set name skips the exact try and goes straight to UTF-8.
    if (const char* codeSet = krvLocaleCodeSetName(row->codeSet)) {
        std::string exact = base + "." + codeSet;
        if (installed(exact))
            return exact;
    }
    std::string utf8 = base + ".UTF-8";
    if (installed(utf8))
        return utf8;
    // "C" is the last choice because every C library provides it.
    return "C";
}

} // namespace

KRVString KRVLang::getKrvNLVFromServer(const KRVString& locale, int& rc) {
    KRV_TRACE(0x4D00);
    rc = 0;
    const KrvLangLocale* row = findLocale(locale);
    // An unknown locale still leaves rc at 0 and yields the "EN_US" version.
    return KRVString(row ? row->managerNLV : "EN_US");
}

KRVString KRVLang::getKRNLVFromServer(const KRVString& locale, int& rc) {
    KRV_TRACE(0x4D01);
    rc = 0;
    const KrvLangLocale* row = findLocale(locale);
    return KRVString(row ? row->stationNLV : "EN_US");
}

KRVString KRVLang::getCharSetFromCodePage(const KRVString& codePage, int& rc) {
    KRV_TRACE(0x4D02);
    // The first row whose number equals the text exactly wins; "0932" or " 932" does not match
    // "932".
    for (const KrvCodePage* row = CodePageArray; row->codePage; ++row) {
        if (codePage == row->codePage) {
            rc = 0;
            return KRVString(row->charSet);
        }
    }
    // An unknown code page is the only case here that sets a nonzero rc.
    rc = -1;
    return KRVString();
}

KRVString KRVLang::getLocaleStringFromLangCountry(const KRVString& langCountry, int& rc) {
    KRV_TRACE(0x4D03);
    rc = 0;
    return langCountry;
}

KRVString KRVLang::getLocaleStringFromServer(const KRVString& locale, int& rc) {
    KRV_TRACE(0x4D04);
    rc = 0;
    return locale;
}

KRVString KRVLang::getServerNLVFromLangId(const KRVString& /*langId*/, int& rc) {
    KRV_TRACE(0x4D05);
    rc = 0;
    return KRVString("0");
}

KRVString KRVLang::getPlatformLocale(const KRVString& locale) {
    KRV_TRACE(0x4D06);
    // The cast goes through KRVString's operator char*, which writes a terminating nul into the
    // string's spare byte before the name is read.
    std::string name = platformLocale(static_cast<char*>(locale));
    return KRVString(name.data(), static_cast<unsigned>(name.size()));
}

char* KRVLang::setPlatformLocale(int category, const char* locale) {
    KRV_TRACE(0x4D07);
    // A null locale is passed on unchanged, so the current setting is only queried.
    if (!locale)
        return std::setlocale(category, nullptr);
    std::string name = platformLocale(locale);
    // The mapped name goes into the trace before setlocale runs, so a null return can be matched
    // to the name that was tried.
    KRV_TRACE_POINT(0x4D07, 1);
    KRV_TRACE_TEXT(name.c_str());
    return std::setlocale(category, name.c_str());
}
