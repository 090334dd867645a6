// Reference-counted string buffers of the class library.
//
// Memory layout of a buffer of n bytes: the header (virtual table pointer,
// reference count, length: 16 bytes), then the n content bytes, then one NUL
// byte that is not counted. An IString holds only the contents pointer; the
// header is found at the fixed distance `headerSize` before it
// (IBuffer::fromContents).
//
// IBuffer is the single-byte class. IDBCSBuffer (same layout) overrides every
// operation that must not split a multibyte character. The class of a new
// buffer is chosen from MB_CUR_MAX of the current locale at allocation.
#ifndef ZRDK_CLASSLIB_IBUFFER_H
#define ZRDK_CLASSLIB_IBUFFER_H

#include "classlib/IString.h"

#include <cstddef>
#include <cstdint>

// Base of every buffer: an intrusive reference count starting at 0.
// Copying does not copy the count (the copy starts at 0); assignment leaves
// the count alone. removeRef destroys the object when the count reaches 0.
class IMRefCounted {
public:
    IMRefCounted() : refCount(0) {}
    IMRefCounted(const IMRefCounted&) : refCount(0) {}
    IMRefCounted& operator=(const IMRefCounted&) { return *this; }
    virtual ~IMRefCounted();

    void addRef() { ++refCount; }
    void removeRef();
    unsigned long count() const { return refCount; }

private:
    std::uint32_t refCount;
};

class IBuffer : public IMRefCounted {
public:
    typedef IString::Comparison Comparison;
    static constexpr unsigned maxLength = 0xFFFFFFEEu; // longest allowed buffer
    static const std::size_t headerSize;               // distance header -> contents

    // Raises the size-overflow error (message 51, "src/ibuffer0.cpp") when a
    // requested length is 0xFFFFFFEF or more.
    static void checkLength(std::uint64_t requested);
    [[noreturn]] static void overflow();

    // The buffer whose contents begin at p.
    static IBuffer* fromContents(const char* p);

    char* contents() { return reinterpret_cast<char*>(this) + headerSize; }
    const char* contents() const { return reinterpret_cast<const char*>(this) + headerSize; }
    unsigned length() const { return len; }

    virtual const char* className() const;
    virtual bool isMultibyte() const { return false; }

    // A new buffer of `length` bytes (contents unset, NUL after them) with a
    // reference count of 1, of the class MB_CUR_MAX asks for. length 0 gives
    // the shared empty buffer with one more reference.
    static IBuffer* allocate(unsigned length);
    // The shared empty buffer with one more reference (created on first use).
    static IBuffer* defaultBuffer();
    // The empty buffer with the same class name as this one (one more ref).
    IBuffer* null() const;
    // The process-wide empty buffers (null until first use; the second one
    // exists only when the first one is the multibyte class).
    static IBuffer* nullBufferObject();
    static IBuffer* nullIBufferObject();

    // The concatenation of up to three pieces; a null piece is written as
    // that many pad bytes. The result carries one reference for the caller.
    IBuffer* newBuffer(const void* p1, unsigned l1, const void* p2 = nullptr, unsigned l2 = 0,
                       const void* p3 = nullptr, unsigned l3 = 0, char pad = ' ') const;
    // As newBuffer, for callers without a buffer at hand: a total of 0 gives
    // the shared empty buffer (IBuffer::defaultBuffer).
    static IBuffer* build(const void* p1, unsigned l1, const void* p2 = nullptr, unsigned l2 = 0,
                          const void* p3 = nullptr, unsigned l3 = 0, char pad = ' ');
    // Same buffer with one more reference.
    IBuffer* sameBuffer() {
        addRef();
        return this;
    }

    // Comparison: 0 equal, 1 greater, 2 less.
    virtual Comparison compare(const IBuffer* other) const;

    // Character structure (1-based positions).
    virtual unsigned charLength(unsigned pos) const;        // 1 here
    virtual IString::CharType charType(unsigned pos) const; // 0 here
    virtual unsigned prevCharLength(unsigned pos) const;    // 1 here

    // Searches: positions 1-based, 0 = none. `n` is the length of text/set.
    virtual unsigned indexOf(const char* text, unsigned n, unsigned start) const;
    virtual unsigned lastIndexOf(const char* text, unsigned n, unsigned start) const;
    virtual unsigned indexOfAnyOf(const char* set, unsigned n, unsigned start) const;
    virtual unsigned indexOfAnyBut(const char* set, unsigned n, unsigned start) const;
    virtual unsigned lastIndexOfAnyOf(const char* set, unsigned n, unsigned start) const;
    virtual unsigned lastIndexOfAnyBut(const char* set, unsigned n, unsigned start) const;
    // First/last character at or after/before start whose test result is `want`.
    virtual unsigned indexOfTest(const IStringTest& test, bool want, unsigned start) const;
    virtual unsigned lastIndexOfTest(const IStringTest& test, bool want, unsigned start) const;
    // Number of characters from start whose test result is `want`.
    virtual unsigned countTest(const IStringTest& test, bool want, unsigned start) const;

