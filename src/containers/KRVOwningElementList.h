// A keyed element list that owns its elements: it deletes them when they are
// replaced, removed through it, or when it is emptied or destroyed.
#pragma once

#include <memory>
#include <utility>

#include "containers/KRVElementList.h"

// Elements stay registered (KRVElement) while the list holds them, so the
// registry clean-up at the end of a request may delete them first: the list
// deletes only elements that are still registered. Everything added, also
// through the base class's add operations, becomes the list's to delete, so
// elements must come from `new` and be held once.
// Not copyable: two lists would delete the same elements.
class KRVOwningElementList : public KRVElementList {
public:
    KRVOwningElementList() = default;
    ~KRVOwningElementList() override;
    KRVOwningElementList(const KRVOwningElementList&) = delete;
    KRVOwningElementList& operator=(const KRVOwningElementList&) = delete;

    // Creates an element of type T from args, appends it and returns it (still
    // owned by the list).
    template <class T, class... Args> T* emplace(Args&&... args) {
        auto e = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = e.get();
        add(e.release());
        return raw;
    }
    // Puts e in place of the first element with e's key and deletes that one
    // (returns 1), or appends e (returns 0). Null changes nothing, returns 0.
    int replaceElementWithKey(std::unique_ptr<KRVElement> e);
    // Removes the first element with the key and deletes it; 1 when one was
    // removed, else 0.
    int destroyElementWithKey(const KRVString& key);
    // Removes every link and deletes the elements.
    void destroyAll();
};
