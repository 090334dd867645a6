// Installation tree, users and CGI runs of the built programs; page parsing.
#include "support/CgiFixture.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>

namespace zrdktest {

namespace {
// Installation prefix that path() rewrites onto root(); it matches only when followed by nothing
// or by '/'.
const std::string kInstall = "/usr/krovane";

} // namespace

// Each search restarts one byte after the last hit, so overlapping matches count: "aaa" holds "aa"
// twice.
size_t countOf(const std::string& hay, const std::string& needle) {
    size_t n = 0;
    for (size_t p = hay.find(needle); p != std::string::npos; p = hay.find(needle, p + 1))
        ++n;
    return n;
}

// Counts every occurrence of the header bytes anywhere in out, so a value above 1 shows that they
// appear again after the leading header.
int CgiRun::headerCount() const {
    return static_cast<int>(countOf(out, kHeader));
}

// Strips exactly one leading header; output that is shorter or begins otherwise is returned
// unchanged, so a test can still inspect it.
std::string CgiRun::body() const {
    return out.compare(0, kHeader.size(), kHeader) == 0 ? out.substr(kHeader.size()) : out;
}

Fields hiddenInputs(const std::string& page) {
    // The markers must match byte for byte; kEnd demands the closing quote, '>' and a line feed,
    // which is what tells the program's own inputs from those written differently.
    static const std::string kStart = "<INPUT TYPE=\"HIDDEN\" NAME=\"";
    static const std::string kValue = "\" VALUE=\"";
    static const std::string kEnd = "\">\n";
    Fields out;
    // The next search starts one byte past the current match, so inputs come out in page order.
    for (size_t pos = page.find(kStart); pos != std::string::npos;
         pos = page.find(kStart, pos + 1)) {
        const size_t nameStart = pos + kStart.size();
        const size_t nameEnd = page.find('"', nameStart);
        // A name with no closing quote, or one not followed directly by the value marker, ends
        // parsing; that input and every later one are dropped.
        if (nameEnd == std::string::npos || page.compare(nameEnd, kValue.size(), kValue) != 0)
            break;
        const size_t valueStart = nameEnd + kValue.size();
        const size_t valueEnd = page.find('"', valueStart);
        // The value ends at the next quote, so a value holding a quote breaks the end check and
        // stops parsing here.
        if (valueEnd == std::string::npos || page.compare(valueEnd, kEnd.size(), kEnd) != 0)
            break;
        out.emplace_back(page.substr(nameStart, nameEnd - nameStart),
                         page.substr(valueStart, valueEnd - valueStart));
    }
    return out;
}

// Decodes one level only: "&amp;lt;" becomes "&lt;". Entities other than the four named and the
// numeric ones, such as "&nbsp;", are copied unchanged.
std::string unescapeHtml(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '&') {
            out += s[i];
            continue;
        }
        size_t semi = s.find(';', i);
        // An '&' with no ';' after it, or with the ';' more than 10 bytes on, is copied as a plain
        // byte and scanning resumes at the next byte.
        if (semi == std::string::npos || semi - i > 10) {
            out += s[i];
            continue;
        }
        std::string ent = s.substr(i + 1, semi - i - 1);
        if (ent == "lt")
            out += '<';
        else if (ent == "gt")
            out += '>';
        else if (ent == "amp")
            out += '&';
        else if (ent == "quot")
            out += '"';
        else if (ent.size() > 1 && ent[0] == '#') {
            // An x or X after '#' selects hex: "&#x41;" parses "41" in base 16 to 65, and "&#65;"
            // parses 65 in base 10; either way the number is stored as a single char.
            long c = ent[1] == 'x' || ent[1] == 'X' ? std::strtol(ent.c_str() + 2, nullptr, 16)
                                                    : std::strtol(ent.c_str() + 1, nullptr, 10);
            out += static_cast<char>(c);
        } else {
            // For an unknown entity only the '&' is copied here; the rest of its text is copied
            // byte by byte on later passes.
            out += s[i];
            continue;
        }
        // Moves to the ';', so the loop's ++i resumes after the entity.
        i = semi;
    }
    return out;
}

// Keeps at most the first 80 bytes and writes bytes outside 0x20..0x7e as \xNN (a line feed
// becomes "\x0a"); longer input ends with "...(N bytes)", N being the full size.
std::string shown(const std::string& s) {
    std::string out;
    for (unsigned char c : s.substr(0, 80)) {
        if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02x", c);
            out += b;
        }
    }
    if (s.size() > 80)
        out += "...(" + std::to_string(s.size()) + " bytes)";
    return out;
}

// Replaces cgiEnv wholesale; SERVER_NAME and HTTP_HOST both take serverName, and server_ keeps it
// for KRV_TAG_SERVER in validHidden.
CgiFixture::CgiFixture(const std::string& remoteUser, const std::string& serverName)
    : server_(serverName) {
    nss_.addUser("root", 0, 0, "/root");
    nss_.addGroup("root", 0);
    cgiEnv = {{"REQUEST_METHOD", "POST"},  {"AUTH_TYPE", "Basic"}, {"REMOTE_USER", remoteUser},
              {"SERVER_NAME", serverName}, {"SERVER_PORT", "80"},  {"HTTP_HOST", serverName}};
}

// "/usr/krovane/html/a" gives root()+"/html/a" and "/usr/krovane" gives root(); "/usr/krovanex"
// and "data/x" do not match and become root()+"/"+installPath.
std::string CgiFixture::path(const std::string& installPath) const {
    if (installPath.compare(0, kInstall.size(), kInstall) == 0 &&
        (installPath.size() == kInstall.size() || installPath[kInstall.size()] == '/'))
        return root() + installPath.substr(kInstall.size());
    return root() + "/" + installPath;
}

