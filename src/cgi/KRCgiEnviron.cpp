// Secure-mode environment clean-up and the request's message catalog.
#include "cgi/KRCgiEnviron.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "fs/KrvInstallPaths.h"
#include "fs/KrvInstallRoot.h"

extern char** environ;

namespace {

// entry is the whole "NAME=value" string and nameLength counts only the name. An HTTP_ name needs
// at least one character after the prefix. Other names must match a table entry in both length and
// bytes, so "HTTPS_X" is dropped.
bool isCgiVariable(const char* entry, size_t nameLength) {
    static const char* const kNames[] = {
        "AUTH_TYPE",       "CONTENT_LENGTH",  "CONTENT_TYPE", "GATEWAY_INTERFACE", "PATH_INFO",
        "PATH_TRANSLATED", "QUERY_STRING",    "REMOTE_ADDR",  "REMOTE_HOST",       "REMOTE_IDENT",
        "REMOTE_USER",     "REQUEST_METHOD",  "SCRIPT_NAME",  "SERVER_NAME",       "SERVER_PORT",
        "SERVER_PROTOCOL", "SERVER_SOFTWARE", "HTTPS"};
    if (nameLength > 5 && std::strncmp(entry, "HTTP_", 5) == 0)
        return true;
    for (const char* n : kNames)
        if (std::strlen(n) == nameLength && std::strncmp(entry, n, nameLength) == 0)
            return true;
    return false;
}

} // namespace

// Kept pairs are copied into std::string before clearenv, because the strings environ points to
// need not survive it. Entries without '=' are dropped.
void krvKeepCgiEnvironment() {
    if (!krvSecureMode() || environ == nullptr)
        return;
    std::vector<std::pair<std::string, std::string>> kept;
    for (char** e = environ; *e != nullptr; ++e) {
        const char* eq = std::strchr(*e, '=');
        if (eq != nullptr && isCgiVariable(*e, static_cast<size_t>(eq - *e)))
            kept.emplace_back(std::string(*e, static_cast<size_t>(eq - *e)), std::string(eq + 1));
    }
    clearenv();
    for (const auto& [name, value] : kept)
        setenv(name.c_str(), value.c_str(), 1);
}

const char* krvRequestLanguage() {
    const char* script = std::getenv("SCRIPT_NAME");
    // Only this 12-character prefix selects JA_JP; an unset SCRIPT_NAME gives EN_US.
    return script != nullptr && std::strncmp(script, "/cgi-bin/ja/", 12) == 0 ? "JA_JP" : "EN_US";
}

std::string krvCatalogName() {
    // In secure mode NLSPATH is ignored even when set, and an empty NLSPATH counts as unset.
    const char* nlspath = krvSecureMode() ? nullptr : std::getenv("NLSPATH");
    if (nlspath != nullptr && *nlspath != '\0')
        return "krvmsg.cat";
    // KRV_MSG_DIR, the language and the file name are joined, and krvRootPath resolves the result
    // in the installation tree.
    const std::string path =
        std::string(KRV_MSG_DIR) + krvRequestLanguage() + "/krvmsg.cat";
    return krvRootPath(path.c_str());
}
