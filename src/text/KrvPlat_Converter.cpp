// KrvPlat_Converter: conversions through glibc iconv with the product's results
// (0 converted, -1 failed, -2 converted with substitutions).
#include "text/KrvPlat_Converter.h"

#include <bit>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <strings.h>

#include "classlib/IString.h"
#include "psa/KrvTrace.h"
#include "text/KrvCodeSetNames.h"
#include "text/KRVString.h"

namespace {
// These are the failure values of iconv_open and iconv; kNoDescriptor also marks a descriptor not
// yet opened.
const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);
const size_t kIconvError = static_cast<size_t>(-1);

// Stateless code sets whose bytes 0x00-0x7F are ASCII and mean nothing else.
bool asciiCompatible(const char* iconvName) {
    // Names are matched case-insensitively; a code set not listed here only means all its text
    // goes through iconv.
    static const char* const kNames[] = {"UTF-8",      "ISO-8859-1", "ISO-8859-2", "ISO-8859-5",
                                         "ISO-8859-7", "ISO-8859-9", "EUC-JP",     "EUC-KR",
                                         "BIG5",       "GBK",        "ASCII"};
    for (const char* name : kNames)
        if (strcasecmp(name, iconvName) == 0)
            return true;
    return false;
}

bool hostUcs2(const char* iconvName) {
    return strcasecmp(iconvName,
                      std::endian::native == std::endian::little ? "UCS-2LE" : "UCS-2BE") == 0;
}

uint16_t unitAt(const char* p) {
    uint16_t u;
    std::memcpy(&u, p, sizeof u);
    return u;
}
} // namespace

KrvPlat_Converter::KrvPlat_Converter(const char* to, const char* from)
    : Converter(to, from), cd_(kNoDescriptor), probe_(kNoDescriptor) {
    KRV_TRACE(0x4910);
    KRV_TRACE_POINT(0x4910, 1);
    KRV_TRACE_TEXT(targetCodeSet());
    KRV_TRACE_TEXT(sourceCodeSet());
    // Both names pass through the product-to-iconv table first, so "PXA-932" opens as EUC-JP.
    cd_ = iconv_open(krvIconvCodeSetName(targetCodeSet()), krvIconvCodeSetName(sourceCodeSet()));
    // The failure is kept: every later conversion returns -1 with this saved errno.
    if (cd_ == kNoDescriptor) {
        openFailed_ = 1;
        savedError_ = errno;
        KRV_TRACE_POINT(0x4910, 2);
        KRV_TRACE_VALUE(savedError_);
        LogConversionErr(1, savedError_);
        return;
    }
    // From host-order UCS-2 into an ASCII-compatible target, a unit below 0x80 becomes that same
    // single byte, so such units can skip iconv.
    asciiShortcut_ = hostUcs2(krvIconvCodeSetName(sourceCodeSet())) &&
                     asciiCompatible(krvIconvCodeSetName(targetCodeSet()));
}

KrvPlat_Converter::~KrvPlat_Converter() {
    KRV_TRACE(0x4911);
    if (cd_ != kNoDescriptor)
        iconv_close(cd_);
    if (probe_ != kNoDescriptor)
        iconv_close(probe_);
}

Converter* KrvPlat_Converter::create(const char* to, const char* from) {
    return new KrvPlat_Converter(to, from);
}

