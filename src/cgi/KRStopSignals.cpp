// Stop signals end the request: a server kills a CGI whose client left with SIGTERM,
// and a closed page pipe gives SIGPIPE; new files must not outlive either.
#include "cgi/KRStopSignals.h"

#include <csignal>
#include <unistd.h>

#include "fs/KrvNewFileRecord.h"
#include "psa/psa.h"

namespace {

// psa slots of hang-up, interrupt and termination.
constexpr int kHangUpSlot = 0;
constexpr int kInterruptSlot = 3;
constexpr int kTerminationSlot = 4;

// Only async-signal-safe calls: no exit handlers, no stdio flush.
void endRequest(int sig, void*) {
    krvfs::unlinkRecordedNewFilesInSignal();
    _exit(128 + sig);
}

extern "C" void onBrokenPipe(int sig) {
    endRequest(sig, nullptr);
}

} // namespace

int krvEndRequestOnSignals() {
    for (int slot : {kHangUpSlot, kInterruptSlot, kTerminationSlot})
        if (psaSetSignalCallback(slot, endRequest, nullptr) != PSA_OK)
            return PSA_ERR_FAILED;
    struct sigaction sa {};
    sa.sa_handler = onBrokenPipe;
    sigemptyset(&sa.sa_mask);
    if (sigaction(SIGPIPE, &sa, nullptr) != 0)
        return PSA_ERR_SIGNAL;
    return 0;
}
