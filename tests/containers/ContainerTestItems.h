// Keyed and unkeyed test elements that count their destructions, and a
// fixture that empties the element registry around each test.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "containers/KRVElement.h"
#include "containers/KRVLinkedList.h"
#include "text/KRVString.h"

struct Item : KRVElement {
    KRVString key;
    int* deaths;

    explicit Item(const char* k, int* d = nullptr) : key(k), deaths(d) {}
    ~Item() override {
        if (deaths != nullptr)
            ++*deaths;
    }
    int keyMatched(const KRVString& k) override { return key == k ? 1 : 0; }
    KRVString& getKey() override { return key; }
};

struct Plain : KRVNoKeyElement {
    int* deaths;
    explicit Plain(int* d = nullptr) : deaths(d) {}
    ~Plain() override {
        if (deaths != nullptr)
            ++*deaths;
    }
};

class RegistryFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(KRVNoKeyElement::allElements, nullptr); }
    void TearDown() override { KRVNoKeyElement::cleanUp(); }
};

// Elements in list order, walked with a cursor.
inline std::vector<KRVNoKeyElement*> elementsOf(const KRVLinkedList& list) {
    std::vector<KRVNoKeyElement*> out;
    KRVLinkCursor c(list);
    for (c.setToFirst(); c.isValid(); c.setToNext())
        out.push_back(c.element());
    return out;
}
