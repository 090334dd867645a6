// Tests of the template token rules: one table of token cases filled in place
// (KRTokenTable), streamed (KRVBuffer with the streaming token operations) and,
// for a lone token, by the single in-place replacement, all expecting the same
// page; repeat blocks both ways; the streaming positions; value preparation.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cgi/KRTemplate.h"
#include "cgi/KRTokenScanner.h"
#include "cgi/KRTokenTable.h"
#include "support/TextBytes.h"

namespace {

using Values = std::map<std::string, std::string>;

const KRVString prefix("\"KRV_SUB_");

using zrdktest::kstr;
using zrdktest::str;

std::string outputOf(const KRVBuffer& b) {
    return std::string(b.getOutput(), b.getOutPos() - 1);
}

// The page mechanism: a table of the values, KRV_SUB_STOP ends the scan.
std::string filled(const std::string& page, const Values& values) {
    KRTokenTable table;
    table.stopAt("KRV_SUB_STOP");
    for (const auto& [name, value] : values)
        table.put(name, kstr(value));
    KRVString text = kstr(page);
    table.fill(text, KRTokenScanner());
    return str(text);
}

// The generic page's streaming loop over the same values.
std::string streamed(const std::string& page, const Values& values) {
    const KRVString text = kstr(page);
    KRVBuffer b;
    b.init(text, 2 * static_cast<int>(text.length()), nullptr);
    unsigned pos = text.indexOf(prefix);
    while (pos != 0) {
        int start = static_cast<int>(pos);
        int end = 0;
        std::string name = str(KRTemplateTokens::getVariable(b, start, end));
        if (name == "KRV_SUB_STOP")
            break;
        auto it = values.find(name);
        if (it != values.end()) {
            KRTemplateTokens::replaceVariable(b, kstr(it->second), start, end);
        } else {
            KRTemplateTokens::getVariableBounds(b, static_cast<int>(pos), start, end);
            b.copy(end);
        }
        pos = text.indexOf(prefix, std::max(static_cast<unsigned>(b.getInPos()), pos + 1));
    }
    b.copy(b.getInputLen() + 1);
    return outputOf(b);
}

struct TokenCase {
    const char* text;
    const char* result;
};

// Every value is distinct from the text around it, so that a wrong span shows.
const Values kValues = {
    {"KRV_SUB_T", "V"},         {"KRV_SUB_A", "[a]"},
    {"KRV_SUB_Q", "\"q\""},     {"KRV_SUB_TOKEN", "x\"KRV_SUB_T\"y"},
    {"KRV_SUB_OPENER", "<!--"}, {"KRV_SUB_EMPTY", ""},
};

const TokenCase kTokenCases[] = {
    // Plain form: the token's quotes go, a value's own quotes stay.
    {"<INPUT VALUE=\"KRV_SUB_Q\">", "<INPUT VALUE=\"q\">"},
    // Comment form: the whole comment goes.
    {"a<!--\"KRV_SUB_T\"-->b", "aVb"},
    {"<!--\"KRV_SUB_T\"-->", "V"},
    {"<!--\"KRV_SUB_EMPTY\"-->\"KRV_SUB_T\"", "V"},
    // At the start and the end of the text.
    {"\"KRV_SUB_T\" x", "V x"},
    {"x \"KRV_SUB_T\"", "x V"},
    // Near misses of the comment form are plain tokens.
    {"abcd-\"KRV_SUB_T\"z", "abcd-Vz"},
    {"text-\"KRV_SUB_T\"-more>tail", "text-V-more>tail"},
    {"--\"KRV_SUB_T\"", "--V"},
    {"<!-\"KRV_SUB_T\"-->", "<!-V-->"},
    {"<!--\"KRV_SUB_T\"->x", "<!--V->x"},
    {"<!--\"KRV_SUB_T\"--", "<!--V--"},
    {"<!--\"KRV_SUB_T\" -->", "<!--V -->"},
    // No closing quote: the name and the span run to the end.
    {"x\"KRV_SUB_T", "xV"},
    {"<!--\"KRV_SUB_T", "<!--V"},
    {"x\"KRV_SUB_T more", "x\"KRV_SUB_T more"}, // an unknown name stays
    // Adjacent tokens, in both forms.
    {"\"KRV_SUB_A\"\"KRV_SUB_T\"", "[a]V"},
    {"<!--\"KRV_SUB_A\"--><!--\"KRV_SUB_T\"-->", "[a]V"},
    // A closing quote opens no token, whether the first is kept or replaced.
    {"\"KRV_SUB_KEEP\"KRV_SUB_T\"", "\"KRV_SUB_KEEP\"KRV_SUB_T\""},
    {"\"KRV_SUB_A\"KRV_SUB_T\"", "[a]KRV_SUB_T\""},
    // Values are never scanned, and cannot make the next token a comment.
    {"<\"KRV_SUB_TOKEN\">", "<x\"KRV_SUB_T\"y>"},
    {"\"KRV_SUB_OPENER\"\"KRV_SUB_T\"-->", "<!--V-->"},
    // Unknown tokens stay; the stop token ends the scan.
    {"<!--\"KRV_SUB_KEEP\"-->\"KRV_SUB_T\"", "<!--\"KRV_SUB_KEEP\"-->V"},
    {"\"KRV_SUB_T\"<!--\"KRV_SUB_STOP\"-->\"KRV_SUB_T\"", "V<!--\"KRV_SUB_STOP\"-->\"KRV_SUB_T\""},
    {"<html>\"KRV_SUB_\"", "<html>\"KRV_SUB_\""},
    {"\"KRV_SUB\"T\"", "\"KRV_SUB\"T\""},
    {"", ""},
    // Double-byte text around a token (EUC-JP and GBK, whose trail bytes
    // include ASCII letters) is copied unchanged.
    {"\xa4\xa2\"KRV_SUB_T\"\xa4\xa4", "\xa4\xa2V\xa4\xa4"},
    {"\x81\x4b<!--\"KRV_SUB_T\"-->\x81\x52", "\x81\x4bV\x81\x52"},
};

TEST(TemplateTokens, InPlaceAndStreamedAgree) {
    for (const TokenCase& c : kTokenCases) {
        EXPECT_EQ(filled(c.text, kValues), c.result) << "in place: " << c.text;
        EXPECT_EQ(streamed(c.text, kValues), c.result) << "streamed: " << c.text;
        // A lone token: the single in-place replacement gives the same.
        KRVString text(c.text);
        unsigned pos = text.indexOf(prefix);
        if (pos == 0 || text.indexOf(prefix, pos + 1) != 0)
            continue;
        auto it = kValues.find(str(KRTemplateTokens::getVariable(text, static_cast<int>(pos))));
        if (it == kValues.end())
            continue;
        KRTemplateTokens::replaceVariable(text, kstr(it->second), static_cast<int>(pos) + 1);
        EXPECT_EQ(str(text), c.result) << "single: " << c.text;
    }
}

TEST(TemplateTokens, ScannerSpans) {
    const struct {
        const char* text;
        size_t quote;
        const char* name;
        size_t start, end;
    } rows[] = {
        {"ab\"KRV_SUB_X\"cd", 2, "KRV_SUB_X", 2, 13},
        {"a<!--\"KRV_SUB_X\"-->b", 5, "KRV_SUB_X", 1, 19},
        {"x\"KRV_SUB_OPEN", 1, "KRV_SUB_OPEN", 1, 14},
        {"\"KRV_SUB_X\"", 0, "KRV_SUB_X", 0, 11},
        {"\"KRV_SUB_X\"", 11, "", 11, 11}, // past the end: empty
    };
    KRTokenScanner scanner;
    for (const auto& r : rows) {
        KRToken t = scanner.at(r.text, r.quote);
        EXPECT_EQ(t.name, r.name) << r.text;
        EXPECT_EQ(t.start, r.start) << r.text;
        EXPECT_EQ(t.end, r.end) << r.text;
    }
    EXPECT_EQ(scanner.find("a\"KRV_SUB_X\"", 0), 1u);
    EXPECT_EQ(scanner.find("a\"KRV_SUB_X\"", 2), std::string_view::npos);
    EXPECT_EQ(KRTokenScanner('\'').find("\"KRV_SUB_X\" 'KRV_SUB_Y'", 0), 12u);
}

TEST(TemplateTokens, SingleReplacementIgnoresPositionsOutside) {
    for (int pos : {-1, 0, 1, 12, 99}) {
        KRVString text("\"KRV_SUB_T\"");
        KRTemplateTokens::replaceVariable(text, KRVString("V"), pos);
        EXPECT_EQ(str(text), "\"KRV_SUB_T\"") << pos;
    }
    EXPECT_EQ(str(KRTemplateTokens::getVariable(KRVString("\"KRV_SUB_X\""), 0)), "");
    EXPECT_EQ(str(KRTemplateTokens::getVariable(KRVString("\"KRV_SUB_X\""), 40)), "");
}

TEST(TemplateTokens, TableEntriesAndFallback) {
    KRTokenTable table;
    table.put("KRV_SUB_A", KRVString("first"));
    table.put("KRV_SUB_A", KRVString("[a]")); // the later entry wins
    table.keep("KRV_SUB_REND");
    std::vector<std::string> asked;
    table.otherwise([&](KRTokenFill& f) {
        asked.emplace_back(f.token.name);
        f.put(KRVString("*"));
    });
    KRVString text("\"KRV_SUB_A\" <!--\"KRV_SUB_REND\"--> \"KRV_SUB_B\" \"KRV_SUB_C\"");
    EXPECT_EQ(table.fill(text, KRTokenScanner()), 3);
    EXPECT_EQ(str(text), "[a] <!--\"KRV_SUB_REND\"--> * *");
    EXPECT_EQ(asked, (std::vector<std::string>{"KRV_SUB_B", "KRV_SUB_C"}));
}

TEST(TemplateTokens, ThousandsOfTokensInOnePass) {
    std::string page;
    std::string expected;
    for (int i = 0; i < 4000; ++i) {
        page += "<OPTION VALUE=\"KRV_SUB_Q\"><!--\"KRV_SUB_T\"-->\n";
        expected += "<OPTION VALUE=\"q\">V\n";
    }
    EXPECT_EQ(filled(page, kValues), expected);
    EXPECT_EQ(streamed(page, kValues), expected);
}

// ---- Repeat blocks -------------------------------------------------------------

const char kBlockPage[] = "<UL><!--\"KRV_SUB_RBEGIN\"--><LI>\"KRV_SUB_ITEM\"=\"KRV_SUB_T\"</LI>"
                          "<!--\"KRV_SUB_REND\"--></UL>\"KRV_SUB_T\"";
const char kBlockEnd[] = "<!--\"KRV_SUB_REND";

// In place, as the preference page does it: the block gives way to one copy
// per entry with its item filled, and the scan goes through the copies.
std::string blockInPlace(const std::vector<std::string>& entries) {
    KRTokenTable table;
    table.put("KRV_SUB_T", KRVString("V"));
    table.keep("KRV_SUB_REND");
    table.on("KRV_SUB_RBEGIN", [&](KRTokenFill& f) {
        size_t from = f.text.find('>', f.token.quote) + 1;
        size_t to = f.text.find(kBlockEnd, from);
        KRVString block(f.text.data() + from, static_cast<unsigned>(to - from));
        int item = static_cast<int>(block.indexOf(prefix)) + 1;
        KRVString copies;
        for (const std::string& e : entries) {
            KRVString copy(block);
            KRTemplateTokens::replaceVariable(copy, kstr(e), item);
            copies += copy;
        }
        f.action = KRTokenFill::rescan;
        f.start = from;
        f.end = to;
        f.value = copies;
    });
    KRVString text(kBlockPage);
    table.fill(text, KRTokenScanner());
    return str(text);
}

// Streamed with the block operations of the buffer.
std::string blockStreamed(const std::vector<std::string>& entries) {
    const KRVString text(kBlockPage);
    KRVBuffer b;
    b.init(text, 0, nullptr);
    const int from = static_cast<int>(text.indexOf("<LI>"));
    const int to = static_cast<int>(text.indexOf(kBlockEnd));
    for (const std::string& e : entries) {
        b.repInit(from, to);
        for (unsigned pos = b.getRepText().indexOf(prefix); pos != 0;
             pos = b.getRepText().indexOf(prefix, static_cast<unsigned>(b.getRepPos()))) {
            int start = static_cast<int>(pos);
            int end = 0;
            std::string name = str(KRTemplateTokens::getRepVariable(b, start, end));
            KRTemplateTokens::replaceRepVariable(b, name == "KRV_SUB_ITEM" ? e.c_str() : "V", start,
                                                 end);
        }
        b.repCopy(b.getRepLen() + 1);
    }
    b.skip(from, to);
    int start = static_cast<int>(text.indexOf(prefix, text.indexOf("</UL>")));
    int end = 0;
    KRTemplateTokens::getVariable(b, start, end);
    KRTemplateTokens::replaceVariable(b, "V", start, end);
    b.copy(b.getInputLen() + 1);
    return outputOf(b);
}

TEST(TemplateBlocks, RepeatedInPlaceAndStreamed) {
    const struct {
        std::vector<std::string> entries;
        const char* result;
    } rows[] = {
        {{}, "<UL><!--\"KRV_SUB_RBEGIN\"--><!--\"KRV_SUB_REND\"--></UL>V"},
        {{"1", "2"},
         "<UL><!--\"KRV_SUB_RBEGIN\"--><LI>1=V</LI><LI>2=V</LI><!--\"KRV_SUB_REND\"--></UL>V"},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(blockInPlace(r.entries), r.result) << r.entries.size();
        EXPECT_EQ(blockStreamed(r.entries), r.result) << r.entries.size();
    }
}

// ---- Streaming positions -------------------------------------------------------

TEST(TemplateStreaming, NamePositionsAndBounds) {
    const struct {
        const char* text;
        int at;           // position handed to getVariable
        const char* name; // and what it gives back
        int first, close; // start and end it leaves
        int start, end;   // bounds: the token occupies start..end-1
    } rows[] = {
        {"ab\"KRV_SUB_NAME\"cd", 3, "KRV_SUB_NAME", 4, 16, 3, 17},
        {"ab\"KRV_SUB_NAME\"cd", 4, "KRV_SUB_NAME", 4, 16, 3, 17}, // first letter given
        {"a\"KRV_SUB_OPEN", 2, "KRV_SUB_OPEN", 3, 15, 2, 15},      // unclosed: to the end
        {"a<!--\"KRV_SUB_X\"-->b", 6, "KRV_SUB_X", 7, 16, 2, 20},
        {"\"KRV_SUB_X\"", 1, "KRV_SUB_X", 2, 11, 1, 12},
    };
    for (const auto& r : rows) {
        const KRVString text(r.text);
        KRVBuffer b;
        b.init(text, 0, nullptr);
        int s = r.at;
        int e = 0;
        EXPECT_EQ(str(KRTemplateTokens::getVariable(b, s, e)), r.name) << r.text;
        EXPECT_EQ(s, r.first) << r.text;
        EXPECT_EQ(e, r.close) << r.text;
        int bs = 0;
        KRTemplateTokens::getVariableBounds(b, r.at, bs, e);
        EXPECT_EQ(bs, r.start) << r.text;
        EXPECT_EQ(e, r.end) << r.text;
        // The same in block positions, with the block the whole input.
        b.repInit(1, b.getInputLen() + 1);
        s = r.at;
        EXPECT_EQ(str(KRTemplateTokens::getRepVariable(b, s, e)), r.name) << r.text;
        KRTemplateTokens::getRepVariableBounds(b, r.at, bs, e);
        EXPECT_EQ(bs, r.start) << r.text;
        EXPECT_EQ(e, r.end) << r.text;
    }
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
        EXPECT_EQ(str(text), r.out) << r.in << " / " << r.escapeAll;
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
        EXPECT_EQ(str(text), r.out) << r.in;
    }
}

} // namespace
