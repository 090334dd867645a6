// Requesting user for group-owned files.
#include "KrvUserName.h"

#include <cstdlib>

std::string krvRequestingUserName() {
    const char* user = std::getenv("REMOTE_USER");
    std::string name = user ? std::string(user) : std::string();
    if (name.size() > 20)
        name.resize(20); // the job information's user field width
    while (!name.empty() && (name.back() == ' ' || (name.back() >= '\t' && name.back() <= '\r')))
        name.pop_back();
    return name;
}
