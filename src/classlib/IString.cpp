// IString: construction, access, searches, tests, editing and operators.
// Every change is expressed through IBuffer::newBuffer.
#include "classlib/IString.h"

#include "classlib/IBuffer.h"
#include "classlib/IException.h"
#include "classlib/IResource.h"

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <strings.h>
#include <vector>

// Implements a string that holds only a pointer to the contents of a reference-counted IBuffer, so
// copies share one buffer and bufferOf maps the pointer back to its owner. Edits are built as a
// new buffer from segments of the old bytes, inserted text and padding; setBuffer then switches to
// it and releases the old one. prepareToChange copies a shared buffer before any direct write, so
// other holders never see the change. Searches, tests, case and strip work are delegated to
// IBuffer; matching, counting, replacing and bitwise operators are done here over raw bytes.
static_assert(sizeof(IString) == sizeof(char*), "an IString holds only the contents pointer");

bool gI18NState = false;
bool gI18N_InitDone = false;

namespace {
// Recovers the owning IBuffer from a contents pointer. Every member below reaches the buffer, its
// length and its reference count this way.
inline IBuffer* bufferOf(const char* contents) {
    return IBuffer::fromContents(contents);
}

// strlen, checked against the largest buffer.
unsigned textLength(const char* p) {
    // A null pointer counts as an empty text, so every const char* overload accepts nullptr. The
    // length is checked against the buffer limit before it is narrowed to unsigned, so an
    // oversized size_t is not silently truncated.
    if (p == nullptr) {
        return 0;
    }
    std::size_t n = std::strlen(p);
    IBuffer::checkLength(n);
    return static_cast<unsigned>(n);
}

// Raises the recoverable out-of-range error used by the indexing operators. Marked noreturn, so
// callers need no code after the call.
[[noreturn]] void indexError(const char* function, unsigned long line) {
    IThrowLibraryError<IInvalidRequest>(IC_INDEX_OUT_OF_RANGE,
                                        IExceptionLocation("src/istring5.cpp", function, line),
                                        IException::recoverable);
}
} // namespace

// ---- IStringTest ----

IStringTest::IStringTest(CFunction* f) : type(cFunction), fn(f) {}
IStringTest::IStringTest(FnType kind, CFunction* f) : type(kind), fn(f) {}
IStringTest::~IStringTest() = default;

// Only the cFunction kind calls fn; any other kind, or a null fn, yields false for every
// character.
bool IStringTest::test(int c) const {
    return type == cFunction && fn != nullptr && fn(c) != 0;
}

// ---- construction ----

IString::IString(IBuffer* b) : pBuffer(b->contents()) {}

// Starts empty on the shared default buffer rather than allocating one.
IString::IString() : pBuffer(IBuffer::defaultBuffer()->contents()) {}

// Sharing the pointer and adding one reference is the whole copy; no bytes are duplicated.
IString::IString(const IString& other) : pBuffer(other.pBuffer) {
    bufferOf(pBuffer)->addRef();
}

// Leaves the source on the default buffer's contents, so its destructor still has a buffer to
// release.
IString::IString(IString&& other) noexcept : pBuffer(other.pBuffer) {
    other.pBuffer = IBuffer::defaultBuffer()->contents();
}

