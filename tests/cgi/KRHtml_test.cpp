// Tests of the HTML escaping used for every value written into a page.
#include <gtest/gtest.h>

#include <string>

#include "cgi/KRHtml.h"
#include "support/TextBytes.h"

namespace {

using zrdktest::str;

struct Row {
    const char* in;
    const char* text;
    const char* attribute;
    const char* attributeKeepEnds;
};

TEST(KRHtml, EscapesForItsPlace) {
    const Row rows[] = {
        {"", "", "", ""},
        {"plain", "plain", "plain", "plain"},
        {"<a href='x'>&</a>", "&lt;a href='x'&gt;&amp;&lt;/a&gt;",
         "&lt;a href=&#39;x&#39;&gt;&amp;&lt;/a&gt;", "&lt;a href=&#39;x&#39;&gt;&amp;&lt;/a&gt;"},
        {"\"q\"", "\"q\"", "&quot;q&quot;", "\"q\""},
        {"\"a\"b\"", "\"a\"b\"", "&quot;a&quot;b&quot;", "\"a&quot;b\""},
        {"\"", "\"", "&quot;", "\""}, // one quote is first and last at once
        // An entity in the value is text, escaped once more so it shows as typed.
        {"&quot;", "&amp;quot;", "&amp;quot;", "&amp;quot;"},
        // Double-byte bytes pass unchanged.
        {"\x82\xa0\x93\xfa", "\x82\xa0\x93\xfa", "\x82\xa0\x93\xfa", "\x82\xa0\x93\xfa"},
    };
    for (const Row& r : rows) {
        KRVString in(r.in);
        EXPECT_EQ(str(KRHtml::escapeText(in)), r.text) << r.in;
        EXPECT_EQ(str(KRHtml::escapeAttribute(in)), r.attribute) << r.in;
        EXPECT_EQ(str(KRHtml::escapeAttribute(in, true)), r.attributeKeepEnds) << r.in;
    }
}

// A NUL would end the page for anything reading it as text: it is shown as
// the replacement character, and the bytes after it are still escaped.
TEST(KRHtml, EmbeddedNulBecomesReplacementCharacter) {
    KRVString in("a\0<", 3);
    EXPECT_EQ(str(KRHtml::escapeAttribute(in)), "a&#xFFFD;&lt;");
    EXPECT_EQ(str(KRHtml::escapeText(in)), "a&#xFFFD;&lt;");
    EXPECT_EQ(str(KRHtml::escapeMessageText(in)), "a&#xFFFD;&lt;");
}

TEST(KRHtml, MessageTextKeepsBreakPairs) {
    const struct {
        const char* in;
        const char* out;
    } rows[] = {
        {"First&PSecond&Nitem&B", "First&PSecond&Nitem&B"},
        {"User <x> & co", "User &lt;x&gt; &amp; co"},
        {"&p &Q &", "&amp;p &amp;Q &amp;"}, // only the three upper-case pairs
        {"\"quoted\"", "\"quoted\""},
    };
    for (const auto& r : rows)
        EXPECT_EQ(str(KRHtml::escapeMessageText(KRVString(r.in))), r.out) << r.in;
}

} // namespace
