// Installation root: every "/usr/krovane/..." path the program uses (KrvInstallPaths)
// is mapped here, so tests and non-root deployments can move the tree with KROVANE_ROOT.
#pragma once

#include <string>

#include "fs/KrvInstallPaths.h"

// True when the process runs in secure mode (set-uid or set-gid, getauxval(AT_SECURE)):
// then nothing from the environment may choose the files it reads or writes.
bool krvSecureMode();

// The real installation root: the build-time root (ZRDK_ROOT, "/usr/krovane" unless
// configured otherwise); outside secure mode the value of KROVANE_ROOT instead when
// that is set and non-empty. Trailing "/" are dropped ("/" itself gives "").
std::string krvInstallRoot();

// Returns `specifiedPath` with its leading "/usr/krovane" (followed by "/" or the end)
// replaced by krvInstallRoot(); the result of a root of "/" alone is "/". A null path
// gives "". Other paths pass through unchanged.
std::string krvRootPath(const char* specifiedPath);
