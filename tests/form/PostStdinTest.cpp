// Reading the form body from a real standard-input pipe in a child process:
// CONTENT_LENGTH and REQUEST_METHOD variants, newlines, and the request locale.
#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "classlib/IString.h"
#include "form/CPOSTData.h"
#include "form/POSTentry.h"
#include "support/TestSupport.h"
#include "support/TextBytes.h"
#include "text/KRVLang.h"

namespace {

using zrdktest::str;

using Entries = std::vector<std::pair<std::string, std::string>>;

struct ChildRun {
    int exitStatus = -1;
    int rc = -1;
    int received = -1;
    Entries entries;
    // Holds DumpRawData() as the child returned it, so it still carries the HTML wrapper that
    // rawDump() rebuilds.
    std::string raw;    // DumpRawData()
    int dbcs = -1;      // IString::isInternationalized() after decoding
    std::string locale; // setlocale(LC_ALL, nullptr) after decoding
    std::string unread; // what the form left on standard input
};

// Writes a length prefix so a field can hold colons, newlines or any byte: "a:b" becomes "3:a:b",
// and getField needs no escaping to read it back.
void putField(std::string& out, const std::string& s) {
    out += std::to_string(s.size()) + ":" + s;
}

// Reads the digits before the next colon as a byte count and returns that many bytes after it,
// moving pos past them; with no colon left it returns "", on which the std::stoi calls below
// throw.
std::string getField(const std::string& in, size_t& pos) {
    size_t colon = in.find(':', pos);
    if (colon == std::string::npos)
        return std::string();
    size_t n = std::stoul(in.substr(pos, colon - pos));
    std::string s = in.substr(colon + 1, n);
    pos = colon + 1 + n;
    return s;
}

// Runs GetPOSTData in a forked child with exactly `env` as its environment and
// `body` written to its standard input through a pipe.
ChildRun runForm(const std::map<std::string, std::string>& env, const std::string& body) {
    // The child reports through a file because its standard input is taken by the pipe; the file
    // is read only after waitpid, so it is complete by then.
    zrdktest::TempDir dir;
    const std::string resultPath = dir / "result";
    int in[2];
    if (pipe(in) != 0)
        std::abort();
    pid_t pid = fork();
    // In the child the pipe's read end becomes descriptor 0 for std::cin, and both originals are
    // closed; the parent then holds the only write end, so its close() is what gives the child
    // end-of-file.
    if (pid == 0) {
        dup2(in[0], 0);
        close(in[0]);
        close(in[1]);
        // With an empty environment, a variable absent from env is truly unset, which the "length
        // missing" and "method missing" cases rely on.
        clearenv();
        for (const auto& [k, v] : env)
            setenv(k.c_str(), v.c_str(), 1);
        // Starts in single-byte mode so that dbcs reflects only what decoding switched on.
        IString::disableInternationalization();

        std::string out;
        {
            CPOSTData form;
            int rc = form.GetPOSTData();
            putField(out, std::to_string(rc));
            putField(out, std::to_string(form.PostDataReceived()));
            putField(out, std::to_string(form.NumberOfEntries()));
            KRVElementCursor cursor(form);
            for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) {
                auto* e = static_cast<POSTentry*>(cursor.element());
                putField(out, str(e->name));
                putField(out, str(e->value));
            }
            putField(out, str(form.DumpRawData()));
        }
        putField(out, IString::isInternationalized() ? "1" : "0");
        putField(out, std::setlocale(LC_ALL, nullptr));
        // cin.clear() drops any end-of-file or fail state the form's reading left, so the loop can
        // collect the rest of the pipe; for "length cuts the body", 5 of "a=12345" are read and
        // "45" stays.
        std::string rest;
        std::cin.clear();
        char c;
        while (std::cin.get(c))
            rest += c;
        putField(out, rest);
        // _exit ends the forked copy without running atexit handlers or flushing the copy of the
        // parent's stdio; exit code 3 marks a failed result write.
        _exit(zrdktest::writeFile(resultPath, out) ? 0 : 3);
    }
    // With the read end closed here, once the child exits a write fails with EPIPE instead of
    // blocking forever.
    close(in[0]);
    // The child may stop reading early; its end of the pipe then closes.
    void (*old)(int) = std::signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    // Loops over partial writes, since a 1 MiB body exceeds the pipe buffer and is written only as
    // the child drains it; any error or zero return stops writing.
    while (written < body.size()) {
        ssize_t w = write(in[1], body.data() + written, body.size() - written);
        if (w <= 0)
            break;
        written += static_cast<size_t>(w);
    }
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    std::signal(SIGPIPE, old);

