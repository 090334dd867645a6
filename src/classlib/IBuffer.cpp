// Reference-counted buffers: IMRefCounted, IBuffer (single-byte) and the
// shared empty buffers.
#include "classlib/IBuffer.h"

#include "classlib/IException.h"
#include "classlib/IResource.h"

#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// One layout for both classes lets headerSize and fromContents work for either kind of buffer.
static_assert(sizeof(IDBCSBuffer) == sizeof(IBuffer), "both buffer classes share one layout");

// operator new places a buffer's contents right behind the object, so fromContents steps back by
// this size from a contents pointer to its buffer.
const std::size_t IBuffer::headerSize = sizeof(IBuffer);

namespace {
IBuffer* gNullBuffer = nullptr;  // the shared empty buffer (IBuffer::nullBuffer)
// This buffer stays null when the locale is single-byte at the first defaultBuffer call.
IBuffer* gNullIBuffer = nullptr; // the single-byte empty buffer of a multibyte process

bool multibyteLocale() {
    // MB_CUR_MAX is read at each call, so the locale in force when a buffer is allocated decides
    // its kind.
    return MB_CUR_MAX >= 2;
}
} // namespace

// ---- IMRefCounted ----

IMRefCounted::~IMRefCounted() = default;

void IMRefCounted::removeRef() {
    // The count never goes below 0, and a count of 0 deletes the object, including one that was
    // already at 0.
    if (refCount > 0) {
        --refCount;
    }
    if (refCount == 0) {
        delete this;
    }
}

// ---- allocation ----

void* IBuffer::operator new(std::size_t size, unsigned contentsLength) {
    // The extra byte holds the NUL that rawAllocate writes after the contents. Example: length 5
    // allocates sizeof(IBuffer) + 6 bytes.
    return ::operator new(size + static_cast<std::size_t>(contentsLength) + 1);
}

void IBuffer::operator delete(void* p) {
    ::operator delete(p);
}

// This placement form matches the placement new, and the language calls it when a constructor
// throws inside that new expression.
void IBuffer::operator delete(void* p, unsigned) {
    ::operator delete(p);
}

IBuffer::~IBuffer() = default;
IDBCSBuffer::~IDBCSBuffer() = default;

void IBuffer::overflow() {
    IThrowLibraryError<IInvalidRequest>(
        IC_SIZE_OVERFLOW,
        IExceptionLocation("src/ibuffer0.cpp", "IBuffer::checkAddition", __LINE__),
        IException::recoverable);
}

void IBuffer::checkLength(std::uint64_t requested) {
    // The parameter is 64-bit, so a sum from total3 is compared with maxLength before it is
    // narrowed to unsigned.
    if (requested > maxLength) {
        overflow();
    }
}

IBuffer* IBuffer::fromContents(const char* p) {
    return reinterpret_cast<IBuffer*>(const_cast<char*>(p) - headerSize);
}

const char* IBuffer::className() const {
    return "IBuffer";
}
const char* IDBCSBuffer::className() const {
    return "IDBCSBuffer";
}

namespace {
IBuffer* rawAllocate(unsigned length, bool multibyte);
}

IBuffer* IBuffer::nullBufferObject() {
    return gNullBuffer;
}
IBuffer* IBuffer::nullIBufferObject() {
    return gNullIBuffer;
}

IBuffer* IBuffer::defaultBuffer() {
    // The outer test skips the lock once the empty buffers exist. The inner test, made under
    // IPrimalLock, keeps a second caller from creating them again. In a multibyte locale
    // gNullBuffer is the multibyte empty buffer and gNullIBuffer the single-byte one.
    if (gNullBuffer == nullptr) {
        IPrimalLock lock;
        if (gNullBuffer == nullptr) {
            if (multibyteLocale()) {
                gNullIBuffer = rawAllocate(0, false);
                gNullBuffer = rawAllocate(0, true);
            } else {
                gNullBuffer = rawAllocate(0, false);
            }
        }
    }
    // rawAllocate's reference stays with the global, and each call adds one for the caller, so
    // balanced removeRef calls never delete the shared empty buffer.
    gNullBuffer->addRef();
    return gNullBuffer;
}

