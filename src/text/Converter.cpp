// Converter base: keeps the code-set names and the open state.
#include "Converter.h"

#include "KrvTrace.h"

Converter::Converter(const char* to, const char* from)
    : target_(to ? to : ""), source_(from ? from : "") {
    KRV_TRACE(0x4900);
}

Converter::~Converter() {
    KRV_TRACE(0x4901);
}
