// IString: the class library string.
//
// A value type with copy-on-write sharing of a reference-counted buffer
// (IBuffer, or IDBCSBuffer when the locale's MB_CUR_MAX is 2 or more).
//
// Conventions shared by every operation below:
//  - Positions are 1-based. A result of 0 means "not found". A start position
//    of 0 is taken as 1.
//  - Lengths and positions are `unsigned` (32-bit). A length that would reach
//    0xFFFFFFEF bytes or more, or a length sum that wraps past 32 bits, raises
//    IInvalidRequest with class-library message 51 (location
//    "src/ibuffer0.cpp"). Out-of-range positions are clipped as documented
//    per operation; nothing is ever undefined behaviour.
//  - Editing operations modify the string and return *this.
//  - An IString may contain NUL bytes; its contents are always followed by
//    one (uncounted) NUL byte, so `operator const char*` is a C string.
//  - In the multibyte buffer (IDBCSBuffer) searches never match inside a
//    multibyte character, and character-set operations compare whole
//    characters.
#ifndef ZRDK_CLASSLIB_ISTRING_H
#define ZRDK_CLASSLIB_ISTRING_H

#include <climits>
#include <iosfwd>

class IBuffer;
class IString;

// Enumerations used by IString.
class IStringEnum {
public:
    // Strip mode; values in the order the strip code tests them.
    enum StripMode { leading = 0, trailing = 1, both = 2 };
    // Type of the byte at a position (see IString::charType).
    enum CharType { SBCS = 0, DBCS1 = 1, MBCS1 = 1, DBCS2 = 2, MBCS2 = 2, MBCS3 = 3, MBCS4 = 4 };
};

// A character predicate for the search and strip operations.
// `test(c)` is true only when the kind is `cFunction` (1) and the function
// returns non-zero for c. Derived classes may override `test`.
class IStringTest : public IStringEnum {
public:
    typedef int CFunction(int);
    enum FnType { user = 0, cFunction = 1 };

    // A plain function such as isalpha or a user function (kind 1).
    IStringTest(CFunction* fn);
    // Explicit kind and function (a kind other than 1 never matches).
    IStringTest(FnType kind, CFunction* fn);
    virtual ~IStringTest();

    virtual bool test(int c) const;

    FnType kind() const { return type; }
    CFunction* function() const { return fn; }

protected:
    FnType type;
    CFunction* fn;
};

class IString : public IStringEnum {
public:
    // ---- Construction -------------------------------------------------
    IString();                         // the empty string (shared empty buffer)
    IString(const IString& other);     // shares the buffer
    IString(IString&& other) noexcept; // takes the buffer, leaves other empty
    IString(int n);                    // decimal, "%ld"
    IString(long n);                   // decimal, "%ld"
    IString(short n);                  // decimal, "%ld"
    IString(long long n);              // decimal, "%lld"
    IString(unsigned n);               // decimal, "%lu"
    IString(unsigned long n);          // decimal, "%lu"
    IString(unsigned short n);         // decimal, "%lu"
    IString(unsigned long long n);     // decimal, "%llu"
    IString(double d);                 // "%.*g" with precision 15
    IString(char c);                   // one byte
    IString(unsigned char c);          // one byte
    IString(signed char c);            // one byte
    IString(const char* text);         // NUL-terminated; null gives ""
    IString(const unsigned char* text);
    IString(const signed char* text);
    // `length` bytes from p; a null p gives `length` pad bytes.
    IString(const void* p, unsigned length, char pad = ' ');
    // Two or three ranges concatenated; a null pointer stands for that many
    // pad bytes.
    IString(const void* p1, unsigned l1, const void* p2, unsigned l2, char pad = ' ');
    IString(const void* p1, unsigned l1, const void* p2, unsigned l2, const void* p3, unsigned l3,
            char pad = ' ');
    ~IString();

    IString& operator=(const IString& other);
    IString& operator=(IString&& other) noexcept;

    // ---- Access -------------------------------------------------------
    unsigned length() const;
    unsigned size() const { return length(); }
    bool isEmpty() const { return length() == 0; }
    operator const char*() const;
    const char* contents() const;
    const char* data() const { return contents(); }