    ChildRun r;
    // A child killed by a signal gets -1, which fails the tests' ASSERT_EQ(0, exitStatus).
    r.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::string result = zrdktest::readFile(resultPath);
    // On failure every other field keeps its -1 or empty default.
    if (r.exitStatus != 0 || result.empty())
        return r;
    size_t pos = 0;
    r.rc = std::stoi(getField(result, pos));
    r.received = std::stoi(getField(result, pos));
    // Fields are taken in exactly the order the child wrote them: three counts, n name/value
    // pairs, raw, mode, locale, unread.
    int n = std::stoi(getField(result, pos));
    for (int i = 0; i < n; ++i) {
        std::string name = getField(result, pos);
        r.entries.emplace_back(name, getField(result, pos));
    }
    r.raw = getField(result, pos);
    r.dbcs = std::stoi(getField(result, pos));
    r.locale = getField(result, pos);
    r.unread = getField(result, pos);
    return r;
}

// Builds the expected DumpRawData() text around a raw body; even an empty body yields the wrapper
// lines.
std::string rawDump(const std::string& raw) {
    return "Raw input data received via post is:<br>\n" + raw + "<br>\n<br>\n";
}

struct StdinCase {
    const char* label;
    // std::nullopt leaves the variable unset in the child, which is not the same as setting it to
    // an empty string.
    std::optional<std::string> method;
    std::optional<std::string> length;
    std::string body;
    int rc;
    int received;
    Entries entries;
    std::string raw;
    std::string unread;
};

