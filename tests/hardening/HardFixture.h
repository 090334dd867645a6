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

#include "support/CgiFixture.h"

namespace zrdkhard {

using zrdktest::CgiRun;
using zrdktest::countOf;
using zrdktest::Fields;
using zrdktest::hiddenInputs;
using zrdktest::kHeader;
using zrdktest::kNlv;
using zrdktest::removeField;
using zrdktest::setField;
using zrdktest::shown;
using zrdktest::unescapeHtml;

// True for the fallback markup written when no error template can be read.
bool isFallbackPage(const std::string& body);
// Tag and attribute names of a page ("<tag", "tag@attr"), in a sorted set.
std::vector<std::string> markupNames(const std::string& body);

class HardFixture : public zrdktest::CgiFixture {
protected:
    // Besides root: alice, bob and mallory (group "krvusers"), the groups
    // "sales" (alice) and "engineering" (bob); station 127.0.0.1 "WEB".
    HardFixture();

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
