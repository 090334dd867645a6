// Logging handles over the product's message table for the diag tests: one that finds
// the catalog built with gencat and one that finds none (default texts only).
#pragma once

#include <cstdlib>
#include <string>

#include "diag/KrvMsgTable.h"
#include "psa/psa.h"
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

using zrdktest::ScopedEnv;

} // namespace diagtest
