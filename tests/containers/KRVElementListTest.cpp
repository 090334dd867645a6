// Keyed list: add-or-replace, lookups by KRVString and by C text, duplicate
// keys, cursor placement, and entries without a key.
#include "ContainerTestItems.h"

#include "containers/KRVElementList.h"

namespace {

using ElementListTest = RegistryFixture;

std::vector<std::string> keysOf(const KRVElementList& list) {
    std::vector<std::string> out;
    KRVElementCursor c(list);
    for (c.setToFirst(); c.isValid(); c.setToNext())
        out.emplace_back(static_cast<char*>(c.element()->getKey()));
    return out;
}

} // namespace

TEST_F(ElementListTest, AddOrReplaceAppendsNewKeysAndReplacesInPlace) {
    int deaths = 0;
    KRVElementList list;
    Item* oldB = new Item("b", &deaths);
    EXPECT_EQ(list.addOrReplaceElementWithKey(new Item("a")), 0); // empty list: append
    EXPECT_EQ(list.addOrReplaceElementWithKey(oldB), 0);
    EXPECT_EQ(list.addOrReplaceElementWithKey(new Item("c")), 0);
    Item* newB = new Item("b");
    EXPECT_EQ(list.addOrReplaceElementWithKey(newB), 1);
    EXPECT_EQ(list.numberOfElements(), 3);
    EXPECT_EQ(list.elementWithKey("b"), newB);
    EXPECT_EQ(keysOf(list), (std::vector<std::string>{"a", "b", "c"}));
    // The replaced element is neither deleted nor unregistered.
    EXPECT_EQ(deaths, 0);
    EXPECT_TRUE(KRVNoKeyElement::isRegistered(oldB));
}

// Replacing at the head, in the middle and at the tail must keep head, tail
// and count right for the appends that follow.
TEST_F(ElementListTest, ReplaceAtEachPositionKeepsLaterAppendsAtTheEnd) {
    for (const char* key : {"a", "b", "c"}) {
        SCOPED_TRACE(key);
        KRVElementList list;
        for (const char* k : {"a", "b", "c"})
            list.add(new Item(k));
        KRVElementCursor c(list);
        Item* repl = new Item(key);
        EXPECT_EQ(list.addOrReplaceElementWithKey(repl, c), 1);
        EXPECT_EQ(c.element(), repl);
        EXPECT_EQ(c.getPosition(), key[0] - 'a' + 1);
        EXPECT_EQ(list.addOrReplaceElementWithKey(new Item("d"), c), 0);
        EXPECT_EQ(c.getPosition(), 4);
        list.add(new Item("e"));
        EXPECT_EQ(keysOf(list), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
        EXPECT_EQ(list.elementWithKey(key), repl);
    }
}

TEST_F(ElementListTest, LookupsByBothKeyKinds) {
    KRVElementList list;
    Item* ab = new Item("ab");
    Item* abc = new Item("abc");
    list.add(ab);
    list.add(abc);
    const KRVElementList& clist = list;
    struct Case {
        const char* key;
        Item* want; // null: not found
    } cases[] = {
        {"ab", ab},        {"abc", abc}, {"a", nullptr}, // a prefix is not a match
        {"abcd", nullptr},                               // nor a longer text
        {"AB", nullptr},                                 // keys are case-sensitive
        {"", nullptr},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.key);
        KRVString k(tc.key);
        EXPECT_EQ(list.containsElementWithKey(tc.key), tc.want != nullptr);
        EXPECT_EQ(list.containsElementWithKey(k), tc.want != nullptr);
        EXPECT_EQ(list.elementWithKey(tc.key), tc.want);
        EXPECT_EQ(list.elementWithKey(k), tc.want);
        EXPECT_EQ(clist.elementWithKey(tc.key), tc.want);
        EXPECT_EQ(clist.elementWithKey(k), tc.want);
        KRVElementCursor c(list);
        EXPECT_EQ(list.locateElementWithKey(tc.key, c), tc.want != nullptr);
        EXPECT_EQ(c.element(), tc.want);
        EXPECT_EQ(list.locateElementWithKey(k, c), tc.want != nullptr);
        EXPECT_EQ(list.elementAt(c), tc.want);
    }
}