int KrvPlat_Converter::Convert(char* in, int& inLength, char* out, int& outLength, int& rc) {
    KRV_TRACE(0x4912);
    rc = 0;
    if (openFailed_) {
        rc = savedError_;
        return -1;
    }
    // Negative lengths, or a null buffer with a nonzero length, are refused before any pointer is
    // used.
    if (inLength < 0 || outLength < 0 || (inLength > 0 && !in) || (outLength > 0 && !out)) {
        rc = EINVAL;
        LogConversionErr(2, rc);
        return -1;
    }
    char* ip = in;
    size_t il = static_cast<size_t>(inLength);
    char* op = out;
    size_t ol = static_cast<size_t>(outLength);
    size_t substitutions = 0;
    int err = 0;
    bool ok = true;
    if (asciiShortcut_) {
        while (ok && il >= 2) {
            // Four ASCII characters at a time while they come in a row.
            while (il >= 8 && ol >= 4) {
                uint64_t four;
                std::memcpy(&four, ip, sizeof four);
                // Each unit fills one 16-bit lane in either byte order, so the mask is nonzero
                // when any unit is 0x80 or above; "ABCD" passes and is written as four bytes.
                if ((four & 0xFF80FF80FF80FF80ull) != 0)
                    break;
                for (int k = 0; k < 4; ++k)
                    op[k] = static_cast<char>(unitAt(ip + 2 * k));
                op += 4;
                ip += 8;
                il -= 8;
                ol -= 4;
            }
            if (il < 2)
                break;
            const uint16_t unit = unitAt(ip);
            if (unit < 0x80 && ol > 0) {
                *op++ = static_cast<char>(unit);
                ip += 2;
                il -= 2;
                --ol;
                continue;
            }
            // The stretch up to the next ASCII character (or all that is left
            // when the output is full) goes through iconv, errors and all.
            size_t run = 2;
            // With no output room left, the rest goes to iconv at once, which then reports the
            // lack of room.
            if (ol == 0)
                run = il;
            else
                while (run + 1 < il && unitAt(ip + run) >= 0x80)
                    run += 2;
            // For example, units 0x00E9 0x4E2D 0x0041 give a 4-byte run for iconv, and then 'A' is
            // copied directly; an odd trailing byte joins the run so iconv sees it.
            if (il - run == 1)
                run = il; // an odd last byte stays with its stretch
            size_t left = run;
            ok = iconvRun(ip, left, op, ol, substitutions, err);
            // iconvRun succeeds only after iconv has used the whole run, so left is then 0.
            il -= run - left;
        }
    }
    // Without the shortcut, all input goes here; after the shortcut, at most one odd byte remains.
    if (ok && il > 0)
        ok = iconvRun(ip, il, op, ol, substitutions, err);
    if (!ok) {
        // err is the failing iconv call's errno, or E2BIG when substitute found no room for its
        // mark.
        rc = err;
        KRV_TRACE_POINT(0x4912, 1);
        KRV_TRACE_VALUE(rc);
        LogConversionErr(2, rc);
        return -1;
    }
    if (il > 0) {
        rc = -1;
        LogConversionErr(3, -1);
        return -1;
    }
    // inLength becomes 0 and outLength the unused room; callers take their area size minus
    // outLength as the written size.
    inLength = 0;
    outLength = static_cast<int>(ol);
    // The output is complete, but substitutions give the result -2 with rc -1.
    if (substitutions > 0) {
        rc = -1;
        return -2;
    }
    return 0;
}

bool KrvPlat_Converter::iconvRun(char*& in, size_t& inLeft, char*& out, size_t& outLeft,
                                 size_t& substitutions, int& err) {
    for (;;) {
        // A nonerror result counts irreversible conversions, which are added to the substitutions.
        const size_t n = iconv(cd_, &in, &inLeft, &out, &outLeft);
        if (n != kIconvError) {
            substitutions += n;
            return true;
        }
        err = errno;
        // EILSEQ may mean a character the target cannot hold; substitute writes the mark, steps
        // past the character, and iconv resumes after it.
        if (err == EILSEQ && substitute(in, inLeft, out, outLeft, err)) {
            ++substitutions;
            continue;
        }
        return false;
    }
}