IBuffer* IBuffer::null() const {
    // null hands back an empty buffer of the same kind as this. A single-byte buffer in a
    // multibyte process gets gNullIBuffer, and the extra reference taken on the default is given
    // back. SB does not override className, so it answers "IBuffer" like gNullIBuffer.
    IBuffer* def = defaultBuffer(); // one more reference on the default
    if (gNullIBuffer != nullptr && def != this &&
        std::strcmp(className(), gNullIBuffer->className()) == 0) {
        def->removeRef();
        gNullIBuffer->addRef();
        return gNullIBuffer;
    }
    return def;
}

namespace {
IBuffer* rawAllocate(unsigned length, bool multibyte) {
    // SB and MB exist only to construct the two kinds. The static_assert keeps their size equal to
    // IBuffer, so headerSize and the contents offset still hold.
    struct SB : IBuffer {
        explicit SB(unsigned n) : IBuffer(n) {}
    };
    struct MB : IDBCSBuffer {
        explicit MB(unsigned n) : IDBCSBuffer(n) {}
    };
    static_assert(sizeof(SB) == sizeof(IBuffer) && sizeof(MB) == sizeof(IBuffer));
    IBuffer* b;
    if (multibyte) {
        // The length argument selects operator new(size, contentsLength), which reserves room for
        // the contents behind the object.
        b = new (length) MB(length);
    } else {
        b = new (length) SB(length);
    }
    b->contents()[length] = '\0';
    // The buffer is returned with the reference the caller owns.
    b->addRef();
    return b;
}
} // namespace

IBuffer* IBuffer::allocate(unsigned length) {
    // A zero length allocates nothing and shares the empty buffer.
    if (length == 0) {
        return defaultBuffer();
    }
    checkLength(length);
    return rawAllocate(length, multibyteLocale());
}

namespace {
std::uint64_t total3(unsigned l1, unsigned l2, unsigned l3) {
    // Each partial sum is checked against 32 bits. Example: l1 0xFFFFFFFF plus l2 1 gives
    // 0x100000000 and reports an overflow before l3 is added.
    std::uint64_t t = static_cast<std::uint64_t>(l1) + l2;
    if (t > 0xFFFFFFFFull) {
        IBuffer::overflow(); // the sum wraps past 32 bits
    }
    t += l3;
    if (t > 0xFFFFFFFFull) {
        IBuffer::overflow();
    }
    return t;
}

char* put(char* dst, const void* p, unsigned l, char pad) {
    if (l != 0) {
        if (p != nullptr) {
            std::memcpy(dst, p, l);
        } else {
            // A part with a null pointer but a nonzero length is filled with pad. reverse uses
            // this to get a buffer of the right size.
            std::memset(dst, static_cast<unsigned char>(pad), l);
        }
    }
    return dst + l;
}
} // namespace

IBuffer* IBuffer::build(const void* p1, unsigned l1, const void* p2, unsigned l2, const void* p3,
                        unsigned l3, char pad) {
    std::uint64_t total = total3(l1, l2, l3);
    if (total == 0) {
        return defaultBuffer();
    }
    checkLength(total);
    // allocate picks the buffer kind from the locale at this moment, whatever kind of buffer made
    // the request.
    IBuffer* b = allocate(static_cast<unsigned>(total));
    char* d = b->contents();
    d = put(d, p1, l1, pad);
    d = put(d, p2, l2, pad);
    put(d, p3, l3, pad);
    return b;
}

IBuffer* IBuffer::newBuffer(const void* p1, unsigned l1, const void* p2, unsigned l2,
                            const void* p3, unsigned l3, char pad) const {
    std::uint64_t total = total3(l1, l2, l3);
    if (total == 0) {
        // Only an empty result keeps this buffer's kind, through null(); a non-empty one comes
        // from build.
        return null();
    }
    return build(p1, l1, p2, l2, p3, l3, pad);
}

