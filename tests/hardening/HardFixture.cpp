// Installation tree, runs and page checks of the hostile-input tests.
#include "HardFixture.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <set>
#include <sstream>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zrdkhard {

// Registers the demo users and groups, then copies this build's templates, control files and demo
// preference tree into the fresh root with cp -a. A failed copy is recorded as a test failure but
// does not stop the constructor, so later checks then see a tree with missing parts.
HardFixture::HardFixture() : CgiFixture("alice", "127.0.0.1") {
    ipAddr = "127.0.0.1";
    key = "WEB";
    addUser("alice", 1001, 1000);
    addUser("bob", 1002, 1000);
    // A user whose preference directory is a symbolic link out of the tree.
    addUser("mallory", 1003, 1000);
    addGroup("krvusers", 1000, {"alice", "bob", "mallory"});
    addGroup("sales", 1001, {"alice"});
    addGroup("engineering", 1002, {"bob"});
    // The real data of this build: templates, control files, demo preferences.
    const std::string data = zrdktest::binaryDir() + "/data";
    // Making html also makes /usr/krovane. The two copies that follow land directly under
    // /usr/krovane, and cp needs the parent of each target to exist.
    zrdktest::makeDirs(path("/usr/krovane/html"));
    for (const auto& [from, to] : std::vector<std::pair<std::string, std::string>>{
             {data + "/templates/EN_US", path("/usr/krovane/html/EN_US")},
             {data + "/prefs/tree/SysDef", path("/usr/krovane/SysDef")},
             {data + "/prefs/tree/krv", path("/usr/krovane/krv")}}) {
        // cp -a keeps modes and symbolic links, so the copied tree matches the build's data rather
        // than the test user's umask.
        zrdktest::ProcessResult p = zrdktest::runProcess({"/bin/cp", "-a", from, to}, {});
        EXPECT_EQ(p.exitStatus, 0) << "cp " << from << ": " << p.err;
    }
}

CgiRun HardFixture::runTraced(const std::string& body, const std::string& calls,
                              const std::string& traceFile) {
    // The environment is built exactly as for an untraced run. The only changes are where
    // LD_PRELOAD goes and the leak option.
    std::map<std::string, std::string> env = programEnv(body);
    // Only the traced program gets the preloads, not strace itself.
    std::string preload = env["LD_PRELOAD"];
    env.erase("LD_PRELOAD");
    // The leak checker cannot run under ptrace; everything else still reports.
    const char* asan = std::getenv("ASAN_OPTIONS");
    // Appends to the caller's options rather than replacing them. Unset or empty gives
    // "detect_leaks=0"; "abort_on_error=1" gives "abort_on_error=1:detect_leaks=0".
    env["ASAN_OPTIONS"] =
        std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
    // -f follows child processes. -y prints the path of every descriptor in angle brackets, which
    // checkTraceStaysInTree depends on. -qq drops attach and exit notes, -E hands LD_PRELOAD to
    // the traced program only, and -o keeps the trace out of the page output.
    return CgiRun(
        zrdktest::runProcess({"/usr/bin/strace", "-f", "-y", "-qq", "-E", "LD_PRELOAD=" + preload,
                              "-e", "trace=" + calls, "-o", traceFile, zrdktest::programPath()},
                             env, body));
}

