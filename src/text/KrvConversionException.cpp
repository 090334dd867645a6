// KrvConversionException: carries the name of the file that converted with loss.
#include "text/KrvConversionException.h"

#include "psa/KrvTrace.h"

KrvConversionException::KrvConversionException(const KRVString& fileName) : convFile(fileName) {
    KRV_TRACE(0x5B00);
    KRV_TRACE_POINT(0x5B00, 1);
    // The char* conversion writes a NUL after convFile's bytes, so the trace gets a terminated
    // name, cut short at any embedded NUL.
    KRV_TRACE_TEXT(static_cast<char*>(convFile));
}

KrvConversionException::KrvConversionException(const KrvConversionException& other)
    : convFile(other.convFile) {
    KRV_TRACE(0x5B01);
}

KrvConversionException& KrvConversionException::operator=(const KrvConversionException& other) {
    KRV_TRACE(0x5B02);
    convFile = other.convFile;
    return *this;
}

KrvConversionException::~KrvConversionException() {
    KRV_TRACE(0x5B03);
}

// Returns by value: the caller gets its own copy, and the stored name cannot be changed through
// it.
KRVString KrvConversionException::getConvFile() const {
    KRV_TRACE(0x5B04);
    return convFile;
}
