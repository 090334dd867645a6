// Byte-level bridges between KRVString and the C strings of the system calls used by
// the file and directory classes. Internal to the fs subsystem.
#pragma once

#include <cstring>
#include <string>

#include "text/KRVString.h"

namespace krvfs {

// A KRVString holding exactly the bytes of s.
inline KRVString textOf(const std::string& s) {
    return KRVString(s.data(), static_cast<unsigned>(s.size()));
}

// True when the name would reach the system truncated at an embedded NUL.
inline bool hasEmbeddedNul(const std::string& s) {
    return s.find('\0') != std::string::npos;
}

} // namespace krvfs
