// KRHtml: the one place where values are made safe for an HTML page. Every
// writer of a page value (hidden inputs, preference values, selection lists,
// error texts) escapes through here, exactly once per value.
//
// Escaping is byte-wise. That is safe for every code set of the product:
// the bytes escaped (& < > " ') are all below 0x40, which no double-byte
// code set in use (Shift-JIS, EUC-KR, GBK, Big5) uses as a trailing byte.
// In every form a NUL byte becomes "&#xFFFD;" (the replacement character).
// Markup the program builds itself (INPUT elements, the quotes around a
// value, " SELECTED", "<P>" breaks) is never passed through here.
#pragma once

#include "text/KRVString.h"

class KRHtml {
public:
    // Text content: & < > become "&amp;" "&lt;" "&gt;"; quotes stay.
    static KRVString escapeText(const KRVString& value);
    // Attribute value between double quotes: & < > " ' become "&amp;"
    // "&lt;" "&gt;" "&quot;" "&#39;".
    // With keepEnclosingQuotes, a double quote in the first or in the last
    // position of the value is kept as it is (an already quoted value keeps
    // its quotes); all others are escaped. An empty value stays empty.
    static KRVString escapeAttribute(const KRVString& value, bool keepEnclosingQuotes = false);
    // Catalog message text (with its parameters already laid in): as
    // escapeText, except that the "&" of the break pairs "&P", "&N" and "&B"
    // is kept, so that processMessageText can still turn them into "<P>"
    // afterwards. Call this first, then processMessageText.
    static KRVString escapeMessageText(const KRVString& value);
};
