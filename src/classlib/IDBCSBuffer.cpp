// IDBCSBuffer: the multibyte buffer. Every operation that
// must not split a multibyte character walks the text character by character
// from its start.
#include "classlib/IBuffer.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>
#include <string>
#include <vector>

namespace {
// Raw length of the character at p: -1 for an invalid or truncated
// sequence, 1 for a NUL byte, else the byte count.
int rawLength(const char* p, unsigned avail) {
    // An empty range gives -1 (not 1) so that charCounts can flag it as invalid; mbLength still
    // turns it into a step of one byte.
    if (avail == 0) {
        return -1;
    }
    // A NUL byte is answered here because mbrtowc returns 0 for it, and the check below treats 0
    // as invalid.
    if (*p == '\0') {
        return 1;
    }
    std::mbstate_t st{};
    // A fresh mbstate_t per call decodes each character on its own, with at most 6 bytes examined.
    // The result (size_t)-2 means the bytes in range end inside a character, and (size_t)-1 means
    // they are not a valid sequence.
    std::size_t r = std::mbrtowc(nullptr, p, avail < 6 ? avail : 6, &st);
    if (r == static_cast<std::size_t>(-1) || r == static_cast<std::size_t>(-2) || r == 0) {
        return -1;
    }
    return static_cast<int>(r);
}

// One character of a split text: its byte offset from the start of that text and its byte count.
struct Char {
    unsigned pos; // 0-based offset
    unsigned len;
};

// The characters of [p, p + n).
std::vector<Char> splitChars(const char* p, unsigned n) {
    std::vector<Char> out;
    // This loop always ends, because mbLength is at least 1. A truncated sequence at the end of
    // the text splits into single-byte pieces.
    for (unsigned i = 0; i < n;) {
        unsigned k = IDBCSBuffer::mbLength(p + i, n - i);
        out.push_back({i, k});
        i += k;
    }
    return out;
}

// A multibyte character never passes, so a search for want == false stops at it and strip by test
// keeps it.
bool passes(const IStringTest& test, const char* c, unsigned k) {
    return k == 1 && test.test(static_cast<unsigned char>(*c));
}
} // namespace

unsigned IDBCSBuffer::mbLength(const char* p, unsigned avail) {
    int r = rawLength(p, avail);
    // Invalid, truncated and empty input counts as a one-byte character, so every character walk
    // advances and ends.
    return r < 1 ? 1u : static_cast<unsigned>(r);
}

bool IDBCSBuffer::setHas(const char* set, unsigned n, const char* c, unsigned k) {
    // The set is split with the same rules as the text, so a lone byte never matches one byte of a
    // two-byte character in the set; the length and all bytes must agree.
    for (unsigned i = 0; i < n;) {
        unsigned sk = mbLength(set + i, n - i);
        if (sk == k && std::memcmp(set + i, c, k) == 0) {
            return true;
        }
        i += sk;
    }
    return false;
}

unsigned IDBCSBuffer::charLength(unsigned pos) const {
    // Position 0 and positions past the end report 1.
    if (pos == 0 || pos > length()) {
        return 1;
    }
    // Only the bytes up to the end are offered, so a character cut off at the end is one byte
    // long.
    return mbLength(contents() + pos - 1, length() - pos + 1);
}

IString::CharType IDBCSBuffer::charType(unsigned n) const {
    if (n == 0 || n > length()) {
        return IString::SBCS;
    }
    // Character starts are found by walking from byte 1, since a byte alone does not show whether
    // it begins a character. pos lies in the character at i when pos < i + k. Example: the text a
    // followed by a two-byte character; n = 3 gives i = 2, k = 2, result 3 - 2 + 1 = 2.
    for (unsigned i = 1; i <= length();) {
        unsigned k = charLength(i);
        if (n < i + k) {
            return k == 1 ? IString::SBCS : static_cast<IString::CharType>(n - i + 1);
        }
        i += k;
    }
    return IString::SBCS;
}

unsigned IDBCSBuffer::prevCharLength(unsigned n) const {
    if (n <= 1) {
        return 1;
    }
    // When n starts a character, byte n - 1 is the last byte of the previous one, so its place in
    // that character equals the character's length. Example: a then a two-byte character, n = 4:
    // charType(3) = 2. A type of 0 gives 1.
    unsigned t = charType(n - 1);
    return t != 0 ? t : 1;
}

