// Logging handles over the product's message table for the diag tests: one that finds
// the catalog built with gencat and one that finds none (default texts only).
#pragma once

#include <cstdlib>
#include <string>

#include "KrvMsgTable.h"
#include "psa.h"
#include "support/TestSupport.h"

namespace diagtest {

// The handle is made once per process; NLSPATH decides which catalog catopen finds.
inline psaHandle* messageHandle(bool withCatalog) {
    static psaHandle* handles[2] = {nullptr, nullptr};
    psaHandle*& h = handles[withCatalog ? 1 : 0];
    if (h == nullptr) {
        static zrdktest::TempDir empty;
        std::string nlspath =
            withCatalog ? std::string(ZRDK_KRVMSG_CAT_DIR) + "/%N" : empty.path() + "/%N";
        setenv("NLSPATH", nlspath.c_str(), 1);
        psaLogInitialize(&h, krvMessageTable, KRV_MESSAGE_COUNT, &krvLogConfig, nullptr,
                         krvSeverityTable, KRV_SEVERITY_COUNT);
        unsetenv("NLSPATH");
    }
    return h;
}

// Sets an environment variable (or unsets it for a null value) for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_, old_;
    bool had_ = false;
};

} // namespace diagtest
