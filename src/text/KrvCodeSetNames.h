// Code-set names: the product's tables name code sets as the original platform's
// converter did; this table gives the glibc iconv name for each of them.
#pragma once

// The iconv name for a product code-set name: "PXA-932" -> "EUC-JP" (the Japanese
// locale installed here is EUC), "PXA-eucKR" -> "EUC-KR", "big5" -> "BIG5", "GBK",
// "ISO8859-n" -> "ISO-8859-n", "88591" -> "ISO-8859-1", "unicode" -> UCS-2 in host
// byte order. Matching is exact and case-sensitive; any other name (already an iconv
// name, or unknown) is returned unchanged. A null name gives "". The result is a
// static string or `name` itself; it is never null.
const char* krvIconvCodeSetName(const char* name);

// The code-set part of an installed locale name that holds text in the product code
// set `name` (for example "EUC-JP", "ISO-8859-1"); null when no locale can hold it
// ("unicode") or the name is not a product name.
const char* krvLocaleCodeSetName(const char* name);
