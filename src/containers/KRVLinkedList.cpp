// Singly linked list of element pointers and its cursor.
#include "containers/KRVLinkedList.h"

KRVLinkedList::KRVLinkedList() : count(0), head(nullptr), tail(nullptr) {}

// Delegates to the default constructor first, so count, head and tail are set before += appends
// new links to other's elements.
KRVLinkedList::KRVLinkedList(const KRVLinkedList& other) : KRVLinkedList() {
    *this += other;
}

KRVLinkedList& KRVLinkedList::operator=(const KRVLinkedList& other) {
    // clone empties this list and re-adds other's elements; when other is this list, clone returns
    // at once, so self-assignment keeps every link.
    other.clone(*this);
    return *this;
}

KRVLinkedList::~KRVLinkedList() {
    // Only links are deleted; the elements stay with whoever else holds them.
    removeAll();
}

void KRVLinkedList::place(KRVLinkCursor& cursor, int position, KRVLink* link) {
    cursor.position = position;
    cursor.link = link;
}

bool KRVLinkedList::owns(const KRVLinkCursor& cursor) const {
    return cursor.list == this;
}

bool KRVLinkedList::ownsValid(const KRVLinkCursor& cursor) const {
    // A cursor of another list, an invalidated cursor (position 0) or a position above the current
    // count all fail here.
    return cursor.list == this && cursor.position > 0 && cursor.position <= count &&
           cursor.link != nullptr;
}

KRVLink* KRVLinkedList::linkAt(int position) const {
    if (position < 1 || position > count)
        return nullptr;
    // Walks from head, so the cost grows with position; position 3 follows next twice.
    KRVLink* l = head;
    for (int i = 1; i < position; ++i)
        l = l->next;
    return l;
}

void KRVLinkedList::append(KRVLink* link) {
    if (link == nullptr)
        return;
    // A link arriving with a chain would put tail and count out of step.
    link->next = nullptr;
    // An empty list has a null tail, so the link becomes the head as well.
    if (tail == nullptr)
        head = link;
    else
        tail->next = link;
    tail = link;
    ++count;
}

int KRVLinkedList::add(KRVNoKeyElement* e) {
    append(new KRVLink(e));
    return 1;
}

int KRVLinkedList::add(KRVNoKeyElement* e, KRVLinkCursor& cursor) {
    append(new KRVLink(e));
    if (cursor.list == this)
        place(cursor, count, tail);
    else
        cursor.invalidate();
    return 1;
}

int KRVLinkedList::prepend(KRVNoKeyElement* e) {
    // The new link points at the old head; on an empty list it is also the tail.
    head = new KRVLink(e, head);
    if (tail == nullptr)
        tail = head;
    ++count;
    return 1;
}

int KRVLinkedList::insertAfter(KRVNoKeyElement* e, KRVLinkCursor& cursor) {
    if (!ownsValid(cursor)) {
        cursor.invalidate();
        return 0;
    }
    // At the last position the new link must become the tail, so append is used to keep tail
    // current; e.g. count 4 with the cursor at 4 leaves the cursor at 5.
    if (cursor.position == count) {
        append(new KRVLink(e));
        place(cursor, count, tail);
        return 1;
    }
    KRVLink* l = new KRVLink(e, cursor.link->next);
    cursor.link->next = l;
    ++count;
    place(cursor, cursor.position + 1, l);
    return 1;
}

int KRVLinkedList::insertBefore(KRVNoKeyElement* e, KRVLinkCursor& cursor) {
    if (!ownsValid(cursor)) {
        cursor.invalidate();
        return 0;
    }
    if (cursor.position == 1) {
        prepend(e);
        place(cursor, 1, head);
        return 1;
    }
    // A singly linked list needs the predecessor, found by walking from head; inserting before
    // position 3 links after position 2, and the cursor stays at 3 on the new link.
    KRVLink* before = linkAt(cursor.position - 1);
    KRVLink* l = new KRVLink(e, before->next);
    before->next = l;
    ++count;
    place(cursor, cursor.position, l);
    return 1;
}

KRVNoKeyElement* KRVLinkedList::elementAt(const KRVLinkCursor& cursor) const {
    return ownsValid(cursor) ? cursor.link->element : nullptr;
}

void KRVLinkedList::removeAll() {
    while (head != nullptr) {
        KRVLink* l = head;
        head = l->next;
        delete l;
    }
    tail = nullptr;
    count = 0;
}

int KRVLinkedList::remove(int position) {
    if (position < 1 || position > count)
        return 0;
    // The predecessor (null for the head) lets its next skip the removed link; removing the tail
    // makes the predecessor the new tail, or null when the list becomes empty.
    KRVLink* before = position == 1 ? nullptr : linkAt(position - 1);
    KRVLink* gone = before == nullptr ? head : before->next;
    if (before == nullptr)
        head = gone->next;
    else
        before->next = gone->next;
    if (gone == tail)
        tail = before;
    --count;
    delete gone;
    return 1;
}

int KRVLinkedList::removeAt(KRVLinkCursor& cursor) {
    int rc = ownsValid(cursor) ? remove(cursor.position) : 0;
    // Invalidated in every case, since on success its link has just been deleted.
    cursor.invalidate();
    return rc;
}

void KRVLinkedList::replaceLinkAt(int position, KRVLink* newLink) {
    KRVLink* before = position == 1 ? nullptr : linkAt(position - 1);
    KRVLink* old = before == nullptr ? head : before->next;
    // newLink takes the old link's successor before being linked in; an unchecked position would
    // make linkAt return null here.
    newLink->next = old->next;
    if (before == nullptr)
        head = newLink;
    else
        before->next = newLink;
    if (old == tail)
        tail = newLink;
    delete old;
}

int KRVLinkedList::setToFirst(KRVLinkCursor& cursor) const {
    // Only ownership and emptiness are checked, so an invalidated cursor can be restarted here.
    if (cursor.list != this || count == 0) {
        cursor.invalidate();
        return 0;
    }
    place(cursor, 1, head);
    return 1;
}

int KRVLinkedList::setToNext(KRVLinkCursor& cursor) const {
    // At the last position the cursor is invalidated, which ends loops of the form setToFirst,
    // isValid, setToNext.
    if (!ownsValid(cursor) || cursor.position >= count) {
        cursor.invalidate();
        return 0;
    }
    place(cursor, cursor.position + 1, cursor.link->next);
    return 1;
}

void KRVLinkedList::clone(KRVLinkedList& target) const {
    if (&target == this)
        return;
    target.removeAll();
    target += *this;
}

KRVLinkedList& KRVLinkedList::operator+=(const KRVLinkedList& other) {
    // Walk by the count taken first, so adding a list to itself ends.
    int n = other.count;
    KRVLink* l = other.head;
    for (int i = 0; i < n; ++i, l = l->next)
        add(l->element);
    return *this;
}

KRVLinkCursor::KRVLinkCursor(const KRVLinkedList& list) : position(0), link(nullptr), list(&list) {}

int KRVLinkCursor::isValid() const {
    // Checks only the position range against the list's current count, not the link.
    return position > 0 && position <= list->numberOfElements();
}

void KRVLinkCursor::invalidate() {
    position = 0;
    link = nullptr;
}

KRVNoKeyElement* KRVLinkCursor::element() const {
    // Forwards to the owning list so its ownership and range checks apply.
    return list->elementAt(*this);
}

int KRVLinkCursor::setToFirst() {
    return list->setToFirst(*this);
}

int KRVLinkCursor::setToNext() {
    return list->setToNext(*this);
}
