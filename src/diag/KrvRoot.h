// Installation root: every "/usr/krovane/..." path the program uses is formed here,
// so tests and non-root deployments can move the tree with KROVANE_ROOT.
#pragma once

#include <string>

// The fixed installation root of the product.
inline constexpr const char kKrvInstallRoot[] = "/usr/krovane";

// Returns `specifiedPath` unchanged unless the environment variable KROVANE_ROOT is
// set and non-empty and the path starts with "/usr/krovane" (followed by "/" or the
// end); then that leading part is replaced by the variable's value (a trailing "/"
// of the value is dropped). A null path gives "". Other paths pass through unchanged.
std::string krvRootPath(const char* specifiedPath);