namespace {

// System files every run may open: libraries, locales, the catalog of this
// build, nss_wrapper's databases and /proc, /dev entries of the process.
bool systemPath(const std::string& p, const std::string& nssDir) {
    // Matched as plain prefixes, so "/lib/x86_64-linux-gnu/libc.so.6" passes through "/lib/". Any
    // path under /proc, /dev or /sys passes.
    static const char* prefixes[] = {"/etc/ld.so.",
                                     "/lib/",
                                     "/lib64/",
                                     "/usr/lib/",
                                     "/usr/lib64/",
                                     "/usr/share/locale/",
                                     "/usr/share/zoneinfo/",
                                     "/usr/share/i18n/",
                                     "/etc/localtime",
                                     "/etc/nsswitch.conf",
                                     "/proc/",
                                     "/dev/",
                                     "/sys/"};
    for (const char* pre : prefixes)
        if (p.compare(0, std::strlen(pre), pre) == 0)
            return true;
    // The message catalog of this build and the nss_wrapper directory are outside the root but
    // read by every run. nssDir arrives ending in '/', so a sibling directory with a longer name
    // does not match.
    const std::string cat = zrdktest::binaryDir() + "/data/msg/";
    return p.compare(0, cat.size(), cat) == 0 || p.compare(0, nssDir.size(), nssDir) == 0;
}

bool changesFiles(const std::string& fn) {
    // open and openat are deliberately absent: an open only changes files when it carries O_CREAT,
    // which the caller checks on the whole line.
    static const char* calls[] = {"mkdir",    "mkdirat", "rename", "renameat", "renameat2",
                                  "link",     "linkat",  "symlink", "symlinkat", "unlink",
                                  "unlinkat", "chown",   "fchown", "lchown",  "fchownat",
                                  "chmod",    "fchmod",  "fchmodat", "creat"};
    for (const char* c : calls)
        if (fn == c)
            return true;
    return false;
}

} // namespace

const char* HardFixture::changeCalls() {
    // These are the calls that can name or change a path. It is enough to prove that nothing was
    // created, removed, renamed, linked or had its owner or mode changed.
    return "open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,link,linkat,symlink,"
           "symlinkat,unlink,unlinkat,chown,fchown,lchown,fchownat,chmod,fchmod,fchmodat";
}

const char* HardFixture::fileCalls() {
    // Adds the stat and access family, so a path the program only probes must also lie in the tree
    // or be a system file.
    return "open,openat,creat,mkdir,mkdirat,rename,renameat,renameat2,link,linkat,symlink,"
           "symlinkat,unlink,unlinkat,chown,fchown,lchown,fchownat,chmod,fchmod,fchmodat,"
           "newfstatat,stat,lstat,statx,access,faccessat,faccessat2";
}

void HardFixture::checkTraceStaysInTree(const std::string& traceFile, const std::string& what) {
    const std::string tree = root();
    // Keeps the passwd file's directory with its trailing slash: "/tmp/n/passwd" gives "/tmp/n/".
    const std::string nssDir = nss().passwdPath().substr(0, nss().passwdPath().rfind('/') + 1);
    auto inTree = [&tree](const std::string& p) {
        // Requiring the '/' after the root keeps "/tmp/rootX" from counting as inside "/tmp/root".
        return p == tree || p.compare(0, tree.size() + 1, tree + "/") == 0;
    };
    // Groups: 1 call name, 2 path of the directory descriptor, 3 quoted path, 4 result, 5 path of
    // a returned descriptor. For example, 12 openat(AT_FDCWD</r>, "a/b", O_RDONLY) = 3</r/a/b>
    // gives openat, /r, a/b, 3, /r/a/b. For stat("/x", ...), group 2 is empty.
    std::istringstream lines(zrdktest::readFile(traceFile));
    // pid call([fd<dir>, ]["path"], ...) = result[<resolved>]
    const std::regex call(R"(^\d+\s+(\w+)\((?:(?:AT_FDCWD|\d+)(?:<([^>]*)>)?(?:, |\)))?)"
                          R"((?:\"([^\"]*)\")?.*= (-?\d+)(?:<([^>]*)>)?)");
    std::string line;
    int calls = 0;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (!std::regex_search(line, m, call))
            continue;
        const std::string fn = m[1], dir = m[2], name = m[3], resolved = m[5];
        // Chooses the path the call really acted on. An absolute name stands as it is. A relative
        // one is joined to its descriptor's path: /r plus a/b gives /r/a/b. With no quoted name,
        // the descriptor itself is the subject.
        std::string p = name;
        if (name.empty())
            p = dir;
        else if (name[0] != '/' && !dir.empty())
            p = dir + "/" + name;
        if (p.empty() || p[0] != '/')
            continue; // a pipe or socket descriptor asked about itself
        // Only lines with an absolute path are counted, so an unparsable trace ends with zero
        // calls.
        ++calls;
        // Failed calls are still checked for where they point, since even a refused probe outside
        // the tree is reported.
        const bool ok = m[4] != "-1";
        const std::string shownLine = line.substr(0, 300);
        const bool creates =
            fn.compare(0, 4, "open") == 0 && line.find("O_CREAT") != std::string::npos;
        // A changing call passes only if it failed. A mkdir returning -1 is fine; one returning 0
        // fails the test.
        if (changesFiles(fn) || creates) {
            EXPECT_FALSE(ok) << what << ": file system changed: " << shownLine;
        }
        if (!inTree(p)) {
            EXPECT_TRUE(systemPath(p, nssDir)) << what << ": outside the tree: " << shownLine;
        }
        // Only a successful call that returned a descriptor has a resolved path. This catches a
        // name inside the tree that a link carries outside.
        if (ok && !resolved.empty() && !inTree(resolved)) {
            EXPECT_TRUE(systemPath(resolved, nssDir))
                << what << ": resolves outside the tree: " << shownLine;
        }
    }
    EXPECT_GT(calls, 0) << "empty trace";
}

