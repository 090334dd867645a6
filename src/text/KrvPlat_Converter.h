// KrvPlat_Converter: the Converter over glibc iconv. Code-set names are the
// product's (see KrvCodeSetNames.h); other names go to iconv unchanged.
#pragma once

#include <iconv.h>
#include <memory>
#include <string>

#include "text/Converter.h"

class KrvPlat_Converter : public Converter {
public:
    // Opens a conversion from `from` into `to`. When that fails the converter stays
    // a failed one: openFailed() = 1, savedError() = errno, the failure is logged
    // once (LogConversionErr(1, errno)), and every Convert answers -1 with that rc.
    KrvPlat_Converter(const char* to, const char* from);
    // Closes what was opened; a failed converter closes nothing.
    ~KrvPlat_Converter() override;

    // The creation function behind KRVFactory::createConverter(to, from): a new
    // converter owned by the caller, released only through KRVFactory::deleteConverter
    // (virtual destructor). Never null, even when opening fails.
    static Converter* create(const char* to, const char* from);

    // See Converter. A character the target cannot represent is replaced by the
    // target's "?" and counted as a substitution (-2); malformed or incomplete input
    // is a failure (-1, rc = EILSEQ or EINVAL), as is a full output area (rc = E2BIG).
    // Negative lengths or null areas with a positive length fail with rc = EINVAL.
    // The shift state of the descriptor carries over between calls of this form.
    int Convert(char* in, int& inLength, char* out, int& outLength, int& rc) override;
    int Convert(IString& in, IString& out, int& rc) override;
    int Convert(KRVString& in, KRVString& out, int& rc) override;
    // First-failure capture ("ICONVFAIL"), then the process's conversion error
    // reporter, when one is set (see Converter.h).
    void LogConversionErr(int where, int code) override;

private:
    // Converts a whole text through the 3 x length scratch area (see Converter);
    // on success converted points at the output and holds its length.
    int convertWhole(const char* data, unsigned length, const char*& converted, size_t& size,
                     int& rc);
    // One stretch of input through iconv, substitutions included; false with err set.
    bool iconvRun(char*& in, size_t& inLeft, char*& out, size_t& outLeft, size_t& substitutions,
                  int& err);
    // Replaces the unrepresentable character at `in` by the substitution bytes.
    // False (with err set) when the input is malformed or there is no room.
    bool substitute(char*& in, size_t& inLeft, char*& out, size_t& outLeft, int& err);

    iconv_t cd_;
    iconv_t probe_;     // source -> UCS-4, opened at the first substitution
    std::string subst_; // "?" in the target code set, made at the first substitution
    // Host-order UCS-2 into a stateless code set that holds ASCII as ASCII: ASCII
    // characters are copied here, iconv sees only the others (pages are mostly ASCII).
    bool asciiShortcut_ = false;
    std::unique_ptr<char[]> scratch_; // output area of the whole-string forms, reused
    size_t scratchSize_ = 0;
};
