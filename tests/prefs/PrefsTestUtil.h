// Helpers of the preference data tests: an installation tree in a temporary
// directory, converters between UTF-8 and UCS-2, and re-running this binary under
// nss_wrapper.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "containers/KrvStringSet.h"
#include "fs/KRVFactory.h"
#include "support/TestSupport.h"
#include "support/TextBytes.h"
#include "text/KRVString.h"

namespace prefstest {

using zrdktest::kstr;
using zrdktest::str;

inline std::vector<std::string> names(const KrvStringSet& set) {
    std::vector<std::string> out;
    for (int i = 0; i < set.numberOfElements(); ++i)
        out.emplace_back(set.stringAt(i), static_cast<size_t>(set.lengthAt(i)));
    return out;
}

// A temporary installation tree: "/usr/krovane/..." paths lead into it while the
// object lives.
class InstallTree {
public:
    InstallTree() { setenv("KROVANE_ROOT", dir.path().c_str(), 1); }
    ~InstallTree() { unsetenv("KROVANE_ROOT"); }
    InstallTree(const InstallTree&) = delete;
    InstallTree& operator=(const InstallTree&) = delete;
    // Host path of an installation path ("/usr/krovane/x" -> <tmp>/x).
    std::string host(const std::string& installPath) const {
        return dir.path() + installPath.substr(std::string("/usr/krovane").size());
    }
    const std::string& root() const { return dir.path(); }

private:
    zrdktest::TempDir dir;
};

// UTF-8 <-> host-order UCS-2 converters for the preference files.
struct Converters {
    ConverterPtr readOwner = KRVFactory::makeConverter("UTF-8", "unicode");
    ConverterPtr writeOwner = KRVFactory::makeConverter("unicode", "UTF-8");
    Converter* read = readOwner.get();
    Converter* write = writeOwner.get();
};

// Runs one test of this binary with the users and groups of db visible through
// nss_wrapper and the installation tree at root (child scenarios read it back with
// childRoot()).
inline zrdktest::ProcessResult runChild(const zrdktest::NssDb& db, const std::string& testName,
                                        const std::string& root,
                                        const std::string& remoteUser = "root") {
    std::map<std::string, std::string> env = db.env();
    env["ZRDK_PREFS_CHILD_ROOT"] = root;
    env["KROVANE_ROOT"] = root;
    env["REMOTE_USER"] = remoteUser;
    return zrdktest::runChildScenario(testName, env);
}

// The installation root handed to a child scenario; empty in a normal run.
inline std::string childRoot() {
    const char* d = std::getenv("ZRDK_PREFS_CHILD_ROOT");
    return d ? d : "";
}

} // namespace prefstest
