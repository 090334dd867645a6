// CPOSTData: reading the form body from standard input.
#include "form/CPOSTData.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>

#include "psa/KrvTrace.h"

int CPOSTData::ReadPOSTIn(KRVString& data) {
    KRV_TRACE(0x4701);
    data = KRVString();
    errno = 0;
    const char* lengthText = std::getenv("CONTENT_LENGTH");
    // strtol returns 0 when there are no digits, so a missing or non-numeric CONTENT_LENGTH reads
    // as 0. An out-of-range number saturates to LONG_MAX and is refused as E2BIG below.
    long n = std::strtol(lengthText != nullptr ? lengthText : "", nullptr, 10);
    // The length comes from the client: refuse absurd values before allocating.
    if (n < 0 || n > KRV_POST_MAX_LENGTH) {
        KRV_TRACE_POINT(0x4701, 1);
        KRV_TRACE_VALUE(n);
        return n < 0 ? EINVAL : E2BIG;
    }

    // The extra byte is for the terminator that istream::get always writes. The buffer is not
    // zeroed because get fills every byte that is used later.
    auto buffer = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(n) + 1);
    std::cin.get(buffer.get(), static_cast<std::streamsize>(n) + 1, '\n');
    if (std::cin.bad()) {
        KRV_TRACE_POINT(0x4701, 2);
        KRV_TRACE_VALUE(errno);
        return errno;
    }
    if (std::cin.fail()) {
        KRV_TRACE_POINT(0x4701, 3);
        // Reaching this point without badbit means get extracted nothing: the length was 0, input
        // had ended, or the body began with a newline.
        return std::ferror(stdin) ? 32 : 0;
    }
    // gcount gives the bytes actually extracted, so a body shorter than CONTENT_LENGTH is kept as
    // it arrived.
    data += KRVString(buffer.get(), static_cast<unsigned>(std::cin.gcount()));
    buffer.reset();
    data.stripTrailing('\n');
    data.stripTrailing();
    return 0;
}

int CPOSTData::SetConverter(Converter*& converter) {
    KRV_TRACE(0x4702);
    converter = nullptr;
    return 0;
}
