// Product file front: knows the file's kind, converts text between the request's code
// page and the file's code set, and hands the system work to a KrvFileImpl.
#pragma once

#include "fs/KRVFactory.h"
#include "fs/KrvFileCodes.h"
#include "text/KRVString.h"

class Converter;
class KrvFileImpl;

// Every operation returns 1 (true) or 0 (false) and puts 0 or errno in rc.
// Writing goes to a new file that only closeFile puts in the old file's place;
// closeFileAbort and destruction discard it. Create and delete through KRVFactory.
class KrvFile {
public:
    // The name is converted with nameConverter when one is given (so it is in the
    // file system's code set); a trailing '/' or '\\' is dropped unless the name is
    // that one character. The converter is not kept.
    KrvFile(KRVString& name, Converter* nameConverter);
    // The implementation is released through KRVFactory::deleteFileImpl.
    virtual ~KrvFile();
    KrvFile(const KrvFile&) = delete;
    KrvFile& operator=(const KrvFile&) = delete;

    // Size of the committed file's content (UCS-2: without the byte-order mark).
    virtual int getFileSize(int& size, int& rc) = 0;
    // See KrvPlatFileImpl::openFile for access, create, makeDirs, authorities, owner.
    virtual int openFile(int access, int& rc, int create, int makeDirs, unsigned ownerAuth,
                         unsigned groupAuth, unsigned otherAuth, KRVString owner,
                         ownertype type) = 0;
    // Commit: the new file replaces the old one.
    virtual int closeFile(int& rc) = 0;
    // Discard the new file; always true.
    virtual int closeFileAbort(int& rc) = 0;
    // The whole committed content (converted); a missing file reads as empty text.
    // A read converter result of -2 throws KrvConversionException(getFileName()); -1
    // returns false with rc set to the converter's error (EILSEQ when it gave none).
    virtual int readAllFile(KRVString& text, int& bytesRead, int& rc) = 0;
    // Up to count bytes from the current position, then converted as above.
    virtual int readFile(KRVString& text, unsigned count, int& bytesRead, int& rc) = 0;
    // 0-based position of the next read, counted in content bytes.
    virtual int setPosition(int position, int& rc) = 0;
    // Converts text in place (the caller's string changes) and appends it to the new
    // file. A write converter result of -1 returns false before anything is written.
    virtual int writeFile(KRVString& text, int& bytesWritten, int& rc) = 0;
    // Empties the new file (UCS-2: leaves only the byte-order mark).
    virtual int clearFile(int& rc) = 0;
    // Discards any open state and removes the file.
    virtual int deleteFile(int& rc);
    virtual int getAuthorities(unsigned& ownerAuth, unsigned& groupAuth, unsigned& otherAuth,
                               int& rc);

    // Converters are not owned; either may be null (no conversion).
    void setConverters(Converter* readConverter, Converter* writeConverter);
    // 1 when the file exists; a missing file is not an error.
    int fileExist(int& rc);
    int isDirectory(int& rc);
    // The name used for system calls (after conversion and installation-root mapping).
    KRVString getFileName() const;
    // Raw bytes written to the new file so far (no conversion, no byte swap).
    int returnTempFileContents(KRVString& text, int& bytesRead, int& rc);

protected:
    // Applies a read converter's result convention to text; see readAllFile.
    int convertRead(KRVString& text, int& rc);
    // Applies the write converter; false only for a result of -1.
    int convertWrite(KRVString& text, int& rc);

    Converter* readConverter;
    Converter* writeConverter;
    KrvFileImplPtr impl; // never null
};
