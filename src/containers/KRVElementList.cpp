// Keyed operations over a list of KRVElements: linear searches from the head,
// first match wins.
#include "containers/KRVElementList.h"

#include <atomic>
#include <cstring>
#include <typeinfo>

#include "text/KRVString.h"

namespace {

// The element class last found to be keyed. A list holds one class as a rule,
// so most casts in a search become a type comparison instead of a dynamic_cast
// (which dominated the cost of key lookups).
std::atomic<const std::type_info*> lastKeyedType{nullptr};

// Gives e as a KRVElement, or null when e is null or its class does not derive from KRVElement. A
// dynamic type equal to the cached one takes a static_cast, since that type already passed a
// dynamic_cast.
KRVElement* toKeyed(KRVNoKeyElement* e) {
    if (e == nullptr)
        return nullptr;
    const std::type_info* type = &typeid(*e);
    if (type == lastKeyedType.load(std::memory_order_relaxed))
        return static_cast<KRVElement*>(e);
    KRVElement* k = dynamic_cast<KRVElement*>(e);
    // Only a successful cast is cached, so an element class without a key never reaches the
    // static_cast path.
    if (k != nullptr)
        lastKeyedType.store(type, std::memory_order_relaxed);
    return k;
}

// Entries that are null or carry no key never match.
KRVElement* keyed(const KRVLink* l) {
    return toKeyed(l->element);
}

// The length is compared first, so a stored key that only begins with key, or is a prefix of it,
// fails without comparing bytes.
bool sameBytes(KRVElement* e, const char* key, size_t keyLength) {
    KRVString& k = e->getKey();
    return k.length() == keyLength && std::memcmp(static_cast<char*>(k), key, keyLength) == 0;
}

} // namespace

KRVElementCursor::KRVElementCursor(const KRVElementList& list) : KRVLinkCursor(list) {}

KRVElement* KRVElementCursor::element() const {
    return toKeyed(KRVLinkCursor::element());
}

// Returns the 1-based position of the first keyed element whose keyMatched accepts key, with
// *found its link; 0 and a null *found when none matches.
int KRVElementList::findKey(const KRVString& key, KRVLink** found) const {
    int pos = 1;
    for (KRVLink* l = head; l != nullptr; l = l->next, ++pos) {
        KRVElement* e = keyed(l);
        if (e != nullptr && e->keyMatched(key)) {
            *found = l;
            return pos;
        }
    }
    *found = nullptr;
    return 0;
}

// Unlike the KRVString form, this compares the stored key's bytes directly instead of calling
// keyMatched; a null key gives 0.
int KRVElementList::findKey(const char* key, KRVLink** found) const {
    *found = nullptr;
    if (key == nullptr)
        return 0;
    size_t n = std::strlen(key);
    int pos = 1;
    for (KRVLink* l = head; l != nullptr; l = l->next, ++pos) {
        KRVElement* e = keyed(l);
        if (e != nullptr && sameBytes(e, key, n)) {
            *found = l;
            return pos;
        }
    }
    return 0;
}

// Returns 1 when the first element with the same key was replaced at its position, 0 when e was
// appended or is null. Later elements with the same key are left as they are.
int KRVElementList::addOrReplaceElementWithKey(KRVElement* e) {
    if (e == nullptr)
        return 0;
    KRVLink* l;
    int pos = findKey(e->getKey(), &l);
    if (pos == 0) {
        append(new KRVLink(e));
        return 0;
    }
    replaceLinkAt(pos, new KRVLink(e));
    return 1;
}

int KRVElementList::addOrReplaceElementWithKey(KRVElement* e, KRVElementCursor& cursor) {
    if (e == nullptr)
        return 0;
    KRVLink* l;
    int pos = findKey(e->getKey(), &l);
    KRVLink* link = new KRVLink(e);
    int replaced = 0;
    if (pos == 0) {
        append(link);
        // pos becomes count so the cursor below can be placed on the appended link.
        pos = count;
    } else {
        replaceLinkAt(pos, link);
        replaced = 1;
    }
    // A cursor that belongs to another list is invalidated rather than placed.
    if (owns(cursor))
        place(cursor, pos, link);
    else
        cursor.invalidate();
    return replaced;
}

int KRVElementList::containsElementWithKey(const KRVString& key) const {
    KRVLink* l;
    return findKey(key, &l) != 0;
}

int KRVElementList::containsElementWithKey(const char* key) const {
    KRVLink* l;
    return findKey(key, &l) != 0;
}

KRVElement* KRVElementList::elementWithKey(const KRVString& key) {
    KRVLink* l;
    return findKey(key, &l) != 0 ? keyed(l) : nullptr;
}

KRVElement* KRVElementList::elementWithKey(const char* key) {
    KRVLink* l;
    return findKey(key, &l) != 0 ? keyed(l) : nullptr;
}

const KRVElement* KRVElementList::elementWithKey(const KRVString& key) const {
    KRVLink* l;
    return findKey(key, &l) != 0 ? keyed(l) : nullptr;
}

const KRVElement* KRVElementList::elementWithKey(const char* key) const {
    KRVLink* l;
    return findKey(key, &l) != 0 ? keyed(l) : nullptr;
}

int KRVElementList::locateElementWithKey(const KRVString& key, KRVElementCursor& cursor) const {
    KRVLink* l;
    // A cursor from another list is handled like a failed search: it is invalidated and 0 is
    // returned.
    int pos = owns(cursor) ? findKey(key, &l) : 0;
    if (pos == 0) {
        cursor.invalidate();
        return 0;
    }
    place(cursor, pos, l);
    return 1;
}

int KRVElementList::locateElementWithKey(const char* key, KRVElementCursor& cursor) const {
    KRVLink* l;
    int pos = owns(cursor) ? findKey(key, &l) : 0;
    if (pos == 0) {
        cursor.invalidate();
        return 0;
    }
    place(cursor, pos, l);
    return 1;
}

int KRVElementList::removeElementWithKey(const KRVString& key) {
    KRVLink* l;
    int pos = findKey(key, &l);
    // Removes only the first match, by position, and returns what remove returns; 0 when the key
    // is absent.
    return pos != 0 ? remove(pos) : 0;
}

int KRVElementList::removeElementWithKey(const char* key) {
    KRVLink* l;
    int pos = findKey(key, &l);
    return pos != 0 ? remove(pos) : 0;
}

// Null when the element under the cursor is null or carries no key.
KRVElement* KRVElementList::elementAt(const KRVElementCursor& cursor) const {
    return toKeyed(KRVLinkedList::elementAt(cursor));
}