IBuffer* IBuffer::keepRange(unsigned begin0, unsigned end0) {
    // Offsets are 0-based with end0 exclusive. The whole range is not copied; an empty or reversed
    // range gives the empty buffer. Example: keepRange(1, 4) on "abcdef" gives "bcd".
    if (begin0 == 0 && end0 == length()) {
        return sameBuffer();
    }
    if (end0 <= begin0) {
        return null();
    }
    return newBuffer(contents() + begin0, end0 - begin0);
}

// ---- comparison ----

int IBuffer::collatePrefix(const char* a, const char* b, unsigned n) const {
    // strcoll needs NUL-terminated strings, so each n-byte prefix is copied into a std::string
    // first.
    std::string x(a, n), y(b, n);
    return std::strcoll(x.c_str(), y.c_str());
}

int IBuffer::collate(const char* a, const char* b, unsigned n) const {
    // With IString internationalized, order follows the locale's collation; otherwise it is plain
    // byte order.
    if (IString::isInternationalized()) {
        return collatePrefix(a, b, n);
    }
    return std::memcmp(a, b, n);
}

IBuffer::Comparison IBuffer::compare(const IBuffer* other) const {
    // A null other sorts below this. The same object is equal without comparing bytes.
    if (other == nullptr) {
        return IString::greaterThan;
    }
    if (other == this && other->length() == length()) {
        return IString::equal;
    }
    if (length() == 0) {
        return other->length() == 0 ? IString::equal : IString::lessThan;
    }
    if (other->length() == 0) {
        return IString::greaterThan;
    }
    // The common prefix decides first, and only a tie falls to the lengths. Example: "abc" against
    // "abcd" ties on 3 bytes and is lessThan.
    unsigned n = length() < other->length() ? length() : other->length();
    int r = collate(contents(), other->contents(), n);
    if (r < 0) {
        return IString::lessThan;
    }
    if (r > 0) {
        return IString::greaterThan;
    }
    if (length() == other->length()) {
        return IString::equal;
    }
    return length() < other->length() ? IString::lessThan : IString::greaterThan;
}

// ---- character structure ----

unsigned IBuffer::charLength(unsigned) const {
    // In this class every character is one byte and single-byte.
    return 1;
}
IString::CharType IBuffer::charType(unsigned) const {
    return IString::SBCS;
}
unsigned IBuffer::prevCharLength(unsigned) const {
    return 1;
}

// ---- searches ----

unsigned IBuffer::indexOf(const char* text, unsigned n, unsigned start) const {
    // Positions are 1-based, and 0 means not found. A start of 0 counts as 1.
    if (n == 0 || text == nullptr) {
        return 0;
    }
    if (start == 0) {
        start = 1;
    }
    unsigned len = length();
    // len - start + 1 is the number of bytes from start on. Example: len 5, start 4, n 3 leaves 2
    // bytes, too few, so 0.
    if (start > len || len - start + 1 < n) {
        return 0;
    }
    const char* base = contents();
    if (n == 1) {
        const void* hit = std::memchr(base + start - 1, text[0], len - start + 1);
        return hit ? static_cast<unsigned>(static_cast<const char*>(hit) - base) + 1 : 0;
    }
    // Example: len 10 and n 3 give last 8, the final position where three bytes still fit.
    unsigned last = len - n + 1; // last position where the text fits
    for (unsigned pos = start; pos <= last;) {
        // memchr finds the next candidate first byte, and memcmp checks it. A failed candidate
        // moves the search one byte on.
        const void* hit = std::memchr(base + pos - 1, text[0], last - pos + 1);
        if (hit == nullptr) {
            return 0;
        }
        pos = static_cast<unsigned>(static_cast<const char*>(hit) - base) + 1;
        if (std::memcmp(base + pos - 1, text, n) == 0) {
            return pos;
        }
        ++pos;
    }
    return 0;
}

