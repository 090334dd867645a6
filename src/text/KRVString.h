// KRVString: the string value type of all product code. Keeps its bytes in a
// growable in-buffer for cheap in-place edits and builds a class-library copy
// (IString) lazily for the operations that must honour multibyte characters.
//
// Conventions shared by every operation below:
//  - Positions are 1-based; a result of 0 means "not found".
//  - The text may contain NUL bytes; it is not kept NUL-terminated, but the
//    byte after the text can always take one (capacity > length).
//  - "Internationalised" means IString::isInternationalized() is true (the
//    environment variable "VOPRA_I18N" holds "ON" in any case). Searches
//    marked "multibyte-aware" then never match inside a double-byte
//    character; otherwise they are plain byte searches.
//  - Positions and counts are the caller's to keep within 1..length. Values
//    outside are clipped as documented per operation, never undefined.
//  - No operation reports errors; allocation failure is not handled.
#ifndef ZRDK_TEXT_KRVSTRING_H
#define ZRDK_TEXT_KRVSTRING_H

#include <climits>
#include <cstdint>
#include <string_view>

#include "classlib/IString.h"

class KRVPlatformHndlr;

class KRVString {
public:
    // ---- Construction and assignment ------------------------------------
    // Capacity of a text of n bytes: the smallest multiple of 16 above n + 1
    // (n = 14 gives 16, n = 15 gives 32); the empty and the one-char forms
    // use 16. A new string has no IString copy yet (stale) and has never
    // grown.
    KRVString();                               // empty
    KRVString(const char* text);               // NUL-terminated; null gives empty
    KRVString(const char* p, unsigned length); // length bytes from p; null p gives length NUL bytes
    KRVString(char c);                         // one byte
    KRVString(int n);                          // decimal, through the class library
    KRVString(long n);                         // decimal, through the class library
    KRVString(const IString& s);               // its bytes (embedded NULs kept)
    // Same capacity, bytes and growth count as the source.
    KRVString(const KRVString& other);
    // Self-assignment does nothing. Otherwise takes the source's capacity,
    // bytes and growth count; reallocates only when the old buffer is smaller.
    KRVString& operator=(const KRVString& other);
    // As the copies, but taking the source's buffer instead of copying its bytes;
    // the source is left empty (and usable). Pages move texts of tens of kilobytes.
    KRVString(KRVString&& other) noexcept;
    KRVString& operator=(KRVString&& other) noexcept;
    ~KRVString();

    // ---- Access -----------------------------------------------------------
    // An IString holding the same bytes.
    IString getIString() const;
    // Writes a NUL after the text and returns the in-buffer (owned by this
    // string; valid until its next change). Text with embedded NULs appears
    // cut at the first one.
    operator char*() const;
    unsigned length() const { return inBuffLength; }
    // All bytes of the text, embedded NULs included; valid until the next change.
    std::string_view bytes() const { return std::string_view(inBuff, inBuffLength); }
    // Bytes allocated for the in-buffer (always above the length).
    unsigned capacity() const { return inBuffCapacity; }

    // Byte at position i (1-based). A position of 0 or beyond the length
    // yields the byte slot after the text (reads as NUL for the constant
    // form). The writable form marks the IString copy stale.
    char& operator[](int i);
    char& operator[](unsigned i);
    char& operator[](long i);
    char& operator[](unsigned long i);
    char operator[](int i) const;
    char operator[](unsigned i) const;
    char operator[](long i) const;
    char operator[](unsigned long i) const;

    // ---- Search (start 0 is taken as 1; a start beyond the length or an
    // empty pattern finds nothing) ------------------------------------------
    // Multibyte-aware when internationalised, else a byte search.
    unsigned indexOf(const KRVString& text, unsigned start = 1) const;
    unsigned indexOf(const IString& text, unsigned start = 1) const;
    unsigned indexOf(const char* text, unsigned start = 1) const;
    unsigned indexOf(char c, unsigned start = 1) const;
    // Always a byte search.
    unsigned indexOfWithinSBCS(const KRVString& text, unsigned start = 1) const;
    unsigned indexOfWithinSBCS(const IString& text, unsigned start = 1) const;
    unsigned indexOfWithinSBCS(const char* text, unsigned start = 1) const;
    unsigned indexOfWithinSBCS(char c, unsigned start = 1) const;
    // First position at or after start whose byte (whole character when
    // internationalised) is in the set. The char form equals indexOf(c).
    unsigned indexOfAnyOf(const KRVString& set, unsigned start = 1) const;
    unsigned indexOfAnyOf(const IString& set, unsigned start = 1) const;
    unsigned indexOfAnyOf(const char* set, unsigned start = 1) const;
    unsigned indexOfAnyOf(char c, unsigned start = 1) const;
    // Backward searches through the class library: the last match beginning
    // at or before start (lowered to the last position where the text fits).
    unsigned lastIndexOf(const KRVString& text, unsigned start = UINT_MAX) const;
    unsigned lastIndexOf(const IString& text, unsigned start = UINT_MAX) const;
    unsigned lastIndexOf(const char* text, unsigned start = UINT_MAX) const;
    // Single-byte process: the last c among the first start bytes (start is
    // lowered to the length; start 0 finds nothing). Internationalised:
    // class library.
    unsigned lastIndexOf(char c, unsigned start = UINT_MAX) const;
    // Last position at or before start whose character is not in the set
    // (class library; an empty set gives the start position itself).
    unsigned lastIndexOfAnyBut(const KRVString& set, unsigned start = UINT_MAX) const;
    unsigned lastIndexOfAnyBut(const IString& set, unsigned start = UINT_MAX) const;
    unsigned lastIndexOfAnyBut(const char* set, unsigned start = UINT_MAX) const;
    unsigned lastIndexOfAnyBut(char c, unsigned start = UINT_MAX) const;
    // indexOf(text, 1) != 0.
    bool includes(const char* text) const;

