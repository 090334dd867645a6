// Program entry of the zrdkmpgt CGI: one request in, one page out. Every
// error ends the process from inside the step that found it (error page and
// exit(-1)); the steps below then do not run.
#include "cgi/KRInit.h"
#include "cgi/KRPrefGetCGI.h"
#include "psa/KrvTrace.h"

int main(int argc, char** argv) {
    KRV_TRACE(0x0500);
    const KRVString processName("ZRDKMPGT");
    int rc = initCGI(processName, argc, argv);
    if (rc == 0) {
        KRPrefGetCGI page;
        page.writeContentType();
        KRMgrCGI& base = page;
        base.processFormInput();
        page.setupEnvironment();
        page.setFiles();
        page.verifyUpdateObject();
        page.KRPrefGetCGI::renderHtml();
        page.restoreEnvironment();
    }
    cleanupCGI(processName, rc);
    return 0;
}