namespace {
// Clamps a backward start for a match of n bytes; 0 when nothing can match.
unsigned backwardStart(unsigned len, unsigned n, unsigned start) {
    // start 0 becomes 1, and a start past the end drops to len, then to the last fit len - n + 1.
    // Example: len 10, n 3, start 20 gives 10, then 8.
    if (n == 0 || n > len) {
        return 0;
    }
    if (start == 0) {
        start = 1;
    }
    if (start > len) {
        start = len;
    }
    if (start > len - n + 1) {
        start = len - n + 1;
    }
    return start;
}

struct ByteSet {
    // The flags are indexed by the byte as unsigned char, so bytes above 0x7F map correctly even
    // where char is signed.
    bool in[256] = {};
    ByteSet(const char* set, unsigned n) {
        for (unsigned i = 0; i < n; ++i) {
            in[static_cast<unsigned char>(set[i])] = true;
        }
    }
    bool has(char c) const { return in[static_cast<unsigned char>(c)]; }
};
} // namespace

unsigned IBuffer::lastIndexOf(const char* text, unsigned n, unsigned start) const {
    if (text == nullptr) {
        return 0;
    }
    // With n 0 or n longer than the buffer, start is 0 and the loop does not run.
    start = backwardStart(length(), n, start);
    const char* base = contents();
    for (unsigned pos = start; pos >= 1; --pos) {
        // The first byte is compared before memcmp, to skip most positions cheaply.
        if (base[pos - 1] == text[0] && std::memcmp(base + pos - 1, text, n) == 0) {
            return pos;
        }
    }
    return 0;
}

unsigned IBuffer::indexOfAnyOf(const char* set, unsigned n, unsigned start) const {
    if (n == 0 || set == nullptr) {
        return 0;
    }
    if (start == 0) {
        start = 1;
    }
    ByteSet bs(set, n);
    const char* base = contents();
    for (unsigned pos = start; pos <= length(); ++pos) {
        if (bs.has(base[pos - 1])) {
            return pos;
        }
    }
    return 0;
}

unsigned IBuffer::indexOfAnyBut(const char* set, unsigned n, unsigned start) const {
    if (start == 0) {
        start = 1;
    }
    // With an empty set every byte is "any but", so start itself is the answer.
    if (start > length()) {
        return 0;
    }
    if (n == 0 || set == nullptr) {
        return start;
    }
    ByteSet bs(set, n);
    const char* base = contents();
    for (unsigned pos = start; pos <= length(); ++pos) {
        if (!bs.has(base[pos - 1])) {
            return pos;
        }
    }
    return 0;
}

unsigned IBuffer::lastIndexOfAnyOf(const char* set, unsigned n, unsigned start) const {
    // Backward byte searches clamp with a width of 1; an empty buffer gives start 0 and no loop.
    start = backwardStart(length(), 1, start);
    if (n == 0 || set == nullptr) {
        return 0;
    }
    ByteSet bs(set, n);
    const char* base = contents();
    for (unsigned pos = start; pos >= 1; --pos) {
        if (bs.has(base[pos - 1])) {
            return pos;
        }
    }
    return 0;
}

unsigned IBuffer::lastIndexOfAnyBut(const char* set, unsigned n, unsigned start) const {
    start = backwardStart(length(), 1, start);
    if (n == 0 || set == nullptr) {
        // With an empty set the clamped start is returned; this is 0 for an empty buffer.
        return start;
    }
    ByteSet bs(set, n);
    const char* base = contents();
    for (unsigned pos = start; pos >= 1; --pos) {
        if (!bs.has(base[pos - 1])) {
            return pos;
        }
    }
    return 0;
}

namespace {
bool passes(const IStringTest& test, char c) {
    return test.test(static_cast<unsigned char>(c));
}
} // namespace

