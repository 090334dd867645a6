// Process set-up and tear-down around the one request of the CGI program.
#include "KRInit.h"

#include "KRCgiEnviron.h"
#include "KRStopSignals.h"
#include "KRVElement.h"
#include "KrvCgiEnv.h"
#include "KrvMessage.h"
#include "KrvMsgTable.h"
#include "KrvTrace.h"
#include "psa.h"

#include <string>

int initCGI(const KRVString& processName, int, char**) {
    KRV_TRACE(0x351E);
    // First: nothing below may see a variable a set-uid caller left behind.
    krvKeepCgiEnvironment();
    krvProcessName = processName;
    int rc = psaSystemInitialize();
    if (rc == 0)
        rc = krvEndRequestOnSignals();
    if (rc != 0)
        return rc;
    // Without a log the request still gets its page.
    const std::string catalog = krvCatalogName();
    psaLogConfig config = krvLogConfig;
    config.catalog = catalog.c_str();
    psaLogInitialize(&pMessageTable, krvMessageTable, KRV_MESSAGE_COUNT, &config, nullptr,
                     krvSeverityTable, KRV_SEVERITY_COUNT);
    return 0;
}

void cleanupCGI(const KRVString&, const int&) {
    KRV_TRACE(0x3523);
    KRVNoKeyElement::cleanUp();
}
