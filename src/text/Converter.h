// Converter: the code-set conversion interface used by files, forms and pages.
// Create and delete converters only through KRVFactory (createConverter /
// deleteConverter); the only implementation is KrvPlat_Converter.
#pragma once

#include <string>

class IString;
class KRVString;

class Converter {
public:
    virtual ~Converter();

    // Converts inLength bytes at `in` into the `outLength` bytes at `out`.
    // Returns 0 (converted: inLength = 0, outLength = output bytes not filled),
    // -2 (converted with substitutions; lengths as for 0, rc = -1) or
    // -1 (failed: rc = the error number, or -1 for input left over; the caller's
    // lengths are unchanged, `out` may hold partial output).
    virtual int Convert(char* in, int& inLength, char* out, int& outLength, int& rc) = 0;
    // Whole-string forms: `out` receives the converted text on 0 and -2 and is left
    // unchanged on -1. `in` and `out` may be the same object. Output is limited to
    // three bytes per input byte (more fails with rc = E2BIG).
    virtual int Convert(IString& in, IString& out, int& rc) = 0;
    virtual int Convert(KRVString& in, KRVString& out, int& rc) = 0;
    // Reports a failure: where 1 = opening, 2 = the conversion service failed,
    // 3 = input left over; code = the error number (or -1).
    virtual void LogConversionErr(int where, int code) = 0;

    // 1 when opening the converter failed, else 0.
    int openFailed() const { return openFailed_; }
    // The error number of the failed open, else 0.
    int savedError() const { return savedError_; }
    // The code-set names given at creation (product names, as given).
    const char* targetCodeSet() const { return target_.c_str(); }
    const char* sourceCodeSet() const { return source_.c_str(); }

    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

protected:
    // Null names are taken as "". The names are copied, so temporaries may be passed.
    Converter(const char* to, const char* from);

    int openFailed_ = 0;
    int savedError_ = 0;

private:
    std::string target_;
    std::string source_;
};

// Hears of a conversion that failed outright (not of substitutions), with the error
// number or -1. The text layer only records failures in the trace block; the process's
// diagnostics set a reporter that logs them. None is set at start.
using ConversionErrorReporter = void (*)(int code);
void setConversionErrorReporter(ConversionErrorReporter reporter);
ConversionErrorReporter conversionErrorReporter();
