// Tests of the template token operations: names and replacement spans in
// place and on the streaming buffer, one-pass substitution, value preparation.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include "cgi/KRTemplate.h"

namespace {

const KRVString prefix("\"KRV_SUB_");

std::string bytes(const KRVString& s) {
    return std::string(s.bytes());
}

std::string take(char* p) {
    std::unique_ptr<char[]> owned(p);
    return std::string(p);
}

std::string outputOf(const KRVBuffer& b) {
    return std::string(b.getOutput(), b.getOutPos() - 1);
}

// ---- In place -----------------------------------------------------------------

TEST(TemplateInPlace, GetVariable) {
    const struct {
        const char* text;
        int pos;
        const char* name;
    } rows[] = {
        {"a \"KRV_SUB_TITLE\" b", 3, "KRV_SUB_TITLE"},
        {"\"KRV_SUB_X\"", 1, "KRV_SUB_X"},
        {"x\"KRV_SUB_OPEN", 2, "KRV_SUB_OPEN"}, // no closing quote: to the end
        {"\"KRV_SUB_X\"", 0, ""},
        {"\"KRV_SUB_X\"", 40, ""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(bytes(KRTemplateTokens::getVariable(KRVString(r.text), r.pos)), r.name) << r.text;
}

TEST(TemplateInPlace, ReplaceVariableSpans) {
    const struct {
        const char* text;
        const char* value;
        const char* result;
    } rows[] = {
        // The token's quotes go, the value's own quotes stay.
        {"<INPUT VALUE=\"KRV_SUB_V\">", "\"abc\"", "<INPUT VALUE=\"abc\">"},
        // The comment form goes with its markers.
        {"a<!--\"KRV_SUB_T\"-->b", "Hello", "aHellob"},
        // Opening quote in the first position: plain form.
        {"\"KRV_SUB_T\" x", "V", "V x"},
        {"x\"KRV_SUB_T", "V", "xV"}, // no closing quote: to the end
        // A dash in front that leaves no room for "<!--": plain form.
        {"!-\"KRV_SUB_T\"z", "V", "!-Vz"},
        {"<!--\"KRV_SUB_T\"--", "V", "V"}, // comment never closed: to the end
        {"<!--\"KRV_SUB_T\"--> <b>", "", " <b>"},
    };
    for (const auto& r : rows) {
        KRVString text(r.text);
        int pos = static_cast<int>(text.indexOf(prefix)) + 1;
        KRTemplateTokens::replaceVariable(text, KRVString(r.value), pos);
        EXPECT_EQ(bytes(text), r.result) << r.text;
    }
}

TEST(TemplateInPlace, ReplaceVariableIgnoresPositionsOutside) {
    KRVString text("\"KRV_SUB_T\"");
    KRTemplateTokens::replaceVariable(text, KRVString("V"), 1);
    KRTemplateTokens::replaceVariable(text, KRVString("V"), 99);
    EXPECT_EQ(bytes(text), "\"KRV_SUB_T\"");
}

// Replaces tokens from a table, keeps the others, stops at KRV_SUB_STOP.
class TableHandler : public KRTokenHandler {
public:
    std::map<std::string, std::string> values;
    Action onToken(const KRVString&, const KRVString& name, int, int&, int&,
                   KRVString& value) override {
        std::string n = bytes(name);
        if (n == "KRV_SUB_STOP")
            return stop;
        auto it = values.find(n);
        if (it == values.end())
            return keep;
        value = KRVString(it->second.data(), static_cast<unsigned>(it->second.size()));
        return replace;
    }
};

// The caller's loop on the template text, one in-place replacement per token.
void replaceOneByOne(KRVString& text, const std::map<std::string, std::string>& values) {
    unsigned pos = text.indexOf(prefix, 1);
    while (pos != 0) {
        std::string name = bytes(KRTemplateTokens::getVariable(text, static_cast<int>(pos)));
        if (name == "KRV_SUB_STOP")
            break;
        auto it = values.find(name);
        if (it != values.end())
            KRTemplateTokens::replaceVariable(text, KRVString(it->second.c_str()),
                                              static_cast<int>(pos) + 1);
        pos = text.indexOf(prefix, pos + 1);
    }
}

TEST(TemplateSubstitute, MatchesReplacementOneByOne) {
    const char* page = "\"KRV_SUB_A\"<INPUT VALUE=\"KRV_SUB_B\"><!--\"KRV_SUB_C\"-->"
                       "<!--\"KRV_SUB_KEEP\"-->\"KRV_SUB_A\"<!--\"KRV_SUB_STOP\"-->\"KRV_SUB_A\"";
    TableHandler h;
    h.values = {{"KRV_SUB_A", "[a]"}, {"KRV_SUB_B", "\"b\""}, {"KRV_SUB_C", "ccc"}};
    KRVString expected(page);
    replaceOneByOne(expected, h.values);
    KRVString text(page);
    EXPECT_EQ(KRTemplateTokens::substitute(text, prefix, h), 4);
    EXPECT_EQ(bytes(text), bytes(expected));
    EXPECT_EQ(bytes(text), "[a]<INPUT VALUE=\"b\">ccc<!--\"KRV_SUB_KEEP\"-->[a]"
                           "<!--\"KRV_SUB_STOP\"-->\"KRV_SUB_A\"");
}

TEST(TemplateSubstitute, ValuesAreNotScannedAgain) {
    TableHandler h;
    h.values = {{"KRV_SUB_A", "x\"KRV_SUB_B\"y"}, {"KRV_SUB_B", "B"}};
    KRVString text("<\"KRV_SUB_A\">");
    KRTemplateTokens::substitute(text, prefix, h);
    EXPECT_EQ(bytes(text), "<x\"KRV_SUB_B\"y>");
}

TEST(TemplateSubstitute, NoTokensLeavesTextAlone) {
    TableHandler h;
    KRVString text("<html>\"KRV_SUB_\"");
    EXPECT_EQ(KRTemplateTokens::substitute(text, prefix, h), 0);
    EXPECT_EQ(bytes(text), "<html>\"KRV_SUB_\"");
}

// Keeps the begin token and replaces the block behind it with one filled copy
// per entry, as a repeat block is filled.
class BlockHandler : public KRTokenHandler {
public:
    int entries = 0;
    Action onToken(const KRVString& text, const KRVString& name, int pos, int& start, int& end,
                   KRVString& value) override {
        if (name != "KRV_SUB_RBEGIN")
            return keep;
        int blockStart = static_cast<int>(text.indexOf('>', static_cast<unsigned>(pos))) + 1;
        int marker =
            static_cast<int>(text.indexOf("<!--\"KRV_SUB_REND", static_cast<unsigned>(blockStart)));
        KRVString block = text.subString(static_cast<unsigned>(blockStart),
                                         static_cast<unsigned>(marker - blockStart));
        for (int i = 1; i <= entries; ++i) {
            KRVString copy(block);
            unsigned at = copy.indexOf(prefix);
            KRTemplateTokens::replaceVariable(copy, KRVString(i), static_cast<int>(at) + 1);
            value += copy;
        }
        start = blockStart;
        end = marker - 1;
        return replace;
    }
};

TEST(TemplateSubstitute, HandlerMovesTheSpanForABlock) {
    const char* page = "<UL><!--\"KRV_SUB_RBEGIN\"--><LI>\"KRV_SUB_N\"</LI>"
                       "<!--\"KRV_SUB_REND\"--></UL>";
    const struct {
        int entries;
        const char* result;
    } rows[] = {
        {0, "<UL><!--\"KRV_SUB_RBEGIN\"--><!--\"KRV_SUB_REND\"--></UL>"},
        {2, "<UL><!--\"KRV_SUB_RBEGIN\"--><LI>1</LI><LI>2</LI><!--\"KRV_SUB_REND\"--></UL>"},
    };
    for (const auto& r : rows) {
        BlockHandler h;
        h.entries = r.entries;
        KRVString text(page);
        KRTemplateTokens::substitute(text, prefix, h);
        EXPECT_EQ(bytes(text), r.result) << r.entries;
    }
}

TEST(TemplateSubstitute, ThousandsOfTokens) {
    std::string page;
    std::string expected;
    for (int i = 0; i < 4000; ++i) {
        page += "<OPTION VALUE=\"KRV_SUB_V\"><!--\"KRV_SUB_T\"-->\n";
        expected += "<OPTION VALUE=\"v\">text\n";
    }
    TableHandler h;
    h.values = {{"KRV_SUB_V", "\"v\""}, {"KRV_SUB_T", "text"}};
    KRVString text(page.c_str());
    EXPECT_EQ(KRTemplateTokens::substitute(text, prefix, h), 8000);
    EXPECT_EQ(bytes(text), expected);
}

// ---- Streaming -------------------------------------------------------------------

class StreamTest : public ::testing::Test {
protected:
    KRVString text;
    KRVBuffer b;
    void start(const char* t) {
        text = KRVString(t);
        b.init(text, 2 * static_cast<int>(text.length()), nullptr);
    }
    int nextToken() {
        return static_cast<int>(text.indexOf(prefix, static_cast<unsigned>(b.getInPos())));
    }
};

TEST_F(StreamTest, GetVariableStepsOverTheQuote) {
    start("ab\"KRV_SUB_NAME\"cd");
    int s = 3;
    int e = 0;
    EXPECT_EQ(take(KRTemplateTokens::getVariable(b, s, e)), "KRV_SUB_NAME");
    EXPECT_EQ(s, 4);
    EXPECT_EQ(e, 16);
    s = 4; // first letter given: same result
    EXPECT_EQ(take(KRTemplateTokens::getVariable(b, s, e)), "KRV_SUB_NAME");
    EXPECT_EQ(e, 16);
}

TEST_F(StreamTest, GetVariableWithoutClosingQuote) {
    start("a\"KRV_SUB_OPEN");
    int s = 2;
    int e = 0;
    EXPECT_EQ(take(KRTemplateTokens::getVariable(b, s, e)), "KRV_SUB_OPEN");
    EXPECT_EQ(e, b.getInputLen() + 1);
}

TEST_F(StreamTest, BoundsOfBothForms) {
    const struct {
        const char* text;
        int start, end; // the token occupies start..end-1
    } rows[] = {
        {"ab\"KRV_SUB_X\"cd", 3, 14},
        {"a<!--\"KRV_SUB_X\"-->b", 2, 20},
        {"\"KRV_SUB_X\"", 1, 12},   // at the very start: plain form
        {"--\"KRV_SUB_X\"", 3, 14}, // dashes without "<!": plain form
    };
    for (const auto& r : rows) {
        start(r.text);
        int s = nextToken();
        int e = 0;
        take(KRTemplateTokens::getVariable(b, s, e));
        int bs = 0;
        KRTemplateTokens::getVariableBounds(b, s, bs, e);
        EXPECT_EQ(bs, r.start) << r.text;
        EXPECT_EQ(e, r.end) << r.text;
    }
}

TEST_F(StreamTest, RendersAPageInOnePass) {
    start("<T>\"KRV_SUB_TITLE\"</T><!--\"KRV_SUB_HIDDEN\"-->\"KRV_SUB_OTHER\"|"
          "\"KRV_SUB_STOP\"\"KRV_SUB_TITLE\"");
    for (int pos = nextToken(); pos != 0; pos = nextToken()) {
        int s = pos;
        int e = 0;
        std::string name = take(KRTemplateTokens::getVariable(b, s, e));
        if (name == "KRV_SUB_STOP")
            break;
        if (name == "KRV_SUB_TITLE") {
            KRTemplateTokens::replaceVariable(b, KRVString("Defaults"), s, e);
        } else if (name == "KRV_SUB_HIDDEN") {
            KRTemplateTokens::replaceVariable(b, "<INPUT>", s, e);
        } else {
            int bs = 0;
            KRTemplateTokens::getVariableBounds(b, s, bs, e);
            b.copy(e);
        }
    }
    b.copy(b.getInputLen() + 1);
    EXPECT_EQ(outputOf(b), "<T>Defaults</T><INPUT>\"KRV_SUB_OTHER\"|"
                           "\"KRV_SUB_STOP\"\"KRV_SUB_TITLE\"");
}

TEST_F(StreamTest, RepeatBlockTokensInBlockPositions) {
    start("<UL><LI><!--\"KRV_SUB_ZZZ\"--></LI>!</UL>");
    int from = 5;                                      // "<LI>"
    int to = static_cast<int>(text.indexOf("!</UL>")); // block ends before "!"
    for (const char* entry : {"a&b", "c"}) {
        b.repInit(from, to);
        KRVString block = b.getRepText();
        int s = static_cast<int>(block.indexOf(prefix));
        int e = 0;
        EXPECT_EQ(take(KRTemplateTokens::getRepVariable(b, s, e)), "KRV_SUB_ZZZ");
        KRTemplateTokens::replaceRepVariable(b, entry, s, e);
        b.repCopy(b.getRepLen() + 1);
    }
    b.skip(from, to);
    b.copy(b.getInputLen() + 1);
    EXPECT_EQ(outputOf(b), "<UL><LI>a&b</LI><LI>c</LI>!</UL>");
}

TEST_F(StreamTest, RepBoundsMatchInputBounds) {
    start("x<!--\"KRV_SUB_R\"-->y");
    b.repInit(2, b.getInputLen() + 1);
    int s = 6; // block position of the first letter
    int e = 0;
    take(KRTemplateTokens::getRepVariable(b, s, e));
    int bs = 0;
    KRTemplateTokens::getRepVariableBounds(b, s, bs, e);
    EXPECT_EQ(bs, 1);
    EXPECT_EQ(e, 19);
}

// ---- Values --------------------------------------------------------------------

TEST(TemplateValues, ProcessReplText) {
    const struct {
        const char* in;
        int escapeAll;
        const char* out;
    } rows[] = {
        {"\"word\"", 1, "&quot;word&quot;"},
        {"\"a\"b\"", 0, "\"a&quot;b\""}, // enclosing quotes survive, inner one does not
        {"  spaced value \n", 1, "spaced value"},
        {" \"x\" ", 0, "\"x\""}, // stripped before the ends are judged
        {"<script>'&", 1, "&lt;script&gt;&#39;&amp;"},
        {"a&quot;b", 1, "a&amp;quot;b"}, // escaped exactly once
        {"\"", 0, "\""},
        {"", 1, ""},
        {"a\"KRV_SUB_X\"", 1, "a&quot;KRV_SUB_X&quot;"}, // cannot smuggle in a token
    };
    for (const auto& r : rows) {
        KRVString text(r.in);
        KRTemplateTokens::processReplText(text, r.escapeAll);
        EXPECT_EQ(bytes(text), r.out) << r.in << " / " << r.escapeAll;
    }
}

TEST(TemplateValues, RemoveLineFeeds) {
    const struct {
        const char* in;
        const char* out;
    } rows[] = {
        {"a\nb\n\nc\n", "abc"},
        {"a\r\nb", "a\rb"}, // only the line feed goes
        {"plain", "plain"},
        {"", ""},
    };
    for (const auto& r : rows) {
        KRVString text(r.in);
        KRTemplateTokens::removeLineFeeds(text);
        EXPECT_EQ(bytes(text), r.out) << r.in;
    }
}

} // namespace
