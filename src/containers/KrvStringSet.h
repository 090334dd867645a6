// Growable list of texts with an optional value pointer per entry, kept in
// insertion order until sorted case-insensitively.
#pragma once

#include <memory>

#include "text/KRVString.h"

class IString;

// The set owns its three arrays, never the texts: texts copied in by add()
// stay allocated until the process ends, texts given to addString() belong
// to the caller, and sets filled by addAllFrom(), copying or assignment share
// the pointers of their source.
class KrvStringSet {
public:
    // Reads entries by 0-based index, from 0 up. Valid while the index is
    // below the set's numberOfElements().
    class Cursor {
    public:
        // Values of the writable flag.
        enum : int { READ_ONLY = 0, WRITABLE = 1 };
        explicit Cursor(const KrvStringSet& set);
        // writable non-zero (WRITABLE): the cursor also keeps a modifiable reference.
        Cursor(KrvStringSet& set, int writable);

        int isValid() const;
        // Invalid for good (position -1) until setToFirst().
        void invalidate();
        int setToFirst();
        // Advances by one; 1 when still valid, else 0 (an invalid cursor does
        // not move).
        int setToNext();
        // The entry's text (its stored length) as a value of its own; empty
        // when the cursor is invalid (isValid tells an empty entry apart).
        KRVString element() const;
        // The entry's value pointer; null when invalid or none was stored.
        const void* value() const;
        int getPosition() const { return position; }
        // The set given as writable, null for a read-only cursor.
        KrvStringSet* writableSet() const { return writable; }

    private:
        int position;
        const KrvStringSet* set;
        KrvStringSet* writable;
    };

    // Arrays for `initialCapacity` entries (a negative value is taken as 0).
    explicit KrvStringSet(int initialCapacity = 0);
    // The copy shares the source's text pointers.
    KrvStringSet(const KrvStringSet& other);
    ~KrvStringSet() = default;

    // Appends a NUL-terminated copy of the text's bytes with a null value.
    // Grows by 200 entries when full.
    void add(const IString& text);
    void add(const KRVString& text);
    // Appends the pointer itself (no copy) with its value; length -1 (or any
    // negative length) means strlen(text). Grows by 200 entries when full.
    // A null text is ignored.
    void addString(const char* text, const void* value, int length);

    // 1 when an entry equals the text (strcmp), else 0.
    int containsElementWithKey(const IString& text) const;
    int containsElementWithKey(const KRVString& text) const;

    // removeAll() then addAllFrom(other); assigning a set to itself changes
    // nothing.
    KrvStringSet& operator=(const KrvStringSet& other);
    // Appends the other set's pointers, lengths and values in order, growing
    // by exactly the missing amount.
    void addAllFrom(const KrvStringSet& other);
    // Forgets every entry (nothing is released; capacity unchanged).
    void removeAll();
    // Case-insensitive ascending order (byte order of the upper-cased texts);
    // not stable.
    void sort();
    // Adds `more` entries of room (ignored when not positive).
    void increaseCapacity(int more);

    int numberOfElements() const { return count; }
    int allocatedEntries() const { return capacity; }
    // Entry data by 0-based index; null / 0 when out of range.
    const char* stringAt(int index) const;
    int lengthAt(int index) const;
    const void* valueAt(int index) const;

private:
    void append(const char* text, int length, const void* value);
    int contains(const char* text) const;
    void quickSort(KRVString** keys, int lo, int hi);
    void swapEntries(KRVString** keys, int a, int b);

    std::unique_ptr<const char*[]> strings;
    std::unique_ptr<int[]> lengths;
    std::unique_ptr<const void*[]> values;
    int capacity;
    int count;
};