unsigned IDBCSBuffer::boundaryAtOrBefore(unsigned pos) const {
    unsigned last = 0;
    // The loop keeps the last character start at or before pos. It returns 0 when pos is 0 or the
    // text is empty.
    for (unsigned i = 1; i <= length() && i <= pos; i += charLength(i)) {
        last = i;
    }
    return last;
}

// ---- searches ----

unsigned IDBCSBuffer::indexOf(const char* text, unsigned n, unsigned start) const {
    if (n == 0 || text == nullptr) {
        return 0;
    }
    if (start == 0) {
        start = 1;
    }
    unsigned len = length();
    // The match must fit between start and the end: with len 5, start 4 and n 3, only 2 bytes
    // remain, so the result is 0.
    if (start > len || len - start + 1 < n) {
        return 0;
    }
    const char* base = contents();
    unsigned last = len - n + 1;
    // The walk always begins at byte 1 to stay on character boundaries, and earlier starts are
    // skipped by the test. Matches are tried only at character starts.
    for (unsigned i = 1; i <= last; i += charLength(i)) {
        if (i >= start && std::memcmp(base + i - 1, text, n) == 0) {
            return i;
        }
    }
    return 0;
}

unsigned IDBCSBuffer::lastIndexOf(const char* text, unsigned n, unsigned start) const {
    if (n == 0 || text == nullptr || n > length()) {
        return 0;
    }
    if (start == 0) {
        start = 1;
    }
    if (start > length()) {
        start = length();
    }
    // start is clamped to the last position where n bytes still fit. Every character start up to
    // it is tried, and later matches overwrite found, so the last one is returned.
    if (start > length() - n + 1) {
        start = length() - n + 1;
    }
    const char* base = contents();
    unsigned found = 0;
    for (unsigned i = 1; i <= start; i += charLength(i)) {
        if (std::memcmp(base + i - 1, text, n) == 0) {
            found = i;
        }
    }
    return found;
}

unsigned IDBCSBuffer::indexOfAnyOf(const char* set, unsigned n, unsigned start) const {
    if (n == 0 || set == nullptr) {
        return 0;
    }
    if (start == 0) {
        start = 1;
    }
    const char* base = contents();
    // The walk begins at 1 even when start is larger, so that the positions tested are real
    // character starts.
    for (unsigned i = 1; i <= length();) {
        unsigned k = charLength(i);
        if (i >= start && setHas(set, n, base + i - 1, k)) {
            return i;
        }
        i += k;
    }
    return 0;
}

unsigned IDBCSBuffer::indexOfAnyBut(const char* set, unsigned n, unsigned start) const {
    if (start == 0) {
        start = 1;
    }
    // A start past the end finds nothing, unlike indexOfAnyOf, which would walk the text and
    // return 0 anyway.
    if (start > length()) {
        return 0;
    }
    if (set == nullptr) {
        n = 0;
    }
    const char* base = contents();
    for (unsigned i = 1; i <= length();) {
        unsigned k = charLength(i);
        // With no set, the first character at or after start is returned.
        if (i >= start && (n == 0 || !setHas(set, n, base + i - 1, k))) {
            return i;
        }
        i += k;
    }
    return 0;
}

namespace {
// start is clamped into [1, len]; an empty text gives 0, which leaves the backward loops with
// nothing to scan.
unsigned backStart1(unsigned len, unsigned start) {
    if (len == 0) {
        return 0;
    }
    if (start == 0) {
        start = 1;
    }
    return start > len ? len : start;
}
} // namespace

unsigned IDBCSBuffer::lastIndexOfAnyOf(const char* set, unsigned n, unsigned start) const {
    start = backStart1(length(), start);
    if (n == 0 || set == nullptr) {
        return 0;
    }
    const char* base = contents();
    unsigned found = 0;
    for (unsigned i = 1; i <= start;) {
        unsigned k = charLength(i);
        if (setHas(set, n, base + i - 1, k)) {
            found = i;
        }
        i += k;
    }
    return found;
}

