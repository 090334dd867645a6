// IString coding conversions: b2c, c2b, c2d, c2x, d2c, x2c.
//
// Implementer's choices for the decimal conversions: c2d works on any
// length (arbitrary precision; the empty string gives "0"); d2c accepts only
// a non-empty run of decimal digits (anything else gives the empty string)
// and yields the minimal big-endian bytes of the number, one 0x00 byte for
// zero.
#include "classlib/IBuffer.h"
#include "classlib/IString.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {
const char hexDigits[] = "0123456789ABCDEF";

int hexValue(unsigned char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

IString fromStd(const std::string& s) {
    IBuffer::checkLength(s.size());
    return IString(s.data(), static_cast<unsigned>(s.size()));
}

// The whole input is checked before any byte is built, so one character other than '0' or '1'
// anywhere gives the empty string, never a partial result.
std::string b2cText(const char* p, unsigned n) {
    std::string out;
    if (n == 0) {
        return out;
    }
    for (unsigned i = 0; i < n; ++i) {
        if (p[i] != '0' && p[i] != '1') {
            return std::string();
        }
    }
    // Grouped in eights from the right: the first byte takes the leftover
    // 1 to 8 digits.
    unsigned first = n % 8 == 0 ? 8 : n % 8;
    // Example: the 10 digits "1100000001" give first = 2, so "11" becomes the byte 0x03 and
    // "00000001" the byte 0x01.
    unsigned i = 0;
    unsigned group = first;
    // n / 8 + 1 is never less than the number of bytes produced, which is n / 8 rounded up.
    out.reserve(n / 8 + 1);
    while (i < n) {
        unsigned v = 0;
        for (unsigned k = 0; k < group; ++k, ++i) {
            v = (v << 1) | static_cast<unsigned>(p[i] - '0');
        }
        out.push_back(static_cast<char>(v));
        // After the first group the digits left are a multiple of 8, so every later group takes
        // exactly 8.
        group = 8;
    }
    return out;
}

std::string x2cText(const char* p, unsigned n) {
    std::string out;
    if (n == 0) {
        return out;
    }
    // Validating every digit first means any non-hex byte gives the empty string rather than a
    // partial result.
    for (unsigned i = 0; i < n; ++i) {
        if (hexValue(static_cast<unsigned char>(p[i])) < 0) {
            return std::string();
        }
    }
    unsigned i = 0;
    // An odd count makes the first digit a byte by itself, the same as a leading 0: "ABC" gives
    // 0x0A then 0xBC.
    if (n % 2 == 1) {
        out.push_back(static_cast<char>(hexValue(static_cast<unsigned char>(p[0]))));
        i = 1;
    }
    // After the odd step n - i is even, so p[i + 1] is always within the input.
    for (; i < n; i += 2) {
        int v = hexValue(static_cast<unsigned char>(p[i])) * 16 +
                hexValue(static_cast<unsigned char>(p[i + 1]));
        out.push_back(static_cast<char>(v));
    }
    return out;
}

// Builds the number by multiplying by 256 and adding each byte, most significant first: bytes 0x01
// 0x00 give 1, then 1 * 256 + 0 = 256, so "256".
std::string c2dText(const unsigned char* p, unsigned n) {
    // Little-endian limbs of base 10^9.
    std::vector<std::uint32_t> limbs(1, 0);
    for (unsigned i = 0; i < n; ++i) {
        std::uint64_t carry = p[i];
        for (std::uint32_t& limb : limbs) {
            // A limb is below 10^9 and the carry is small, so limb * 256 + carry stays far inside
            // 64 bits.
            std::uint64_t v = static_cast<std::uint64_t>(limb) * 256 + carry;
            limb = static_cast<std::uint32_t>(v % 1000000000u);
            carry = v / 1000000000u;
        }
        while (carry != 0) {
            limbs.push_back(static_cast<std::uint32_t>(carry % 1000000000u));
            carry /= 1000000000u;
        }
    }
    // limbs is never empty; empty input leaves the single limb 0 and gives "0". Only the top limb
    // is unpadded: limbs {5, 1} give "1" + "000000005".
    std::string out = std::to_string(limbs.back());
    // i-- > 0 visits size - 2 down to 0 and does nothing when there is one limb.
    for (std::size_t i = limbs.size() - 1; i-- > 0;) {
        std::string part = std::to_string(limbs[i]);
        out.append(9 - part.size(), '0');
        out += part;
    }
    return out;
}

std::string d2cText(const char* p, unsigned n) {
    if (n == 0) {
        return std::string();
    }
    for (unsigned i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') {
            return std::string();
        }
    }
    // Big-endian bytes, built little-endian then reversed.
    std::vector<unsigned char> bytes(1, 0);
    for (unsigned i = 0; i < n; ++i) {
        unsigned carry = static_cast<unsigned>(p[i] - '0');
        for (unsigned char& b : bytes) {
            // b * 10 + carry is at most 255 * 10 + 255 here, so unsigned never overflows.
            unsigned v = b * 10u + carry;
            b = static_cast<unsigned char>(v & 0xFF);
            carry = v >> 8;
        }
        while (carry != 0) {
            bytes.push_back(static_cast<unsigned char>(carry & 0xFF));
            carry >>= 8;
        }
    }
    // Leading zero digits leave high zero bytes; these are trimmed, keeping one, so "0" and "000"
    // both give a single 0x00 byte. "256" leaves {0x00, 0x01}, reversed to 0x01 0x00.
    while (bytes.size() > 1 && bytes.back() == 0) {
        bytes.pop_back();
    }
    return std::string(bytes.rbegin(), bytes.rend());
}
} // namespace