namespace {
IBuffer* fromFormat(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Formats into a 64-byte stack buffer and builds an IBuffer from the bytes written. A negative
// vsnprintf result becomes an empty string rather than a huge unsigned length.
IBuffer* fromFormat(const char* fmt, ...) {
    char text[64];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    if (n < 0) {
        n = 0;
    }
    return IBuffer::build(text, static_cast<unsigned>(n));
}
} // namespace

// Signed values are widened to long and unsigned values to unsigned long, so each type needs only
// the one format. For example, IString(-42) holds "-42".
IString::IString(int n) : pBuffer(fromFormat("%ld", static_cast<long>(n))->contents()) {}
IString::IString(long n) : pBuffer(fromFormat("%ld", n)->contents()) {}
IString::IString(short n) : pBuffer(fromFormat("%ld", static_cast<long>(n))->contents()) {}
IString::IString(long long n) : pBuffer(fromFormat("%lld", n)->contents()) {}
IString::IString(unsigned n)
    : pBuffer(fromFormat("%lu", static_cast<unsigned long>(n))->contents()) {}
IString::IString(unsigned long n) : pBuffer(fromFormat("%lu", n)->contents()) {}
IString::IString(unsigned short n)
    : pBuffer(fromFormat("%lu", static_cast<unsigned long>(n))->contents()) {}
IString::IString(unsigned long long n) : pBuffer(fromFormat("%llu", n)->contents()) {}
// Prints at most 15 significant digits with %g: 0.1 gives "0.1", and 1e20 gives "1e+20".
IString::IString(double d) : pBuffer(fromFormat("%.*g", 15, d)->contents()) {}
IString::IString(char c) : pBuffer(IBuffer::build(&c, 1)->contents()) {}
IString::IString(unsigned char c) : pBuffer(IBuffer::build(&c, 1)->contents()) {}
IString::IString(signed char c) : pBuffer(IBuffer::build(&c, 1)->contents()) {}
IString::IString(const char* text) : pBuffer(IBuffer::build(text, textLength(text))->contents()) {}
// Reinterprets the bytes and reuses the const char* constructor, including its null-as-empty rule.
IString::IString(const unsigned char* text) : IString(reinterpret_cast<const char*>(text)) {}
IString::IString(const signed char* text) : IString(reinterpret_cast<const char*>(text)) {}
IString::IString(const void* p, unsigned length, char pad)
    : pBuffer(IBuffer::build(p, length, nullptr, 0, nullptr, 0, pad)->contents()) {}
IString::IString(const void* p1, unsigned l1, const void* p2, unsigned l2, char pad)
    : pBuffer(IBuffer::build(p1, l1, p2, l2, nullptr, 0, pad)->contents()) {}
IString::IString(const void* p1, unsigned l1, const void* p2, unsigned l2, const void* p3,
                 unsigned l3, char pad)
    : pBuffer(IBuffer::build(p1, l1, p2, l2, p3, l3, pad)->contents()) {}

// Drops this string's reference. The buffer may be shared with other copies, so only the count
// changes here.
IString::~IString() {
    bufferOf(pBuffer)->removeRef();
}

// The reference is added before setBuffer releases the old buffer. On self-assignment the count
// therefore never reaches zero between the two steps.
IString& IString::operator=(const IString& other) {
    bufferOf(other.pBuffer)->addRef();
    setBuffer(bufferOf(other.pBuffer));
    return *this;
}

// Swaps the pointers, so the old buffer is released later by the source's destructor.
IString& IString::operator=(IString&& other) noexcept {
    char* p = pBuffer;
    pBuffer = other.pBuffer;
    other.pBuffer = p;
    return *this;
}

// Takes over a reference to b. The old buffer is released only after pBuffer already points at the
// new contents.
void IString::setBuffer(IBuffer* b) {
    IBuffer* old = bufferOf(pBuffer);
    pBuffer = b->contents();
    old->removeRef();
}

// Copy-on-write: a buffer with a count above one is replaced by a private copy of the same bytes.
// A sole owner keeps its buffer.
IString& IString::prepareToChange() {
    IBuffer* b = bufferOf(pBuffer);
    if (b->count() > 1) {
        setBuffer(b->newBuffer(pBuffer, b->length()));
    }
    return *this;
}

// Any caller that writes through this pointer must go through here, or the write would show in
// every copy sharing the buffer.
char* IString::writableData() {
    prepareToChange();
    return pBuffer;
}

IBuffer* IString::buffer() const {
    return bufferOf(pBuffer);
}

// Takes the default buffer's contents and drops the reference defaultBuffer handed back. The
// caller receives a pointer without holding a count.
const char* IString::nullBuffer() {
    IBuffer* b = IBuffer::defaultBuffer();
    const char* p = b->contents();
    b->removeRef();
    return p;
}

// ---- access ----

unsigned IString::length() const {
    return bufferOf(pBuffer)->length();
}
IString::operator const char*() const {
    return pBuffer;
}
const char* IString::contents() const {
    return pBuffer;
}

// Indexes are 1-based, and 0 always throws. An index past the end grows the string with a pad
// segment first. For example, length 3 and index 5 yields a buffer of 3 + 2 bytes, and slot 4 is
// returned. The reference is valid only until the next edit replaces pBuffer.
char& IString::operator[](unsigned long index) {
    if (index == 0) {
        indexError("IString::operator[]", __LINE__);
    }
    unsigned len = length();
    if (index > len) {
        IBuffer::checkLength(index);
        setBuffer(buffer()->newBuffer(pBuffer, len, nullptr, static_cast<unsigned>(index - len)));
    }
    return writableData()[index - 1];
}

char& IString::operator[](long index) {
    // Non-positive values are rejected before the cast, since -1 would otherwise become a huge
    // unsigned index and trigger growth.
    if (index <= 0) {
        indexError("IString::operator[]", __LINE__);
    }
    return (*this)[static_cast<unsigned long>(index)];
}

char& IString::operator[](int index) {
    return (*this)[static_cast<long>(index)];
}
char& IString::operator[](unsigned index) {
    return (*this)[static_cast<unsigned long>(index)];
}

// The const form never grows, so any index beyond the length throws instead.
const char& IString::operator[](unsigned long index) const {
    if (index == 0 || index > length()) {
        indexError("IString::operator[] const", __LINE__);
    }
    return pBuffer[index - 1];
}

const char& IString::operator[](long index) const {
    if (index <= 0) {
        indexError("IString::operator[] const", __LINE__);
    }
    return (*this)[static_cast<unsigned long>(index)];
}

const char& IString::operator[](int index) const {
    return (*this)[static_cast<long>(index)];
}
const char& IString::operator[](unsigned index) const {
    return (*this)[static_cast<unsigned long>(index)];
}

// Start 0 is treated as 1, a start past the end gives an empty string, and start 1 returns a
// shared copy. For example, "hello" with start 3 copies 3 bytes: "llo".
IString IString::subString(unsigned start) const {
    if (start == 0) {
        start = 1;
    }
    unsigned len = length();
    if (start > len) {
        return IString();
    }
    if (start == 1) {
        return *this;
    }
    return IString(buffer()->newBuffer(pBuffer + start - 1, len - start + 1));
}

IString IString::subString(unsigned start, unsigned count, char pad) const {
    if (start == 0) {
        start = 1;
    }
    IBuffer::checkLength(count);
    unsigned len = length();
    // avail is the number of bytes from start to the end. The rest of count is filled with pad.
    // For example, "abc" with start 2 and count 5 takes "bc" plus 3 pad bytes.
    unsigned avail = start <= len ? len - start + 1 : 0;
    unsigned take = count < avail ? count : avail;
    // Returns a shared copy only when the request spans exactly the whole string, so no bytes are
    // copied.
    if (start == 1 && take == len && count == len) {
        return *this;
    }
    // When nothing is taken, a null source is passed instead of a pointer past the end, and the
    // result is all pad.
    return IString(buffer()->newBuffer(take ? pBuffer + start - 1 : nullptr, take, nullptr,
                                       count - take, nullptr, 0, pad));
}

IStringEnum::CharType IString::charType(unsigned index) const {
    return buffer()->charType(index);
}

// ---- searching ----

unsigned IString::indexOf(const IString& t, unsigned s) const {
    // Each search forwards the raw bytes and length to IBuffer. The IString, const char*, char and
    // IStringTest forms differ only in how the target is described.
    return buffer()->indexOf(t.pBuffer, t.length(), s);
}
unsigned IString::indexOf(const char* t, unsigned s) const {
    return buffer()->indexOf(t, textLength(t), s);
}
unsigned IString::indexOf(char c, unsigned s) const {
    return buffer()->indexOf(&c, 1, s);
}
unsigned IString::indexOf(const IStringTest& t, unsigned s) const {
    return buffer()->indexOfTest(t, true, s);
}

unsigned IString::indexOfAnyOf(const IString& t, unsigned s) const {
    return buffer()->indexOfAnyOf(t.pBuffer, t.length(), s);
}
unsigned IString::indexOfAnyOf(const char* t, unsigned s) const {
    return buffer()->indexOfAnyOf(t, textLength(t), s);
}
unsigned IString::indexOfAnyOf(char c, unsigned s) const {
    return buffer()->indexOfAnyOf(&c, 1, s);
}
unsigned IString::indexOfAnyOf(const IStringTest& t, unsigned s) const {
    return buffer()->indexOfTest(t, true, s);
}

unsigned IString::indexOfAnyBut(const IString& t, unsigned s) const {
    return buffer()->indexOfAnyBut(t.pBuffer, t.length(), s);
}
unsigned IString::indexOfAnyBut(const char* t, unsigned s) const {
    return buffer()->indexOfAnyBut(t, textLength(t), s);
}
unsigned IString::indexOfAnyBut(char c, unsigned s) const {
    return buffer()->indexOfAnyBut(&c, 1, s);
}
unsigned IString::indexOfAnyBut(const IStringTest& t, unsigned s) const {
    return buffer()->indexOfTest(t, false, s);
}

unsigned IString::lastIndexOf(const IString& t, unsigned s) const {
    return buffer()->lastIndexOf(t.pBuffer, t.length(), s);
}
unsigned IString::lastIndexOf(const char* t, unsigned s) const {
    return buffer()->lastIndexOf(t, textLength(t), s);
}
unsigned IString::lastIndexOf(char c, unsigned s) const {
    return buffer()->lastIndexOf(&c, 1, s);
}
unsigned IString::lastIndexOf(const IStringTest& t, unsigned s) const {
    return buffer()->lastIndexOfTest(t, true, s);
}

unsigned IString::lastIndexOfAnyOf(const IString& t, unsigned s) const {
    return buffer()->lastIndexOfAnyOf(t.pBuffer, t.length(), s);
}
unsigned IString::lastIndexOfAnyOf(const char* t, unsigned s) const {
    return buffer()->lastIndexOfAnyOf(t, textLength(t), s);
}
unsigned IString::lastIndexOfAnyOf(char c, unsigned s) const {
    return buffer()->lastIndexOfAnyOf(&c, 1, s);
}
unsigned IString::lastIndexOfAnyOf(const IStringTest& t, unsigned s) const {
    return buffer()->lastIndexOfTest(t, true, s);
}

unsigned IString::lastIndexOfAnyBut(const IString& t, unsigned s) const {
    return buffer()->lastIndexOfAnyBut(t.pBuffer, t.length(), s);
}
unsigned IString::lastIndexOfAnyBut(const char* t, unsigned s) const {
    return buffer()->lastIndexOfAnyBut(t, textLength(t), s);
}
unsigned IString::lastIndexOfAnyBut(char c, unsigned s) const {
    return buffer()->lastIndexOfAnyBut(&c, 1, s);
}
unsigned IString::lastIndexOfAnyBut(const IStringTest& t, unsigned s) const {
    return buffer()->lastIndexOfTest(t, false, s);
}

namespace {
// Counts non-overlapping matches, because the next search starts just after each hit. For example,
// "aaaa" holds "aa" twice, at 1 and 3. An empty or null target counts as 0, and start 0 means 1.
unsigned countOccurrences(const IBuffer* b, const char* t, unsigned n, unsigned start) {
    if (n == 0 || t == nullptr) {
        return 0;
    }
    unsigned count = 0;
    // Kept 64-bit so that hit + n cannot wrap before it is compared with the length.
    unsigned long long pos = start == 0 ? 1 : start;
    while (pos <= b->length()) {
        unsigned hit = b->indexOf(t, n, static_cast<unsigned>(pos));
        if (hit == 0) {
            break;
        }
        ++count;
        pos = static_cast<unsigned long long>(hit) + n;
    }
    return count;
}
} // namespace

unsigned IString::occurrencesOf(const IString& t, unsigned s) const {
    return countOccurrences(buffer(), t.pBuffer, t.length(), s);
}
unsigned IString::occurrencesOf(const char* t, unsigned s) const {
    return countOccurrences(buffer(), t, textLength(t), s);
}
unsigned IString::occurrencesOf(char c, unsigned s) const {
    return countOccurrences(buffer(), &c, 1, s);
}
unsigned IString::occurrencesOf(const IStringTest& t, unsigned s) const {
    return buffer()->countTest(t, true, s);
}

// ---- tests ----

bool IString::isDigits() const {
    // Each class test is answered by IBuffer over the whole contents.
    return buffer()->isCharClass(IBuffer::ccDigit);
}
bool IString::isHexDigits() const {
    return buffer()->isCharClass(IBuffer::ccHexDigit);
}
bool IString::isBinaryDigits() const {
    return buffer()->isCharClass(IBuffer::ccBinaryDigit);
}
bool IString::isAlphabetic() const {
    return buffer()->isCharClass(IBuffer::ccAlpha);
}
bool IString::isAlphanumeric() const {
    return buffer()->isCharClass(IBuffer::ccAlnum);
}
bool IString::isControl() const {
    return buffer()->isCharClass(IBuffer::ccControl);
}
bool IString::isGraphics() const {
    return buffer()->isCharClass(IBuffer::ccGraph);
}
bool IString::isLowerCase() const {
    return buffer()->isCharClass(IBuffer::ccLower);
}
bool IString::isUpperCase() const {
    return buffer()->isCharClass(IBuffer::ccUpper);
}
bool IString::isPrintable() const {
    return buffer()->isCharClass(IBuffer::ccPrint);
}
bool IString::isPunctuation() const {
    return buffer()->isCharClass(IBuffer::ccPunct);
}
bool IString::isWhiteSpace() const {
    return buffer()->isCharClass(IBuffer::ccSpace);
}
bool IString::isASCII() const {
    return buffer()->isCharClass(IBuffer::ccASCII);
}

namespace {
// Collects IBuffer's single-, double- and multi-byte counts and its validity flag in one call, for
// the tests below.
struct Counts {
    unsigned sbcs, dbcs, mbcs;
    bool valid;
    explicit Counts(const IBuffer* b) { b->charCounts(sbcs, dbcs, mbcs, valid); }
    unsigned total() const { return sbcs + mbcs; }
};
} // namespace

// An empty string, with total 0, is never reported as SBCS, DBCS or MBCS.
bool IString::isSBCS() const {
    Counts c(buffer());
    return c.total() != 0 && c.mbcs == 0;
}
bool IString::isDBCS() const {
    Counts c(buffer());
    return c.total() != 0 && c.dbcs == c.total();
}
bool IString::isMBCS() const {
    Counts c(buffer());
    return c.total() != 0 && c.mbcs == c.total();
}
bool IString::isValidDBCS() const {
    Counts c(buffer());
    return c.valid && c.dbcs == c.mbcs;
}
bool IString::isValidMBCS() const {
    return Counts(buffer()).valid;
}
bool IString::includesSBCS() const {
    return Counts(buffer()).sbcs != 0;
}
bool IString::includesDBCS() const {
    return Counts(buffer()).dbcs != 0;
}
bool IString::includesMBCS() const {
    return Counts(buffer()).mbcs != 0;
}

namespace {
// Wildcard match over raw bytes with exact, case-sensitive comparison. Only the most recent
// zero-or-more is backtracked, which is enough because each one absorbs any run. For example,
// "abcbd" against "a*d": '*' marks position 1, then 'b', 'c' and 'b' each fail against 'd' and
// move the mark one byte on, and 'd' finally matches, so the result is true.
bool likeMatch(const char* s, unsigned sn, const char* p, unsigned pn, char zom, char any) {
    unsigned si = 0, pi = 0;
    bool star = false;
    unsigned starP = 0, mark = 0;
    while (si < sn) {
        if (pi < pn && p[pi] == zom) {
            star = true;
            starP = ++pi;
            mark = si;
        } else if (pi < pn && (p[pi] == any || p[pi] == s[si])) {
            ++si;
            ++pi;
        } else if (star) {
            // Mismatch after a zero-or-more: resume one byte further.
            pi = starP;
            si = ++mark;
        } else {
            return false;
        }
    }
    // Trailing zero-or-more markers match empty text, so "ab" is like "ab*".
    while (pi < pn && p[pi] == zom) {
        ++pi;
    }
    return pi == pn;
}
} // namespace

bool IString::isLike(const IString& pattern, char zeroOrMore, char anyChar) const {
    return likeMatch(pBuffer, length(), pattern.pBuffer, pattern.length(), zeroOrMore, anyChar);
}
bool IString::isLike(const char* pattern, char zeroOrMore, char anyChar) const {
    return likeMatch(pBuffer, length(), pattern != nullptr ? pattern : "", textLength(pattern),
                     zeroOrMore, anyChar);
}

// A prefix test with a minimum length. For example, "pri" abbreviates "print" when minLength is 2
// or 3, but not when it is 4. memcmp is skipped for n 0.
bool IString::isAbbreviationFor(const IString& fullText, unsigned minLength) const {
    unsigned n = length();
    return n >= minLength && n <= fullText.length() &&
           (n == 0 || std::memcmp(pBuffer, fullText.pBuffer, n) == 0);
}
bool IString::isAbbrevFor(const IString& fullText, unsigned minLength) const {
    return isAbbreviationFor(fullText, minLength);
}
bool IString::isAbbrevFor(const char* fullText, unsigned minLength) const {
    return isAbbreviationFor(IString(fullText), minLength);
}

// ---- editing ----

namespace {
// index is the number of bytes kept before the inserted text, so 0 inserts at the front. An index
// past the end pads the gap first. For example, "abc" with "X" at 5 gives "abc", 2 pad bytes, then
// "X".
IBuffer* insertInto(const IBuffer* b, const char* text, unsigned n, unsigned index, char pad) {
    unsigned len = b->length();
    const char* base = b->contents();
    if (index > len) {
        return b->newBuffer(base, len, nullptr, index - len, text, n, pad);
    }
    return b->newBuffer(base, index, text, n, base + index, len - index, pad);
}
} // namespace

IString& IString::insert(const IString& text, unsigned index, char pad) {
    // Returns early only when there is nothing to insert and no gap to pad. An empty text beyond
    // the end still pads.
    if (text.length() == 0 && index <= length()) {
        return *this;
    }
    IString keep(text); // text may be *this
    setBuffer(insertInto(buffer(), keep.pBuffer, keep.length(), index, pad));
    return *this;
}

IString& IString::insert(const char* text, unsigned index, char pad) {
    unsigned n = textLength(text);
    if (n == 0 && index <= length()) {
        return *this;
    }
    setBuffer(insertInto(buffer(), text, n, index, pad));
    return *this;
}

IString& IString::remove(unsigned start) {
    return remove(start, UINT_MAX);
}

// start is 1-based and count is clamped to the remaining bytes. For example, "abcdef" with
// remove(2, 3) keeps 1 byte before and 2 after, giving "aef".
IString& IString::remove(unsigned start, unsigned count) {
    unsigned len = length();
    if (start == 0) {
        start = 1;
    }
    if (len == 0 || start > len || count == 0) {
        return *this;
    }
    unsigned avail = len - start + 1;
    if (count > avail) {
        count = avail;
    }
    unsigned after = start - 1 + count;
    setBuffer(buffer()->newBuffer(pBuffer, start - 1, pBuffer + after, len - after));
    return *this;
}

namespace {
// All hits, up to maxChanges and non-overlapping, are found before anything is copied, so the
// result can be allocated at its exact size. For example, "a.b.c" with "." replaced by "--" has
// hits 2 and 4, and 5 - 2 + 4 = 7 bytes makes "a--b--c".
IBuffer* changeIn(IBuffer* b, const char* pat, unsigned pn, const char* rep, unsigned rn,
                  unsigned start, unsigned maxChanges) {
    if (pn == 0 || pat == nullptr || maxChanges == 0) {
        return b->sameBuffer();
    }
    std::vector<unsigned> hits;
    unsigned long long pos = start == 0 ? 1 : start;
    while (hits.size() < maxChanges && pos <= b->length()) {
        unsigned hit = b->indexOf(pat, pn, static_cast<unsigned>(pos));
        if (hit == 0) {
            break;
        }
        hits.push_back(hit);
        pos = static_cast<unsigned long long>(hit) + pn;
    }
    if (hits.empty()) {
        return b->sameBuffer();
    }
    // Computed in 64 bits because a replacement longer than the pattern can grow the total past
    // unsigned.
    unsigned long long total = b->length() - static_cast<unsigned long long>(hits.size()) * pn +
                               static_cast<unsigned long long>(hits.size()) * rn;
    IBuffer::checkLength(total);
    if (total == 0) {
        return b->null();
    }
    IBuffer* r = IBuffer::allocate(static_cast<unsigned>(total));
    char* d = r->contents();
    const char* src = b->contents();
    // Each loop pass copies the unchanged gap before a hit, then the replacement, and moves from
    // past the matched pattern. The tail after the last hit is copied at the end.
    unsigned from = 0; // 0-based offset of the next unchanged byte
    for (unsigned hit : hits) {
        unsigned at = hit - 1;
        if (at > from) {
            std::memcpy(d, src + from, at - from);
            d += at - from;
        }
        if (rn != 0) {
            std::memcpy(d, rep, rn);
            d += rn;
        }
        from = at + pn;
    }
    if (b->length() > from) {
        std::memcpy(d, src + from, b->length() - from);
    }
    return r;
}
} // namespace

IString& IString::change(const IString& pattern, const IString& replacement, unsigned start,
                         unsigned maxChanges) {
    // The local copies hold references, so the pattern and replacement bytes stay alive while
    // setBuffer releases this string's old buffer.
    IString p(pattern), r(replacement); // either may be *this
    setBuffer(changeIn(buffer(), p.pBuffer, p.length(), r.pBuffer, r.length(), start, maxChanges));
    return *this;
}
IString& IString::change(const char* pattern, const char* replacement, unsigned start,
                         unsigned maxChanges) {
    return change(IString(pattern), IString(replacement), start, maxChanges);
}
IString& IString::change(const IString& pattern, const char* replacement, unsigned start,
                         unsigned maxChanges) {
    return change(pattern, IString(replacement), start, maxChanges);
}
IString& IString::change(const char* pattern, const IString& replacement, unsigned start,
                         unsigned maxChanges) {
    return change(IString(pattern), replacement, start, maxChanges);
}

// pos is 1-based and end is the last position written. For example, "abcdef" overlaid with "XY" at
// 3 gives end 4 and "abXYef". Past the end the string grows, and a gap beyond the old length is
// padded.
IString& IString::overlayWith(const IString& text, unsigned pos, char pad) {
    IString t(text); // text may be *this
    unsigned n = t.length();
    if (pos == 0) {
        pos = 1;
    }
    unsigned len = length();
    unsigned long long end = static_cast<unsigned long long>(pos) - 1 + n; // bytes needed
    // An empty overlay changes nothing unless pos leaves a gap to pad.
    if (n == 0 && pos - 1 <= len) {
        return *this;
    }
    IBuffer::checkLength(end);
    if (end <= len) {
        // Writes in place only for a sole owner. When text is *this, the copy t raises the count
        // to two, so that case always takes the rebuild path.
        if (buffer()->count() == 1) {
            std::memmove(pBuffer + pos - 1, t.pBuffer, n); // in place
            return *this;
        }
        setBuffer(buffer()->newBuffer(pBuffer, pos - 1, t.pBuffer, n, pBuffer + end,
                                      len - static_cast<unsigned>(end)));
        return *this;
    }
    if (pos - 1 <= len) {
        setBuffer(buffer()->newBuffer(pBuffer, pos - 1, t.pBuffer, n));
    } else {
        setBuffer(buffer()->newBuffer(pBuffer, len, nullptr, pos - 1 - len, t.pBuffer, n, pad));
    }
    return *this;
}

IString& IString::overlayWith(const char* text, unsigned pos, char pad) {
    return overlayWith(IString(text), pos, pad);
}

// Shrinking drops (len - n) / 2 bytes from the front. Growing puts the smaller half of the padding
// on the left: length 3 centred in 8 gets 2 pad bytes before and 3 after.
IString& IString::center(unsigned n, char pad) {
    IBuffer::checkLength(n);
    unsigned len = length();
    if (len == n) {
        return *this;
    }
    if (len > n) {
        unsigned front = (len - n) / 2;
        setBuffer(buffer()->newBuffer(pBuffer + front, n));
    } else {
        unsigned left = (n - len) / 2;
        setBuffer(buffer()->newBuffer(nullptr, left, pBuffer, len, nullptr, n - len - left, pad));
    }
    return *this;
}

// Keeps the first n bytes, or pads on the right up to n.
IString& IString::leftJustify(unsigned n, char pad) {
    IBuffer::checkLength(n);
    unsigned len = length();
    if (len == n) {
        return *this;
    }
    if (len > n) {
        setBuffer(buffer()->newBuffer(pBuffer, n));
    } else {
        setBuffer(buffer()->newBuffer(pBuffer, len, nullptr, n - len, nullptr, 0, pad));
    }
    return *this;
}

// Keeps the last n bytes, or pads on the left up to n.
IString& IString::rightJustify(unsigned n, char pad) {
    IBuffer::checkLength(n);
    unsigned len = length();
    if (len == n) {
        return *this;
    }
    if (len > n) {
        setBuffer(buffer()->newBuffer(pBuffer + (len - n), n));
    } else {
        setBuffer(buffer()->newBuffer(nullptr, n - len, pBuffer, len, nullptr, 0, pad));
    }
    return *this;
}

IString& IString::strip(const IString& set, StripMode mode) {
    IString s(set); // set may be *this
    setBuffer(buffer()->strip(s.pBuffer, s.length(), mode));
    return *this;
}
IString& IString::strip(const IStringTest& test, StripMode mode) {
    setBuffer(buffer()->strip(test, mode));
    return *this;
}

// With no argument, only blanks are stripped, from both ends.
IString& IString::strip() {
    setBuffer(buffer()->strip(" ", 1, both));
    return *this;
}
IString& IString::strip(char c) {
    setBuffer(buffer()->strip(&c, 1, both));
    return *this;
}
IString& IString::strip(const char* set) {
    setBuffer(buffer()->strip(set, textLength(set), both));
    return *this;
}
IString& IString::strip(const IString& set) {
    return strip(set, both);
}
IString& IString::strip(const IStringTest& test) {
    return strip(test, both);
}

IString& IString::stripLeading() {
    setBuffer(buffer()->strip(" ", 1, leading));
    return *this;
}
IString& IString::stripLeading(char c) {
    setBuffer(buffer()->strip(&c, 1, leading));
    return *this;
}
IString& IString::stripLeading(const char* set) {
    setBuffer(buffer()->strip(set, textLength(set), leading));
    return *this;
}
IString& IString::stripLeading(const IString& set) {
    return strip(set, leading);
}
IString& IString::stripLeading(const IStringTest& test) {
    return strip(test, leading);
}

IString& IString::stripTrailing() {
    setBuffer(buffer()->strip(" ", 1, trailing));
    return *this;
}
IString& IString::stripTrailing(char c) {
    setBuffer(buffer()->strip(&c, 1, trailing));
    return *this;
}
IString& IString::stripTrailing(const char* set) {
    setBuffer(buffer()->strip(set, textLength(set), trailing));
    return *this;
}
IString& IString::stripTrailing(const IString& set) {
    return strip(set, trailing);
}
IString& IString::stripTrailing(const IStringTest& test) {
    return strip(test, trailing);
}

IString& IString::translate(const IString& inputChars, const IString& outputChars, char pad) {
    IString in(inputChars), out(outputChars);
    setBuffer(buffer()->translate(in.pBuffer, in.length(), out.pBuffer, out.length(), pad));
    return *this;
}
IString& IString::translate(const char* inputChars, const char* outputChars, char pad) {
    return translate(IString(inputChars), IString(outputChars), pad);
}

IString& IString::upperCase() {
    setBuffer(buffer()->upperCase());
    return *this;
}
IString& IString::lowerCase() {
    setBuffer(buffer()->lowerCase());
    return *this;
}
IString& IString::reverse() {
    setBuffer(buffer()->reverse());
    return *this;
}

// Repeats the contents n times, so "ab" with copy(3) gives "ababab". A count of 0 empties the
// string, while 1 or an empty string leaves it as it is.
IString& IString::copy(unsigned n) {
    unsigned len = length();
    if (n == 1 || len == 0) {
        return *this;
    }
    if (n == 0) {
        setBuffer(buffer()->null());
        return *this;
    }
    // Computed in 64 bits so that checkLength sees the true size before the narrowing allocation.
    unsigned long long total = static_cast<unsigned long long>(len) * n;
    IBuffer::checkLength(total);
    IBuffer* r = IBuffer::allocate(static_cast<unsigned>(total));
    for (unsigned i = 0; i < n; ++i) {
        std::memcpy(r->contents() + static_cast<std::size_t>(i) * len, pBuffer, len);
    }
    setBuffer(r);
    return *this;
}

// ---- numeric conversions ----

long IString::asInt() const {
    // strtol skips leading blanks, stops at the first non-digit and yields 0 when no digits are
    // found. The rest of the text is ignored.
    return std::strtol(pBuffer, nullptr, 10);
}
unsigned long IString::asUnsigned() const {
    return std::strtoul(pBuffer, nullptr, 10);
}
double IString::asDouble() const {
    return std::strtod(pBuffer, nullptr);
}

// ---- operators ----

IString& IString::operator+=(const IString& s) {
    // The copy keeps s alive when s is *this, whose buffer setBuffer releases.
    if (s.length() == 0) {
        return *this;
    }
    IString keep(s); // s may be *this
    setBuffer(buffer()->newBuffer(pBuffer, length(), keep.pBuffer, keep.length()));
    return *this;
}
IString& IString::operator+=(const char* s) {
    unsigned n = textLength(s);
    if (n != 0) {
        setBuffer(buffer()->newBuffer(pBuffer, length(), s, n));
    }
    return *this;
}
IString& IString::operator+=(char c) {
    setBuffer(buffer()->newBuffer(pBuffer, length(), &c, 1));
    return *this;
}

// When either side is empty, the other is returned sharing its buffer, with no copy.
IString operator+(const IString& a, const IString& b) {
    if (b.length() == 0) {
        return a;
    }
    if (a.length() == 0) {
        return b;
    }
    return IString(a.buffer()->newBuffer(a.pBuffer, a.length(), b.pBuffer, b.length()));
}
IString operator+(const IString& a, const char* b) {
    unsigned n = textLength(b);
    if (n == 0) {
        return a;
    }
    return IString(a.buffer()->newBuffer(a.pBuffer, a.length(), b, n));
}
IString operator+(const char* a, const IString& b) {
    unsigned n = textLength(a);
    if (n == 0) {
        return b;
    }
    return IString(b.buffer()->newBuffer(a, n, b.pBuffer, b.length()));
}
IString operator+(const IString& a, char b) {
    return IString(a.buffer()->newBuffer(a.pBuffer, a.length(), &b, 1));
}
IString operator+(char a, const IString& b) {
    return IString(b.buffer()->newBuffer(&a, 1, b.pBuffer, b.length()));
}

namespace {
// Selects the operation that bitOp applies to each byte pair.
enum BitOp { opAnd, opOr, opXor };

// The result is as long as the longer operand. The shorter one is extended with 0xFF for AND and
// 0x00 for OR and XOR, which leaves the longer operand's bytes unchanged there. For example,
// "\x0F" AND "\xF0\x33" gives 0x00 then 0x33.
IBuffer* bitOp(const IBuffer* like, const char* a, unsigned an, const char* b, unsigned bn,
               BitOp op) {
    unsigned n = an > bn ? an : bn;
    if (n == 0) {
        return like->null();
    }
    unsigned char padByte = op == opAnd ? 0xFF : 0x00;
    IBuffer* r = IBuffer::allocate(n);
    unsigned char* d = reinterpret_cast<unsigned char*>(r->contents());
    for (unsigned i = 0; i < n; ++i) {
        unsigned char x = i < an ? static_cast<unsigned char>(a[i]) : padByte;
        unsigned char y = i < bn ? static_cast<unsigned char>(b[i]) : padByte;
        d[i] = static_cast<unsigned char>(op == opAnd ? (x & y) : op == opOr ? (x | y) : (x ^ y));
    }
    return r;
}
} // namespace

// Inverts every byte into a new buffer. An empty string is returned as a shared copy.
IString IString::operator~() const {
    unsigned n = length();
    if (n == 0) {
        return *this;
    }
    IBuffer* r = IBuffer::allocate(n);
    for (unsigned i = 0; i < n; ++i) {
        r->contents()[i] = static_cast<char>(~static_cast<unsigned char>(pBuffer[i]));
    }
    return IString(r);
}

IString& IString::operator&=(const IString& s) {
    // Copying s first keeps its bytes alive when s is *this.
    IString k(s);
    setBuffer(bitOp(buffer(), pBuffer, length(), k.pBuffer, k.length(), opAnd));
    return *this;
}
IString& IString::operator&=(const char* s) {
    return *this &= IString(s);
}
IString& IString::operator|=(const IString& s) {
    IString k(s);
    setBuffer(bitOp(buffer(), pBuffer, length(), k.pBuffer, k.length(), opOr));
    return *this;
}
IString& IString::operator|=(const char* s) {
    return *this |= IString(s);
}
IString& IString::operator^=(const IString& s) {
    IString k(s);
    setBuffer(bitOp(buffer(), pBuffer, length(), k.pBuffer, k.length(), opXor));
    return *this;
}
IString& IString::operator^=(const char* s) {
    return *this ^= IString(s);
}

IString operator&(const IString& a, const IString& b) {
    return IString(a) &= b;
}
IString operator&(const IString& a, const char* b) {
    return IString(a) &= b;
}
IString operator&(const char* a, const IString& b) {
    return IString(a) &= b;
}
IString operator|(const IString& a, const IString& b) {
    return IString(a) |= b;
}
IString operator|(const IString& a, const char* b) {
    return IString(a) |= b;
}
IString operator|(const char* a, const IString& b) {
    return IString(a) |= b;
}
IString operator^(const IString& a, const IString& b) {
    return IString(a) ^= b;
}
IString operator^(const IString& a, const char* b) {
    return IString(a) ^= b;
}
IString operator^(const char* a, const IString& b) {
    return IString(a) ^= b;
}

// ---- comparison ----

IString::Comparison IString::compare(const IString& other) const {
    // All relational operators below are derived from this single three-way result.
    return buffer()->compare(other.buffer());
}
IString::Comparison IString::compare(const char* other) const {
    return compare(IString(other));
}

bool operator==(const IString& a, const IString& b) {
    return a.compare(b) == IString::equal;
}
bool operator==(const IString& a, const char* b) {
    return a.compare(b) == IString::equal;
}
bool operator==(const char* a, const IString& b) {
    return b.compare(a) == IString::equal;
}
bool operator!=(const IString& a, const IString& b) {
    return !(a == b);
}
bool operator!=(const IString& a, const char* b) {
    return !(a == b);
}
bool operator!=(const char* a, const IString& b) {
    return !(a == b);
}
bool operator<(const IString& a, const IString& b) {
    return a.compare(b) == IString::lessThan;
}
bool operator<(const IString& a, const char* b) {
    return a.compare(b) == IString::lessThan;
}
bool operator<(const char* a, const IString& b) {
    return IString(a).compare(b) == IString::lessThan;
}
// Less-or-equal is written as "not greaterThan", so only one compare call is needed.
bool operator<=(const IString& a, const IString& b) {
    return a.compare(b) != IString::greaterThan;
}
bool operator<=(const IString& a, const char* b) {
    return a.compare(b) != IString::greaterThan;
}
bool operator<=(const char* a, const IString& b) {
    return IString(a).compare(b) != IString::greaterThan;
}
bool operator>(const IString& a, const IString& b) {
    return a.compare(b) == IString::greaterThan;
}
bool operator>(const IString& a, const char* b) {
    return a.compare(b) == IString::greaterThan;
}
bool operator>(const char* a, const IString& b) {
    return IString(a).compare(b) == IString::greaterThan;
}
bool operator>=(const IString& a, const IString& b) {
    return a.compare(b) != IString::lessThan;
}
bool operator>=(const IString& a, const char* b) {
    return a.compare(b) != IString::lessThan;
}
bool operator>=(const char* a, const IString& b) {
    return IString(a).compare(b) != IString::lessThan;
}

// ---- class switches ----

bool IString::isInternationalized() {
    // Double-checked initialization: the environment is read under the lock only once. Only the
    // text "ON", in any case, enables the setting, and an unset or different value disables it.
    if (!gI18N_InitDone) {
        IPrimalLock lock;
        if (!gI18N_InitDone) {
            const char* v = std::getenv("VOPRA_I18N");
            gI18NState = v != nullptr && std::strlen(v) == 2 && strcasecmp(v, "ON") == 0;
            gI18N_InitDone = true;
        }
    }
    return gI18NState;
}

// Marking the state initialized means a later isInternationalized keeps this value and never
// consults the environment.
void IString::enableInternationalization(bool enable) {
    IPrimalLock lock;
    gI18NState = enable;
    gI18N_InitDone = true;
}

void IString::disableInternationalization() {
    enableInternationalization(false);
}

// ---- debug ----

IString IString::asDebugInfo() const {
    // Prefixes the IString object's own address, then appends the buffer's debug text.
    char head[64];
    std::snprintf(head, sizeof head, "IString(@%p,pBuffer->", static_cast<const void*>(this));
    return IString(head) + buffer()->asDebugInfo() + ")";
}

// Writes exactly length() bytes, so embedded NUL bytes are output and no terminator is relied on.
std::ostream& operator<<(std::ostream& os, const IString& s) {
    return os.write(s.contents(), static_cast<std::streamsize>(s.length()));
}
