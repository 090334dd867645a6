// Linked list and cursor: positions, insertion around the cursor, removal and
// the tail kept in step, copying, and cursors that are invalid or foreign.
#include "ContainerTestItems.h"

namespace {

// Fixture that makes five Plain elements e[0] to e[4] for each test. The lists never delete them;
// because they register themselves, RegistryFixture's TearDown cleanUp deletes them.
class LinkedListTest : public RegistryFixture {
protected:
    void SetUp() override {
        // The base SetUp has to run before the five Plains are created, because its check that the
        // registry is empty would fail once they exist.
        RegistryFixture::SetUp();
        for (int i = 0; i < 5; ++i)
            e.push_back(new Plain);
    }
    // List holding e[0..n-1].
    void fill(KRVLinkedList& list, int n) {
        for (int i = 0; i < n; ++i)
            list.add(e[i]);
    }
    // A shared pool indexed by the tests, with e[4] mostly used as the inserted element. Lists
    // hold links rather than ownership, so one element can sit in several lists at once.
    std::vector<KRVNoKeyElement*> e;
};

} // namespace

TEST_F(LinkedListTest, AddPrependAndWalk) {
    KRVLinkedList list;
    EXPECT_TRUE(list.isEmpty());
    KRVLinkCursor c(list);
    EXPECT_FALSE(c.isValid());
    // On an empty list, add with a cursor returns 1 and leaves the cursor on the new link at
    // position 1.
    EXPECT_EQ(list.add(e[1], c), 1);
    EXPECT_EQ(c.getPosition(), 1);
    EXPECT_EQ(list.add(e[2]), 1);
    EXPECT_EQ(list.prepend(e[0]), 1);
    EXPECT_EQ(elementsOf(list), (std::vector<KRVNoKeyElement*>{e[0], e[1], e[2]}));
    EXPECT_EQ(list.numberOfElements(), 3);
    EXPECT_FALSE(list.isEmpty());
}

TEST_F(LinkedListTest, PrependToEmptyListSetsTail) {
    KRVLinkedList list;
    // Prepending to an empty list has to set the tail too, so that the add that follows lands
    // after e[0].
    list.prepend(e[0]);
    list.add(e[1]);
    EXPECT_EQ(elementsOf(list), (std::vector<KRVNoKeyElement*>{e[0], e[1]}));
}

// insertAfter / insertBefore at each cursor position of a three-element list.
TEST_F(LinkedListTest, InsertAroundCursor) {
    // Worked case: with after set, at 1 and the list {0,1,2}, e[4] goes in at position 2, giving
    // {0,4,1,2}. The cursor follows the inserted element.
    struct Case {
        bool after;
        int at; // cursor position before the insert
        int cursorAfterwards;
        std::vector<int> order; // indexes into e; 4 is the inserted element
    } cases[] = {
        {true, 1, 2, {0, 4, 1, 2}},  {true, 2, 3, {0, 1, 4, 2}},
        {true, 3, 4, {0, 1, 2, 4}},  // at the tail: an append
        {false, 1, 1, {4, 0, 1, 2}}, // at the head: a prepend
        {false, 2, 2, {0, 4, 1, 2}}, {false, 3, 3, {0, 1, 4, 2}},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(testing::Message() << (tc.after ? "after " : "before ") << tc.at);
        KRVLinkedList list;
        fill(list, 3);
        KRVLinkCursor c(list);
        c.setToFirst();
        // Stepping at - 1 times from the first link leaves the cursor at position at; positions
        // are 1-based.
        for (int i = 1; i < tc.at; ++i)
            c.setToNext();
        int rc = tc.after ? list.insertAfter(e[4], c) : list.insertBefore(e[4], c);
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(c.getPosition(), tc.cursorAfterwards);
        EXPECT_EQ(c.element(), e[4]);
        std::vector<KRVNoKeyElement*> want;
        for (int i : tc.order)
            want.push_back(e[i]);
        EXPECT_EQ(elementsOf(list), want);
        // The tail must still be the last link.
        list.add(e[3]);
        EXPECT_EQ(elementsOf(list).back(), e[3]);
        // Three filled, one inserted and one appended make 5, so the count was kept through the
        // insert.
        EXPECT_EQ(list.numberOfElements(), 5);
    }
}