// In the last case, the expected entries show that an empty "&&" piece adds nothing, that "a" with
// no '=' joins the earlier a as an empty value ("1,"), and that incomplete escapes stay literal.
TEST(PostStdin, ContentLengthMethodAndLineEnds) {
    const StdinCase cases[] = {
        {"whole body",
         "POST",
         "21",
         "name=Ann+Lee&x=%41%62",
         0,
         1,
         {{"name", "Ann Lee"}, {"x", "Ab"}},
         "name=Ann+Lee&x=%41%62",
         ""},
        {"length cuts the body", "POST", "5", "a=12345", 0, 1, {{"a", "123"}}, "a=123", "45"},
        {"body shorter than length",
         "POST",
         "100",
         "a=1&b=2",
         0,
         1,
         {{"a", "1"}, {"b", "2"}},
         "a=1&b=2",
         ""},
        // Leading blanks and a sign are accepted by the number conversion.
        {"length with blanks and sign", "POST", " +3", "a=12", 0, 1, {{"a", "1"}}, "a=1", "2"},
        {"raw newline ends the body", "POST", "7", "a=1\nb=2", 0, 1, {{"a", "1"}}, "a=1", "\nb=2"},
        {"CR LF and blanks stripped",
         "POST",
         "10",
         "a=1 \t\r\nb=2",
         0,
         1,
         {{"a", "1"}},
         "a=1",
         "\nb=2"},
        {"trailing blanks stripped", "POST", "6", "a=1   ", 0, 1, {{"a", "1"}}, "a=1", ""},
        {"leading newline: nothing read", "POST", "4", "\na=1", 0, 1, {}, "", "\na=1"},
        {"length zero", "POST", "0", "a=1", 0, 1, {}, "", "a=1"},
        {"length missing", "POST", std::nullopt, "a=1", 0, 1, {}, "", "a=1"},
        {"length not a number", "POST", "abc", "a=1", 0, 1, {}, "", "a=1"},
        {"no input at all", "POST", "10", "", 0, 1, {}, "", ""},
        {"blanks only", "POST", "3", "   ", 0, 1, {}, "", ""},
        {"lower-case method", "post", "3", "a=1", 0, 0, {}, "", "a=1"},
        {"GET method", "GET", "3", "a=1", 0, 0, {}, "", "a=1"},
        {"method missing", std::nullopt, "3", "a=1", 0, 0, {}, "", "a=1"},
        // Client-supplied lengths out of range are refused before anything is read.
        {"negative length", "POST", "-1", "a=1", EINVAL, 1, {}, "", "a=1"},
        {"length above 1 MiB", "POST", "1048577", "a=1", E2BIG, 1, {}, "", "a=1"},
        {"length overflows long",
         "POST",
         "99999999999999999999999",
         "a=1",
         E2BIG,
         1,
         {},
         "",
         "a=1"},
        {"ordered changes",
         "POST",
         "24",
         "flag&&a=1&a&v=%4&w=%",
         0,
         1,
         {{"flag", ""}, {"a", "1,"}, {"v", "%4"}, {"w", "%"}},
         "flag&&a=1&a&v=%4&w=%",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::map<std::string, std::string> env;
        if (c.method)
            env["REQUEST_METHOD"] = *c.method;
        if (c.length)
            env["CONTENT_LENGTH"] = *c.length;
        ChildRun r = runForm(env, c.body);
        ASSERT_EQ(0, r.exitStatus);
        EXPECT_EQ(c.rc, r.rc);
        // Every method other than exact upper-case "POST" gives received 0 and reads nothing from
        // the pipe.
        EXPECT_EQ(c.received, r.received);
        EXPECT_EQ(c.entries, r.entries);
        EXPECT_EQ(rawDump(c.raw), r.raw);
        EXPECT_EQ(c.unread, r.unread);
        // No body here carries the locale tag, so the string mode stays single-byte in every case.
        EXPECT_EQ(0, r.dbcs);
    }
}

TEST(PostStdin, LargestAcceptedBody) {
    // 1 MiB of "a=1&": one entry holding every value.
    std::string body;
    // 262144 × 4 bytes is 1048576, exactly the largest accepted length, so the extra "x" is never
    // read and comes back as unread.
    for (int i = 0; i < 262144; ++i)
        body += "a=1&";
    ChildRun r = runForm({{"REQUEST_METHOD", "POST"}, {"CONTENT_LENGTH", "1048576"}}, body + "x");
    ASSERT_EQ(0, r.exitStatus);
    EXPECT_EQ(0, r.rc);
    ASSERT_EQ(1u, r.entries.size());
    EXPECT_EQ("a", r.entries[0].first);
    // Each repeated "a" appends ",1" to a single entry: 262144 ones and 262143 commas give 524287
    // characters, and the final "&" adds no entry.
    EXPECT_EQ(262144u * 2 - 1, r.entries[0].second.size());
    EXPECT_EQ("x", r.unread);
}

struct LocaleCase {
    const char* label;
    std::string body;
    int dbcs;
    std::string locale; // expected process locale; empty: not checked
};

TEST(PostStdin, RequestLocale) {
    // Expected names come from KRVLang::getPlatformLocale, so the test does not spell out the
    // platform's locale strings.
    const std::string ja = str(KRVLang::getPlatformLocale("JA_JP"));
    const std::string ko = str(KRVLang::getPlatformLocale("KO_KR"));
    const std::string en = str(KRVLang::getPlatformLocale("EN_US"));
    const LocaleCase cases[] = {
        {"product locale, double-byte", "KRV_TAG_LOCALE=JA_JP&a=1", 1, ja},
        {"Korean", "a=1&KRV_TAG_LOCALE=KO_KR", 1, ko},
        {"single-byte product locale", "KRV_TAG_LOCALE=EN_US&a=1", 0, en},
        // Only the upper-case product names switch the string mode.
        {"lower-case name", "KRV_TAG_LOCALE=ja_JP&a=1", 0, ""},
        {"escaped value", "KRV_TAG_LOCALE=JA%5FJP&a=1", 1, ja},
        // The tag is found anywhere in the body, also inside a longer name.
        {"tag inside a longer name", "xKRV_TAG_LOCALEx=JA_JP&a=1", 1, ja},
        {"locale that cannot be set", "KRV_TAG_LOCALE=xx_YY.nowhere&a=1", 0, "C"},
        {"no underscore", "KRV_TAG_LOCALE=JAJP&a=1", 0, "C"},
        {"underscore too early", "KRV_TAG_LOCALE=_JP&a=1", 0, "C"},
        {"no tag", "LOCALE=JA_JP&a=1", 0, "C"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // CONTENT_LENGTH equals the body size, so every case reads its whole body.
        ChildRun r =
            runForm({{"REQUEST_METHOD", "POST"}, {"CONTENT_LENGTH", std::to_string(c.body.size())}},
                    c.body);
        ASSERT_EQ(0, r.exitStatus);
        EXPECT_EQ(0, r.rc);
        EXPECT_EQ(c.dbcs, r.dbcs);
        // The lower-case case leaves locale empty, so only its string mode is checked.
        if (!c.locale.empty()) {
            EXPECT_EQ(c.locale, r.locale);
        }
        // Decoding goes on whatever became of the locale.
        EXPECT_NE(r.entries.end(), std::find(r.entries.begin(), r.entries.end(),
                                             std::pair<std::string, std::string>("a", "1")));
    }
}

TEST(PostStdin, DoubleByteValuesAfterLocaleSwitch) {
    // EUC-JP "\xA4\xA2" (hiragana a) escaped and raw, decoded in double-byte mode.
    const std::string body = "KRV_TAG_LOCALE=JA_JP&e=%A4%A2&r=\xA4\xA2+\xA4\xA4&r=x";
    ChildRun r = runForm(
        {{"REQUEST_METHOD", "POST"}, {"CONTENT_LENGTH", std::to_string(body.size())}}, body);
    ASSERT_EQ(0, r.exitStatus);
    // The tag comes first in the body, so the later values are decoded in double-byte mode; the
    // expected entries show escapes decoded, raw bytes kept, '+' turned into a blank and the
    // repeated r joined with a comma.
    EXPECT_EQ(1, r.dbcs);
    EXPECT_EQ(
        (Entries{{"KRV_TAG_LOCALE", "JA_JP"}, {"e", "\xA4\xA2"}, {"r", "\xA4\xA2 \xA4\xA4,x"}}),
        r.entries);
}

} // namespace