    // 1-based. Non-constant form: an index beyond the length first extends
    // the string with blanks up to it (un-sharing the buffer); index 0 or a
    // negative index raises IInvalidRequest (message 52, "src/istring5.cpp").
    // Constant form: index 0, negative or beyond the length raises the same.
    char& operator[](int index);
    char& operator[](long index);
    char& operator[](unsigned index);
    char& operator[](unsigned long index);
    const char& operator[](int index) const;
    const char& operator[](long index) const;
    const char& operator[](unsigned index) const;
    const char& operator[](unsigned long index) const;

    // Bytes from start to the end; empty when start is beyond the length.
    IString subString(unsigned start) const;
    // Exactly `length` bytes: the bytes from start, padded with `pad`.
    IString subString(unsigned start, unsigned length, char pad = ' ') const;

    // Byte type at a 1-based position: 0 for a single-byte character, k for
    // the k-th byte of a multibyte character (always 0 in IBuffer, and for a
    // position outside the string).
    CharType charType(unsigned index) const;

    // ---- Searching (1-based results, 0 = not found) -------------------
    // Text searches: a match must begin at or after start (backward: at or
    // before it) and, in IDBCSBuffer, at a character boundary. Set searches
    // (AnyOf/AnyBut) compare whole characters. An IStringTest is called with
    // single-byte characters only (as 0..255); a multibyte character never
    // satisfies it.
    unsigned indexOf(const IString& text, unsigned start = 1) const;
    unsigned indexOf(const char* text, unsigned start = 1) const;
    unsigned indexOf(char c, unsigned start = 1) const;
    unsigned indexOf(const IStringTest& test, unsigned start = 1) const;

    unsigned indexOfAnyOf(const IString& set, unsigned start = 1) const;
    unsigned indexOfAnyOf(const char* set, unsigned start = 1) const;
    unsigned indexOfAnyOf(char c, unsigned start = 1) const;
    unsigned indexOfAnyOf(const IStringTest& test, unsigned start = 1) const;

    unsigned indexOfAnyBut(const IString& set, unsigned start = 1) const;
    unsigned indexOfAnyBut(const char* set, unsigned start = 1) const;
    unsigned indexOfAnyBut(char c, unsigned start = 1) const;
    unsigned indexOfAnyBut(const IStringTest& test, unsigned start = 1) const;

    // Backward searches: the start defaults to the end of the string.
    unsigned lastIndexOf(const IString& text, unsigned start = UINT_MAX) const;
    unsigned lastIndexOf(const char* text, unsigned start = UINT_MAX) const;
    unsigned lastIndexOf(char c, unsigned start = UINT_MAX) const;
    unsigned lastIndexOf(const IStringTest& test, unsigned start = UINT_MAX) const;

    unsigned lastIndexOfAnyOf(const IString& set, unsigned start = UINT_MAX) const;
    unsigned lastIndexOfAnyOf(const char* set, unsigned start = UINT_MAX) const;
    unsigned lastIndexOfAnyOf(char c, unsigned start = UINT_MAX) const;
    unsigned lastIndexOfAnyOf(const IStringTest& test, unsigned start = UINT_MAX) const;

    unsigned lastIndexOfAnyBut(const IString& set, unsigned start = UINT_MAX) const;
    unsigned lastIndexOfAnyBut(const char* set, unsigned start = UINT_MAX) const;
    unsigned lastIndexOfAnyBut(char c, unsigned start = UINT_MAX) const;
    unsigned lastIndexOfAnyBut(const IStringTest& test, unsigned start = UINT_MAX) const;

    // Number of non-overlapping occurrences at or after start (0 for "").
    unsigned occurrencesOf(const IString& text, unsigned start = 1) const;
    unsigned occurrencesOf(const char* text, unsigned start = 1) const;
    unsigned occurrencesOf(char c, unsigned start = 1) const;
    unsigned occurrencesOf(const IStringTest& test, unsigned start = 1) const;

    // ---- Tests ----------------------------------------------------------
    // The character-class tests are true when the string is not empty and
    // every character qualifies (in IDBCSBuffer a multibyte character is
    // tested as a wide character; it is never a digit).
    bool isDigits() const;
    bool isHexDigits() const;
    bool isBinaryDigits() const;
    bool isAlphabetic() const;
    bool isAlphanumeric() const;
    bool isControl() const;
    bool isGraphics() const;
    bool isLowerCase() const;
    bool isUpperCase() const;
    bool isPrintable() const;
    bool isPunctuation() const;
    bool isWhiteSpace() const;
    bool isASCII() const; // every byte below 0x80 (false when empty)
    // Code-set tests: isSBCS/isDBCS/isMBCS: not empty and every character is
    // single-byte / double-byte / multibyte (2 bytes or more). isValidMBCS:
    // no invalid or truncated multibyte sequence; isValidDBCS: that, and no
    // character longer than 2 bytes (both true when empty).
    // includes*: at least one such character. In IBuffer every byte is a
    // single-byte character.
    bool isSBCS() const;
    bool isDBCS() const;
    bool isMBCS() const;
    bool isValidDBCS() const;
    bool isValidMBCS() const;
    bool includesSBCS() const;
    bool includesDBCS() const;
    bool includesMBCS() const;