unsigned IBuffer::indexOfTest(const IStringTest& test, bool want, unsigned start) const {
    if (start == 0) {
        start = 1;
    }
    const char* base = contents();
    for (unsigned pos = start; pos <= length(); ++pos) {
        // want true finds a byte that passes the test, and false finds one that fails.
        if (passes(test, base[pos - 1]) == want) {
            return pos;
        }
    }
    return 0;
}

unsigned IBuffer::lastIndexOfTest(const IStringTest& test, bool want, unsigned start) const {
    start = backwardStart(length(), 1, start);
    const char* base = contents();
    for (unsigned pos = start; pos >= 1; --pos) {
        if (passes(test, base[pos - 1]) == want) {
            return pos;
        }
    }
    return 0;
}

unsigned IBuffer::countTest(const IStringTest& test, bool want, unsigned start) const {
    if (start == 0) {
        start = 1;
    }
    unsigned count = 0;
    const char* base = contents();
    for (unsigned pos = start; pos <= length(); ++pos) {
        if (passes(test, base[pos - 1]) == want) {
            ++count;
        }
    }
    return count;
}

// ---- tests ----

bool IBuffer::byteIsClass(CharClass cls, unsigned char c) {
    switch (cls) {
    case IBuffer::ccDigit:
        // The digit classes use fixed ASCII ranges, while the other classes go through <cctype>
        // and so follow the C locale.
        return c >= '0' && c <= '9';
    case IBuffer::ccHexDigit:
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    case IBuffer::ccBinaryDigit:
        return c == '0' || c == '1';
    case IBuffer::ccAlpha:
        return std::isalpha(c) != 0;
    case IBuffer::ccAlnum:
        return std::isalnum(c) != 0;
    case IBuffer::ccControl:
        return std::iscntrl(c) != 0;
    case IBuffer::ccGraph:
        return std::isgraph(c) != 0;
    case IBuffer::ccLower:
        return std::islower(c) != 0;
    case IBuffer::ccUpper:
        return std::isupper(c) != 0;
    case IBuffer::ccPrint:
        return std::isprint(c) != 0;
    case IBuffer::ccPunct:
        return std::ispunct(c) != 0;
    case IBuffer::ccSpace:
        return std::isspace(c) != 0;
    case IBuffer::ccASCII:
        return c < 0x80;
    }
    return false;
}

bool IBuffer::isCharClass(CharClass cls) const {
    // An empty buffer belongs to no class; otherwise every byte must belong.
    if (length() == 0) {
        return false;
    }
    const char* base = contents();
    for (unsigned i = 0; i < length(); ++i) {
        if (!byteIsClass(cls, static_cast<unsigned char>(base[i]))) {
            return false;
        }
    }
    return true;
}

void IBuffer::charCounts(unsigned& sbcs, unsigned& dbcs, unsigned& mbcs, bool& valid) const {
    // A single-byte buffer counts every byte as SBCS and is always valid.
    sbcs = length();
    dbcs = 0;
    mbcs = 0;
    valid = true;
}

// ---- editing ----

IBuffer* IBuffer::strip(const char* set, unsigned n, IStringEnum::StripMode mode) {
    // A null set strips nothing, and keepRange(0, length()) then returns sameBuffer.
    ByteSet bs(set != nullptr ? set : "", set != nullptr ? n : 0);
    const char* base = contents();
    unsigned b = 0, e = length();
    // The e > b condition keeps the two loops from crossing. Example: stripping " " from both ends
    // of "  ab " gives b 2 and e 4, so "ab".
    if (mode != IStringEnum::trailing) {
        while (b < e && bs.has(base[b])) {
            ++b;
        }
    }
    if (mode != IStringEnum::leading) {
        while (e > b && bs.has(base[e - 1])) {
            --e;
        }
    }
    return keepRange(b, e);
}

IBuffer* IBuffer::strip(const IStringTest& test, IStringEnum::StripMode mode) {
    const char* base = contents();
    unsigned b = 0, e = length();
    if (mode != IStringEnum::trailing) {
        while (b < e && passes(test, base[b])) {
            ++b;
        }
    }
    if (mode != IStringEnum::leading) {
        while (e > b && passes(test, base[e - 1])) {
            --e;
        }
    }
    return keepRange(b, e);
}

