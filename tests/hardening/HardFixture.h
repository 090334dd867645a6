// Hostile-input fixture: the built zrdkmpgt with the real templates, control
// files and demo preference tree of this build, copied into a fresh
// installation root (KROVANE_ROOT), the demo users and groups through
// nss_wrapper, and checks that every page is well formed.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/TestSupport.h"

namespace zrdkhard {

using zrdktest::Fields;
using zrdktest::removeField;
using zrdktest::setField;

inline const std::string kHeader = "PRAGMA: NO-CACHE\nCONTENT-TYPE:TEXT/HTML\n\n";
inline const std::string kNlv = "/usr/krovane/html/EN_US";

struct CgiRun {
    int exitStatus = -1;
    int signal = 0;
    std::string out;
    std::string err;
    std::string body() const;
    int headerCount() const;
};

// Hidden inputs of a page (name, value as written) in page order.
Fields hiddenInputs(const std::string& page);
// Undoes one level of HTML escaping (&lt; &gt; &amp; &quot; &#NN; &#xNN;).
std::string unescapeHtml(const std::string& s);
// True for the fallback markup written when no error template can be read.
bool isFallbackPage(const std::string& body);
// Tag and attribute names of a page ("<tag", "tag@attr"), in a sorted set.
std::vector<std::string> markupNames(const std::string& body);
// Printable form of a value for failure messages (bounded length).
std::string shown(const std::string& s);

class HardFixture : public ::testing::Test {
protected:
    HardFixture();

    const std::string& root() const { return root_.path(); }
    // Installation path ("/usr/krovane/x") to its real path.
    std::string path(const std::string& installPath) const;

    // The hidden variables a start page gives `user`, plus KRV_TAG_VERIFY.
    Fields form(const std::string& user, bool admin, const std::string& client,
                const std::string& scope, const std::string& object = "",
                const std::string& verify = "NO") const;

    // CGI environment of the runs (REMOTE_USER etc.); CONTENT_LENGTH is set
    // from the body unless present here.
    std::map<std::string, std::string> cgiEnv;
    // Complete environment of the program for a body.
    std::map<std::string, std::string> programEnv(const std::string& body) const;

    CgiRun run(const Fields& f) { return runBody(zrdktest::formBody(f)); }
    CgiRun runBody(const std::string& body);
    // As runBody, with no CONTENT_LENGTH in the environment at all.
    CgiRun runWithoutLength(const std::string& body);
    // Runs under strace -f -y, writing the trace of `calls` to traceFile.
    CgiRun runTraced(const std::string& body, const std::string& calls,
                     const std::string& traceFile);
    // Calls of runTraced that open or change files (pass as `calls`); fileCalls
    // adds the calls that only ask about a file.
    static const char* changeCalls();
    static const char* fileCalls();
    // Asserts on a trace of runTraced that every path named or reached (relative
    // names joined to their directory descriptor's path) lies in the tree, or is
    // a system file any run reads, and that no call made, removed, renamed,
    // linked, chowned or chmodded anything, nor opened a file for creation.
    void checkTraceStaysInTree(const std::string& traceFile, const std::string& what);
    // Runs program (zrdkmpgt when empty) in a private mount namespace whose
    // /dev is devDir (holding a "log" socket).
    CgiRun runWithDev(const std::string& body, const std::string& devDir,
                      const std::string& program = std::string());

    // Asserts the common properties of every response: no signal, exit 0 with
    // a preference page or 255 with an error page, one header, no NUL, and
    // a page that tidy parses without errors. Returns false on failure.
    bool checkResponse(const CgiRun& r, int wantExit, const std::string& what);
    // Pages of the same templates without hostile values: a preference
    // page and the error pages the slots lead to.
    std::vector<std::string> baselinePages();
    // Asserts that the page has only tag and attribute names that the
    // baselines have: a value never adds markup or attributes.
    void checkMarkup(const CgiRun& r, const std::vector<std::string>& baselines,
                     const std::string& what);
    // Asserts that payload never reaches the page raw when it holds markup or
    // quotes: it occurs no more often than in the template-made baselines.
    void checkNoRawPayload(const CgiRun& r, const std::string& payload,
                           const std::vector<std::string>& baselines, const std::string& what);

    zrdktest::NssDb nss_;

private:
    zrdktest::TempDir root_;
};

// Runs the programs with a /dev of their own whose "log" is a datagram socket of
// the test, so their syslog records reach it and nothing else. Skips where no
// private mount namespace can be made.
class SyslogFixture : public HardFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // The records received since the last call.
    std::vector<std::string> records();

    zrdktest::TempDir dev_{"/tmp"}; // holds a socket: a short path
    int sock_ = -1;
};

// Hostile values, with a label. `fileSafe` rows can be a file name.
struct Payload {
    std::string label;
    std::string value;
};
const std::vector<Payload>& payloads();
bool fileNameSafe(const std::string& v);

} // namespace zrdkhard
