// Element registry: every element links itself in at the front on
// construction and unlinks itself on destruction.
#include "KRVElement.h"

KRVNoKeyElement* KRVNoKeyElement::allElements = nullptr;

KRVNoKeyElement::KRVNoKeyElement() : next(nullptr), prev(nullptr) {
    registerSelf();
}

KRVNoKeyElement::KRVNoKeyElement(const KRVNoKeyElement&) : next(nullptr), prev(nullptr) {
    registerSelf();
}

KRVNoKeyElement& KRVNoKeyElement::operator=(const KRVNoKeyElement&) {
    // Registry links belong to the object, not to its value.
    return *this;
}

void KRVNoKeyElement::registerSelf() {
    next = allElements;
    prev = nullptr;
    if (allElements != nullptr)
        allElements->prev = this;
    allElements = this;
}

KRVNoKeyElement::~KRVNoKeyElement() {
    if (prev != nullptr)
        prev->next = next;
    else if (allElements == this)
        allElements = next;
    if (next != nullptr)
        next->prev = prev;
    next = prev = nullptr;
}

void KRVNoKeyElement::cleanUp() {
    // Each deletion unlinks the front, so the loop ends when all are gone.
    while (allElements != nullptr)
        delete allElements;
}

bool KRVNoKeyElement::isRegistered(const KRVNoKeyElement* e) {
    for (const KRVNoKeyElement* p = allElements; p != nullptr; p = p->next)
        if (p == e)
            return e != nullptr;
    return false;
}

KRVElement::~KRVElement() = default;
