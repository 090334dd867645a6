// List of keyed elements (KRVElement) with lookup, replacement and removal
// by key. Searches run from position 1 upwards; the first match wins.
#pragma once

#include "containers/KRVElement.h"
#include "containers/KRVLinkedList.h"

class KRVElementList;

// Cursor over a KRVElementList.
class KRVElementCursor : public KRVLinkCursor {
public:
    explicit KRVElementCursor(const KRVElementList& list);
    // The keyed element at the cursor, null when invalid.
    KRVElement* element() const;
};

// Keys given as KRVString are matched through each element's keyMatched();
// keys given as `const char*` are compared byte for byte (same length, same
// bytes) with the element's getKey(); a null `const char*` key matches
// nothing. Entries that are null or not KRVElements never match.
class KRVElementList : public KRVLinkedList {
public:
    KRVElementList() = default;

    // Puts e in place of the first element whose key matches e's key and
    // returns 1 (the old element is not deleted); otherwise appends e and
    // returns 0. The cursor form leaves the cursor on e. A null e changes
    // nothing and returns 0.
    int addOrReplaceElementWithKey(KRVElement* e);
    int addOrReplaceElementWithKey(KRVElement* e, KRVElementCursor& cursor);

    // 1 when an element has the key, else 0.
    int containsElementWithKey(const KRVString& key) const;
    int containsElementWithKey(const char* key) const;

    // The first element with the key, null when none. Not owned by the list.
    KRVElement* elementWithKey(const KRVString& key);
    KRVElement* elementWithKey(const char* key);
    const KRVElement* elementWithKey(const KRVString& key) const;
    const KRVElement* elementWithKey(const char* key) const;

    // 1 and the cursor on the first element with the key, or 0 and the
    // cursor invalidated.
    int locateElementWithKey(const KRVString& key, KRVElementCursor& cursor) const;
    int locateElementWithKey(const char* key, KRVElementCursor& cursor) const;

    // Removes the link of the first element with the key (the element is
    // not deleted); 1 when removed, else 0.
    int removeElementWithKey(const KRVString& key);
    int removeElementWithKey(const char* key);

    using KRVLinkedList::elementAt;
    // The keyed element at the cursor, null when invalid.
    KRVElement* elementAt(const KRVElementCursor& cursor) const;

private:
    // 1-based position of the first match, 0 when none; *found gets its link.
    int findKey(const KRVString& key, KRVLink** found) const;
    int findKey(const char* key, KRVLink** found) const;
};