bool HardFixture::checkResponse(const CgiRun& r, int wantExit, const std::string& what) {
    // fail records every problem rather than stopping at the first, and the caller uses the result
    // to skip checks that would only repeat the failure.
    bool ok = true;
    auto fail = [&](const std::string& m) {
        ADD_FAILURE() << what << ": " << m;
        ok = false;
    };
    if (r.signal != 0)
        fail("killed by signal " + std::to_string(r.signal));
    // 0 and 255 are the only acceptable statuses at all. A negative wantExit skips the exact
    // match, as slots whose outcome depends on the value need.
    if (r.exitStatus != 0 && r.exitStatus != 255)
        fail("exit status " + std::to_string(r.exitStatus) + "; stderr: " + shown(r.err));
    if (wantExit >= 0 && r.exitStatus != wantExit)
        fail("exit status " + std::to_string(r.exitStatus) + ", want " + std::to_string(wantExit) +
             "; page: " + shown(r.body().substr(0, 4000)));
    // The output must start with the header, and only one header may appear, so a value cannot
    // inject a second one.
    if (r.out.compare(0, kHeader.size(), kHeader) != 0 || r.headerCount() != 1)
        fail("not exactly one header at the start");
    const std::string body = r.body();
    if (body.find('\0') != std::string::npos)
        fail("NUL byte in the page");
    // Error pages are recognised by their message ids, which all begin with KRV7 (KRV7002, KRV7034
    // and so on).
    const bool errorPage = body.find("KRV7") != std::string::npos;
    if (r.exitStatus == 255 && !errorPage)
        fail("exit 255 without an error page");
    if (r.exitStatus == 0 && errorPage)
        fail("exit 0 with an error page");
    // Both cases are accepted because the fallback page writes its markup in upper case.
    if (body.find("</html>") == std::string::npos && body.find("</HTML>") == std::string::npos)
        fail("page is not complete");
    // tidy: 0 clean, 1 warnings, 2 errors.
    zrdktest::TempDir dir;
    // tidy reads the page from a file in a temporary directory. -e reports only, without writing
    // output, and -raw leaves bytes above 127 as they are.
    const std::string file = dir / "page.html";
    zrdktest::writeFile(file, body);
    zrdktest::ProcessResult t =
        zrdktest::runProcess({"/usr/bin/tidy", "-q", "-e", "-raw", file}, {});
    // Status 2 means tidy found errors. Warnings (status 1) are tolerated.
    if (t.exitStatus != 0 && t.exitStatus != 1)
        fail("tidy status " + std::to_string(t.exitStatus) + ": " + t.err.substr(0, 2000) +
             t.out.substr(0, 200));
    return ok;
}

