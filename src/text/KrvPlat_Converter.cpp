// KrvPlat_Converter: conversions through glibc iconv with the product's results
// (0 converted, -1 failed, -2 converted with substitutions).
#include "KrvPlat_Converter.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <vector>

#include "IString.h"
#include "KRVString.h"
#include "KrvCodeSetNames.h"
#include "KrvMessage.h"
#include "KrvTrace.h"

namespace {
const iconv_t kNoDescriptor = reinterpret_cast<iconv_t>(-1);
const size_t kIconvError = static_cast<size_t>(-1);
} // namespace

KrvPlat_Converter::KrvPlat_Converter(const char* to, const char* from)
    : Converter(to, from), cd_(kNoDescriptor), probe_(kNoDescriptor) {
    KRV_TRACE(0x4910);
    KRV_TRACE_POINT(0x4910, 1);
    KRV_TRACE_TEXT(targetCodeSet());
    KRV_TRACE_TEXT(sourceCodeSet());
    cd_ = iconv_open(krvIconvCodeSetName(targetCodeSet()), krvIconvCodeSetName(sourceCodeSet()));
    if (cd_ == kNoDescriptor) {
        openFailed_ = 1;
        savedError_ = errno;
        KRV_TRACE_POINT(0x4910, 2);
        KRV_TRACE_VALUE(savedError_);
        LogConversionErr(1, savedError_);
    }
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
    for (;;) {
        size_t n = iconv(cd_, &ip, &il, &op, &ol);
        if (n != kIconvError) {
            substitutions += n;
            break;
        }
        int err = errno;
        if (err == EILSEQ && substitute(ip, il, op, ol, err)) {
            ++substitutions;
            continue;
        }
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
    inLength = 0;
    outLength = static_cast<int>(ol);
    if (substitutions > 0) {
        rc = -1;
        return -2;
    }
    return 0;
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
        if (errno != EINVAL)
            return false; // malformed: EILSEQ stands
    }
    if (charLength == 0)
        return false;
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

int KrvPlat_Converter::convertWhole(const char* data, unsigned length, std::string& result,
                                    int& rc) {
    rc = 0;
    if (openFailed_) {
        rc = savedError_;
        return -1;
    }
    if (length > static_cast<unsigned>(INT_MAX / 3)) {
        rc = E2BIG;
        LogConversionErr(2, rc);
        return -1;
    }
    // A private copy: the caller may convert a string into itself.
    std::vector<char> input(data, data + length);
    input.push_back('\0');
    int areaSize = static_cast<int>(length) * 3;
    std::vector<char> area(static_cast<size_t>(areaSize) + 1);
    int inLength = static_cast<int>(length);
    int outLength = areaSize;
    int result_rc = Convert(input.data(), inLength, area.data(), outLength, rc);
    if (result_rc != -1)
        result.assign(area.data(), static_cast<size_t>(areaSize - outLength));
    return result_rc;
}

int KrvPlat_Converter::Convert(IString& in, IString& out, int& rc) {
    KRV_TRACE(0x4913);
    std::string result;
    int r = convertWhole(in.data(), in.length(), result, rc);
    if (r != -1)
        out = IString(result.data(), static_cast<unsigned>(result.size()));
    return r;
}

int KrvPlat_Converter::Convert(KRVString& in, KRVString& out, int& rc) {
    KRV_TRACE(0x4914);
    std::string result;
    int r = convertWhole(static_cast<char*>(in), in.length(), result, rc);
    if (r != -1)
        out = KRVString(result.data(), static_cast<unsigned>(result.size()));
    return r;
}

void KrvPlat_Converter::LogConversionErr(int where, int code) {
    // Entered by hand: zrdk_LogFFDC records this operation's leave.
    krvtrace::enter(0x4915);
    krvtrace::captureStart("ICONVFAIL", where, 0x4915);
    krvtrace::captureValue(code);
    zrdk_LogFFDC(code);

    KrvMessage cpe(code);
    cpe.sendMsg();

    KrvMessage msg(KrvMessageId("KRV7012"));
    IString jobName, userName, jobNumber;
    getJobInfo(jobName, userName, jobNumber);
    msg.addParm(jobName, static_cast<int>(jobName.length()));
    msg.addParm(userName, static_cast<int>(userName.length()));
    msg.addParm(jobNumber, static_cast<int>(jobNumber.length()));
    msg.sendMsg();
}
