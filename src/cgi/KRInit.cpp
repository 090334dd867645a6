// Process set-up and tear-down around the one request of the CGI program.
#include "KRInit.h"

#include "KRStopSignals.h"
#include "KRVElement.h"
#include "KrvCgiEnv.h"
#include "KrvMessage.h"
#include "KrvMsgTable.h"
#include "KrvTrace.h"
#include "psa.h"

int initCGI(const KRVString& processName, int, char**) {
    KRV_TRACE(0x351E);
    krvProcessName = processName;
    int rc = psaSystemInitialize();
    if (rc == 0)
        rc = krvEndRequestOnSignals();
    if (rc != 0)
        return rc;
    // Without a log the request still gets its page.
    psaLogInitialize(&pMessageTable, krvMessageTable, KRV_MESSAGE_COUNT, &krvLogConfig, nullptr,
                     krvSeverityTable, KRV_SEVERITY_COUNT);
    return 0;
}

void cleanupCGI(const KRVString&, const int&) {
    KRV_TRACE(0x3523);
    KRVNoKeyElement::cleanUp();
}
