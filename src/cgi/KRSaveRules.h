// The rules a save request's values and origin must meet, and the version text
// of a preference level file; free of any page state so that they can be
// checked on their own.
#pragma once

#include <string>

#include "text/KRVString.h"

class Converter;

// Longest value a save stores, in characters of the file (UCS-2 code units).
inline constexpr unsigned KRV_SAVE_VALUE_MAX = 4096;

enum KrvValueVerdict : int {
    KRV_VALUE_OK = 0,
    KRV_VALUE_CONTROL = 1,         // C0 or C1 control character, DEL, NUL included
    KRV_VALUE_TOO_LONG = 2,        // more than KRV_SAVE_VALUE_MAX characters
    KRV_VALUE_UNREPRESENTABLE = 3, // not convertible without loss into the file's code set
};

// Checks one submitted value (in the page's code set) for storing. toUcs2 is the
// page's write converter (page code set to host-order UCS-2); without one the
// bytes are taken as the characters. A conversion that fails or substitutes
// gives KRV_VALUE_UNREPRESENTABLE; then control characters, then the length
// are checked on the converted text.
KrvValueVerdict checkSaveValue(const KRVString& value, Converter* toUcs2);

// Strips blanks and tabs around a value: the file format cannot keep them.
KRVString trimValue(const KRVString& value);

// True when the request names this server as its origin: origin (HTTP_ORIGIN)
// or, when that is empty, referer (HTTP_REFERER) is an absolute http or https
// URL whose host and port equal host (HTTP_HOST), ignoring case and the
// scheme's default port. Both empty, "null", an empty host or a relative URL:
// false.
bool isSameOrigin(const std::string& origin, const std::string& referer, const std::string& host);

// The version text of a file's bytes: "v" + 16 hex digits of a 64-bit FNV-1a
// hash + "-" + the length in hex. A file that does not exist is "none".
std::string fileVersionText(const std::string& bytes, bool exists);
