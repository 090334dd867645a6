// KRVPlatformHndlr: what KRVString takes from the platform's multibyte
// conventions: the growth step of the in-buffer and the skipping of
// shift-in / shift-out double-byte runs when words are split.
#ifndef ZRDK_TEXT_KRVPLATFORMHNDLR_H
#define ZRDK_TEXT_KRVPLATFORMHNDLR_H

class KRVString;

class KRVPlatformHndlr {
public:
    // Counts one more growth of s and returns the next growth step:
    // 32 times the growth count, at most 1024.
    static unsigned calculateIncrmnt(KRVString& s);
    // Advances pos (0-based) over non-white-space bytes to the first white
    // space or the length. A byte 0x0F starts a double-byte run whose bytes
    // are never white space (see advanceBeyondShiftIn). Never passes the
    // length; nothing happens when pos is already there.
    static void skipOverNonWhiteSpaces(const KRVString& s, unsigned& pos);
    // pos is at a byte 0x0F: moves pos byte by byte until it has passed a
    // byte 0x0E, or to the length when there is none.
    static void advanceBeyondShiftIn(const KRVString& s, unsigned& pos);
};

#endif
