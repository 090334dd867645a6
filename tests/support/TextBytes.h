// Byte copies of the product's strings for tests and fuzz targets, and the
// printers GoogleTest uses for them, so a failure shows the bytes (controls
// and non-ASCII as \xNN) instead of an object dump.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

#include "classlib/IString.h"
#include "text/KRVString.h"

namespace zrdktest {

// All bytes of s, embedded NULs included.
inline std::string str(const KRVString& s) {
    return std::string(s.bytes());
}
inline std::string str(const IString& s) {
    return std::string(s.contents(), s.length());
}
// Strings holding exactly the bytes of s.
inline KRVString kstr(std::string_view s) {
    return KRVString(s.data(), static_cast<unsigned>(s.size()));
}
inline IString istr(std::string_view s) {
    return IString(s.data(), static_cast<unsigned>(s.size()));
}

// s in double quotes, with quote, backslash and every byte outside
// printable ASCII escaped.
inline std::string quoted(std::string_view s) {
    std::string out = "\"";
    for (unsigned char c : s) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02x", c);
            out += b;
        }
    }
    return out + "\"";
}

} // namespace zrdktest

// Found by GoogleTest through argument-dependent lookup (both types are global).
inline void PrintTo(const KRVString& s, std::ostream* os) {
    *os << zrdktest::quoted(s.bytes());
}
inline void PrintTo(const IString& s, std::ostream* os) {
    *os << zrdktest::quoted(zrdktest::str(s));
}
