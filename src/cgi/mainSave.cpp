// Program entry of the zrdkmpst CGI: one submitted preference page in, the
// saved page out. As in zrdkmpgt, every error ends the process from inside the
// step that found it (error page and exit(-1)).
#include "cgi/KRInit.h"
#include "cgi/KRPrefSetCGI.h"
#include "psa/KrvTrace.h"

int main(int argc, char** argv) {
    KRV_TRACE(0x0501);
    const KRVString processName("ZRDKMPST");
    int rc = initCGI(processName, argc, argv);
    if (rc == 0) {
        KRPrefSetCGI page;
        page.writeContentType();
        KRMgrCGI& base = page;
        base.processFormInput();
        page.setupEnvironment();
        page.setFiles();
        page.verifyUpdateObject();
        page.saveLevel();
        page.renderHtml();
        page.restoreEnvironment();
    }
    cleanupCGI(processName, rc);
    return 0;
}
