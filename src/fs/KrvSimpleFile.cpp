// Plain text file: forwards to the platform file, converting text when asked.
#include "fs/KrvSimpleFile.h"

#include "fs/KrvFileImpl.h"
#include "psa/KrvTrace.h"

KrvSimpleFile::KrvSimpleFile(KRVString& name, Converter* nameConverter)
    : KrvFile(name, nameConverter) {
    KRV_TRACE(0x4B00);
}

KrvSimpleFile::~KrvSimpleFile() {
    KRV_TRACE(0x4B01);
    int rc = 0;
    // Qualified so this class's closeFileAbort runs, discarding any uncommitted new file when the
    // object is destroyed.
    KrvSimpleFile::closeFileAbort(rc);
}

int KrvSimpleFile::getFileSize(int& size, int& rc) {
    KRV_TRACE(0x4B02);
    return impl->getFileSize(size, rc);
}

int KrvSimpleFile::openFile(int access, int& rc, int create, int makeDirs, unsigned ownerAuth,
                            unsigned groupAuth, unsigned otherAuth, KRVString owner,
                            ownertype type) {
    KRV_TRACE(0x4B03);
    // The code set argument is fixed here; the caller has no way to choose it.
    return impl->openFile(access, rc, create, makeDirs, ownerAuth, groupAuth, otherAuth, 88591,
                          owner, type);
}

int KrvSimpleFile::closeFile(int& rc) {
    KRV_TRACE(0x4B04);
    return impl->closeFile(rc);
}

int KrvSimpleFile::closeFileAbort(int& rc) {
    KRV_TRACE(0x4B05);
    return impl->closeFileAbort(rc);
}

// When the file is missing, or fileExist fails, size stays 0 and the platform read is asked for 0
// bytes.
int KrvSimpleFile::readAllFile(KRVString& text, int& bytesRead, int& rc) {
    KRV_TRACE(0x4B06);
    int size = 0;
    if (fileExist(rc) == 1) {
        if (!getFileSize(size, rc))
            return 0;
        if (!setPosition(0, rc))
            return 0;
    }
    // The size reported is converted to unsigned unchanged.
    if (!impl->readFile(text, static_cast<unsigned>(size), bytesRead, rc))
        return 0;
    // Conversion runs on the bytes read, after the platform read has filled text.
    return convertRead(text, rc);
}

int KrvSimpleFile::readFile(KRVString& text, unsigned count, int& bytesRead, int& rc) {
    KRV_TRACE(0x4B07);
    if (!impl->readFile(text, count, bytesRead, rc))
        return 0;
    return convertRead(text, rc);
}

int KrvSimpleFile::setPosition(int position, int& rc) {
    KRV_TRACE(0x4B08);
    return impl->setPosition(position, rc);
}

int KrvSimpleFile::writeFile(KRVString& text, int& bytesWritten, int& rc) {
    KRV_TRACE(0x4B09);
    bytesWritten = 0;
    // text is converted in place, so the caller's string holds the converted bytes after the call.
    // On a conversion failure nothing is written and bytesWritten stays 0.
    if (!convertWrite(text, rc))
        return 0;
    return impl->writeFile(text, bytesWritten, rc);
}

int KrvSimpleFile::clearFile(int& rc) {
    KRV_TRACE(0x4B0A);
    return impl->clearFile(rc);
}
