// Storage of the process-wide trace block and the first-failure log step.
#include "KrvTrace.h"

zrdk_FFDCBlock zrdk_FFDCInfo = [] {
    zrdk_FFDCBlock b{};
    b.traceSlot = -1;
    return b;
}();
zrdk_FFDCBlock* const zrdk_pFFDCInfo = &zrdk_FFDCInfo;
int16_t gIsTraceOn = 1;

extern "C" void zrdk_LogFFDC(int /*code*/, ...) {
    if (gIsTraceOn && zrdk_pFFDCInfo->depth > 0) --zrdk_pFFDCInfo->depth;
}
