// Helpers shared by the file and directory tests: byte views of KRVString, directory
// contents, file status and re-running this test binary under nss_wrapper.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <map>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "support/TestSupport.h"
#include "support/TextBytes.h"
#include "text/KRVString.h"

namespace fstest {

using zrdktest::kstr;
using zrdktest::str;

// Sorted entry names of dir, without "." and "..".
using zrdktest::entries;

inline struct stat statOf(const std::string& path) {
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st;
}

// Runs one test of this binary (a child scenario guarded by ZRDK_FS_CHILD_DIR) with
// the users and groups of db visible through nss_wrapper.
inline zrdktest::ProcessResult runChildScenario(const zrdktest::NssDb& db,
                                                const std::string& testName, const std::string& dir,
                                                const std::string& remoteUser) {
    std::map<std::string, std::string> env = db.env();
    env["ZRDK_FS_CHILD_DIR"] = dir;
    env["REMOTE_USER"] = remoteUser;
    return zrdktest::runChildScenario(testName, env);
}

// The directory handed to a child scenario; empty when running as a normal test.
inline std::string childDir() {
    const char* d = std::getenv("ZRDK_FS_CHILD_DIR");
    return d ? d : "";
}

} // namespace fstest
