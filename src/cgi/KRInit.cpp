// Process set-up and tear-down around the one request of the CGI program.
#include "cgi/KRInit.h"

#include "cgi/KRCgiEnviron.h"
#include "cgi/KRStopSignals.h"
#include "containers/KRVElement.h"
#include "diag/KrvCgiEnv.h"
#include "diag/KrvMessage.h"
#include "diag/KrvMsgTable.h"
#include "fs/KrvRequester.h"
#include "psa/KrvTrace.h"
#include "psa/psa.h"

#include <string>

int initCGI(const KRVString& processName, int, char**) {
    KRV_TRACE(0x351E);
    // First: nothing below may see a variable a set-uid caller left behind.
    krvKeepCgiEnvironment();
    krvProcessName = processName;
    // Files given to a group belong to the user the request runs for.
    KRVString jobName, userName, jobNumber;
    getJobInfo(jobName, userName, jobNumber);
    krvfs::setRequestingUser(std::string(userName.bytes()));
    krvReportConversionErrors();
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