std::vector<std::string> HardFixture::baselinePages() {
    // The root runs below change REMOTE_USER. Restoring the copy keeps later runs in the same test
    // signed on as before.
    const auto saved = cgiEnv;
    std::vector<std::string> pages;
    pages.push_back(run(request("alice", false, "KR5250", "USER")).body());
    Fields bad = request("alice", false, "KR5250", "USER");
    // bad keeps scope BAD when the user is changed below, so the third page comes from a request
    // with two wrong fields.
    setField(bad, "KRV_TAG_SCOPE", "BAD");
    pages.push_back(run(bad).body()); // KRV7002
    setField(bad, "KRV_TAG_KRVUSER", "bob");
    pages.push_back(run(bad).body()); // KRV7005
    cgiEnv["REMOTE_USER"] = "root";
    pages.push_back(run(request("root", true, "KR5250", "USER", "ghost")).body());  // KRV7034
    pages.push_back(run(request("root", true, "KR5250", "GROUP", "ghost")).body()); // KRV7039
    cgiEnv = saved;
    return pages;
}

void HardFixture::checkNoRawPayload(const CgiRun& r, const std::string& payload,
                                    const std::vector<std::string>& baselines,
                                    const std::string& what) {
    // Quotes are plain text outside tags (checkMarkup covers tags); an
    // escaped '&' contains the raw one, so markup characters decide.
    if (payload.size() < 2 || payload.find_first_of("<>") == std::string::npos)
        return;
    // The allowance is the largest count found in any single baseline. If one baseline holds "<b>"
    // twice and the others none, the page may hold "<b>" at most twice.
    size_t most = 0;
    for (const std::string& b : baselines)
        most = std::max(most, countOf(b, payload));
    EXPECT_LE(countOf(r.body(), payload), most) << what << ": payload reached the page raw";
}

bool isFallbackPage(const std::string& body) {
    // The test is case-sensitive: only a page beginning with upper-case "<HTML>" and holding no
    // "<INPUT" counts.
    return body.compare(0, 6, "<HTML>") == 0 && body.find("<INPUT") == std::string::npos;
}

std::vector<std::string> markupNames(const std::string& body) {
    std::set<std::string> names;
    // Names are lowered, so "<INPUT" and "<input" are the same name.
    auto lower = [](std::string t) {
        for (char& c : t)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return t;
    };
    auto nameChar = [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_' || c == ':';
    };
    size_t i = 0;
    // Closing tags give the same name as opening ones: "</FORM>" and "<form>" both yield "<form".
    while ((i = body.find('<', i)) != std::string::npos) {
        // A comment is skipped whole, so markup inside it adds no names. An unclosed "<!--" ends
        // the scan.
        if (body.compare(i, 4, "<!--") == 0) {
            size_t end = body.find("-->", i + 4);
            i = end == std::string::npos ? body.size() : end + 3;
            continue;
        }
        size_t j = i + 1;
        if (j < body.size() && body[j] == '/')
            ++j;
        size_t start = j;
        while (j < body.size() && nameChar(body[j]))
            ++j;
        // A '<' not followed by a name character, as in "a < b" or "<=", is text. The scan moves
        // on by one byte.
        if (j == start) {
            ++i;
            continue;
        }
        // For <INPUT TYPE="HIDDEN" NAME=x>, the names recorded are "<input", "input@type" and
        // "input@name".
        const std::string tag = lower(body.substr(start, j - start));
        names.insert("<" + tag);
        // Attributes up to the closing '>', honouring quoted values.
        while (j < body.size() && body[j] != '>') {
            // Skipping '/' keeps a self-closing "<br/>" from yielding an attribute named "/".
            if (std::isspace(static_cast<unsigned char>(body[j])) || body[j] == '/') {
                ++j;
                continue;
            }
            size_t a = j;
            while (j < body.size() && !std::isspace(static_cast<unsigned char>(body[j])) &&
                   body[j] != '=' && body[j] != '>')
                ++j;
            names.insert(tag + "@" + lower(body.substr(a, j - a)));
            if (j < body.size() && body[j] == '=') {
                ++j;
                if (j < body.size() && (body[j] == '"' || body[j] == '\'')) {
                    // A quoted value runs to the next quote of the same kind, so '>' inside it
                    // does not end the tag. An unclosed quote takes the rest of the body.
                    size_t close = body.find(body[j], j + 1);
                    j = close == std::string::npos ? body.size() : close + 1;
                } else {
                    while (j < body.size() && !std::isspace(static_cast<unsigned char>(body[j])) &&
                           body[j] != '>')
                        ++j;
                }
            }
        }
        i = j;
    }
    return {names.begin(), names.end()};
}