    // Pattern match of the whole string: zeroOrMore matches any run,
    // anyChar matches one byte.
    bool isLike(const IString& pattern, char zeroOrMore = '*', char anyChar = '?') const;
    bool isLike(const char* pattern, char zeroOrMore = '*', char anyChar = '?') const;
    // True when this string is a prefix of fullText (byte-wise) and is at
    // least minLength bytes long (as REXX ABBREV: with minLength 0 the empty
    // string is an abbreviation of anything).
    bool isAbbreviationFor(const IString& fullText, unsigned minLength = 0) const;
    bool isAbbrevFor(const IString& fullText, unsigned minLength = 0) const;
    bool isAbbrevFor(const char* fullText, unsigned minLength = 0) const;

    // ---- Editing (each returns *this) -----------------------------------
    // Inserts after the first `index` bytes (0 = in front); an index beyond
    // the length pads with `pad` up to it first.
    IString& insert(const IString& text, unsigned index = 0, char pad = ' ');
    IString& insert(const char* text, unsigned index = 0, char pad = ' ');
    // Removes from start to the end, or `count` bytes (clipped to the end).
    // A start beyond the length changes nothing.
    IString& remove(unsigned start);
    IString& remove(unsigned start, unsigned count);
    // Replaces at most maxChanges occurrences of pattern at or after start;
    // the replacement text is never searched again.
    IString& change(const IString& pattern, const IString& replacement, unsigned start = 1,
                    unsigned maxChanges = UINT_MAX);
    IString& change(const char* pattern, const char* replacement, unsigned start = 1,
                    unsigned maxChanges = UINT_MAX);
    IString& change(const IString& pattern, const char* replacement, unsigned start = 1,
                    unsigned maxChanges = UINT_MAX);
    IString& change(const char* pattern, const IString& replacement, unsigned start = 1,
                    unsigned maxChanges = UINT_MAX);
    // Writes text over the string from pos (0 taken as 1); a gap is filled
    // with pad; grows only as far as needed.
    IString& overlayWith(const IString& text, unsigned pos = 1, char pad = ' ');
    IString& overlayWith(const char* text, unsigned pos = 1, char pad = ' ');
    IString& center(unsigned length, char pad = ' ');
    IString& leftJustify(unsigned length, char pad = ' ');
    IString& rightJustify(unsigned length, char pad = ' ');

    // Strip blanks, one character, a set of characters or a predicate.
    IString& strip();
    IString& strip(char c);
    IString& strip(const char* set);
    IString& strip(const IString& set);
    IString& strip(const IStringTest& test);
    IString& stripLeading();
    IString& stripLeading(char c);
    IString& stripLeading(const char* set);
    IString& stripLeading(const IString& set);
    IString& stripLeading(const IStringTest& test);
    IString& stripTrailing();
    IString& stripTrailing(char c);
    IString& stripTrailing(const char* set);
    IString& stripTrailing(const IString& set);
    IString& stripTrailing(const IStringTest& test);
    IString& stripBlanks() { return strip(); }
    // General form: strip the characters of the set in the given mode.
    IString& strip(const IString& set, StripMode mode);
    IString& strip(const IStringTest& test, StripMode mode);

    // Every character found in inputChars becomes the character at the same
    // position of outputChars (padded with pad when that is shorter).
    IString& translate(const IString& inputChars, const IString& outputChars, char pad = ' ');
    IString& translate(const char* inputChars, const char* outputChars, char pad = ' ');
    IString& upperCase();
    IString& lowerCase();
    IString& reverse();
    // n concatenated copies (0 gives the empty string).
    IString& copy(unsigned n);

    // ---- Conversions ----------------------------------------------------
    long asInt() const;               // strtol rules, base 10
    unsigned long asUnsigned() const; // strtoul rules, base 10
    double asDouble() const;          // strtod rules