IString IString::b2c(const IString& s) {
    return fromStd(b2cText(s.contents(), s.length()));
}

IString IString::c2b(const IString& s) {
    // The product is formed in 64 bits, so a length times 8 that passes 32 bits reaches the length
    // check instead of wrapping.
    IBuffer::checkLength(static_cast<std::uint64_t>(s.length()) * 8);
    std::string out;
    out.reserve(static_cast<std::size_t>(s.length()) * 8);
    for (unsigned i = 0; i < s.length(); ++i) {
        unsigned char c = static_cast<unsigned char>(s.contents()[i]);
        for (int bit = 7; bit >= 0; --bit) {
            // Most significant bit first: the byte 0x41 gives "01000001".
            out.push_back((c >> bit) & 1 ? '1' : '0');
        }
    }
    return fromStd(out);
}

IString IString::c2d(const IString& s) {
    return fromStd(c2dText(reinterpret_cast<const unsigned char*>(s.contents()), s.length()));
}

IString IString::c2x(const IString& s) {
    IBuffer::checkLength(static_cast<std::uint64_t>(s.length()) * 2);
    std::string out;
    out.reserve(static_cast<std::size_t>(s.length()) * 2);
    for (unsigned i = 0; i < s.length(); ++i) {
        unsigned char c = static_cast<unsigned char>(s.contents()[i]);
        // High nibble first, so 0x3F gives "3F".
        out.push_back(hexDigits[c >> 4]);
        out.push_back(hexDigits[c & 0x0F]);
    }
    return fromStd(out);
}

IString IString::d2c(const IString& s) {
    return fromStd(d2cText(s.contents(), s.length()));
}

IString IString::x2c(const IString& s) {
    return fromStd(x2cText(s.contents(), s.length()));
}

// The static form reads *this completely and returns a new IString before the assignment replaces
// the contents.
IString& IString::b2c() {
    return *this = b2c(*this);
}
IString& IString::c2b() {
    return *this = c2b(*this);
}
IString& IString::c2d() {
    return *this = c2d(*this);
}
IString& IString::c2x() {
    return *this = c2x(*this);
}
IString& IString::d2c() {
    return *this = d2c(*this);
}
IString& IString::x2c() {
    return *this = x2c(*this);
}