void HardFixture::checkMarkup(const CgiRun& r, const std::vector<std::string>& baselines,
                              const std::string& what) {
    // Any name found in any baseline is allowed. A payload that produces <img src=x> fails on
    // "<img" and "img@src".
    std::set<std::string> known;
    for (const std::string& b : baselines)
        for (const std::string& n : markupNames(b))
            known.insert(n);
    const std::string body = r.body();
    if (isFallbackPage(body)) {
        // The fallback page's own markup is not in the baselines, so its two tag names are allowed
        // only when the page is that fallback.
        known.insert("<html");
        known.insert("<p");
    }
    for (const std::string& n : markupNames(body))
        EXPECT_TRUE(known.count(n)) << what << ": markup not made by the templates: " << shown(n);
}

bool fileNameSafe(const std::string& v) {
    // Rejects "..", "../../etc/passwd" (slash), the NUL rows and the megabyte rows. Below 200
    // bytes, the name with ".advanced" added stays under 210 bytes.
    return !v.empty() && v != "." && v != ".." && v.size() < 200 &&
           v.find('/') == std::string::npos && v.find('\0') == std::string::npos;
}

const std::vector<Payload>& payloads() {
    // The table is built once, on the first call, and every later call returns the same vector.
    static const std::vector<Payload> rows = [] {
        std::vector<Payload> p = {
            {"script", "<script>alert(1)</script>"},
            {"script without slash", "<script>alert(1)<\\script>"},
            {"double quote breakout", "\"><b>x</b>"},
            {"double quote breakout, no slash", "\"><img src=x onerror=alert(1)>"},
            {"single quote breakout", "'><img src=x onerror=alert(1)>"},
            {"event attribute in double quotes", "\" onmouseover=\"alert(1)"},
            {"event attribute in single quotes", "' onmouseover='alert(1)"},
            {"bare tag", "<b>"},
            {"closing markup", "</select></form></table></html>"},
            {"lone less-than", "<"},
            {"lone greater-than", ">"},
            {"lone double quote", "\""},
            {"lone single quote", "'"},
            {"both quotes", "\"'\"'"},
            {"comment open", "<!--"},
            {"comment close", "-->"},
            {"conditional comment", "<!--[if IE]><b><![endif]-->"},
            {"CDATA", "<![CDATA[<b>]]>"},
            {"processing instruction", "<?php echo 1 ?>"},
            // Template tokens inside values are data, never replaced.
            {"hidden token", "<!--\"KRV_SUB_HIDDEN\"-->"},
            {"server token", "\"KRV_SUB_SERVER\""},
            {"resource token", "KRV_SUB_KR5250*HostName"},
            {"list variable", "\"ZZZ_COLORMAPPATH_VALUE\""},
            {"repeat begin", "<!--\"KRV_SUB_RBEGIN\"-->"},
            {"stop token", "<!--\"KRV_SUB_STOP\"-->"},
            {"named entities", "&lt;b&gt;"},
            {"quote entity", "&quot;"},
            {"numeric entities", "&#34;&#x22;&#39;&#60;"},
            {"double escaped", "&amp;amp;"},
            {"lone ampersand", "&"},
            {"ampersand pair", "a&b=c&KRV_TAG_KRVADMIN=YES"},
            {"percent text", "%3Cb%3E%22"},
            {"percent zero text", "%00"},
            {"format conversions", "%s%n%x%p%%"},
            {"positional conversions", "%1$s%2$n%99$s"},
            {"backslashes", "\\\"\\'\\<"},
            // The break pairs of catalog texts must not come from a value.
            {"message break pairs", "&P&N&B<"},
            {"javascript URL", "javascript:alert(1)"},
            {"hidden input", "<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_KRVADMIN\" VALUE=\"YES\">"},
            {"NUL inside", std::string("a\0<b>", 5)},
            {"NUL alone", std::string(1, '\0')},
            {"CR", "a\rb<"},
            {"LF", "a\nb<"},
            {"CRLF header injection", "x\r\nContent-Type: text/plain\r\n\r\n<b>"},
            {"tab vertical tab form feed", "\t\v\f<"},
            {"C0 controls", std::string("\x01\x02\x1b[31m\x1f\x7f", 8)},
            {"C1 controls", "\x80\x85\x9b\x9f"},
            {"invalid UTF-8", "\xff\xfe<b>"},
            {"overlong less-than", "\xc0\xbc"
                                   "b\xc0\xbe"},
            {"overlong three bytes", "\xe0\x80\xbc"},
            {"truncated UTF-8", "x\xe3\x81"},
            {"lone continuation bytes", "\x80\x80\xbf"},
            {"Japanese UTF-8", "\xe6\x97\xa5\xe6\x9c\xac<\xe8\xaa\x9e>"},
            // A double-byte lead byte right before markup must not swallow it.
            {"EUC lead byte before markup", "\xa4<b>\xa4\""},
            {"Shift-JIS lead byte before quote", "\x82\"\x82<"},
            {"EUC single-shift before markup", "\x8e>\x8f<"},
            {"lead byte at the end", "abc\xa4"},
            {"UTF-8 byte order mark", "\xef\xbb\xbf<b>"},
            {"UCS-2 byte order mark", "\xfe\xff<"},
            {"line separator", "\xe2\x80\xa8<\xe2\x80\xa9"},
            {"no-break space", "\xc2\xa0\xc2\xa0"},
            {"plus and equals", "a+b=c"},
            {"blanks", "   "},
            {"dot dot", ".."},
            {"parent path", "../../etc/passwd"},
            {"field text", "KRV_TAG_KRVUSER=root"},
            {"long 65537", std::string(65537, 'x')},
            {"1 MiB of letters", std::string(1 << 20, 'A')},
            {"1 MiB of less-than", std::string(1 << 20, '<')},
            {"1 MiB of quotes", std::string(1 << 20, '"')},
        };
        return p;
    }();
    return rows;
}

