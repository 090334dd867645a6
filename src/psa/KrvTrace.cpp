// Storage of the process-wide trace block and the first-failure log step.
#include "psa/KrvTrace.h"

// Constant-initialised, so recording works even from other static initialisers.
constinit zrdk_FFDCBlock zrdk_FFDCInfo = {0, 0, 0, 0, -1, 0, 0, {}, 0, nullptr, {}, {}, {}, {}};
zrdk_FFDCBlock* const zrdk_pFFDCInfo = &zrdk_FFDCInfo;
int16_t gIsTraceOn = 1;

extern "C" void zrdk_LogFFDC(int /*code*/, ...) {
    if (gIsTraceOn && zrdk_pFFDCInfo->depth > 0) --zrdk_pFFDCInfo->depth;
}