    // ---- Editing (each returns *this unless noted) ------------------------
    // Appends the bytes. Arguments may refer to this string itself.
    KRVString& operator+=(const KRVString& s);
    KRVString& operator+=(const IString& s);
    KRVString& operator+=(const char* s); // null appends nothing
    KRVString& operator+=(char c);
    // Inserts after the first pos bytes: 0 puts it in front; a pos beyond the
    // length appends.
    KRVString& insert(const KRVString& s, unsigned pos = 0);
    KRVString& insert(const IString& s, unsigned pos = 0);
    KRVString& insert(const char* s, unsigned pos = 0);
    KRVString& insert(char c, unsigned pos = 0);
    // Replaces bytes first..last (inclusive) by s. Clipping: first 0 is
    // taken as 1, a first beyond the length appends, last is lowered to the
    // length, and last = first - 1 (or lower) inserts at first.
    void replace(const KRVString& s, unsigned first, unsigned last);
    void replace(const IString& s, unsigned first, unsigned last);
    void replace(const char* s, unsigned first, unsigned last);
    // Replaces occurrences of pattern found at or after start (multibyte-
    // aware search when internationalised), at most maxChanges of them; the
    // inserted replacement is never searched again. An empty pattern
    // changes nothing.
    KRVString& change(const KRVString& pattern, const KRVString& replacement, unsigned start = 1,
                      unsigned maxChanges = UINT_MAX);
    KRVString& change(const IString& pattern, const IString& replacement, unsigned start = 1,
                      unsigned maxChanges = UINT_MAX);
    KRVString& change(const char* pattern, const char* replacement, unsigned start = 1,
                      unsigned maxChanges = UINT_MAX);
    // Overwrites each found `from` (at or after start) with `to`, at most
    // maxChanges times.
    KRVString& change(char from, char to, unsigned start = 1, unsigned maxChanges = UINT_MAX);
    // Removes count bytes from start; a start of 0 or beyond the length
    // removes nothing, the count is clipped to the end.
    KRVString& remove(unsigned start, unsigned count);
    // Splits off the first field: out receives the bytes before the first
    // separator (multibyte-aware when internationalised), and they and the
    // separator are removed from this string. Without a separator out gets
    // the whole text and this string becomes empty.
    KRVString& parse(KRVString& out, char separator);
    // White space: the six C-locale space bytes (space, \t, \n, \v, \f, \r);
    // bytes 0x80 and above never are. strip() does trailing, then leading.
    KRVString& stripLeading();
    KRVString& stripTrailing();
    KRVString& strip();
    // Remove a run of the byte c at the front / the end (for c in 0x21..0x7F
    // through the class library, so a c inside a double-byte character is
    // kept when internationalised).
    KRVString& stripLeading(char c);
    KRVString& stripTrailing(char c);
    // Class library operations, their result copied back.
    KRVString& upperCase();
    KRVString& lowerCase();
    KRVString& leftJustify(unsigned n); // first n bytes, or blank-padded to n
    // The other string's bytes overwrite from position 1; the string grows
    // only when the other is longer.
    KRVString& overlayWith(const KRVString& other);
    KRVString& d2c(); // decimal digits to the bytes of that number

    // ---- Extraction and conversion ----------------------------------------
    // count bytes from start (start 0 taken as 1), clipped to the text.
    KRVString subString(unsigned start, unsigned count) const;
    // From start to the first NUL after it (or the end); empty when start is
    // beyond the length.
    KRVString subString(unsigned start) const;
    // Copies count bytes from start (clipped to the text) to dst and
    // NUL-terminates; dst must hold count + 1 bytes. Returns dst.
    char* subString(unsigned start, unsigned count, char* dst) const;
    // As above, but copies at most max bytes (dst must hold max + 1).
    char* subString(unsigned start, unsigned count, char* dst, unsigned max) const;
    // Leading decimal number (strtol / strtoul / strtod rules, base 10;
    // leading white space and sign accepted; no number gives 0).
    long asInt() const;
    unsigned long asUnsigned() const;
    double asDouble() const;
    // Class library tests (false for the empty string).
    bool isDigits() const;
    bool isAlphabetic() const;
    // A new string: this string's bytes followed by s. This string is
    // unchanged.
    KRVString operator+(const KRVString& s) const;
    KRVString operator+(const IString& s) const;
    KRVString operator+(const char* s) const;
    KRVString operator+(char c) const;

