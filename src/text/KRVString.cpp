// KRVString: in-buffer editing, lazy class-library copy, searches and word
// operations of the product string type.
#include "text/KRVString.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "text/KRVPlatformHndlr.h"

namespace {

// Fixed to the six ASCII white-space bytes, so word splitting and stripping do not change with the
// current C locale.
bool isWhite(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Smallest multiple of 16 above n + 1.
uint32_t initialCapacity(uint64_t n) {
    // For example, n = 0 or n = 14 gives 16 and n = 15 gives 32, so there is always at least one
    // byte past the text for the nul that operator char* writes.
    uint64_t cap = ((n + 1) & ~uint64_t{15}) + 16;
    if (cap > UINT32_MAX)
        std::abort(); // lengths are 32-bit; treat like allocation failure
    return static_cast<uint32_t>(cap);
}

// Chooses between the character-aware IString paths and the plain byte paths in the searches and
// word scans below.
bool i18n() {
    return IString::isInternationalized();
}

} // namespace

// Copies of this object made during static start-up are handled by the copy constructor's all-zero
// check.
const KRVString NULL_STRING;

// ---- Construction -------------------------------------------------------

void KRVString::initFrom(const char* p, unsigned n) {
    // allocate returns the inside buffer when the capacity fits in it and a heap block otherwise.
    inBuffCapacity = initialCapacity(n);
    inBuffLength = n;
    inBuff = allocate(inBuffCapacity);
    if (n > 0) {
        if (p)
            std::memcpy(inBuff, p, n);
        else
            std::memset(inBuff, 0, n); // never expose uninitialised bytes
    }
    // The IString copy is built lazily by syncedIString; stale = 1 with a null pointer means no
    // copy exists yet.
    inString = nullptr;
    inStringStale = 1;
    resizeCount = 0;
}

KRVString::KRVString()
    : inBuffCapacity(16), inBuffLength(0), inBuff(local), inString(nullptr), inStringStale(1),
      resizeCount(0) {}

KRVString::KRVString(const char* text) {
    initFrom(text, text ? std::strlen(text) : 0);
}

KRVString::KRVString(const char* p, unsigned length) {
    initFrom(p, length);
}

// One byte fits in the 16-byte inside buffer, which leaves room for the terminator.
KRVString::KRVString(char c)
    : inBuffCapacity(16), inBuffLength(1), inBuff(local), inString(nullptr), inStringStale(1),
      resizeCount(0) {
    inBuff[0] = c;
}

// The number is formatted by IString, and that IString is kept as an up-to-date cache, so the flag
// is cleared instead of being rebuilt on first use.
KRVString::KRVString(int n) {
    IString s(n);
    initFrom(s.contents(), s.length());
    inString = new IString(s);
    inStringStale = 0;
}

KRVString::KRVString(long n) {
    IString s(n);
    initFrom(s.contents(), s.length());
    inString = new IString(s);
    inStringStale = 0;
}

KRVString::KRVString(const IString& s) {
    initFrom(s.contents(), s.length());
}

// The IString cache is never shared; the copy rebuilds its own when it is first needed.
KRVString::KRVString(const KRVString& other)
    : inBuffCapacity(other.inBuffCapacity), inBuffLength(other.inBuffLength), inBuff(nullptr),
      inString(nullptr), inStringStale(1), resizeCount(other.resizeCount) {
    // A source not yet constructed (static start-up order) reads as all zero.
    if (inBuffCapacity <= inBuffLength)
        inBuffCapacity = initialCapacity(inBuffLength);
    inBuff = allocate(inBuffCapacity);
    if (inBuffLength > 0)
        std::memcpy(inBuff, other.inBuff, inBuffLength);
}

KRVString& KRVString::operator=(const KRVString& other) {
    if (this == &other)
        return *this;
    uint32_t cap = other.inBuffCapacity;
    if (cap <= other.inBuffLength)
        cap = initialCapacity(other.inBuffLength);
    // The buffer is replaced only when it is too small; otherwise the existing one, heap or
    // inside, is reused.
    if (inBuffCapacity < cap) {
        release(inBuff);
        inBuff = allocate(cap);
    }
    inBuffCapacity = cap;
    inBuffLength = other.inBuffLength;
    if (inBuffLength > 0)
        std::memcpy(inBuff, other.inBuff, inBuffLength);
    resizeCount = other.resizeCount;
    // The cache is kept but marked stale, so the next IString use rebuilds it from the new bytes.
    inStringStale = 1;
    return *this;
}

KRVString::KRVString(KRVString&& other) noexcept
    : inBuffCapacity(other.inBuffCapacity), inBuffLength(other.inBuffLength), inBuff(other.inBuff),
      inString(nullptr), inStringStale(1), resizeCount(other.resizeCount) {
    // An inside buffer cannot change owners because it lives in the source object, so its bytes
    // are copied and the source is left empty.
    if (inBuffCapacity <= inBuffLength || other.inBuff == other.local) {
        // Short texts live inside the object and are copied; a source not yet
        // constructed (static start-up order) reads as all zero and is copied too.
        if (inBuffCapacity <= inBuffLength)
            inBuffCapacity = initialCapacity(inBuffLength);
        inBuff = allocate(inBuffCapacity);
        if (inBuffLength > 0)
            std::memcpy(inBuff, other.inBuff, inBuffLength);
        if (other.inBuff == other.local)
            other.inBuffLength = 0;
        return;
    }
    // The source keeps a buffer of its own, so every operation stays valid on it.
    other.inBuff = other.local;
    other.inBuffCapacity = 16;
    other.inBuffLength = 0;
    other.inStringStale = 1;
}

KRVString& KRVString::operator=(KRVString&& other) noexcept {
    if (this == &other)
        return *this;
    // Same copy-or-steal choice as the move constructor; the copy assignment handles the
    // inside-buffer and zero-read cases.
    if (other.inBuffCapacity <= other.inBuffLength || other.inBuff == other.local) {
        *this = static_cast<const KRVString&>(other);
        if (other.inBuff == other.local)
            other.inBuffLength = 0;
        return *this;
    }
    // The heap buffer changes hands; the source keeps this one's old buffer, or
    // its own inside storage, emptied.
    char* old = inBuff;
    const uint32_t oldCapacity = inBuffCapacity;
    inBuff = other.inBuff;
    inBuffCapacity = other.inBuffCapacity;
    inBuffLength = other.inBuffLength;
    resizeCount = other.resizeCount;
    inStringStale = 1;
    // An inside buffer of this object cannot be handed to the source, so the source falls back to
    // its own; a heap buffer is handed over and the source's destructor frees it.
    if (old == local) {
        other.inBuff = other.local;
        other.inBuffCapacity = 16;
    } else {
        other.inBuff = old;
        other.inBuffCapacity = oldCapacity;
    }
    other.inBuffLength = 0;
    other.inStringStale = 1;
    return *this;
}

// release skips the inside buffer; inString may be null, which delete ignores.
KRVString::~KRVString() {
    release(inBuff);
    delete inString;
}

// ---- Internal steps -----------------------------------------------------

char* KRVString::allocate(uint32_t capacity) {
    // Whether a buffer is inside or on the heap is decided only by comparing the pointer with
    // local, so every buffer must come from here.
    return capacity <= sizeof local ? local : new char[capacity];
}

void KRVString::release(char* buffer) {
    if (buffer != local)
        delete[] buffer;
}

// The capacity becomes the smallest multiple of the growth step above n. For example, a first
// growth has step 32 and n = 40 gives 64; a second growth has step 64 and n = 100 gives 128. Each
// call raises resizeCount, even when the inside buffer is kept.
void KRVString::resizeInBuff(uint64_t n) {
    uint64_t step = KRVPlatformHndlr::calculateIncrmnt(*this);
    uint64_t cap = step * (n / step + 1);
    if (cap > UINT32_MAX)
        std::abort(); // lengths are 32-bit; treat like allocation failure
    char* buff = allocate(static_cast<uint32_t>(cap));
    // When both the old and the new buffer are the inside one, nothing is copied or freed.
    if (buff != inBuff) {
        if (inBuffLength > 0)
            std::memcpy(buff, inBuff, inBuffLength);
        release(inBuff);
        inBuff = buff;
    }
    inBuffCapacity = static_cast<uint32_t>(cap);
}

// Callers pass length + 1 so that the spare terminator byte is included in the need.
void KRVString::ensureCapacity(uint64_t needed) {
    if (inBuffCapacity < needed)
        resizeInBuff(needed);
}

// The old copy is freed first, and the pointer is nulled before the new IString is created.
void KRVString::allocateNewInString() const {
    delete inString;
    inString = nullptr;
    inString = new IString(inBuff, inBuffLength, ' ');
    inStringStale = 0;
}

// Edits made through the returned IString are not in inBuff until copyBackFromInString runs, and
// every editing method below calls it directly after.
IString& KRVString::syncedIString() const {
    if (inStringStale || !inString)
        allocateNewInString();
    return *inString;
}

// Every length-changing edit goes through here. Precondition: at + removeCount <= inBuffLength,
// which the callers ensure by clipping. For example, "abcdef" with at = 1, removeCount = 2 and
// "XYZ" moves "def" one byte right and gives "aXYZdef".
void KRVString::replaceBytes(unsigned at, unsigned removeCount, const char* p, unsigned n) {
    // The source may be part of this string and would move or be freed below.
    std::unique_ptr<char[]> copy;
    // A source inside this buffer is copied out first, because ensureCapacity may free the buffer
    // and memmove may overwrite it.
    if (n > 0 && p >= inBuff && p < inBuff + inBuffCapacity) {
        copy.reset(new char[n]);
        std::memcpy(copy.get(), p, n);
        p = copy.get();
    }
    uint64_t newLength = uint64_t{inBuffLength} - removeCount + n;
    // The + 1 keeps the spare byte for operator char*.
    ensureCapacity(newLength + 1);
    unsigned tail = inBuffLength - at - removeCount;
    // memmove is used because the two ranges overlap whenever the tail shifts.
    if (tail > 0 && removeCount != n)
        std::memmove(inBuff + at + n, inBuff + at + removeCount, tail);
    if (n > 0) {
        // A null source with n > 0 inserts zero bytes instead of reading through null.
        if (p)
            std::memcpy(inBuff + at, p, n);
        else
            std::memset(inBuff + at, 0, n);
    }
    inBuffLength = static_cast<uint32_t>(newLength);
    inStringStale = 1;
}

// Precondition: inString exists, because it runs only after syncedIString. Both copies then agree,
// so the flag is cleared.
void KRVString::copyBackFromInString() {
    unsigned n = inString->length();
    ensureCapacity(uint64_t{n} + 1);
    if (n > 0)
        std::memcpy(inBuff, inString->contents(), n);
    inBuffLength = n;
    inStringStale = 0;
}

// Positions are 1-based and 0 means not found; a start of 0 is read as 1. For example, "abcabc"
// with "ca" from 1: memchr finds 'c' at offset 2 and memcmp matches, so the result is 3.
unsigned KRVString::byteSearch(const char* p, unsigned n, unsigned start) const {
    if (start == 0)
        start = 1;
    // Checking start <= inBuffLength first keeps inBuffLength - start + 1 from wrapping.
    if (n == 0 || start > inBuffLength || n > inBuffLength - start + 1)
        return 0;
    // Limiting memchr to this end keeps memcmp from reading past the text.
    const char* end = inBuff + inBuffLength - n + 1; // last possible begin + 1
    for (const char* s = inBuff + start - 1; s < end;) {
        const void* hit = std::memchr(s, p[0], static_cast<size_t>(end - s));
        if (!hit)
            return 0;
        const char* h = static_cast<const char*>(hit);
        if (std::memcmp(h, p, n) == 0)
            return static_cast<unsigned>(h - inBuff) + 1;
        s = h + 1;
    }
    return 0;
}

// Returns the 1-based position of the first byte that occurs anywhere in the set's n bytes, or 0;
// an empty set never matches.
unsigned KRVString::byteSetSearch(const char* set, unsigned n, unsigned start) const {
    if (start == 0)
        start = 1;
    if (n == 0)
        return 0;
    for (unsigned i = start; i <= inBuffLength; ++i)
        if (std::memchr(set, inBuff[i - 1], n))
            return i;
    return 0;
}

// A temporary buffer is made and then replaced by one sized for n1 + n2, so resizeCount stays 0
// and the first growth starts at step 32.
KRVString KRVString::concat(const char* p1, unsigned n1, const char* p2, unsigned n2) {
    // Sized like a string built from the whole text: the result has never grown.
    KRVString r(nullptr, 0);
    r.release(r.inBuff);
    r.inBuffCapacity = initialCapacity(uint64_t{n1} + n2);
    r.inBuff = r.allocate(r.inBuffCapacity);
    if (n1 > 0)
        std::memcpy(r.inBuff, p1, n1);
    if (n2 > 0)
        std::memcpy(r.inBuff + n1, p2, n2);
    r.inBuffLength = n1 + n2;
    return r;
}

// ---- Access -------------------------------------------------------------

IString KRVString::getIString() const {
    // A const call cannot refresh the cache, so a stale string returns a new IString and leaves
    // inString as it is.
    if (inStringStale || !inString)
        return IString(inBuff, inBuffLength, ' ');
    return *inString;
}

KRVString::operator char*() const {
    // Writes a nul into the spare byte that every capacity keeps past the text; bytes inside the
    // text are not checked for nul.
    inBuff[inBuffLength] = '\0';
    return inBuff;
}

// Indices are 1-based. The result may be written through, so the cache is marked stale; an index
// of 0, a negative one or one past the text gives the spare byte.
char& KRVString::operator[](unsigned long i) {
    inStringStale = 1;
    if (i >= 1 && i <= inBuffLength)
        return inBuff[i - 1];
    return inBuff[inBuffLength]; // the spare byte after the text
}
char& KRVString::operator[](int i) {
    return (*this)[static_cast<unsigned long>(i < 0 ? 0 : i)];
}
char& KRVString::operator[](unsigned i) {
    return (*this)[static_cast<unsigned long>(i)];
}
char& KRVString::operator[](long i) {
    return (*this)[static_cast<unsigned long>(i < 0 ? 0 : i)];
}

char KRVString::operator[](unsigned long i) const {
    // Out of range reads as '\0' here instead of the spare byte.
    return (i >= 1 && i <= inBuffLength) ? inBuff[i - 1] : '\0';
}
char KRVString::operator[](int i) const {
    return (*this)[static_cast<unsigned long>(i < 0 ? 0 : i)];
}
char KRVString::operator[](unsigned i) const {
    return (*this)[static_cast<unsigned long>(i)];
}
char KRVString::operator[](long i) const {
    return (*this)[static_cast<unsigned long>(i < 0 ? 0 : i)];
}

// ---- Search -------------------------------------------------------------

unsigned KRVString::indexOf(const KRVString& text, unsigned start) const {
    // In internationalized mode the IString search is used so that a match cannot begin inside a
    // multibyte character; otherwise a plain byte search runs.
    if (i18n())
        return syncedIString().indexOf(text.getIString(), start);
    return byteSearch(text.inBuff, text.inBuffLength, start);
}

unsigned KRVString::indexOf(const IString& text, unsigned start) const {
    if (i18n())
        return syncedIString().indexOf(text, start);
    return byteSearch(text.contents(), text.length(), start);
}

unsigned KRVString::indexOf(const char* text, unsigned start) const {
    if (!text)
        return 0;
    if (i18n())
        return syncedIString().indexOf(text, start);
    return byteSearch(text, std::strlen(text), start);
}

unsigned KRVString::indexOf(char c, unsigned start) const {
    if (i18n())
        return syncedIString().indexOf(c, start);
    return byteSearch(&c, 1, start);
}

// These variants always search raw bytes, whatever the internationalization mode.
unsigned KRVString::indexOfWithinSBCS(const KRVString& text, unsigned start) const {
    return byteSearch(text.inBuff, text.inBuffLength, start);
}

unsigned KRVString::indexOfWithinSBCS(const IString& text, unsigned start) const {
    return byteSearch(text.contents(), text.length(), start);
}

unsigned KRVString::indexOfWithinSBCS(const char* text, unsigned start) const {
    return text ? byteSearch(text, std::strlen(text), start) : 0;
}

unsigned KRVString::indexOfWithinSBCS(char c, unsigned start) const {
    return byteSearch(&c, 1, start);
}

unsigned KRVString::indexOfAnyOf(const KRVString& set, unsigned start) const {
    if (i18n())
        return syncedIString().indexOfAnyOf(set.getIString(), start);
    return byteSetSearch(set.inBuff, set.inBuffLength, start);
}

unsigned KRVString::indexOfAnyOf(const IString& set, unsigned start) const {
    if (i18n())
        return syncedIString().indexOfAnyOf(set, start);
    return byteSetSearch(set.contents(), set.length(), start);
}

unsigned KRVString::indexOfAnyOf(const char* set, unsigned start) const {
    if (!set)
        return 0;
    if (i18n())
        return syncedIString().indexOfAnyOf(set, start);
    return byteSetSearch(set, std::strlen(set), start);
}

// A one-byte set is the same as searching for that byte.
unsigned KRVString::indexOfAnyOf(char c, unsigned start) const {
    return indexOf(c, start);
}

// These forms always go through IString, in either mode.
unsigned KRVString::lastIndexOf(const KRVString& text, unsigned start) const {
    return syncedIString().lastIndexOf(text.getIString(), start);
}

unsigned KRVString::lastIndexOf(const IString& text, unsigned start) const {
    return syncedIString().lastIndexOf(text, start);
}

unsigned KRVString::lastIndexOf(const char* text, unsigned start) const {
    return text ? syncedIString().lastIndexOf(text, start) : 0;
}

// In byte mode the search runs backward from start, clamped to the length; a start of 0 finds
// nothing.
unsigned KRVString::lastIndexOf(char c, unsigned start) const {
    if (i18n())
        return syncedIString().lastIndexOf(c, start);
    if (start > inBuffLength)
        start = inBuffLength;
    for (unsigned i = start; i >= 1; --i)
        if (inBuff[i - 1] == c)
            return i;
    return 0;
}

unsigned KRVString::lastIndexOfAnyBut(const KRVString& set, unsigned start) const {
    return syncedIString().lastIndexOfAnyBut(set.getIString(), start);
}

unsigned KRVString::lastIndexOfAnyBut(const IString& set, unsigned start) const {
    return syncedIString().lastIndexOfAnyBut(set, start);
}

unsigned KRVString::lastIndexOfAnyBut(const char* set, unsigned start) const {
    // A null set is treated as the empty set.
    return syncedIString().lastIndexOfAnyBut(set ? set : "", start);
}

unsigned KRVString::lastIndexOfAnyBut(char c, unsigned start) const {
    return syncedIString().lastIndexOfAnyBut(c, start);
}

bool KRVString::includes(const char* text) const {
    return indexOf(text, 1) != 0;
}

// ---- Editing ------------------------------------------------------------

KRVString& KRVString::operator+=(const KRVString& s) {
    // replaceBytes copies the source first, so s += s is handled.
    replaceBytes(inBuffLength, 0, s.inBuff, s.inBuffLength);
    return *this;
}

KRVString& KRVString::operator+=(const IString& s) {
    replaceBytes(inBuffLength, 0, s.contents(), s.length());
    return *this;
}

KRVString& KRVString::operator+=(const char* s) {
    if (s)
        replaceBytes(inBuffLength, 0, s, std::strlen(s));
    return *this;
}

KRVString& KRVString::operator+=(char c) {
    replaceBytes(inBuffLength, 0, &c, 1);
    return *this;
}

// Unlike the 1-based searches, pos counts the bytes kept before the inserted text, and it is
// clamped to the length; for example, inserting "X" at 2 into "abc" gives "abXc".
KRVString& KRVString::insert(const KRVString& s, unsigned pos) {
    replaceBytes(pos > inBuffLength ? inBuffLength : pos, 0, s.inBuff, s.inBuffLength);
    return *this;
}

KRVString& KRVString::insert(const IString& s, unsigned pos) {
    replaceBytes(pos > inBuffLength ? inBuffLength : pos, 0, s.contents(), s.length());
    return *this;
}

KRVString& KRVString::insert(const char* s, unsigned pos) {
    if (s)
        replaceBytes(pos > inBuffLength ? inBuffLength : pos, 0, s, std::strlen(s));
    return *this;
}

KRVString& KRVString::insert(char c, unsigned pos) {
    replaceBytes(pos > inBuffLength ? inBuffLength : pos, 0, &c, 1);
    return *this;
}

namespace {
// Clips first..last (1-based, inclusive) to the text: 0-based begin and count.
void clipRange(unsigned length, unsigned first, unsigned last, unsigned& at, unsigned& count) {
    // For example, with length 5, first 4 and last 9 give at 3 and count 2; first 7 is clamped to
    // 6, which gives at 5 and count 0, so replace then appends.
    if (first == 0)
        first = 1;
    if (first > length + 1)
        first = length + 1;
    if (last > length)
        last = length;
    at = first - 1;
    count = last >= first ? last - first + 1 : 0;
}
} // namespace

// An empty clipped range removes nothing, so replace then only inserts s at that position.
void KRVString::replace(const KRVString& s, unsigned first, unsigned last) {
    unsigned at, count;
    clipRange(inBuffLength, first, last, at, count);
    replaceBytes(at, count, s.inBuff, s.inBuffLength);
}

void KRVString::replace(const IString& s, unsigned first, unsigned last) {
    unsigned at, count;
    clipRange(inBuffLength, first, last, at, count);
    replaceBytes(at, count, s.contents(), s.length());
}

void KRVString::replace(const char* s, unsigned first, unsigned last) {
    unsigned at, count;
    clipRange(inBuffLength, first, last, at, count);
    replaceBytes(at, count, s, s ? std::strlen(s) : 0);
}

// maxChanges = 0 stops at the first match, so nothing changes. For example, "aaa" with "a" to "bb"
// from 1 gives "bbaa", then "bbbba", then "bbbbbb", and stops when pos reaches 7.
KRVString& KRVString::changeBytes(const KRVString& pattern, const KRVString& replacement,
                                  unsigned start, unsigned maxChanges) {
    unsigned patternLength = pattern.length();
    unsigned replacementLength = replacement.length();
    if (patternLength == 0)
        return *this;
    unsigned pos = start;
    unsigned changes = 0;
    bool found = false;
    while ((pos = indexOf(pattern, pos)) != 0) {
        found = true;
        if (++changes > maxChanges)
            break;
        replace(replacement, pos, pos + patternLength - 1);
        // The next search starts at the first byte after the inserted text; with an empty
        // replacement it starts at the same position again.
        pos += replacementLength; // the replacement is never searched again
        if (pos > inBuffLength)
            break;
    }
    if (found && maxChanges != 0)
        inStringStale = 1;
    return *this;
}

KRVString& KRVString::change(const KRVString& pattern, const KRVString& replacement, unsigned start,
                             unsigned maxChanges) {
    // The pattern or the replacement would change as the loop edits this string, so copies are
    // searched for and inserted instead.
    if (&pattern == this || &replacement == this) // both change under our feet
        return changeBytes(KRVString(pattern), KRVString(replacement), start, maxChanges);
    return changeBytes(pattern, replacement, start, maxChanges);
}

KRVString& KRVString::change(const IString& pattern, const IString& replacement, unsigned start,
                             unsigned maxChanges) {
    return changeBytes(KRVString(pattern), KRVString(replacement), start, maxChanges);
}

KRVString& KRVString::change(const char* pattern, const char* replacement, unsigned start,
                             unsigned maxChanges) {
    // Copies also protect against texts that point into this string.
    return changeBytes(KRVString(pattern), KRVString(replacement), start, maxChanges);
}

// Replaces bytes in place without changing the length; maxChanges = 0 changes nothing.
KRVString& KRVString::change(char from, char to, unsigned start, unsigned maxChanges) {
    unsigned pos = start;
    unsigned changes = 0;
    while ((pos = indexOf(from, pos)) != 0) {
        if (++changes > maxChanges)
            break;
        inBuff[pos - 1] = to;
        inStringStale = 1;
        if (++pos > inBuffLength)
            break;
    }
    return *this;
}

// start is 1-based; 0 or a start past the end does nothing, and count is clipped to the bytes
// left.
KRVString& KRVString::remove(unsigned start, unsigned count) {
    if (start == 0 || start > inBuffLength)
        return *this;
    unsigned rest = inBuffLength - start + 1;
    replaceBytes(start - 1, count > rest ? rest : count, nullptr, 0);
    return *this;
}

// For example, "a,b,c" with ',' sets out to "a" and leaves "b,c". Without a separator, out gets
// the whole text and this string is emptied; when out is this string, it keeps only the remainder.
KRVString& KRVString::parse(KRVString& out, char separator) {
    unsigned p = indexOf(separator, 1);
    KRVString field;
    if (p != 0) {
        field = subString(1, p - 1);
        remove(1, p);
    } else {
        field = *this;
        inBuffLength = 0;
        inStringStale = 1;
    }
    if (&out != this)
        out = field;
    return *this;
}

// All leading white space is removed in one shift of the rest of the text.
KRVString& KRVString::stripLeading() {
    unsigned n = 0;
    while (n < inBuffLength && isWhite(static_cast<unsigned char>(inBuff[n])))
        ++n;
    if (n > 0)
        replaceBytes(0, n, nullptr, 0);
    return *this;
}

// Only the length shrinks; the buffer is neither moved nor reallocated.
KRVString& KRVString::stripTrailing() {
    unsigned n = inBuffLength;
    while (n > 0 && isWhite(static_cast<unsigned char>(inBuff[n - 1])))
        --n;
    if (n != inBuffLength) {
        inBuffLength = n;
        inStringStale = 1;
    }
    return *this;
}

KRVString& KRVString::strip() {
    // Trailing white space is cut first, so the shift in stripLeading moves fewer bytes.
    stripTrailing();
    return stripLeading();
}

KRVString& KRVString::stripLeadingSBCS(char c) {
    unsigned n = 0;
    while (n < inBuffLength && inBuff[n] == c)
        ++n;
    if (n > 0)
        replaceBytes(0, n, nullptr, 0);
    return *this;
}

KRVString& KRVString::stripTrailingSBCS(char c) {
    unsigned n = inBuffLength;
    while (n > 0 && inBuff[n - 1] == c)
        --n;
    if (n != inBuffLength) {
        inBuffLength = n;
        inStringStale = 1;
    }
    return *this;
}

namespace {
// Bytes 0x21 to 0x7F are stripped through IString; space, control bytes and bytes of 0x80 and
// above are stripped byte by byte.
bool printableAscii(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return u >= 0x21 && u <= 0x7F;
}
} // namespace

KRVString& KRVString::stripLeading(char c) {
    if (!printableAscii(c))
        return stripLeadingSBCS(c);
    // The cached IString is edited and then copied back, so inBuff and the cache agree afterwards.
    syncedIString().stripLeading(c);
    copyBackFromInString();
    return *this;
}

KRVString& KRVString::stripTrailing(char c) {
    if (!printableAscii(c))
        return stripTrailingSBCS(c);
    syncedIString().stripTrailing(c);
    copyBackFromInString();
    return *this;
}

KRVString& KRVString::upperCase() {
    syncedIString().upperCase();
    copyBackFromInString();
    return *this;
}

KRVString& KRVString::lowerCase() {
    syncedIString().lowerCase();
    copyBackFromInString();
    return *this;
}

KRVString& KRVString::leftJustify(unsigned n) {
    syncedIString().leftJustify(n, ' ');
    copyBackFromInString();
    return *this;
}

KRVString& KRVString::overlayWith(const KRVString& other) {
    // If other is this string, the cache edit below would change the text being overlaid, so a
    // copy is taken first.
    IString text = other.getIString(); // taken first: other may be this string
    syncedIString().overlayWith(text, 1, ' ');
    copyBackFromInString();
    return *this;
}

KRVString& KRVString::d2c() {
    syncedIString().d2c();
    copyBackFromInString();
    return *this;
}

// ---- Extraction and conversion ------------------------------------------

KRVString KRVString::subString(unsigned start, unsigned count) const {
    // start is 1-based with 0 read as 1; count is clipped to the bytes left, and a start past the
    // end gives an empty string.
    if (start == 0)
        start = 1;
    if (start > inBuffLength)
        return KRVString();
    unsigned rest = inBuffLength - start + 1;
    return KRVString(inBuff + start - 1, count > rest ? rest : count);
}

KRVString KRVString::subString(unsigned start) const {
    if (start == 0)
        start = 1;
    if (start > inBuffLength)
        return KRVString();
    unsigned rest = inBuffLength - start + 1;
    // This form stops at the first nul byte; for example, "ab\0cd" from 1 gives "ab".
    const void* nul = std::memchr(inBuff + start - 1, '\0', rest);
    unsigned n =
        nul ? static_cast<unsigned>(static_cast<const char*>(nul) - (inBuff + start - 1)) : rest;
    return KRVString(inBuff + start - 1, n);
}

char* KRVString::subString(unsigned start, unsigned count, char* dst) const {
    // dst must hold count + 1 bytes; it is always nul-terminated, and a start past the end writes
    // only the nul.
    if (!dst)
        return dst;
    if (start == 0)
        start = 1;
    unsigned n = 0;
    if (start <= inBuffLength) {
        unsigned rest = inBuffLength - start + 1;
        n = count > rest ? rest : count;
        if (n > 0)
            std::memcpy(dst, inBuff + start - 1, n);
    }
    dst[n] = '\0';
    return dst;
}

char* KRVString::subString(unsigned start, unsigned count, char* dst, unsigned max) const {
    // With the cap, dst needs max + 1 bytes.
    return subString(start, count > max ? max : count, dst);
}

long KRVString::asInt() const {
    // No error is reported: text that is not a number gives 0, and parsing stops at the first byte
    // that is not a digit.
    return std::strtol(static_cast<char*>(*this), nullptr, 10);
}

unsigned long KRVString::asUnsigned() const {
    return std::strtoul(static_cast<char*>(*this), nullptr, 10);
}

double KRVString::asDouble() const {
    return std::strtod(static_cast<char*>(*this), nullptr);
}

bool KRVString::isDigits() const {
    return syncedIString().isDigits();
}

bool KRVString::isAlphabetic() const {
    return syncedIString().isAlphabetic();
}

KRVString KRVString::operator+(const KRVString& s) const {
    return concat(inBuff, inBuffLength, s.inBuff, s.inBuffLength);
}

KRVString KRVString::operator+(const IString& s) const {
    return concat(inBuff, inBuffLength, s.contents(), s.length());
}

KRVString KRVString::operator+(const char* s) const {
    return concat(inBuff, inBuffLength, s, s ? std::strlen(s) : 0);
}

KRVString KRVString::operator+(char c) const {
    return concat(inBuff, inBuffLength, &c, 1);
}

KRVString operator+(const char* text, const KRVString& s) {
    return KRVString::concat(text, text ? std::strlen(text) : 0, s.inBuff, s.inBuffLength);
}

// ---- Comparison ---------------------------------------------------------

namespace {
// Compares by length first, so n = 0 never reaches memcmp; the cast writes the spare nul of a.
bool sameBytes(const KRVString& a, const char* b, size_t n) {
    if (a.length() != n)
        return false;
    return n == 0 || std::memcmp(static_cast<char*>(a), b, n) == 0;
}
} // namespace

bool operator==(const KRVString& a, const KRVString& b) {
    return sameBytes(a, static_cast<char*>(b), b.length());
}
bool operator==(const KRVString& a, const IString& b) {
    return sameBytes(a, b.contents(), b.length());
}
bool operator==(const IString& a, const KRVString& b) {
    return b == a;
}
bool operator==(const KRVString& a, const char* b) {
    // A null C string compares equal to an empty KRVString.
    return sameBytes(a, b ? b : "", b ? std::strlen(b) : 0);
}
bool operator==(const char* a, const KRVString& b) {
    return b == a;
}
bool operator!=(const KRVString& a, const KRVString& b) {
    return !(a == b);
}
bool operator!=(const KRVString& a, const IString& b) {
    return !(a == b);
}
bool operator!=(const IString& a, const KRVString& b) {
    return !(b == a);
}
bool operator!=(const KRVString& a, const char* b) {
    return !(a == b);
}
bool operator!=(const char* a, const KRVString& b) {
    return !(b == a);
}

// Orders by length first and then by bytes, so "b" < "aa" holds; this is not dictionary order.
bool operator<(const KRVString& a, const KRVString& b) {
    if (a.length() != b.length())
        return a.length() < b.length();
    if (a.length() == 0)
        return false;
    return std::memcmp(static_cast<char*>(a), static_cast<char*>(b), a.length()) < 0;
}

// ---- Words --------------------------------------------------------------

unsigned KRVString::skipOverWhiteSpaces(unsigned pos) const {
    // Positions here are 0-based byte offsets.
    while (pos < inBuffLength && isWhite(static_cast<unsigned char>(inBuff[pos])))
        ++pos;
    return pos;
}

unsigned KRVString::skipOverNonWhiteSpaces(unsigned pos) const {
    // In internationalized mode, a run of bytes started by 0x0F is skipped whole, so white-space
    // bytes inside it do not end the word.
    if (i18n()) {
        KRVPlatformHndlr::skipOverNonWhiteSpaces(*this, pos);
        return pos;
    }
    while (pos < inBuffLength && !isWhite(static_cast<unsigned char>(inBuff[pos])))
        ++pos;
    return pos;
}

// n is 1-based. On success begin is the 0-based first byte and end is one past the last byte (note
// the end-then-begin parameter order); 0 is returned when there are fewer than n words.
int KRVString::locateWord(unsigned n, unsigned& end, unsigned& begin) const {
    if (n == 0)
        return 0;
    unsigned pos = 0;
    for (unsigned k = 1;; ++k) {
        pos = skipOverWhiteSpaces(pos);
        if (pos >= inBuffLength)
            return 0;
        unsigned b = pos;
        pos = skipOverNonWhiteSpaces(pos);
        if (k == n) {
            begin = b;
            end = pos;
            return 1;
        }
    }
}

int KRVString::locateWordRange(unsigned first, unsigned count, unsigned pos, unsigned& begin,
                               unsigned& end) const {
    // Returns words first to first + count - 1 from 0-based pos. If the words run out after at
    // least one was taken, end becomes the text length, trailing white space included; for
    // example, "one two three " with first 2 and count 5 gives "two three ".
    if (first == 0 || count == 0)
        return 0;
    unsigned taken = 0;
    for (unsigned k = 1;; ++k) {
        pos = skipOverWhiteSpaces(pos);
        if (pos >= inBuffLength) {
            if (taken == 0)
                return 0;
            end = inBuffLength; // words ran out: to the end of the text
            return 1;
        }
        unsigned b = pos;
        pos = skipOverNonWhiteSpaces(pos);
        if (k == first)
            begin = b;
        if (k >= first && ++taken == count) {
            end = pos;
            return 1;
        }
    }
}

// Counts runs of non-white bytes, with the same shift-run rule as the word scans.
unsigned KRVString::numWords() const {
    unsigned n = 0;
    unsigned pos = skipOverWhiteSpaces(0);
    while (pos < inBuffLength) {
        ++n;
        pos = skipOverWhiteSpaces(skipOverNonWhiteSpaces(pos));
    }
    return n;
}

KRVString KRVString::word(unsigned n) const {
    unsigned begin, end;
    if (!locateWord(n, end, begin))
        return KRVString();
    return KRVString(inBuff + begin, end - begin);
}

KRVString KRVString::words(unsigned first, unsigned count) const {
    unsigned begin, end;
    if (!locateWordRange(first, count, 0, begin, end))
        return KRVString();
    // The white space between the chosen words is kept.
    return KRVString(inBuff + begin, end - begin);
}

unsigned KRVString::indexOfWord(unsigned n) const {
    unsigned begin, end;
    // The returned position is 1-based, matching the searches; 0 means there is no such word.
    return locateWord(n, end, begin) ? begin + 1 : 0;
}

unsigned KRVString::lengthOfWord(unsigned n) const {
    unsigned begin, end;
    return locateWord(n, end, begin) ? end - begin : 0;
}

KRVString& KRVString::removeWords(unsigned first, unsigned count) {
    unsigned begin, end;
    // Only the bytes from the first word through the last are removed; for example, "a b c" with
    // first 2 and count 1 becomes "a  c", with two spaces.
    if (locateWordRange(first, count, 0, begin, end))
        replaceBytes(begin, end - begin, nullptr, 0);
    return *this;
}

// Returns the 1-based number of the first word equal to the n bytes. An empty text, or one with
// white space outside a shift run, never matches, because words are never empty and do not contain
// such bytes.
unsigned KRVString::wordIndexOfBytes(const char* p, unsigned n) const {
    unsigned pos = skipOverWhiteSpaces(0);
    for (unsigned k = 1; pos < inBuffLength; ++k) {
        unsigned end = skipOverNonWhiteSpaces(pos);
        if (end - pos == n && std::memcmp(inBuff + pos, p, n) == 0)
            return k;
        pos = skipOverWhiteSpaces(end);
    }
    return 0;
}

unsigned KRVString::wordIndexOfPhrase(const char* text) const {
    return text ? wordIndexOfBytes(text, std::strlen(text)) : 0;
}

unsigned KRVString::wordIndexOfPhrase(const KRVString& text) const {
    return wordIndexOfBytes(text.inBuff, text.inBuffLength);
}
