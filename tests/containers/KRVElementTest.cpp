// Element registry: registration order, unlinking from any place, cleanUp.
#include "ContainerTestItems.h"

using RegistryTest = RegistryFixture;

TEST_F(RegistryTest, NewestElementIsFrontAndEveryLiveElementIsRegistered) {
    Item* a = new Item("a");
    Plain* b = new Plain;
    Item* c = new Item("c");
    EXPECT_EQ(KRVNoKeyElement::allElements, c);
    for (KRVNoKeyElement* e : std::vector<KRVNoKeyElement*>{a, b, c})
        EXPECT_TRUE(KRVNoKeyElement::isRegistered(e));
    EXPECT_FALSE(KRVNoKeyElement::isRegistered(nullptr));
}

// Deleting the front, a middle and the oldest element must each leave the
// rest of the chain intact.
TEST_F(RegistryTest, DeletionUnlinksFromAnyPlace) {
    struct Case {
        int victim; // index in creation order; 3 is the front
    } cases[] = {{3}, {1}, {0}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.victim);
        int deaths = 0;
        std::vector<Item*> items;
        for (int i = 0; i < 4; ++i)
            items.push_back(new Item("x", &deaths));
        delete items[tc.victim];
        for (int i = 0; i < 4; ++i) {
            if (i != tc.victim) {
                EXPECT_TRUE(KRVNoKeyElement::isRegistered(items[i]));
            }
        }
        EXPECT_FALSE(KRVNoKeyElement::isRegistered(items[tc.victim]));
        EXPECT_EQ(KRVNoKeyElement::allElements, tc.victim == 3 ? items[2] : items[3]);
        KRVNoKeyElement::cleanUp();
        EXPECT_EQ(deaths, 4);
        EXPECT_EQ(KRVNoKeyElement::allElements, nullptr);
    }
}

TEST_F(RegistryTest, CleanUpDeletesEveryKindThroughItsDestructor) {
    int deaths = 0;
    new Item("a", &deaths);
    new Plain(&deaths);
    new Item("b", &deaths);
    KRVNoKeyElement::cleanUp();
    EXPECT_EQ(deaths, 3);
    EXPECT_EQ(KRVNoKeyElement::allElements, nullptr);
}

TEST_F(RegistryTest, CleanUpWithNothingRegisteredDoesNothing) {
    KRVNoKeyElement::cleanUp();
    EXPECT_EQ(KRVNoKeyElement::allElements, nullptr);
}

TEST_F(RegistryTest, StackElementUnregistersWhenItGoesOutOfScope) {
    Item* kept = new Item("kept");
    {
        Item local("local");
        EXPECT_EQ(KRVNoKeyElement::allElements, &local);
    }
    EXPECT_EQ(KRVNoKeyElement::allElements, kept);
}

// A copied element is a second object: it must register on its own and not
// inherit the original's registry links.
TEST_F(RegistryTest, CopiesRegisterThemselves) {
    int deaths = 0;
    Item* a = new Item("a", &deaths);
    new Item("b", &deaths);
    Item* copy = new Item(*a);
    EXPECT_EQ(KRVNoKeyElement::allElements, copy);
    EXPECT_EQ(copy->key, "a");
    {
        Item other("z", &deaths);
        *a = other; // assignment copies the value, not the registry links
    }
    EXPECT_EQ(a->key, "z");
    EXPECT_TRUE(KRVNoKeyElement::isRegistered(a));
    EXPECT_TRUE(KRVNoKeyElement::isRegistered(copy));
    KRVNoKeyElement::cleanUp();
    EXPECT_EQ(deaths, 4); // the scoped one, then a, b and the copy
}