    // ---- Words: runs of non-white-space bytes, numbered from 1 ------------
    // When internationalised, a byte 0x0F starts a double-byte run that lasts
    // past the next byte 0x0E; a run belongs to the word around it.
    unsigned numWords() const;
    // Word n; empty when there are fewer words (or n is 0).
    KRVString word(unsigned n) const;
    // From the first byte of word first to the end of word first + count - 1,
    // or to the end of the text (trailing white space included) when the
    // words run out. Empty when word first does not exist or count is 0.
    KRVString words(unsigned first, unsigned count) const;
    // 1-based position / length of word n; 0 when absent.
    unsigned indexOfWord(unsigned n) const;
    unsigned lengthOfWord(unsigned n) const;
    // Removes the same range as words(first, count) would return; the white
    // space after it stays. Nothing when word first does not exist.
    KRVString& removeWords(unsigned first, unsigned count);
    // Number of the first word whose bytes equal text exactly; 0 when none.
    unsigned wordIndexOfPhrase(const char* text) const;
    unsigned wordIndexOfPhrase(const KRVString& text) const;

private:
    friend class KRVPlatformHndlr;
    friend KRVString operator+(const char* text, const KRVString& s);

    // 0-based scans over inBuff; they never pass the length.
    unsigned skipOverWhiteSpaces(unsigned pos) const;
    unsigned skipOverNonWhiteSpaces(unsigned pos) const;
    // Finds word n (1-based): begin and end (exclusive), 0-based. Returns 1
    // when found.
    int locateWord(unsigned n, unsigned& end, unsigned& begin) const;
    // From byte pos on, finds word first and the end of word first+count-1
    // (or the length). Returns 1 when word first exists.
    int locateWordRange(unsigned first, unsigned count, unsigned pos, unsigned& begin,
                        unsigned& end) const;
    // Grows inBuff to the next multiple of the growth step above n.
    void resizeInBuff(uint64_t n);
    // Rebuilds inString from inBuff and clears the stale flag.
    void allocateNewInString() const;
    // inString, rebuilt first when stale.
    IString& syncedIString() const;
    // A buffer of capacity bytes: the inside storage when it is large enough (most
    // texts are short, and a request makes thousands), else a new array.
    char* allocate(uint32_t capacity);
    // Frees a buffer from allocate.
    void release(char* buffer);
    // Shared steps. Source bytes may lie inside inBuff.
    void initFrom(const char* p, unsigned n);
    void ensureCapacity(uint64_t needed);
    void replaceBytes(unsigned at, unsigned removeCount, const char* p, unsigned n);
    void copyBackFromInString();
    KRVString& changeBytes(const KRVString& pattern, const KRVString& replacement, unsigned start,
                           unsigned maxChanges);
    KRVString& stripLeadingSBCS(char c);
    KRVString& stripTrailingSBCS(char c);
    unsigned byteSearch(const char* p, unsigned n, unsigned start) const;
    unsigned byteSetSearch(const char* set, unsigned n, unsigned start) const;
    unsigned wordIndexOfBytes(const char* p, unsigned n) const;
    static KRVString concat(const char* p1, unsigned n1, const char* p2, unsigned n2);

    uint32_t inBuffCapacity;
    uint32_t inBuffLength;
    char* inBuff;
    mutable IString* inString;
    mutable int inStringStale;
    int resizeCount;
    char local[32];
};

// Equal when the lengths and all bytes are equal.
bool operator==(const KRVString& a, const KRVString& b);
bool operator==(const KRVString& a, const IString& b);
bool operator==(const IString& a, const KRVString& b);
bool operator==(const KRVString& a, const char* b); // null counts as empty
bool operator==(const char* a, const KRVString& b);
bool operator!=(const KRVString& a, const KRVString& b);
bool operator!=(const KRVString& a, const IString& b);
bool operator!=(const IString& a, const KRVString& b);
bool operator!=(const KRVString& a, const char* b);
bool operator!=(const char* a, const KRVString& b);

// Shorter is less; equal lengths compare bytes unsigned (memcmp). This is
// the order of sorted string sets.
bool operator<(const KRVString& a, const KRVString& b);

// text followed by s.
KRVString operator+(const char* text, const KRVString& s);

// The empty string; comparing with it tests for an empty value.
extern const KRVString NULL_STRING;

#endif
