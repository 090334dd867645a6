// Storage of the requesting user's name for the file layer.
#include "fs/KrvRequester.h"

#include <cctype>

namespace krvfs {
namespace {
std::string& slot() {
    static std::string name;
    return name;
}
} // namespace

void setRequestingUser(std::string name) {
    while (!name.empty() && std::isspace(static_cast<unsigned char>(name.back())))
        name.pop_back();
    slot() = std::move(name);
}

const std::string& requestingUser() {
    return slot();
}

} // namespace krvfs
