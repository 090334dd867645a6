// Decoding of form bodies: pair splitting, '+' and %XX, repeated names, the
// dump texts and value conversion, on bodies handed straight to the decoder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "form/CPOSTDataBase.h"
#include "form/POSTentry.h"
#include "fs/KRVFactory.h"
#include "support/TextBytes.h"
#include "text/Converter.h"

namespace {

using zrdktest::str;

// The decoder with a body given in memory instead of standard input.
class BodyForm : public CPOSTDataBase {
public:
    explicit BodyForm(std::string body) : body_(std::move(body)) {}
    // Hands back the stored body in one piece with status 0, so even an empty body counts as read
    // once GetPOSTData runs.
    int ReadPOSTIn(KRVString& data) override {
        data = KRVString(body_.data(), static_cast<unsigned>(body_.size()));
        return 0;
    }
    // Leaves the converter null, so values stay as decoded bytes unless a test calls convertData
    // itself.
    int SetConverter(Converter*& c) override {
        c = nullptr;
        return 0;
    }

private:
    std::string body_;
};

using Entries = std::vector<std::pair<std::string, std::string>>;

// Walks the form's elements in cursor order and copies each name and value, so comparing whole
// lists checks order, merging and count together.
Entries entriesOf(const CPOSTDataBase& form) {
    Entries out;
    KRVElementCursor cursor(form);
    for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) {
        auto* e = static_cast<POSTentry*>(cursor.element());
        out.emplace_back(str(e->name), str(e->value));
    }
    return out;
}

class PostDecode : public ::testing::Test {
protected:
    // The decoder reads a body only for the exact method POST, as OtherMethodsReadNothing shows.
    // setenv changes the whole process environment, so tests that change it must set it again or
    // unset it.
    void SetUp() override { setenv("REQUEST_METHOD", "POST", 1); }
};

struct DecodeCase {
    const char* label;
    std::string body;
    Entries expected;
};

TEST_F(PostDecode, BodiesGiveEntriesInOrderOfFirstOccurrence) {
    const DecodeCase cases[] = {
        {"plus and escapes", "name=Ann+Lee&x=%41%62", {{"name", "Ann Lee"}, {"x", "Ab"}}},
        {"names are not decoded", "a%41=1&A=2", {{"a%41", "1"}, {"A", "2"}}},
        {"plus in a name", "a+b=1", {{"a b", "1"}}},
        // '+' is replaced before escapes are decoded.
        {"escaped plus", "v=%2b+%2B", {{"v", "+ +"}}},
        // Non-hex digits count as their code minus 48: 16 * 42 + 42 = 714.
        {"non-hex escape", "v=%zz", {{"v", std::string("\x02\xCA", 2)}}},
        {"escaped NUL", "v=a%00b", {{"v", std::string("a\0b", 3)}}},
        // A negative code has no character: the escape yields nothing.
        {"negative escape", "v=a%!!b", {{"v", "ab"}}},
        {"repeated name", "a=1&a=&a=3", {{"a", "1,,3"}}},
        {"repeated, first empty", "a=&a=x", {{"a", ",x"}}},
        {"interleaved repeats", "B=2&A=1&B=3", {{"B", "2,3"}, {"A", "1"}}},
        // Names are compared after '+' became blank.
        {"names equal after plus", "a+=1&a =2", {{"a ", "1,2"}}},
        {"case-sensitive names", "User=x&user=y", {{"User", "x"}, {"user", "y"}}},
        {"equals inside a value", "a=b=c", {{"a", "b=c"}}},
        {"empty name", "=x", {{"", "x"}}},
        {"empty value", "a=&b=", {{"a", ""}, {"b", ""}}},
        {"pair without equals", "flag&b=2", {{"flag", ""}, {"b", "2"}}},
        {"last pair without equals", "x=1&name", {{"x", "1"}, {"name", ""}}},
        // The '=' of a later pair does not belong to a pair without one.
        {"equals only later", "flag&b=c=d", {{"flag", ""}, {"b", "c=d"}}},
        {"repeated name without equals", "f&f=1&f", {{"f", ",1,"}}},
        {"empty pairs skipped", "&a=1&&&b=2&", {{"a", "1"}, {"b", "2"}}},
        {"one separator", "&", {}},
        {"only separators", "&&&", {}},
        {"lone equals", "=", {{"", ""}}},
        {"short escape at end", "v=%4", {{"v", "%4"}}},
        {"bare percent at end", "v=50%", {{"v", "50%"}}},
        {"percent then one char", "v=%41%4&w=%", {{"v", "A%4"}, {"w", "%"}}},
    };
    // Each case uses a fresh form. The entry count must match the number of distinct names,
    // because a repeated name merges into its first entry with comma-joined values: "a=1&a=&a=3"
    // gives one entry.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        BodyForm form(c.body);
        EXPECT_EQ(0, form.GetPOSTData());
        EXPECT_EQ(1, form.PostDataReceived());
        EXPECT_EQ(c.expected, entriesOf(form));
        EXPECT_EQ(static_cast<int>(c.expected.size()), form.NumberOfEntries());
    }
}

// Only the whole name, compared with case, finds a value. A missing name and an empty value both
// give "", so the two cases cannot be told apart by the result.
TEST_F(PostDecode, ValueOfMatchesWholeNameExactly) {
    BodyForm form("user=ann&KRV_TAG_SCOPE=2&empty=");
    ASSERT_EQ(0, form.GetPOSTData());
    EXPECT_EQ("ann", str(form.ValueOf("user")));
    EXPECT_EQ("2", str(form.ValueOf("KRV_TAG_SCOPE")));
    EXPECT_EQ("", str(form.ValueOf("User")));
    EXPECT_EQ("", str(form.ValueOf("use")));
    EXPECT_EQ("", str(form.ValueOf("missing")));
    EXPECT_EQ("", str(form.ValueOf("empty")));
}