// A key with an embedded NUL byte must not match its prefix when compared as
// C text, nor the whole key when looked up through keyMatched.
TEST_F(ElementListTest, CTextKeysCompareTheWholeKey) {
    KRVElementList list;
    Item* odd = new Item("");
    odd->key = KRVString("ab\0c", 4);
    list.add(odd);
    EXPECT_EQ(list.elementWithKey("ab"), nullptr);
    EXPECT_EQ(list.elementWithKey(KRVString("ab\0c", 4)), odd);
}

TEST_F(ElementListTest, DuplicateKeysFindReplaceAndRemoveTheEarliest) {
    KRVElementList list;
    Item* first = new Item("k");
    Item* second = new Item("k");
    list.add(new Item("x"));
    list.add(first);
    list.add(second);
    EXPECT_EQ(list.elementWithKey("k"), first);
    KRVElementCursor c(list);
    EXPECT_EQ(list.locateElementWithKey("k", c), 1);
    EXPECT_EQ(c.getPosition(), 2);

    Item* third = new Item("k");
    EXPECT_EQ(list.addOrReplaceElementWithKey(third), 1);
    EXPECT_EQ(list.elementWithKey(KRVString("k")), third);

    EXPECT_EQ(list.removeElementWithKey("k"), 1);
    EXPECT_EQ(list.elementWithKey("k"), second);
    EXPECT_EQ(list.removeElementWithKey(KRVString("k")), 1);
    EXPECT_EQ(list.removeElementWithKey("k"), 0);
    EXPECT_EQ(keysOf(list), (std::vector<std::string>{"x"}));
    list.add(new Item("y"));
    EXPECT_EQ(keysOf(list), (std::vector<std::string>{"x", "y"}));
}

TEST_F(ElementListTest, NotFoundInvalidatesTheCursor) {
    KRVElementList list;
    list.add(new Item("a"));
    KRVElementCursor c(list);
    c.setToFirst();
    EXPECT_EQ(list.locateElementWithKey("zz", c), 0);
    EXPECT_FALSE(c.isValid());
    EXPECT_EQ(list.elementAt(c), nullptr);
}

// Entries without a key (null or plain elements) are skipped, and a null
// element or C key is refused instead of dereferenced.
TEST_F(ElementListTest, EntriesWithoutKeyAndNullArgumentsNeverMatch) {
    KRVElementList list;
    list.add(nullptr);
    list.add(new Plain);
    Item* a = new Item("a");
    list.add(a);
    EXPECT_EQ(list.elementWithKey("a"), a);
    EXPECT_EQ(list.elementWithKey(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_EQ(list.removeElementWithKey(static_cast<const char*>(nullptr)), 0);
    EXPECT_EQ(list.addOrReplaceElementWithKey(nullptr), 0);
    EXPECT_EQ(list.numberOfElements(), 3);
    KRVElementCursor c(list);
    c.setToFirst();
    c.setToNext();
    EXPECT_TRUE(c.isValid());
    EXPECT_EQ(c.element(), nullptr); // a plain element is not a KRVElement
    EXPECT_NE(static_cast<const KRVLinkCursor&>(c).element(), nullptr);
}

TEST_F(ElementListTest, ForeignCursorIsLeftInvalid) {
    KRVElementList a, b;
    a.add(new Item("k"));
    b.add(new Item("k"));
    KRVElementCursor cb(b);
    EXPECT_EQ(a.locateElementWithKey("k", cb), 0);
    EXPECT_FALSE(cb.isValid());
    EXPECT_EQ(a.addOrReplaceElementWithKey(new Item("k"), cb), 1);
    EXPECT_FALSE(cb.isValid());
    EXPECT_EQ(b.numberOfElements(), 1);
}
