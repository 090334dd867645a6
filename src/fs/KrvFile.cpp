// File front: name preparation, converter handling and the forwarding operations.
#include "fs/KrvFile.h"

#include <cerrno>
#include <utility>

#include "fs/KRVFactory.h"
#include "fs/KrvFileImpl.h"
#include "fs/KrvFsText.h"
#include "psa/KrvTrace.h"
#include "text/Converter.h"
#include "text/KrvConversionException.h"
#include "text/KrvConvertText.h"

namespace {

// An empty tail never matches, so a separator that converts to nothing cannot trim the name.
bool endsWith(const std::string& s, const std::string& tail) {
    return !tail.empty() && s.size() >= tail.size() &&
           s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

KrvFile::KrvFile(KRVString& name, Converter* nameConverter)
    : readConverter(nullptr), writeConverter(nullptr) {
    KRV_TRACE(0x4500);
    KRVString fsName(name);
    KRVString slash("/");
    KRVString backslash("\\");
    // The separators pass through the same converter as the name, so they compare with its bytes
    // in one code set.
    krvConvertOrKeep(nameConverter, fsName);
    krvConvertOrKeep(nameConverter, slash);
    krvConvertOrKeep(nameConverter, backslash);
    std::string bytes = std::string(fsName.bytes());
    const std::string seps[2] = {std::string(slash.bytes()), std::string(backslash.bytes())};
    for (const std::string& sep : seps) {
        // Only one trailing separator is removed, and only when something precedes it: "dir/"
        // becomes "dir", "dir//" becomes "dir/", and "/" stays "/".
        if (bytes.size() > sep.size() && endsWith(bytes, sep)) {
            bytes.resize(bytes.size() - sep.size());
            fsName = krvfs::textOf(bytes);
            break;
        }
    }
    impl = KRVFactory::makeFileImpl(fsName);
}

KrvFile::~KrvFile() {
    KRV_TRACE(0x4501);
}

int KrvFile::deleteFile(int& rc) {
    KRV_TRACE(0x4502);
    return impl->deleteFile(rc);
}

int KrvFile::getAuthorities(unsigned& ownerAuth, unsigned& groupAuth, unsigned& otherAuth,
                            int& rc) {
    KRV_TRACE(0x4503);
    return impl->getAuthorities(ownerAuth, groupAuth, otherAuth, rc);
}

void KrvFile::setConverters(Converter* readConv, Converter* writeConv) {
    KRV_TRACE(0x4504);
    readConverter = readConv;
    writeConverter = writeConv;
}

int KrvFile::fileExist(int& rc) {
    KRV_TRACE(0x4505);
    return impl->fileExist(rc);
}

int KrvFile::isDirectory(int& rc) {
    KRV_TRACE(0x4506);
    return impl->isDirectory(rc);
}

KRVString KrvFile::getFileName() const {
    KRV_TRACE(0x4507);
    return impl->getFileName();
}

int KrvFile::returnTempFileContents(KRVString& text, int& bytesRead, int& rc) {
    KRV_TRACE(0x4508);
    return impl->returnTempFileContents(text, bytesRead, rc);
}

int KrvFile::convertRead(KRVString& text, int& rc) {
    KRV_TRACE(0x4509);
    // With no read converter the text stays as read and the call succeeds.
    if (readConverter == nullptr)
        return 1;
    KRVString out;
    int crc = 0;
    const int result = readConverter->Convert(text, out, crc);
    // -2 is the one result that throws; -1 fails softly, and any other result counts as success.
    if (result == -2)
        throw KrvConversionException(getFileName());
    if (result == -1) {
        // A converter that fails without a positive code still yields a nonzero rc, EILSEQ, and
        // text is left unconverted.
        rc = crc > 0 ? crc : EILSEQ;
        KRV_TRACE_POINT(0x4509, 1);
        KRV_TRACE_VALUE(crc);
        return 0;
    }
    // On success rc is not touched here, so the caller's value stands.
    text = std::move(out);
    return 1;
}

int KrvFile::convertWrite(KRVString& text, int& rc) {
    KRV_TRACE(0x450A);
    if (writeConverter == nullptr)
        return 1;
    KRVString out;
    int crc = 0;
    // Unlike reading, -2 has no meaning here: every result except -1 replaces text with the
    // converted form.
    if (writeConverter->Convert(text, out, crc) == -1) {
        rc = crc > 0 ? crc : EILSEQ;
        KRV_TRACE_POINT(0x450A, 1);
        KRV_TRACE_VALUE(crc);
        return 0;
    }
    text = std::move(out);
    return 1;
}