unsigned IDBCSBuffer::lastIndexOfAnyBut(const char* set, unsigned n, unsigned start) const {
    start = backStart1(length(), start);
    if (start == 0) {
        return 0;
    }
    if (n == 0 || set == nullptr) {
        // An empty set excludes nothing, so the answer is the start of the character that contains
        // start.
        return boundaryAtOrBefore(start);
    }
    const char* base = contents();
    unsigned found = 0;
    // A character that begins at or before start is included, even when its later bytes lie past
    // start.
    for (unsigned i = 1; i <= start;) {
        unsigned k = charLength(i);
        if (!setHas(set, n, base + i - 1, k)) {
            found = i;
        }
        i += k;
    }
    return found;
}

unsigned IDBCSBuffer::indexOfTest(const IStringTest& test, bool want, unsigned start) const {
    if (start == 0) {
        start = 1;
    }
    const char* base = contents();
    for (unsigned i = 1; i <= length();) {
        unsigned k = charLength(i);
        // Only single-byte characters can pass the test (see passes), so with want false the first
        // multibyte character at or after start also matches.
        if (i >= start && passes(test, base + i - 1, k) == want) {
            return i;
        }
        i += k;
    }
    return 0;
}

unsigned IDBCSBuffer::lastIndexOfTest(const IStringTest& test, bool want, unsigned start) const {
    start = backStart1(length(), start);
    const char* base = contents();
    unsigned found = 0;
    // start came from backStart1, so an empty text skips the loop and gives 0.
    for (unsigned i = 1; i <= start;) {
        unsigned k = charLength(i);
        if (passes(test, base + i - 1, k) == want) {
            found = i;
        }
        i += k;
    }
    return found;
}

unsigned IDBCSBuffer::countTest(const IStringTest& test, bool want, unsigned start) const {
    if (start == 0) {
        start = 1;
    }
    const char* base = contents();
    unsigned count = 0;
    // Characters before start are walked but not counted, so positions stay on boundaries.
    for (unsigned i = 1; i <= length();) {
        unsigned k = charLength(i);
        if (i >= start && passes(test, base + i - 1, k) == want) {
            ++count;
        }
        i += k;
    }
    return count;
}

// ---- tests ----

namespace {
bool wideIs(IBuffer::CharClass cls, std::wint_t w) {
    // Each class maps to the iswxxx function of the current locale.
    switch (cls) {
    case IBuffer::ccAlpha:
        return std::iswalpha(w) != 0;
    case IBuffer::ccAlnum:
        return std::iswalnum(w) != 0;
    case IBuffer::ccControl:
        return std::iswcntrl(w) != 0;
    case IBuffer::ccGraph:
        return std::iswgraph(w) != 0;
    case IBuffer::ccLower:
        return std::iswlower(w) != 0;
    case IBuffer::ccUpper:
        return std::iswupper(w) != 0;
    case IBuffer::ccPrint:
        return std::iswprint(w) != 0;
    case IBuffer::ccPunct:
        return std::iswpunct(w) != 0;
    case IBuffer::ccSpace:
        return std::iswspace(w) != 0;
    default: // digits and ASCII: never a multibyte character
        return false;
    }
}

} // namespace

bool IDBCSBuffer::isCharClass(CharClass cls) const {
    // An empty text belongs to no class. Otherwise every character must belong to cls.
    if (length() == 0) {
        return false;
    }
    const char* base = contents();
    for (unsigned i = 0; i < length();) {
        unsigned k = mbLength(base + i, length() - i);
        // Single bytes use the C-locale byte rules. Longer characters are decoded to a wide
        // character and checked with the locale's wide rules.
        if (k == 1) {
            if (!IBuffer::byteIsClass(cls, static_cast<unsigned char>(base[i]))) {
                return false;
            }
        } else {
            std::mbstate_t st{};
            wchar_t w = 0;
            std::mbrtowc(&w, base + i, k, &st);
            if (!wideIs(cls, static_cast<std::wint_t>(w))) {
                return false;
            }
        }
        i += k;
    }
    return true;
}

