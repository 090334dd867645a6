// Owning keyed element list: deletion that respects the element registry.
#include "containers/KRVOwningElementList.h"

#include <vector>

#include "text/KRVString.h"

namespace {

// Deletes e unless the registry clean-up (or an earlier delete) already did.
void destroy(KRVNoKeyElement* e) {
    if (KRVNoKeyElement::isRegistered(e))
        delete e;
}

} // namespace

KRVOwningElementList::~KRVOwningElementList() {
    destroyAll();
}

int KRVOwningElementList::replaceElementWithKey(std::unique_ptr<KRVElement> e) {
    if (!e)
        return 0;
    KRVElement* old = elementWithKey(e->getKey());
    const int replaced = addOrReplaceElementWithKey(e.release());
    if (replaced == 1)
        destroy(old);
    return replaced;
}

int KRVOwningElementList::destroyElementWithKey(const KRVString& key) {
    // A copy: key may be the element's own, which goes below.
    const KRVString k(key);
    KRVElement* e = elementWithKey(k);
    if (e == nullptr || !removeElementWithKey(k))
        return 0;
    destroy(e);
    return 1;
}

void KRVOwningElementList::destroyAll() {
    std::vector<KRVNoKeyElement*> held;
    held.reserve(static_cast<size_t>(numberOfElements()));
    // A plain link cursor: it does not look into elements that may be gone.
    KRVLinkCursor cursor(*this);
    for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext())
        held.push_back(cursor.element());
    removeAll();
    for (KRVNoKeyElement* e : held)
        destroy(e);
}
