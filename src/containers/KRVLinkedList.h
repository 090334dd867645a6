// Singly linked list of element pointers with 1-based positions, its links
// and its cursor. The list owns its links, never the elements.
#pragma once

class KRVNoKeyElement;
class KRVLinkCursor;

// One link: the element (not owned) and the next link.
// Destroying a link never touches its element.
class KRVLink {
public:
    explicit KRVLink(KRVNoKeyElement* e = nullptr, KRVLink* n = nullptr) : element(e), next(n) {}

    KRVNoKeyElement* element;
    KRVLink* next;
};

// Position 1 is the head, position numberOfElements() the tail.
// Operations taking a cursor accept only cursors built on this same list; a
// cursor of another list is treated as invalid. Removing a link through
// remove(position), removeAll() or another cursor leaves other cursors on it
// dangling: reset them (setToFirst) before using them again.
class KRVLinkedList {
public:
    KRVLinkedList();
    // Copying gives the copy its own links to the same elements (see clone).
    KRVLinkedList(const KRVLinkedList& other);
    KRVLinkedList& operator=(const KRVLinkedList& other);
    virtual ~KRVLinkedList(); // deletes the links, not the elements

    // Appends e (null allowed); returns 1. The cursor form leaves the cursor
    // on the new tail (position numberOfElements()); a cursor of another list
    // is invalidated instead.
    int add(KRVNoKeyElement* e);
    int add(KRVNoKeyElement* e, KRVLinkCursor& cursor);
    // Puts e in front; returns 1.
    int prepend(KRVNoKeyElement* e);
    // Inserts after the cursor's element; the cursor moves to the new element
    // (position + 1). Invalid cursor: the cursor is invalidated, returns 0.
    int insertAfter(KRVNoKeyElement* e, KRVLinkCursor& cursor);
    // Inserts before the cursor's element; the cursor then points at the new
    // element at the same position. Invalid cursor: invalidated, returns 0.
    int insertBefore(KRVNoKeyElement* e, KRVLinkCursor& cursor);

    // The cursor's element; null for an invalid cursor.
    KRVNoKeyElement* elementAt(const KRVLinkCursor& cursor) const;

    int numberOfElements() const { return count; }
    int isEmpty() const { return count == 0; }

    // Deletes every link (not the elements).
    void removeAll();
    // Removes the link at the cursor and invalidates the cursor; 1, or 0 for
    // an invalid cursor.
    int removeAt(KRVLinkCursor& cursor);
    // Removes the link at a 1-based position; 1, or 0 (nothing changed) when
    // position is below 1 or above numberOfElements().
    int remove(int position);

    // Cursor on position 1: 1, or 0 with the cursor invalidated when empty.
    int setToFirst(KRVLinkCursor& cursor) const;
    // Next position: 1, or 0 with the cursor invalidated when the cursor was
    // invalid or at the last position.
    int setToNext(KRVLinkCursor& cursor) const;

    // Empties target, then gives it new links to the same elements in the
    // same order. Cloning a list onto itself changes nothing.
    void clone(KRVLinkedList& target) const;
    // Appends new links to the other list's elements, in order (a list added
    // to itself doubles once).
    KRVLinkedList& operator+=(const KRVLinkedList& other);
    // Takes ownership of link and appends it as the new tail (its `next` is
    // cleared). A null link is ignored.
    void append(KRVLink* link);

protected:
    // The link at a 1-based position, null when out of range.
    KRVLink* linkAt(int position) const;
    // Replaces the link at position (1..count) by newLink and deletes the old
    // link; the caller has checked the position.
    void replaceLinkAt(int position, KRVLink* newLink);
    // True when cursor was built on this list.
    bool owns(const KRVLinkCursor& cursor) const;
    // True when cursor belongs to this list and is valid.
    bool ownsValid(const KRVLinkCursor& cursor) const;
    static void place(KRVLinkCursor& cursor, int position, KRVLink* link);

    int count;
    KRVLink* head;
    KRVLink* tail;
};

// A position in one list, fixed at construction. Starts invalid. Valid while
// its position is between 1 and the list's numberOfElements().
class KRVLinkCursor {
public:
    explicit KRVLinkCursor(const KRVLinkedList& list);

    int isValid() const;
    void invalidate();
    // The element at the cursor, null when invalid.
    KRVNoKeyElement* element() const;
    int setToFirst();
    int setToNext();
    // 1-based position, 0 when invalidated.
    int getPosition() const { return position; }

protected:
    friend class KRVLinkedList;

    int position;
    KRVLink* link;
    const KRVLinkedList* list;
};
