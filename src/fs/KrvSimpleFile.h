// File whose bytes are text in the request's code page or one a converter handles.
#pragma once

#include "fs/KrvFile.h"

class KrvSimpleFile : public KrvFile {
public:
    KrvSimpleFile(KRVString& name, Converter* nameConverter);
    // Discards uncommitted writes.
    ~KrvSimpleFile() override;

    int getFileSize(int& size, int& rc) override;
    int openFile(int access, int& rc, int create, int makeDirs, unsigned ownerAuth,
                 unsigned groupAuth, unsigned otherAuth, KRVString owner, ownertype type) override;
    int closeFile(int& rc) override;
    int closeFileAbort(int& rc) override;
    int readAllFile(KRVString& text, int& bytesRead, int& rc) override;
    int readFile(KRVString& text, unsigned count, int& bytesRead, int& rc) override;
    int setPosition(int position, int& rc) override;
    int writeFile(KRVString& text, int& bytesWritten, int& rc) override;
    int clearFile(int& rc) override;
};