TEST_F(LinkedListTest, InsertWithInvalidCursorFails) {
    KRVLinkedList list;
    fill(list, 2);
    // The cursor is never set, so it is invalid. Both inserts return 0 and the count stays 2.
    KRVLinkCursor c(list);
    EXPECT_EQ(list.insertAfter(e[4], c), 0);
    EXPECT_EQ(list.insertBefore(e[4], c), 0);
    EXPECT_FALSE(c.isValid());
    EXPECT_EQ(list.numberOfElements(), 2);
}

TEST_F(LinkedListTest, RemoveByPosition) {
    // Only positions 1 to count are valid. 0, -1 and count + 1 = 4 return 0 and leave {0,1,2}
    // unchanged.
    struct Case {
        int position;
        int rc;
        std::vector<int> rest;
    } cases[] = {
        {0, 0, {0, 1, 2}}, // below 1
        {4, 0, {0, 1, 2}}, // count + 1
        {-1, 0, {0, 1, 2}}, {1, 1, {1, 2}},
        {2, 1, {0, 2}},     {3, 1, {0, 1}}, // the tail: its predecessor becomes the tail
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.position);
        KRVLinkedList list;
        fill(list, 3);
        EXPECT_EQ(list.remove(tc.position), tc.rc);
        std::vector<KRVNoKeyElement*> want;
        for (int i : tc.rest)
            want.push_back(e[i]);
        EXPECT_EQ(elementsOf(list), want);
        // Appending after each removal checks the tail. For example, removing position 3 must make
        // e[1] the tail so that e[4] follows it.
        list.add(e[4]);
        EXPECT_EQ(elementsOf(list).back(), e[4]);
    }
}

TEST_F(LinkedListTest, RemovingTheOnlyLinkEmptiesTheList) {
    KRVLinkedList list;
    list.add(e[0]);
    EXPECT_EQ(list.remove(1), 1);
    EXPECT_TRUE(list.isEmpty());
    list.add(e[1]);
    EXPECT_EQ(elementsOf(list), (std::vector<KRVNoKeyElement*>{e[1]}));
}

TEST_F(LinkedListTest, RemovingLinksNeverDeletesElements) {
    int deaths = 0;
    Plain* p = new Plain(&deaths);
    {
        KRVLinkedList list;
        list.add(p);
        // The same element is linked twice. Neither removing links nor destroying the list with p
        // still in it deletes p, so deaths stays 0.
        list.add(p);
        KRVLinkCursor c(list);
        c.setToFirst();
        EXPECT_EQ(list.removeAt(c), 1);
        EXPECT_FALSE(c.isValid());
        // The first removeAt left the cursor invalid, so the second one has nothing to remove and
        // returns 0.
        EXPECT_EQ(list.removeAt(c), 0);
        list.add(e[0]);
        list.removeAll();
        EXPECT_TRUE(list.isEmpty());
        list.add(p);
    }
    EXPECT_EQ(deaths, 0);
    EXPECT_TRUE(KRVNoKeyElement::isRegistered(p));
}

TEST_F(LinkedListTest, CursorStopsAtTheEnd) {
    KRVLinkedList list;
    KRVLinkCursor c(list);
    EXPECT_EQ(c.setToFirst(), 0); // empty list
    EXPECT_EQ(list.elementAt(c), nullptr);
    fill(list, 2);
    EXPECT_EQ(list.setToFirst(c), 1);
    EXPECT_EQ(list.setToNext(c), 1);
    EXPECT_EQ(list.elementAt(c), e[1]);
    // Stepping past the last link returns 0, invalidates the cursor and resets its position to 0.
    EXPECT_EQ(list.setToNext(c), 0);
    EXPECT_FALSE(c.isValid());
    EXPECT_EQ(c.getPosition(), 0);
    EXPECT_EQ(list.elementAt(c), nullptr);
    EXPECT_EQ(c.setToNext(), 0); // stays invalid
}

