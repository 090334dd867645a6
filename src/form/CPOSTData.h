// CPOSTData: the decoded form of this platform: the body comes from standard
// input and escaped characters are not converted.
#pragma once

#include "form/CPOSTDataBase.h"

// Largest accepted CONTENT_LENGTH (1 MiB); larger bodies are refused unread.
inline constexpr long KRV_POST_MAX_LENGTH = 1024L * 1024L;

class CPOSTData : public CPOSTDataBase {
public:
    CPOSTData() = default;

    // Reads at most CONTENT_LENGTH characters from std::cin, stopping before the
    // first newline (which stays unread); trailing newlines, then trailing white
    // space, are stripped. A shorter body is taken as it arrived. A missing or
    // non-numeric CONTENT_LENGTH counts as 0.
    // Returns 0; EINVAL for a negative and E2BIG for a CONTENT_LENGTH above
    // KRV_POST_MAX_LENGTH (nothing allocated or read); errno after a hard stream
    // error; when nothing could be extracted (end of input, a leading newline,
    // length 0) 32 if stdin's error flag is set, else 0. data is empty unless 0
    // was returned with characters read.
    int ReadPOSTIn(KRVString& data) override;
    // Sets converter to null and returns 0.
    int SetConverter(Converter*& converter) override;
};