void CgiFixture::writeRaw(const std::string& installPath, const std::string& bytes) {
    // A failed ASSERT_TRUE returns from this helper only, so the calling test records the failure
    // but keeps running; the message names the installation path.
    ASSERT_TRUE(writeFile(path(installPath), bytes)) << installPath;
}

void CgiFixture::writeUcs2(const std::string& installPath, const std::string& utf8) {
    ASSERT_TRUE(writeUcs2File(path(installPath), utf8)) << installPath;
}

// The default kNlv starts with the installation prefix, so the file lands under root()/html/EN_US.
void CgiFixture::writeTemplate(const std::string& fileName, const std::string& utf8,
                               const std::string& nlv) {
    writeUcs2(nlv + "/" + fileName, utf8);
}

// lstat is used, so a dangling symbolic link counts as existing.
bool CgiFixture::exists(const std::string& realPath) {
    struct stat st;
    return lstat(realPath.c_str(), &st) == 0;
}

void CgiFixture::addUser(const std::string& name, unsigned uid, unsigned gid,
                         const std::string& home) {
    nss_.addUser(name, uid, gid, home);
    // Only marks the database; the files are rewritten by the next programEnv, so several adds
    // cost one write.
    nssDirty_ = true;
}

void CgiFixture::addGroup(const std::string& name, unsigned gid,
                          const std::vector<std::string>& members) {
    nss_.addGroup(name, gid, members);
    nssDirty_ = true;
}

// The order of the pairs is the body order; the scope's object field comes last, and scopes other
// than USER, GROUP and TERM add none. USER with an empty object names the user.
Fields CgiFixture::validHidden(const std::string& user, bool admin, const std::string& client,
                               const std::string& scope, const std::string& object) const {
    Fields f = {{"KRV_TAG_KRVUSER", user},   {"KRV_TAG_KRVIPADDR", ipAddr},
                {"KRV_TAG_KRVTERM", "NO"},   {"KRV_TAG_KRVADMIN", admin ? "YES" : "NO"},
                {"KRV_TAG_KEY", key},        {"KRV_TAG_NLV", kNlv},
                {"KRV_TAG_LOCALE", "EN_US"}, {"KRV_TAG_SERVER", server_},
                {"KRV_TAG_SCOPE", scope},    {"KRV_TAG_CLIENT", client}};
    if (scope == "USER")
        f.emplace_back("KRV_TAG_USER", object.empty() ? user : object);
    else if (scope == "GROUP")
        f.emplace_back("KRV_TAG_GROUP", object);
    else if (scope == "TERM")
        f.emplace_back("KRV_TAG_TERM", object);
    return f;
}

Fields CgiFixture::request(const std::string& user, bool admin, const std::string& client,
                           const std::string& scope, const std::string& object,
                           const std::string& verify) const {
    // KRV_TAG_VERIFY is appended after all hidden fields, so it is the last pair of the body.
    Fields f = validHidden(user, admin, client, scope, object);
    f.emplace_back("KRV_TAG_VERIFY", verify);
    return f;
}

std::map<std::string, std::string> CgiFixture::programEnv(const std::string& body) {
    // nssDirty_ starts true, so the first run always writes the files; later runs write only after
    // an add.
    if (nssDirty_) {
        nss_.write();
        nssDirty_ = false;
    }
    std::map<std::string, std::string> env = nss_.env();
    // These are set after nss_.env() and before cgiEnv is copied, so a cgiEnv entry of the same
    // name overrides any of them.
    env["KROVANE_ROOT"] = root();
    env["NLSPATH"] = binaryDir() + "/data/msg/EN_US/%N";
    env["LANG"] = "C";
    // A CONTENT_LENGTH given in cgiEnv is kept even when it disagrees with the body; otherwise it
    // is the body's byte count, "A=1" giving "3".
    if (!cgiEnv.count("CONTENT_LENGTH"))
        env["CONTENT_LENGTH"] = std::to_string(body.size());
    for (const auto& [k, v] : cgiEnv)
        env[k] = v;
    return env;
}

CgiRun CgiFixture::runBody(const std::string& body) {
    std::map<std::string, std::string> env = programEnv(body);
    return CgiRun(runProcess(command.empty() ? std::vector<std::string>{programPath()} : command,
                            env, body));
}

CgiRun CgiFixture::runAs(const std::string& user, const Fields& form) {
    // The change stays in cgiEnv, so later runs of this fixture also use this REMOTE_USER.
    cgiEnv["REMOTE_USER"] = user;
    return run(form);
}

CgiRun CgiFixture::runWithoutLength(const std::string& body) {
    std::map<std::string, std::string> env = programEnv(body);
    // Erased after programEnv, so neither the computed nor a cgiEnv value survives; this run uses
    // programPath() and ignores command.
    env.erase("CONTENT_LENGTH");
    return CgiRun(runProcess({programPath()}, env, body));
}

CgiRun CgiFixture::runWithDev(const std::string& body, const std::string& devDir,
                              const std::string& program) {
    std::map<std::string, std::string> env = programEnv(body);
    // The preload moves to KRV_PRELOAD so unshare, sh and mount run without it; the script
    // restores it only for the program through exec env. "sh" is $0, devDir $1 and the program $2,
    // and the bind mount over /dev stays inside the new mount namespace.
    env["KRV_PRELOAD"] = env["LD_PRELOAD"];
    env.erase("LD_PRELOAD");
    return CgiRun(runProcess(
        {"/usr/bin/unshare", "--mount", "--propagation", "private", "/bin/sh", "-c",
         "mount --bind \"$1\" /dev && exec env LD_PRELOAD=\"$KRV_PRELOAD\" \"$2\"", "sh", devDir,
         program.empty() ? programPath() : program},
        env, body));
}

} // namespace zrdktest
