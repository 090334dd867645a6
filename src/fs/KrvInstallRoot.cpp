// Maps the fixed installation paths onto the real installation root.
#include "fs/KrvInstallRoot.h"

#include <sys/auxv.h>

#include <cstdlib>
#include <cstring>

bool krvSecureMode() {
    return getauxval(AT_SECURE) != 0;
}

std::string krvInstallRoot() {
    // A set-uid program must not let its caller move root's reads and writes.
    const char* env = krvSecureMode() ? nullptr : std::getenv("KROVANE_ROOT");
    std::string out(env != nullptr && *env != '\0' ? env : ZRDK_ROOT);
    // A root of "/" (or with trailing slashes) must not give "//...".
    while (!out.empty() && out.back() == '/')
        out.pop_back();
    return out;
}

std::string krvRootPath(const char* specifiedPath) {
    if (specifiedPath == nullptr)
        return std::string();
    const size_t n = sizeof(kKrvInstallRoot) - 1;
    if (std::strncmp(specifiedPath, kKrvInstallRoot, n) != 0 ||
        (specifiedPath[n] != '/' && specifiedPath[n] != '\0'))
        return std::string(specifiedPath);
    std::string out = krvInstallRoot() + (specifiedPath + n);
    return out.empty() ? std::string("/") : out;
}
