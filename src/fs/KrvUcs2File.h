// UCS-2 file: big-endian text behind the byte-order mark FE FF on disk, host-order
// text in memory.
#pragma once

#include "fs/KrvFile.h"

class KrvUcs2File : public KrvFile {
public:
    // The mark as it lies on disk.
    static const unsigned char bomArray[2];
    static constexpr unsigned short LEGAL_ORDER = 0xFEFF;
    static constexpr unsigned short ILLEGAL_ORDER = 0xFFFE;

    KrvUcs2File(KRVString& name, Converter* nameConverter);
    // Discards uncommitted writes.
    ~KrvUcs2File() override;

    // Committed size without the mark (a 1-byte file reports 1, a bare mark 0).
    int getFileSize(int& size, int& rc) override;
    // READONLY reads (and skips, unchecked) the mark; WRITEONLY writes it to the new
    // file; READWRITE writes it and, when the file existed, skips the old one's.
    // Any other access: false.
    int openFile(int access, int& rc, int create, int makeDirs, unsigned ownerAuth,
                 unsigned groupAuth, unsigned otherAuth, KRVString owner, ownertype type) override;
    int closeFile(int& rc) override;
    int closeFileAbort(int& rc) override;
    int readAllFile(KRVString& text, int& bytesRead, int& rc) override;
    int readFile(KRVString& text, unsigned count, int& bytesRead, int& rc) override;
    // Positions count from the first byte after the mark.
    int setPosition(int position, int& rc) override;
    int writeFile(KRVString& text, int& bytesWritten, int& rc) override;
    // Empties the new file and writes the mark again.
    int clearFile(int& rc) override;

    // Exchanges the bytes of each whole pair in place; an odd last byte stays.
    static void swapBytes(KRVString& text);

private:
    int byteSwap; // 1 on a little-endian host
};