    // Tests.
    enum CharClass {
        ccDigit,
        ccHexDigit,
        ccBinaryDigit,
        ccAlpha,
        ccAlnum,
        ccControl,
        ccGraph,
        ccLower,
        ccUpper,
        ccPrint,
        ccPunct,
        ccSpace,
        ccASCII
    };
    virtual bool isCharClass(CharClass cls) const;
    // True when the single byte c belongs to the class (the C locale's ctype rules).
    static bool byteIsClass(CharClass cls, unsigned char c);
    // Counts of single-byte characters, double-byte characters and all
    // multibyte characters (2 bytes or more); `valid` is false when an
    // invalid or truncated sequence was met.
    virtual void charCounts(unsigned& sbcs, unsigned& dbcs, unsigned& mbcs, bool& valid) const;

    // Editing: each returns a buffer carrying one reference for the caller
    // (this one with one more reference when the text is unchanged).
    virtual IBuffer* strip(const char* set, unsigned n, IStringEnum::StripMode mode);
    virtual IBuffer* strip(const IStringTest& test, IStringEnum::StripMode mode);
    virtual IBuffer* translate(const char* in, unsigned inLen, const char* out, unsigned outLen,
                               char pad);
    virtual IBuffer* upperCase();
    virtual IBuffer* lowerCase();
    virtual IBuffer* reverse();

    // "<class>(@<address>,refs=<n>,len=<n>,data=[<text>])"
    IString asDebugInfo() const;

    // Allocation: header + contents + NUL in one block.
    static void* operator new(std::size_t size, unsigned contentsLength);
    static void operator delete(void* p);
    static void operator delete(void* p, unsigned contentsLength);

protected:
    explicit IBuffer(unsigned length) : len(length) {}
    ~IBuffer() override;
    IBuffer(const IBuffer&) = delete;
    IBuffer& operator=(const IBuffer&) = delete;

    // Shared helpers.
    int collate(const char* a, const char* b, unsigned n) const;
    virtual int collatePrefix(const char* a, const char* b, unsigned n) const;
    IBuffer* caseMap(bool upper);
    // Whole-range builder: returns this (one more ref) when [begin, end) is
    // the whole text, the empty buffer when empty, else a new buffer.
    IBuffer* keepRange(unsigned begin0, unsigned end0);

private:
    std::uint32_t len;
};

// The multibyte buffer: same layout, character-aware operations.
class IDBCSBuffer : public IBuffer {
public:
    const char* className() const override;
    bool isMultibyte() const override { return true; }

    unsigned charLength(unsigned pos) const override;
    IString::CharType charType(unsigned pos) const override;
    unsigned prevCharLength(unsigned pos) const override;

    unsigned indexOf(const char* text, unsigned n, unsigned start) const override;
    unsigned lastIndexOf(const char* text, unsigned n, unsigned start) const override;
    unsigned indexOfAnyOf(const char* set, unsigned n, unsigned start) const override;
    unsigned indexOfAnyBut(const char* set, unsigned n, unsigned start) const override;
    unsigned lastIndexOfAnyOf(const char* set, unsigned n, unsigned start) const override;
    unsigned lastIndexOfAnyBut(const char* set, unsigned n, unsigned start) const override;
    unsigned indexOfTest(const IStringTest& test, bool want, unsigned start) const override;
    unsigned lastIndexOfTest(const IStringTest& test, bool want, unsigned start) const override;
    unsigned countTest(const IStringTest& test, bool want, unsigned start) const override;

    bool isCharClass(CharClass cls) const override;
    void charCounts(unsigned& sbcs, unsigned& dbcs, unsigned& mbcs, bool& valid) const override;

    IBuffer* strip(const char* set, unsigned n, IStringEnum::StripMode mode) override;
    IBuffer* strip(const IStringTest& test, IStringEnum::StripMode mode) override;
    IBuffer* translate(const char* in, unsigned inLen, const char* out, unsigned outLen,
                       char pad) override;
    IBuffer* upperCase() override;
    IBuffer* lowerCase() override;
    IBuffer* reverse() override;

    // Length of the multibyte character at p (at most `avail` bytes are
    // examined): mbtowc's length, 1 for a NUL byte or an invalid or
    // truncated sequence.
    static unsigned mbLength(const char* p, unsigned avail);

protected:
    friend class IBuffer;
    explicit IDBCSBuffer(unsigned length) : IBuffer(length) {}
    ~IDBCSBuffer() override;
    int collatePrefix(const char* a, const char* b, unsigned n) const override;
    IBuffer* wideCaseMap(bool upper);
    IBuffer* caseMap(bool upper);

private:
    // Whether the character c (k bytes) is one of the characters of set.
    static bool setHas(const char* set, unsigned n, const char* c, unsigned k);
    // Start position (1-based) of the character containing pos.
    unsigned boundaryAtOrBefore(unsigned pos) const;
};

// Internationalisation state.
extern bool gI18NState;
extern bool gI18N_InitDone;

#endif