IBuffer* IBuffer::translate(const char* in, unsigned inLen, const char* out, unsigned outLen,
                            char pad) {
    if (in == nullptr || inLen == 0 || length() == 0) {
        return sameBuffer();
    }
    // The first occurrence of a byte in `in` decides its mapping. Bytes beyond outLen, or any byte
    // when out is null, map to pad. Example: in "ab", out "x", pad '-' maps a to x and b to -.
    bool mapped[256] = {};
    unsigned char to[256];
    for (unsigned i = 0; i < inLen; ++i) {
        unsigned char c = static_cast<unsigned char>(in[i]);
        if (!mapped[c]) {
            mapped[c] = true;
            to[c] = static_cast<unsigned char>(i < outLen && out != nullptr ? out[i] : pad);
        }
    }
    const char* base = contents();
    // The scan finds the first byte the mapping would change. If there is none, no copy is made.
    unsigned first = 0;
    while (first < length()) {
        unsigned char c = static_cast<unsigned char>(base[first]);
        if (mapped[c] && to[c] != c) {
            break;
        }
        ++first;
    }
    if (first == length()) {
        return sameBuffer();
    }
    // The whole buffer is copied, then mapped only from the first changed byte on.
    IBuffer* r = newBuffer(base, length());
    char* d = r->contents();
    for (unsigned i = first; i < length(); ++i) {
        unsigned char c = static_cast<unsigned char>(d[i]);
        if (mapped[c]) {
            d[i] = static_cast<char>(to[c]);
        }
    }
    return r;
}

IBuffer* IBuffer::caseMap(bool upper) {
    const char* base = contents();
    unsigned i = 0;
    // toupper and tolower follow the C locale.
    auto map = [upper](unsigned char c) {
        return static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
    };
    while (i < length() && map(static_cast<unsigned char>(base[i])) == base[i]) {
        ++i;
    }
    if (i == length()) {
        return sameBuffer();
    }
    IBuffer* r = newBuffer(base, length());
    char* d = r->contents();
    for (; i < length(); ++i) {
        d[i] = map(static_cast<unsigned char>(d[i]));
    }
    return r;
}

IBuffer* IBuffer::upperCase() {
    return caseMap(true);
}
IBuffer* IBuffer::lowerCase() {
    return caseMap(false);
}

IBuffer* IBuffer::reverse() {
    unsigned n = length();
    const char* base = contents();
    bool palindrome = true;
    // A buffer that reads the same both ways, including an empty or one-byte buffer, is shared
    // instead of copied.
    for (unsigned i = 0; i < n / 2; ++i) {
        if (base[i] != base[n - 1 - i]) {
            palindrome = false;
            break;
        }
    }
    if (palindrome) {
        return sameBuffer();
    }
    // The null source gives a pad-filled buffer of n bytes, which the loop then overwrites in
    // reverse order.
    IBuffer* r = newBuffer(nullptr, n);
    char* d = r->contents();
    for (unsigned i = 0; i < n; ++i) {
        d[i] = base[n - 1 - i];
    }
    return r;
}

// ---- debug ----

IString IBuffer::asDebugInfo() const {
    char head[160];
    std::snprintf(head, sizeof head, "%s(@%p,refs=%lu,len=%u,data=[", className(),
                  static_cast<const void*>(this), count(), length());
    std::string s(head);
    // Buffers under 24 bytes are shown whole. Longer ones show their first and last 10 bytes
    // around "...". Example: length 30 shows bytes 1 to 10 and 21 to 30.
    if (length() < 24) {
        s.append(contents(), length());
    } else {
        s.append(contents(), 10);
        s.append("...");
        s.append(contents() + length() - 10, 10);
    }
    s.append("])");
    return IString(s.data(), static_cast<unsigned>(s.size()));
}
