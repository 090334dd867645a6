// CHECK for code that runs outside GoogleTest (the fuzz targets): a false
// condition is reported with its place and aborts, so the fuzzer keeps the input.
#pragma once

#include <cstdio>
#include <cstdlib>

namespace zrdktest {

// What the caller is doing (an operation number); shown with a failed check
// when not negative.
inline int checkStep = -1;

[[noreturn]] inline void checkFailed(const char* cond, const char* file, int line) {
    if (checkStep >= 0)
        std::fprintf(stderr, "check failed: %s (%s:%d, step %d)\n", cond, file, line, checkStep);
    else
        std::fprintf(stderr, "check failed: %s (%s:%d)\n", cond, file, line);
    std::abort();
}

} // namespace zrdktest

#define CHECK(cond)                                                                                \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::zrdktest::checkFailed(#cond, __FILE__, __LINE__);                                    \
    } while (0)
