// Element registry: every element links itself in at the front on
// construction and unlinks itself on destruction.
#include "containers/KRVElement.h"

#include <unordered_set>

KRVNoKeyElement* KRVNoKeyElement::allElements = nullptr;

namespace {

// Addresses of the live elements, so membership is one lookup: a form of
// 100,000 fields asks once per field when it is destroyed. Never freed, since
// elements with static storage may outlive any other static.
std::unordered_set<const KRVNoKeyElement*>& liveElements() {
    static auto* set = new std::unordered_set<const KRVNoKeyElement*>;
    return *set;
}

} // namespace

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
    liveElements().insert(this);
}

KRVNoKeyElement::~KRVNoKeyElement() {
    if (prev != nullptr)
        prev->next = next;
    else if (allElements == this)
        allElements = next;
    if (next != nullptr)
        next->prev = prev;
    next = prev = nullptr;
    liveElements().erase(this);
}

void KRVNoKeyElement::cleanUp() {
    // Each deletion unlinks the front, so the loop ends when all are gone.
    while (allElements != nullptr)
        delete allElements;
}

bool KRVNoKeyElement::isRegistered(const KRVNoKeyElement* e) {
    return e != nullptr && liveElements().count(e) != 0;
}

KRVElement::~KRVElement() = default;
