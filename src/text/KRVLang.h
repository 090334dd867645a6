// KRVLang: the language and code-page tables, and the one mapping from the
// product's locale names ("JA_JP") to locales installed on this system.
#pragma once

#include "text/KRVString.h"

// One row of the language table; the end row is all null.
struct KrvLangLocale {
    const char* locale;     // product locale, "JA_JP"
    const char* langCode;   // three-letter language code, "JPN"
    const char* managerNLV; // manager language version
    const char* stationNLV; // station language version
    const char* codeSet;    // product code-set name, "PXA-932" (see KrvCodeSetNames.h)
};

// One row of the code-page table; the end row is all null.
struct KrvCodePage {
    const char* codePage; // code page number as text, "932"
    const char* charSet;  // character-set name for HTTP, "SHIFT_JIS"
};

inline constexpr int KRV_LANG_ROWS = 28;
inline constexpr int KRV_CODEPAGE_ROWS = 15;
// 28 rows and the end row.
extern const KrvLangLocale LangLocaleArray[KRV_LANG_ROWS + 1];
// 15 rows and the end row.
extern const KrvCodePage CodePageArray[KRV_CODEPAGE_ROWS + 1];

// Lookups compare exactly (case-sensitive) and take the first matching row.
class KRVLang {
public:
    // Manager language version of the row whose locale equals `locale`; "EN_US"
    // when none. rc = 0.
    static KRVString getKrvNLVFromServer(const KRVString& locale, int& rc);
    // Station language version of that row; "EN_US" when none. rc = 0.
    static KRVString getKRNLVFromServer(const KRVString& locale, int& rc);
    // HTTP character-set name of the code page; rc = 0. Unknown: "" and rc = -1.
    static KRVString getCharSetFromCodePage(const KRVString& codePage, int& rc);
    // `langCountry` unchanged (the product keeps its own locale names); rc = 0.
    static KRVString getLocaleStringFromLangCountry(const KRVString& langCountry, int& rc);
    // `locale` unchanged; rc = 0.
    static KRVString getLocaleStringFromServer(const KRVString& locale, int& rc);
    // Always "0"; rc = 0.
    static KRVString getServerNLVFromLangId(const KRVString& langId, int& rc);

    // The installed locale to use for a product locale name. For a locale of the
    // language table ("JA_JP") the first installed of: language_COUNTRY with the
    // code set of the row ("ja_JP.EUC-JP", so text from the converters fits the
    // locale), language_COUNTRY.UTF-8, and "C". Any other name (already a system
    // name such as "C", "ja_JP.eucjp" or a saved setlocale result) is returned
    // unchanged.
    static KRVString getPlatformLocale(const KRVString& locale);
    // setlocale(category, getPlatformLocale(locale)): every setlocale call with a
    // locale name goes through here. A null `locale` only queries. Returns
    // setlocale's result (owned by the C library), null on failure.
    static char* setPlatformLocale(int category, const char* locale);
};