// A cursor whose position lies beyond a shrunken list is invalid.
TEST_F(LinkedListTest, CursorBeyondCountIsInvalid) {
    KRVLinkedList list;
    fill(list, 3);
    KRVLinkCursor c(list);
    c.setToFirst();
    c.setToNext();
    c.setToNext();
    // The cursor stood at position 3. With the count down to 2, that position no longer exists, so
    // the cursor reads as invalid.
    list.remove(1);
    EXPECT_FALSE(c.isValid());
    EXPECT_EQ(c.element(), nullptr);
    EXPECT_EQ(list.insertAfter(e[4], c), 0);
}

// Operations given a cursor of another list must not touch either list's
// links through it.
TEST_F(LinkedListTest, ForeignCursorIsTreatedAsInvalid) {
    KRVLinkedList a, b;
    fill(a, 2);
    fill(b, 2);
    KRVLinkCursor cb(b);
    cb.setToFirst();
    EXPECT_EQ(a.elementAt(cb), nullptr);
    EXPECT_EQ(a.insertAfter(e[4], cb), 0);
    cb.setToFirst();
    EXPECT_EQ(a.removeAt(cb), 0);
    cb.setToFirst();
    // add with a foreign cursor still appends to a and returns 1, but it does not place the cursor
    // in a, so cb stays invalid.
    EXPECT_EQ(a.add(e[4], cb), 1);
    EXPECT_FALSE(cb.isValid());
    EXPECT_EQ(elementsOf(a), (std::vector<KRVNoKeyElement*>{e[0], e[1], e[4]}));
    EXPECT_EQ(elementsOf(b), (std::vector<KRVNoKeyElement*>{e[0], e[1]}));
}

TEST_F(LinkedListTest, CloneAndConcatenateShareElementsNotLinks) {
    KRVLinkedList a, b;
    fill(a, 3);
    b.add(e[4]);
    // a.clone(b) replaces b's content with links to a's elements, which drops e[4]. Afterwards b
    // has 3 links of its own.
    a.clone(b);
    EXPECT_EQ(elementsOf(b), elementsOf(a));
    EXPECT_EQ(b.numberOfElements(), 3);
    b.remove(1); // b's links are its own
    EXPECT_EQ(a.numberOfElements(), 3);

    // b now holds {e[1], e[2]}; their links are appended to a after its own three.
    a += b;
    EXPECT_EQ(elementsOf(a), (std::vector<KRVNoKeyElement*>{e[0], e[1], e[2], e[1], e[2]}));
    a.add(e[4]);
    EXPECT_EQ(elementsOf(a).back(), e[4]);
}

TEST_F(LinkedListTest, CopyingAndSelfOperationsAreSafe) {
    KRVLinkedList a;
    fill(a, 2);
    // Cloning onto itself leaves the list as it was.
    a.clone(a);
    EXPECT_EQ(elementsOf(a), (std::vector<KRVNoKeyElement*>{e[0], e[1]}));
    a += a; // doubles once
    EXPECT_EQ(elementsOf(a), (std::vector<KRVNoKeyElement*>{e[0], e[1], e[0], e[1]}));
    KRVLinkedList copy(a);
    KRVLinkedList assigned;
    assigned = a;
    // copy and assigned each have their own links, so emptying a leaves copy with 4.
    a.removeAll();
    EXPECT_EQ(copy.numberOfElements(), 4);
    EXPECT_EQ(elementsOf(assigned), elementsOf(copy));
}

TEST_F(LinkedListTest, AppendTakesALinkAndCutsItsChain) {
    KRVLinkedList list;
    // A null link is ignored and the list stays empty.
    list.append(nullptr);
    EXPECT_TRUE(list.isEmpty());
    KRVLink* stray = new KRVLink(e[1]);
    // The appended link's next points at stray. The list cuts that chain, so e[2] follows e[0]
    // directly and stray stays outside the list, to be deleted by the test.
    list.append(new KRVLink(e[0], stray));
    list.add(e[2]);
    EXPECT_EQ(elementsOf(list), (std::vector<KRVNoKeyElement*>{e[0], e[2]}));
    delete stray;
}