TEST_F(PostDecode, OtherMethodsReadNothing) {
    // The lower-case "post", GET and an empty method all still return 0 from GetPOSTData, but
    // nothing is received and no entries are made.
    for (const char* method : {"post", "GET", ""}) {
        SCOPED_TRACE(method);
        setenv("REQUEST_METHOD", method, 1);
        BodyForm form("a=1");
        EXPECT_EQ(0, form.GetPOSTData());
        EXPECT_EQ(0, form.PostDataReceived());
        EXPECT_EQ(0, form.NumberOfEntries());
    }
    // An unset REQUEST_METHOD behaves like any method other than POST.
    unsetenv("REQUEST_METHOD");
    BodyForm form("a=1");
    EXPECT_EQ(0, form.GetPOSTData());
    EXPECT_EQ(0, form.PostDataReceived());
}

TEST_F(PostDecode, EmptyBodyIsReceivedWithoutEntries) {
    BodyForm form("");
    // The received flag changes only through GetPOSTData, not when the form is built.
    EXPECT_EQ(0, form.PostDataReceived()); // nothing read yet
    EXPECT_EQ(0, form.GetPOSTData());
    EXPECT_EQ(1, form.PostDataReceived());
    EXPECT_EQ(0, form.NumberOfEntries());
}

TEST_F(PostDecode, DumpsRenderEntriesAndRawBody) {
    BodyForm form("a=1&b=x+y&a=%3Cb%3E");
    ASSERT_EQ(0, form.GetPOSTData());
    // The repeated "a" shows its joined value after decoding, so "%3Cb%3E" appears as a raw "<b>"
    // inside the HTML dump.
    EXPECT_EQ("Element 1<br>\nName = a<br>\nvalue = 1,<b><br>\n<br>\n"
              "Element 2<br>\nName = b<br>\nvalue = x y<br>\n<br>\n",
              str(form.DumpNameValues()));
    // The raw dump shows the body exactly as sent, before '+' and escapes are decoded.
    EXPECT_EQ("Raw input data received via post is:<br>\na=1&b=x+y&a=%3Cb%3E<br>\n<br>\n",
              str(form.DumpRawData()));

    BodyForm empty("");
    EXPECT_EQ("", str(empty.DumpNameValues()));
    // With no entries the name dump is empty, but the raw dump still writes its heading and line
    // breaks.
    EXPECT_EQ("Raw input data received via post is:<br>\n<br>\n<br>\n", str(empty.DumpRawData()));
}

TEST(PostHexDigit, DigitValues) {
    BodyForm form("");
    // The value is the character code minus 48 after upper-casing: 'G' is 71 - 48 = 23, 'z'
    // becomes 'Z', so 90 - 48 = 42, and '!' is 33 - 48 = -15.
    const std::pair<char, int> cases[] = {
        {'0', 0},   {'9', 9}, {'A', 10}, {'f', 15}, {'G', 23}, // not a hex digit: its code minus 48
        {'z', 42},                                             // made upper case first
        {'!', -15},                                            // below '0'
    };
    for (auto [c, v] : cases) {
        SCOPED_TRACE(c);
        EXPECT_EQ(v, form.ConvertHexToDecimal(c));
    }
}

class PostConvert : public PostDecode {
protected:
    void SetUp() override {
        PostDecode::SetUp();
        // The rows below expect the Latin-1 byte E9 to come out as the UTF-8 pair C3 A9. The
        // ASSERTs stop the test before any row runs if the converter could not be made or opened.
        conv = KRVFactory::makeConverter("UTF-8", "ISO8859-1");
        ASSERT_NE(nullptr, conv);
        ASSERT_EQ(0, conv->openFailed());
    }
    ConverterPtr conv;
};

TEST_F(PostConvert, ConvertDataBeforeOrAfterDecoding) {
    struct Row {
        const char* label;
        const char* body;
        bool convertBeforeDecoding;
        bool withConverter;
        Entries expected;
    } rows[] = {
        {"after decoding", "a=%E9&b=x&a=%E8&%E9=1", false, true,
         {{"a", "\xC3\xA9,\xC3\xA8"}, {"b", "x"}, {"%E9", "1"}}},
        // Set on the empty form, it converts the first value of a name as it is
        // decoded; a repeat joins unconverted.
        {"before decoding", "a=%E9&a=%E8", true, true, {{"a", "\xC3\xA9,\xE8"}}},
        {"null converter", "a=%E9", false, false, {{"a", "\xE9"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // With a null converter, convertData leaves the values as decoded bytes, as the last row
        // expects.
        Converter* c = row.withConverter ? conv.get() : nullptr;
        BodyForm form(row.body);
        // Where convertData is called decides what gets converted: before decoding, only the first
        // value of each name; after decoding, the joined value, so "a" becomes C3 A9, C3 A8.
        if (row.convertBeforeDecoding)
            form.convertData(c);
        ASSERT_EQ(0, form.GetPOSTData());
        if (!row.convertBeforeDecoding)
            form.convertData(c);
        EXPECT_EQ(row.expected, entriesOf(form));
    }
}

TEST_F(PostDecode, EntriesAlreadyCleanedUpAreNotDeletedTwice) {
    auto* form = new BodyForm("a=1&b=2");
    ASSERT_EQ(0, form->GetPOSTData());
    // This runs the request-wide clean-up of the entries first. Deleting the form afterwards must
    // not free them again, so the test passes as long as the delete completes.
    KRVNoKeyElement::cleanUp(); // end-of-request clean-up before the form goes
    delete form;
    SUCCEED();
}

} // namespace
