// UCS-2 file: byte-order mark handling and the swap between disk (big-endian) and
// host order.
#include "fs/KrvUcs2File.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <utility>

#include "fs/KrvFileImpl.h"
#include "psa/KrvTrace.h"

// Byte-order mark stored at the start of every file, in disk order.
const unsigned char KrvUcs2File::bomArray[2] = {0xFE, 0xFF};

namespace {

// Two-byte string of the mark; used both to write it and as the buffer that reads past it.
KRVString markText() {
    return KRVString(reinterpret_cast<const char*>(KrvUcs2File::bomArray), 2u);
}

} // namespace

KrvUcs2File::KrvUcs2File(KRVString& name, Converter* nameConverter)
    : KrvFile(name, nameConverter), byteSwap(0) {
    KRV_TRACE(0x4C00);
    unsigned short native = 0;
    std::memcpy(&native, bomArray, sizeof native);
    // The mark's bytes read as a host short give 0xFEFF on a big-endian host and 0xFFFE on a
    // little-endian one. Comparing with LEGAL_ORDER decides whether every read and write swaps.
    byteSwap = native == LEGAL_ORDER ? 0 : 1;
}

KrvUcs2File::~KrvUcs2File() {
    KRV_TRACE(0x4C01);
    int rc = 0;
    KrvUcs2File::closeFileAbort(rc);
}

int KrvUcs2File::getFileSize(int& size, int& rc) {
    KRV_TRACE(0x4C02);
    if (!impl->getFileSize(size, rc))
        return 0;
    // The mark is not counted. Example: a 10-byte file reports 8, while sizes 0 and 1 pass
    // unchanged.
    if (size > 1)
        size -= 2;
    return 1;
}

int KrvUcs2File::openFile(int access, int& rc, int create, int makeDirs, unsigned ownerAuth,
                          unsigned groupAuth, unsigned otherAuth, KRVString owner, ownertype type) {
    KRV_TRACE(0x4C03);
    int n = 0;
    KRVString mark = markText();
    switch (access) {
    case READONLY:
        if (!impl->openFile(access, rc, create, makeDirs, ownerAuth, groupAuth, otherAuth, 0, owner,
                            type))
            return 0;
        // Reads the two mark bytes so later reads start at the text; their value is not checked.
        return impl->readFile(mark, 2, n, rc);
    case WRITEONLY:
        if (!impl->openFile(access, rc, create, makeDirs, ownerAuth, groupAuth, otherAuth, 0, owner,
                            type))
            return 0;
        // The new file begins with the mark before any text is written.
        return impl->writeFile(mark, n, rc);
    case READWRITE: {
        int rc2 = 0;
        // Existence is checked before opening, since only an existing old file has a mark to skip
        // on the read side.
        const int existed = fileExist(rc2);
        if (rc2 != 0) {
            rc = rc2;
            return 0;
        }
        if (!impl->openFile(access, rc, create, makeDirs, ownerAuth, groupAuth, otherAuth, 0, owner,
                            type))
            return 0;
        // The mark goes to the new file and is then skipped on the old one; reading and writing
        // use separate descriptors.
        if (!impl->writeFile(mark, n, rc))
            return 0;
        if (existed)
            return impl->readFile(mark, 2, n, rc);
        return 1;
    }
    default:
        // Unlike the platform open, an unknown access value is refused.
        rc = EINVAL;
        return 0;
    }
}

int KrvUcs2File::closeFile(int& rc) {
    KRV_TRACE(0x4C04);
    return impl->closeFile(rc);
}

int KrvUcs2File::closeFileAbort(int& rc) {
    KRV_TRACE(0x4C05);
    return impl->closeFileAbort(rc);
}

int KrvUcs2File::readAllFile(KRVString& text, int& bytesRead, int& rc) {
    KRV_TRACE(0x4C06);
    int size = 0;
    // Example: a 10-byte file gives size 8; setPosition(0) seeks to byte 2, so the 8 text bytes
    // are read.
    if (fileExist(rc) == 1) {
        if (!getFileSize(size, rc))
            return 0;
        if (!setPosition(0, rc))
            return 0;
    }
    if (!impl->readFile(text, static_cast<unsigned>(size), bytesRead, rc))
        return 0;
    if (byteSwap == 1)
        swapBytes(text);
    return convertRead(text, rc);
}

int KrvUcs2File::readFile(KRVString& text, unsigned count, int& bytesRead, int& rc) {
    KRV_TRACE(0x4C07);
    if (!impl->readFile(text, count, bytesRead, rc))
        return 0;
    if (byteSwap == 1)
        swapBytes(text);
    return convertRead(text, rc);
}

int KrvUcs2File::setPosition(int position, int& rc) {
    KRV_TRACE(0x4C08);
    // Positions count from after the mark: position 0 is byte 2 of the file.
    return impl->setPosition(position + 2, rc);
}

int KrvUcs2File::writeFile(KRVString& text, int& bytesWritten, int& rc) {
    KRV_TRACE(0x4C09);
    bytesWritten = 0;
    if (!convertWrite(text, rc))
        return 0;
    // Swapping happens after conversion and in place, so the caller's text is left converted and
    // swapped.
    if (byteSwap == 1)
        swapBytes(text);
    return impl->writeFile(text, bytesWritten, rc);
}

int KrvUcs2File::clearFile(int& rc) {
    KRV_TRACE(0x4C0A);
    if (!impl->clearFile(rc))
        return 0;
    int n = 0;
    KRVString mark = markText();
    // After clearing, the mark is written again so the file still starts with it.
    return impl->writeFile(mark, n, rc);
}

void KrvUcs2File::swapBytes(KRVString& text) {
    KRV_TRACE(0x4C0B);
    // In place: templates run to tens of kilobytes.
    const unsigned n = text.length();
    if (n < 2)
        return;
    char* bytes = &text[1u];
    unsigned i = 0;
    // Eight bytes at a time: each 16-bit lane has its low byte shifted up and its high byte
    // shifted down. Lanes line up with byte pairs in either host byte order.
    for (; i + 8 <= n; i += 8) {
        uint64_t w;
        std::memcpy(&w, bytes + i, sizeof w);
        w = ((w & 0x00FF00FF00FF00FFull) << 8) | ((w >> 8) & 0x00FF00FF00FF00FFull);
        std::memcpy(bytes + i, &w, sizeof w);
    }
    // Remaining whole pairs are swapped one at a time. Example: with n 11, the word loop covers
    // 0–7, this loop swaps 8 and 9, and byte 10 is left unchanged.
    for (; i + 1 < n; i += 2)
        std::swap(bytes[i], bytes[i + 1]);
}
