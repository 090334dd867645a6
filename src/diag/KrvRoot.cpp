// Maps the fixed installation paths onto the root named by KROVANE_ROOT.
#include "KrvRoot.h"

#include <cstdlib>
#include <cstring>

std::string krvRootPath(const char* specifiedPath) {
    if (specifiedPath == nullptr)
        return std::string();
    const char* root = std::getenv("KROVANE_ROOT");
    const size_t n = sizeof(kKrvInstallRoot) - 1;
    if (root == nullptr || *root == '\0' || std::strncmp(specifiedPath, kKrvInstallRoot, n) != 0 ||
        (specifiedPath[n] != '/' && specifiedPath[n] != '\0'))
        return std::string(specifiedPath);
    std::string out(root);
    // A root of "/" (or with trailing slashes) must not give "//...".
    while (!out.empty() && out.back() == '/')
        out.pop_back();
    out += specifiedPath + n;
    return out.empty() ? std::string("/") : out;
}
