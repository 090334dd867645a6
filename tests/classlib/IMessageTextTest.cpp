// IMessageText against a catalog built with gencat at build time
// (tests/classlib/pxacl_test.msg, see tests.cmake).
#include "classlib/ClasslibTestSupport.h"
#include "classlib/IMessageText.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#ifndef ZRDK_CLASSLIB_TEST_CATALOG
#error "tests/classlib/tests.cmake defines the catalog path"
#endif

using classlib_test::ScopedSink;

namespace {

// The build supplies the compiled catalog's path.
const char* const catalog = ZRDK_CLASSLIB_TEST_CATALOG;

// The conversion to const char* yields the same text as text().
TEST(IMessageTextLookup, FetchesFromSetOne) {
    IMessageText m(52, catalog);
    EXPECT_TRUE(m.successful());
    EXPECT_STREQ(m.text(), "The index is out of range.");
    EXPECT_STREQ(static_cast<const char*>(m), "The index is out of range.");
}

TEST(IMessageTextLookup, MissingNumberGivesTheFallbackText) {
    IMessageText m(9999, catalog);
    EXPECT_FALSE(m.successful());
    EXPECT_STREQ(m.text(), "Unable to load text from message file.");
    EXPECT_STREQ(IMessageText::fallbackText, "Unable to load text from message file.");
}

// A catalog that cannot be opened, or a message number beyond 32 bits, also leaves the lookup
// unsuccessful.
TEST(IMessageTextLookup, MissingCatalogGivesTheFallbackText) {
    IMessageText m(51, "/nonexistent/dir/none.cat");
    EXPECT_FALSE(m.successful());
    EXPECT_STREQ(m.text(), "Unable to load text from message file.");
    IMessageText huge(0xFFFFFFFFFul, catalog);
    EXPECT_FALSE(huge.successful());
}

struct InsertCase {
    unsigned long id;
    const char* i1;
    const char* i2;
    const char* i3;
    const char* expected;
};

// Inserts fill %1..%9 in order. The count stops at the first null argument, so a leading null
// fills none. Unfilled markers, %%, %x and %0 stay as they are. Message 104 uses %9 and then %1,
// so nine inserts give "9th 1".
TEST(IMessageTextLookup, InsertTable) {
    const InsertCase cases[] = {
        {100, "A", "B", "C", "First A, second B, third C."},
        {100, "A", "B", nullptr, "First A, second B, third %3."},
        {100, nullptr, "B", "C", "First %1, second %2, third %3."}, // count stops at a null
        {101, "x", "y", nullptr, "Only x and y and %3 here, 100%% sure, %x and %0 stay."},
        {104, "one", nullptr, nullptr, "Nine: %9 one"},
    };
    for (const InsertCase& c : cases) {
        IMessageText m(c.id, catalog, c.i1, c.i2, c.i3);
        EXPECT_TRUE(m.successful());
        EXPECT_STREQ(m.text(), c.expected) << c.id;
    }
    IMessageText nine(104, catalog, "1", "2", "3", "4", "5", "6", "7", "8", "9th");
    EXPECT_STREQ(nine.text(), "Nine: 9th 1");
}

// A trailing carriage return and line feed pair is removed, but a lone trailing line feed is kept.
TEST(IMessageTextLookup, TrailingCarriageReturnLineFeedIsDropped) {
    IMessageText crlf(102, catalog);
    EXPECT_STREQ(crlf.text(), "Ends in carriage return and line feed");
    IMessageText lf(103, catalog);
    EXPECT_STREQ(lf.text(), "Ends in a line feed only\n");
}

// The default text shows only after a failed lookup and does not change successful(). A null
// default is ignored.
TEST(IMessageTextLookup, DefaultTextReplacesOnlyAFailedLookup) {
    IMessageText bad(9999, catalog);
    bad.setDefaultText("my default");
    EXPECT_STREQ(bad.text(), "my default");
    EXPECT_FALSE(bad.successful());
    bad.setDefaultText(nullptr);
    EXPECT_STREQ(bad.text(), "my default");
    IMessageText good(51, catalog);
    good.setDefaultText("ignored");
    EXPECT_STREQ(good.text(), "The requested string length is too large.");
}

// The copy holds its own text storage, so the pointers differ. Assignment also copies the success
// flag, and self-assignment keeps the text.
TEST(IMessageTextLookup, CopyAndAssign) {
    IMessageText a(51, catalog);
    IMessageText b(a);
    EXPECT_STREQ(b.text(), a.text());
    EXPECT_NE(b.text(), a.text());
    EXPECT_TRUE(b.successful());
    IMessageText c(9999, catalog);
    c = a;
    EXPECT_TRUE(c.successful());
    EXPECT_STREQ(c.text(), a.text());
    c = c;
    EXPECT_STREQ(c.text(), a.text());
}

// messageFile() reads VOPRA MSGFILE once and caches it, defaulting to pxacl.cat.
// setMessageFile(nullptr) clears the cache so the next query reads the variable again. The test
// restores the variable and clears the cache when done.
TEST(IMessageTextCatalogName, DefaultAndEnvironment) {
    const char* saved = std::getenv("VOPRA MSGFILE");
    std::string keep = saved != nullptr ? saved : "";
    unsetenv("VOPRA MSGFILE");
    IMessageText::setMessageFile(nullptr); // read again on the next query
    EXPECT_STREQ(IMessageText::messageFile(), "pxacl.cat");
    setenv("VOPRA MSGFILE", catalog, 1);
    EXPECT_STREQ(IMessageText::messageFile(), "pxacl.cat"); // read once and kept
    IMessageText::setMessageFile(nullptr);
    EXPECT_STREQ(IMessageText::messageFile(), catalog);
    // The class library's catalog serves messages when none is named.
    IMessageText m(51);
    EXPECT_TRUE(m.successful());
    EXPECT_STREQ(m.text(), "The requested string length is too large.");
    IMessageText::setMessageFile("/nonexistent.cat");
    EXPECT_STREQ(IMessageText::messageFile(), "/nonexistent.cat");
    EXPECT_FALSE(IMessageText(51).successful());
    if (saved != nullptr) {
        setenv("VOPRA MSGFILE", keep.c_str(), 1);
    } else {
        unsetenv("VOPRA MSGFILE");
    }
    IMessageText::setMessageFile(nullptr);
}

// A class-library error raised while the catalog is in force carries its text;
// without a catalog it carries the fallback text.
TEST(IMessageTextCatalogName, LibraryErrorsUseTheCatalog) {
    // Indexing past the end of a const IString raises IInvalidRequest with id 52, and an oversized
    // length raises it with the text of 51. Once the catalog cannot be found, the same error
    // carries the fallback text.
    ScopedSink sink;
    IMessageText::setMessageFile(catalog);
    try {
        IString s("abc");
        (void)static_cast<const IString&>(s)[9];
        FAIL() << "no exception";
    } catch (const IInvalidRequest& e) {
        EXPECT_STREQ(e.text(), "The index is out of range.");
        EXPECT_EQ(e.errorId(), 52u);
    }
    try {
        IString s(nullptr, 0xFFFFFFFFu);
        FAIL() << "no exception";
    } catch (const IInvalidRequest& e) {
        EXPECT_STREQ(e.text(), "The requested string length is too large.");
    }
    IMessageText::setMessageFile("/nonexistent.cat");
    try {
        IString s(nullptr, 0xFFFFFFFFu);
        FAIL() << "no exception";
    } catch (const IInvalidRequest& e) {
        EXPECT_STREQ(e.text(), "Unable to load text from message file.");
    }
    IMessageText::setMessageFile(nullptr);
    ASSERT_EQ(sink.sink.lines.size() % 5, 0u); // 5 lines per report: one text each
    EXPECT_EQ(sink.sink.lines[4], "      The index is out of range.");
}

} // namespace