void IDBCSBuffer::charCounts(unsigned& sbcs, unsigned& dbcs, unsigned& mbcs, bool& valid) const {
    sbcs = dbcs = mbcs = 0;
    valid = true;
    const char* base = contents();
    for (unsigned i = 0; i < length();) {
        int r = rawLength(base + i, length() - i);
        // A bad sequence clears valid and is counted as one single-byte character, so counting
        // goes on past it.
        if (r < 0) {
            valid = false;
            r = 1;
        }
        if (r == 1) {
            ++sbcs;
        } else {
            ++mbcs;
            // dbcs is a subset of mbcs: a three-byte character raises only mbcs.
            if (r == 2) {
                ++dbcs;
            }
        }
        i += static_cast<unsigned>(r);
    }
}

// ---- editing ----

IBuffer* IDBCSBuffer::strip(const char* set, unsigned n, IStringEnum::StripMode mode) {
    // With a null set, n becomes 0 and setHas always fails, so nothing is stripped.
    if (set == nullptr) {
        n = 0;
    }
    const char* base = contents();
    unsigned len = length();
    unsigned b = 0;
    if (mode != IStringEnum::trailing) {
        while (b < len) {
            unsigned k = mbLength(base + b, len - b);
            if (!setHas(set, n, base + b, k)) {
                break;
            }
            b += k;
        }
    }
    unsigned e = len;
    if (mode != IStringEnum::leading) {
        // The trailing end can only be found by walking forward from b, keeping the end of the
        // last character that is not in the set. Example: "  ab " with set " " and both ends
        // stripped gives b = 2, e = 4, so the result is "ab". An all-member text gives e = b,
        // which is empty.
        e = b;
        for (unsigned j = b; j < len;) {
            unsigned k = mbLength(base + j, len - j);
            if (!setHas(set, n, base + j, k)) {
                e = j + k;
            }
            j += k;
        }
    }
    // keepRange returns this buffer with one more reference when nothing was stripped.
    return keepRange(b, e);
}

IBuffer* IDBCSBuffer::strip(const IStringTest& test, IStringEnum::StripMode mode) {
    const char* base = contents();
    unsigned len = length();
    unsigned b = 0;
    if (mode != IStringEnum::trailing) {
        while (b < len) {
            unsigned k = mbLength(base + b, len - b);
            // A multibyte character never passes, so stripping stops at the first one.
            if (!passes(test, base + b, k)) {
                break;
            }
            b += k;
        }
    }
    unsigned e = len;
    if (mode != IStringEnum::leading) {
        e = b;
        for (unsigned j = b; j < len;) {
            unsigned k = mbLength(base + j, len - j);
            if (!passes(test, base + j, k)) {
                e = j + k;
            }
            j += k;
        }
    }
    return keepRange(b, e);
}

namespace {
// Builds a buffer from s, or returns `self` (one more reference) when s
// equals its contents.
IBuffer* fromStd(IBuffer* self, const std::string& s) {
    // Unchanged contents return this buffer, not a new allocation.
    if (s.size() == self->length() && std::memcmp(s.data(), self->contents(), s.size()) == 0) {
        return self->sameBuffer();
    }
    // checkLength rejects sizes above maxLength before the size is narrowed to unsigned.
    IBuffer::checkLength(s.size());
    return self->newBuffer(s.data(), static_cast<unsigned>(s.size()));
}
} // namespace

IBuffer* IDBCSBuffer::translate(const char* in, unsigned inLen, const char* out, unsigned outLen,
                                char pad) {
    // With nothing to translate, or nothing to translate from, this buffer comes back with one
    // more reference.
    if (in == nullptr || inLen == 0 || length() == 0) {
        return sameBuffer();
    }
    if (out == nullptr) {
        outLen = 0;
    }
    // Both lists are split into characters so that index x pairs the x-th input character with the
    // x-th output character. Example: in "ab", out "X": a becomes X and b becomes the pad byte.
    std::vector<Char> ins = splitChars(in, inLen);
    std::vector<Char> outs = splitChars(out != nullptr ? out : "", outLen);
    const char* base = contents();
    std::string r;
    // The result can be longer or shorter than the text, since a replacement may differ in byte
    // count.
    r.reserve(length());
    for (unsigned i = 0; i < length();) {
        unsigned k = mbLength(base + i, length() - i);
        bool done = false;
        // When an input character is listed twice, its first entry wins.
        for (std::size_t x = 0; x < ins.size(); ++x) {
            if (ins[x].len == k && std::memcmp(in + ins[x].pos, base + i, k) == 0) {
                if (x < outs.size()) {
                    r.append(out + outs[x].pos, outs[x].len);
                } else {
                    r.push_back(pad);
                }
                done = true;
                break;
            }
        }
        if (!done) {
            r.append(base + i, k);
        }
        i += k;
    }
    return fromStd(this, r);
}