    // In-place coding conversions (each returns *this).
    IString& b2c(); // binary digits to bytes; empty or invalid -> ""
    IString& c2b(); // bytes to binary digits (8 per byte)
    IString& c2d(); // bytes as unsigned big-endian number -> decimal digits
    IString& c2x(); // bytes to upper-case hex digits (2 per byte)
    IString& d2c(); // decimal digits -> bytes of that number; invalid -> ""
    IString& x2c(); // hex digits to bytes (odd count: leading 0); invalid -> ""
    static IString b2c(const IString& s);
    static IString c2b(const IString& s);
    static IString c2d(const IString& s);
    static IString c2x(const IString& s);
    static IString d2c(const IString& s);
    static IString x2c(const IString& s);

    // ---- Operators --------------------------------------------------------
    IString& operator+=(const IString& s);
    IString& operator+=(const char* s);
    IString& operator+=(char c);
    friend IString operator+(const IString& a, const IString& b);
    friend IString operator+(const IString& a, const char* b);
    friend IString operator+(const char* a, const IString& b);
    friend IString operator+(const IString& a, char b);
    friend IString operator+(char a, const IString& b);

    // Byte-wise bit operations; the shorter operand is padded with 0 bytes
    // for | and ^, and with 0xFF bytes for & (so the longer tail is kept).
    IString operator~() const;
    IString& operator&=(const IString& s);
    IString& operator&=(const char* s);
    IString& operator|=(const IString& s);
    IString& operator|=(const char* s);
    IString& operator^=(const IString& s);
    IString& operator^=(const char* s);
    friend IString operator&(const IString& a, const IString& b);
    friend IString operator&(const IString& a, const char* b);
    friend IString operator&(const char* a, const IString& b);
    friend IString operator|(const IString& a, const IString& b);
    friend IString operator|(const IString& a, const char* b);
    friend IString operator|(const char* a, const IString& b);
    friend IString operator^(const IString& a, const IString& b);
    friend IString operator^(const IString& a, const char* b);
    friend IString operator^(const char* a, const IString& b);

    // Comparison through IBuffer::compare: 0 equal, 1 greater, 2 less
    // (byte-wise, or locale collation when internationalisation is on).
    enum Comparison { equal = 0, greaterThan = 1, lessThan = 2 };
    Comparison compare(const IString& other) const;
    Comparison compare(const char* other) const;
    friend bool operator==(const IString& a, const IString& b);
    friend bool operator==(const IString& a, const char* b);
    friend bool operator==(const char* a, const IString& b);
    friend bool operator!=(const IString& a, const IString& b);
    friend bool operator!=(const IString& a, const char* b);
    friend bool operator!=(const char* a, const IString& b);
    friend bool operator<(const IString& a, const IString& b);
    friend bool operator<(const IString& a, const char* b);
    friend bool operator<(const char* a, const IString& b);
    friend bool operator<=(const IString& a, const IString& b);
    friend bool operator<=(const IString& a, const char* b);
    friend bool operator<=(const char* a, const IString& b);
    friend bool operator>(const IString& a, const IString& b);
    friend bool operator>(const IString& a, const char* b);
    friend bool operator>(const char* a, const IString& b);
    friend bool operator>=(const IString& a, const IString& b);
    friend bool operator>=(const IString& a, const char* b);
    friend bool operator>=(const char* a, const IString& b);

    // ---- Class switches -------------------------------------------------
    // On first query the environment variable "VOPRA_I18N" is read (on only
    // for exactly "ON" in any case).
    static bool isInternationalized();
    static void enableInternationalization(bool enable = true);
    static void disableInternationalization();

    // ---- Debug ------------------------------------------------------------
    // "IString(@<address>,pBuffer-><buffer debug text>)"
    IString asDebugInfo() const;

    // Contents pointer of the shared empty buffer (created on first use).
    static const char* nullBuffer();

    // The buffer of this string (for debugging and tests).
    IBuffer* buffer() const;

protected:
    explicit IString(IBuffer* buffer); // adopts one reference
    void setBuffer(IBuffer* buffer);   // adopts one reference, releases the old
    IString& prepareToChange();        // un-share the buffer before an in-place change
    char* writableData();              // contents after prepareToChange

private:
    char* pBuffer; // contents of the current buffer
};

std::ostream& operator<<(std::ostream& os, const IString& s);

#endif
