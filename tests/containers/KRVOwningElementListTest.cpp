// Owning element list: deletes what it holds exactly once, also when the
// registry clean-up of the request ran before it.
#include <gtest/gtest.h>

#include <memory>

#include "containers/ContainerTestItems.h"
#include "containers/KRVOwningElementList.h"

using OwningListTest = RegistryFixture;

TEST_F(OwningListTest, DestructionDeletesAndUnregistersEveryElement) {
    int deaths = 0;
    {
        KRVOwningElementList list;
        list.emplace<Item>("a", &deaths);
        // Destroying the list deletes each element once, whether it came in through emplace or
        // add, and leaves the registry empty.
        list.add(new Item("b", &deaths)); // the base's add hands it over too
        Item* c = list.emplace<Item>("c", &deaths);
        EXPECT_EQ(list.elementWithKey("c"), c);
        EXPECT_EQ(list.numberOfElements(), 3);
    }
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(KRVNoKeyElement::allElements, nullptr);
}

TEST_F(OwningListTest, ElementsTheRegistryCleanUpDeletedAreNotDeletedAgain) {
    int deaths = 0;
    auto list = std::make_unique<KRVOwningElementList>();
    list->emplace<Item>("a", &deaths);
    list->emplace<Item>("b", &deaths);
    // cleanUp has already deleted both elements, so the list's destructor on reset must not delete
    // them a second time; deaths stays 2.
    KRVNoKeyElement::cleanUp();
    EXPECT_EQ(deaths, 2);
    list.reset();
    EXPECT_EQ(deaths, 2);
}

TEST_F(OwningListTest, ReplacingDeletesOnlyTheReplacedElement) {
    int deaths = 0;
    KRVOwningElementList list;
    list.emplace<Item>("a", &deaths);
    list.emplace<Item>("k", &deaths);
    list.emplace<Item>("z", &deaths);
    auto fresh = std::make_unique<Item>("k", &deaths);
    Item* replacement = fresh.get();
    // Only the old "k" is deleted, which makes deaths 1. The replacement takes its place at
    // position 2, and the count stays 3.
    EXPECT_EQ(list.replaceElementWithKey(std::move(fresh)), 1);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(list.numberOfElements(), 3);
    KRVElementCursor c(list);
    ASSERT_EQ(list.locateElementWithKey("k", c), 1);
    EXPECT_EQ(c.getPosition(), 2);
    EXPECT_EQ(c.element(), replacement);

    // With no match, replaceElementWithKey returns 0 but still adds the element, so 3 + 1 = 4. A
    // null argument returns 0 and adds nothing.
    EXPECT_EQ(list.replaceElementWithKey(std::make_unique<Item>("new", &deaths)), 0);
    EXPECT_EQ(list.replaceElementWithKey(nullptr), 0);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(list.numberOfElements(), 4);
}

TEST_F(OwningListTest, DestroyByKeyTakesTheFirstMatchOnly) {
    int deaths = 0;
    KRVOwningElementList list;
    list.emplace<Item>("d", &deaths);
    Item* second = list.emplace<Item>("d", &deaths);
    // The key given may be the element's own.
    EXPECT_EQ(list.destroyElementWithKey(list.elementWithKey("d")->getKey()), 1);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(list.elementWithKey("d"), second);
    // A missing key returns 0. Once both "d" elements are destroyed, a further call also returns
    // 0.
    EXPECT_EQ(list.destroyElementWithKey(KRVString("missing")), 0);
    EXPECT_EQ(list.destroyElementWithKey(KRVString("d")), 1);
    EXPECT_EQ(list.destroyElementWithKey(KRVString("d")), 0);
    EXPECT_EQ(deaths, 2);
    EXPECT_TRUE(list.isEmpty());
}

TEST_F(OwningListTest, DestroyAllEmptiesTheListForReuse) {
    int deaths = 0;
    KRVOwningElementList list;
    list.emplace<Item>("a", &deaths);
    // destroyAll deletes every element and empties the list, which can then be reused.
    list.destroyAll();
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(list.isEmpty());
    list.emplace<Item>("b", &deaths);
    EXPECT_EQ(list.numberOfElements(), 1);
}