IBuffer* IDBCSBuffer::wideCaseMap(bool upper) {
    const char* base = contents();
    std::string r;
    r.reserve(length());
    for (unsigned i = 0; i < length();) {
        int raw = rawLength(base + i, length() - i);
        // An invalid byte or a NUL byte is copied alone and the walk steps one byte.
        if (raw < 0 || base[i] == '\0') { // invalid byte or NUL: kept as it is
            r.push_back(base[i]);
            ++i;
            continue;
        }
        unsigned k = static_cast<unsigned>(raw);
        std::mbstate_t st{};
        wchar_t w = 0;
        std::mbrtowc(&w, base + i, k, &st);
        std::wint_t m = upper ? std::towupper(static_cast<std::wint_t>(w))
                              : std::towlower(static_cast<std::wint_t>(w));
        char tmp[MB_LEN_MAX];
        std::mbstate_t st2{};
        // If the mapped character cannot be encoded, or encodes to nothing, the original bytes are
        // kept.
        std::size_t n = std::wcrtomb(tmp, static_cast<wchar_t>(m), &st2);
        if (n == static_cast<std::size_t>(-1) || n == 0) {
            r.append(base + i, k);
        } else {
            r.append(tmp, n);
        }
        i += k;
    }
    return fromStd(this, r);
}

// Case change: wide-character mapping when internationalised, else the
// single-byte characters through toupper / tolower (multibyte ones kept).
IBuffer* IDBCSBuffer::caseMap(bool upper) {
    // Without internationalisation, only single-byte characters change case, and the length never
    // changes.
    if (IString::isInternationalized()) {
        return wideCaseMap(upper);
    }
    const char* base = contents();
    std::string r(base, length());
    for (unsigned i = 0; i < length();) {
        unsigned k = mbLength(base + i, length() - i);
        if (k == 1) {
            const unsigned char c = static_cast<unsigned char>(base[i]);
            r[i] = static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
        }
        i += k;
    }
    return fromStd(this, r);
}

IBuffer* IDBCSBuffer::upperCase() {
    return caseMap(true);
}

IBuffer* IDBCSBuffer::lowerCase() {
    return caseMap(false);
}

IBuffer* IDBCSBuffer::reverse() {
    // Whole characters are reversed, so each multibyte character keeps its byte order. Example: a
    // followed by the two-byte XY gives XYa.
    std::vector<Char> chars = splitChars(contents(), length());
    std::string r;
    r.reserve(length());
    for (std::size_t x = chars.size(); x-- > 0;) {
        r.append(contents() + chars[x].pos, chars[x].len);
    }
    return fromStd(this, r);
}

// ---- comparison ----

int IDBCSBuffer::collatePrefix(const char* a, const char* b, unsigned n) const {
    // The copies add the NUL terminators that the C functions need. mbstowcs with a null
    // destination counts wide characters; if either side is invalid, the comparison falls back to
    // byte collation with strcoll.
    std::string x(a, n), y(b, n);
    std::size_t wx = std::mbstowcs(nullptr, x.c_str(), 0);
    std::size_t wy = std::mbstowcs(nullptr, y.c_str(), 0);
    if (wx == static_cast<std::size_t>(-1) || wy == static_cast<std::size_t>(-1)) {
        return std::strcoll(x.c_str(), y.c_str());
    }
    // One extra wide character holds the terminator that mbstowcs writes.
    std::wstring u(wx + 1, L'\0'), v(wy + 1, L'\0');
    std::mbstowcs(u.data(), x.c_str(), wx + 1);
    std::mbstowcs(v.data(), y.c_str(), wy + 1);
    return std::wcscoll(u.c_str(), v.c_str());
}