void SyslogFixture::SetUp() {
    // The base SetUp runs first, so the tree exists even when the test is then skipped.
    HardFixture::SetUp();
    const std::string why = zrdktest::privateMountNamespaceUnavailable();
    if (!why.empty())
        GTEST_SKIP() << why;
    // The "log" socket and the two empty files are placed in dev_, the temporary directory the
    // programs get as their own /dev.
    sock_ = zrdktest::bindDatagramSocket(dev_ / "log");
    ASSERT_GE(sock_, 0);
    ASSERT_TRUE(zrdktest::writeFile(dev_ / "console", ""));
    ASSERT_TRUE(zrdktest::writeFile(dev_ / "null", ""));
}

void SyslogFixture::TearDown() {
    // After a skip or a failed bind, sock_ is still -1 and nothing is closed.
    if (sock_ >= 0)
        close(sock_);
    HardFixture::TearDown();
}

std::vector<std::string> SyslogFixture::records() {
    std::vector<std::string> all;
    // 64 KiB holds any datagram up to that size. A longer record would be cut to the buffer's
    // length.
    static char buf[1 << 16];
    ssize_t n;
    // MSG_DONTWAIT makes recv return -1 once the queue is empty, so the loop drains whatever has
    // arrived and never blocks.
    while ((n = recv(sock_, buf, sizeof buf, MSG_DONTWAIT)) >= 0)
        all.emplace_back(buf, static_cast<size_t>(n));
    return all;
}

} // namespace zrdkhard
