// KRVPlatformHndlr: growth step of the KRVString in-buffer and the word scan
// that keeps shift-in / shift-out double-byte runs inside their word.
#include "text/KRVPlatformHndlr.h"

#include <climits>
#include <cstdint>

#include "text/KRVString.h"

namespace {

const char kShiftIn = 0x0F;  // starts a double-byte run
const char kShiftOut = 0x0E; // ends it

bool isWhite(unsigned char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

} // namespace

unsigned KRVPlatformHndlr::calculateIncrmnt(KRVString& s) {
    if (s.resizeCount < INT_MAX)
        ++s.resizeCount;
    int64_t step = int64_t{32} * (s.resizeCount > 0 ? s.resizeCount : 1);
    return static_cast<unsigned>(step > 1024 ? 1024 : step);
}

void KRVPlatformHndlr::skipOverNonWhiteSpaces(const KRVString& s, unsigned& pos) {
    while (pos < s.inBuffLength) {
        char c = s.inBuff[pos];
        if (c == kShiftIn) {
            advanceBeyondShiftIn(s, pos);
            continue;
        }
        if (isWhite(static_cast<unsigned char>(c)))
            break;
        ++pos;
    }
}

void KRVPlatformHndlr::advanceBeyondShiftIn(const KRVString& s, unsigned& pos) {
    while (pos < s.inBuffLength) {
        if (s.inBuff[pos++] == kShiftOut)
            break;
    }
}