bool KrvPlat_Converter::substitute(char*& in, size_t& inLeft, char*& out, size_t& outLeft,
                                   int& err) {
    // glibc refuses unrepresentable characters where the product expects a
    // substitution; the probe tells them apart from malformed input and gives
    // the length of the character to skip.
    if (probe_ == kNoDescriptor) {
        probe_ = iconv_open("UCS-4LE", krvIconvCodeSetName(sourceCodeSet()));
        if (probe_ == kNoDescriptor)
            return false;
    }
    size_t charLength = 0;
    // Feeds the probe 1, 2 and more bytes from a reset state until exactly one UCS-4 character
    // results; a two-byte EUC-JP character gives EINVAL at 1 byte and charLength 2.
    for (size_t k = 1; k <= inLeft && k <= 8; ++k) {
        iconv(probe_, nullptr, nullptr, nullptr, nullptr);
        char* p = in;
        size_t pl = k;
        char buf[4];
        char* o = buf;
        size_t obl = sizeof buf;
        size_t r = iconv(probe_, &p, &pl, &o, &obl);
        if (r != kIconvError) {
            if (pl == 0 && obl == 0) {
                charLength = k;
                break;
            }
            continue; // nothing produced yet
        }
        // Any other error ends the probe without a mark, so the caller's EILSEQ stands.
        if (errno != EINVAL)
            return false; // malformed: EILSEQ stands
    }
    if (charLength == 0)
        return false;
    // The mark is "?" converted from ASCII into the target code set, built once and cached; in a
    // UCS-2 target it takes two bytes.
    if (subst_.empty()) {
        iconv_t q = iconv_open(krvIconvCodeSetName(targetCodeSet()), "ASCII");
        if (q == kNoDescriptor)
            return false;
        char mark[] = "?";
        char* mp = mark;
        size_t ml = 1;
        char buf[16];
        char* o = buf;
        size_t obl = sizeof buf;
        size_t r = iconv(q, &mp, &ml, &o, &obl);
        iconv_close(q);
        if (r == kIconvError || o == buf)
            return false;
        subst_.assign(buf, static_cast<size_t>(o - buf));
    }
    // The mark is written whole or not at all.
    if (outLeft < subst_.size()) {
        err = E2BIG;
        return false;
    }
    std::memcpy(out, subst_.data(), subst_.size());
    out += subst_.size();
    outLeft -= subst_.size();
    in += charLength;
    inLeft -= charLength;
    return true;
}

int KrvPlat_Converter::convertWhole(const char* data, unsigned length, const char*& converted,
                                    size_t& size, int& rc) {
    rc = 0;
    if (openFailed_) {
        rc = savedError_;
        return -1;
    }
    // The area holds three output bytes per input byte, and this limit keeps that size within int:
    // 1000 input bytes get 3000.
    if (length > static_cast<unsigned>(INT_MAX / 3)) {
        rc = E2BIG;
        LogConversionErr(2, rc);
        return -1;
    }
    const int areaSize = static_cast<int>(length) * 3;
    // Kept between calls and never cleared: only the bytes written are read back.
    if (scratchSize_ < static_cast<size_t>(areaSize) + 1) {
        scratch_.reset(new char[static_cast<size_t>(areaSize) + 1]);
        scratchSize_ = static_cast<size_t>(areaSize) + 1;
    }
    int inLength = static_cast<int>(length);
    int outLength = areaSize;
    // iconv does not write its input; the output goes to the scratch area, so the
    // caller's string may also be the destination.
    const int result = Convert(const_cast<char*>(data), inLength, scratch_.get(), outLength, rc);
    // On failure, converted and size stay unset, so the whole-string forms leave their output
    // alone.
    if (result != -1) {
        converted = scratch_.get();
        size = static_cast<size_t>(areaSize - outLength);
    }
    return result;
}

int KrvPlat_Converter::Convert(IString& in, IString& out, int& rc) {
    KRV_TRACE(0x4913);
    const char* converted = nullptr;
    size_t size = 0;
    int r = convertWhole(in.data(), in.length(), converted, size, rc);
    if (r != -1)
        out = IString(converted, static_cast<unsigned>(size));
    return r;
}

int KrvPlat_Converter::Convert(KRVString& in, KRVString& out, int& rc) {
    KRV_TRACE(0x4914);
    const char* converted = nullptr;
    size_t size = 0;
    // The char* conversion writes a NUL after the text, but the length passed covers every byte,
    // embedded NULs included; out is built from scratch_, so it may be in itself.
    int r = convertWhole(static_cast<char*>(in), in.length(), converted, size, rc);
    if (r != -1)
        out = KRVString(converted, static_cast<unsigned>(size));
    return r;
}

void KrvPlat_Converter::LogConversionErr(int where, int code) {
    // Entered by hand: zrdk_LogFFDC records this operation's leave.
    krvtrace::enter(0x4915);
    // where names the failing step: 1 for opening, 2 for bad arguments or a failed iconv call, 3
    // for input left over.
    krvtrace::captureStart("ICONVFAIL", where, 0x4915);
    krvtrace::captureValue(code);
    zrdk_LogFFDC(code);
    if (ConversionErrorReporter report = conversionErrorReporter())
        report(code);
}
