// Converter base: keeps the code-set names and the open state.
#include "text/Converter.h"

#include "psa/KrvTrace.h"

Converter::Converter(const char* to, const char* from)
    : target_(to ? to : ""), source_(from ? from : "") {
    KRV_TRACE(0x4900);
}

Converter::~Converter() {
    KRV_TRACE(0x4901);
}

namespace {
// Starts out null at static initialisation, so conversionErrorReporter() returns null until a
// reporter is set, and callers must check before calling through it.
ConversionErrorReporter gConversionErrorReporter = nullptr;
}

void setConversionErrorReporter(ConversionErrorReporter reporter) {
    // Passing null removes the current reporter.
    gConversionErrorReporter = reporter;
}

ConversionErrorReporter conversionErrorReporter() {
    return gConversionErrorReporter;
}
