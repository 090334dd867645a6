// Fixture for runs of the built programs as CGI processes: an installation
// tree in a temporary directory (KROVANE_ROOT), users and groups through
// nss_wrapper, a CGI environment and a form body on stdin; plus the parsing
// of what a page holds. The end-to-end and the hostile-input suites build on it.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/TestSupport.h"

namespace zrdktest {

// Exact header bytes that start every response.
inline const std::string kHeader = "PRAGMA: NO-CACHE\nCONTENT-TYPE:TEXT/HTML\n\n";
// Language directory the valid hidden variables name (an installation path).
inline const std::string kNlv = "/usr/krovane/html/EN_US";

struct CgiRun {
    CgiRun() = default;
    explicit CgiRun(ProcessResult&& p)
        : exitStatus(p.exitStatus), signal(p.signal), out(std::move(p.out)),
          err(std::move(p.err)) {}
    int exitStatus = -1; // 255 after an error page
    int signal = 0;
    std::string out; // all of stdout
    std::string err;
    // Number of header blocks in out.
    int headerCount() const;
    // out without the leading header; the whole of out when it does not start with it.
    std::string body() const;
};

// The hidden inputs the program writes, in page order: name and value as
// written (entities not decoded). Each is exactly
// <INPUT TYPE="HIDDEN" NAME="name" VALUE="value"> and a line feed; the value is
// escaped, so it holds no quote. Inputs of the templates themselves (other
// spelling, no line feed) are not taken; parsing stops at a malformed one.
Fields hiddenInputs(const std::string& page);
// Undoes one level of HTML escaping (&lt; &gt; &amp; &quot; &#NN; &#xNN;).
std::string unescapeHtml(const std::string& s);
// Printable form of a value for failure messages (bounded length).
std::string shown(const std::string& s);
// Occurrences of needle in hay (overlapping ones counted).
size_t countOf(const std::string& hay, const std::string& needle);

class CgiFixture : public ::testing::Test {
protected:
    // Starts the user database with root (uid 0, group "root"), the CGI
    // environment for server() and REMOTE_USER remoteUser.
    explicit CgiFixture(const std::string& remoteUser, const std::string& serverName);

    // ---- Installation tree --------------------------------------------------
    const std::string& root() const { return root_.path(); }
    // Real path of an installation path ("/usr/krovane/x" -> root()/x); any
    // other path is taken relative to root().
    std::string path(const std::string& installPath) const;
    // Writes raw bytes at an installation path.
    void writeRaw(const std::string& installPath, const std::string& bytes);
    // Writes utf8 as a UCS-2 (big-endian, FE FF) file at an installation path.
    void writeUcs2(const std::string& installPath, const std::string& utf8);
    // A template of the language directory kNlv (or nlv), as UCS-2.
    void writeTemplate(const std::string& fileName, const std::string& utf8,
                       const std::string& nlv = kNlv);
    // True when anything exists at the real path (links not followed).
    static bool exists(const std::string& realPath);

    // ---- Users and groups (nss_wrapper) ----------------------------------
    void addUser(const std::string& name, unsigned uid, unsigned gid,
                 const std::string& home = "/");
    void addGroup(const std::string& name, unsigned gid,
                  const std::vector<std::string>& members = {});
    const NssDb& nss() const { return nss_; }

    // ---- Requests -----------------------------------------------------------
    // A complete, valid set of hidden variables for user, in the order a
    // page writes them, naming this station (ipAddr, key) and server().
    // Scope USER, TERM and GROUP name `object` (defaults to the user for
    // USER). "KRV_TAG_VERIFY" of the page layer is not included.
    Fields validHidden(const std::string& user, bool admin = false,
                       const std::string& client = "KR5250", const std::string& scope = "USER",
                       const std::string& object = "") const;
    // A request that passes every check: validHidden plus KRV_TAG_VERIFY.
    Fields request(const std::string& user, bool admin, const std::string& client,
                   const std::string& scope, const std::string& object = "",
                   const std::string& verify = "NO") const;
    const std::string& server() const { return server_; }
    std::string ipAddr = "10.1.2.3";
    std::string key = "K42";

    // CGI environment of the next runs: REQUEST_METHOD=POST, AUTH_TYPE=Basic,
    // REMOTE_USER, SERVER_NAME/SERVER_PORT/HTTP_HOST; CONTENT_LENGTH is set
    // from the body unless given here. Change or erase entries freely.
    std::map<std::string, std::string> cgiEnv;
    // Command of the next runs; empty: zrdkmpgt.
    std::vector<std::string> command;
    // Complete environment of the program for a body: cgiEnv plus
    // KROVANE_ROOT, NLSPATH, LANG and nss_wrapper.
    std::map<std::string, std::string> programEnv(const std::string& body);

    CgiRun run(const Fields& form) { return runBody(formBody(form)); }
    CgiRun runBody(const std::string& body);
    // Runs as REMOTE_USER user.
    CgiRun runAs(const std::string& user, const Fields& form);
    // As runBody, with no CONTENT_LENGTH in the environment at all.
    CgiRun runWithoutLength(const std::string& body);
    // Runs program (zrdkmpgt when empty) in a private mount namespace whose
    // /dev is devDir (holding a "log" socket).
    CgiRun runWithDev(const std::string& body, const std::string& devDir,
                      const std::string& program = std::string());

private:
    TempDir root_;
    NssDb nss_;
    bool nssDirty_ = true;
    std::string server_;
};

} // namespace zrdktest
