// Factory of files, platform implementations and converters.
#include "fs/KRVFactory.h"

#include "fs/KrvPlatFileImpl.h"
#include "fs/KrvSimpleFile.h"
#include "fs/KrvUcs2File.h"
#include "psa/KrvTrace.h"
#include "text/KrvPlat_Converter.h"

namespace {

// The file constructors take non-const arguments but change neither.
KRVString nameCopy(const KRVString& name) {
    // The copy lets a const name reach constructors that take a non-const reference.
    return KRVString(name);
}
Converter* mutableConverter(const Converter* c) {
    return const_cast<Converter*>(c);
}

} // namespace

void KrvFileDeleter::operator()(KrvFile* file) const {
    // deleteKrvFile nulls only its parameter here, not a pointer the handle holds.
    KRVFactory::deleteKrvFile(file);
}

void ConverterDeleter::operator()(Converter* c) const {
    KRVFactory::deleteConverter(c);
}

void KrvFileImplDeleter::operator()(KrvFileImpl* impl) const {
    KRVFactory::deleteFileImpl(impl);
}

Converter* KRVFactory::createConverter(const char* to, const char* from) {
    KRV_TRACE(0x4A00);
    // The arguments are passed on in the same to/from order.
    return new KrvPlat_Converter(to, from);
}

ConverterPtr KRVFactory::makeConverter(const char* to, const char* from) {
    return ConverterPtr(createConverter(to, from));
}

void KRVFactory::deleteConverter(Converter*& c) {
    KRV_TRACE(0x4A01);
    delete c;
    // Setting the caller's variable to null stops the same variable from being deleted twice.
    c = nullptr;
}

KrvFileImpl* KRVFactory::createFileImpl(KRVString& name) {
    KRV_TRACE(0x4A02);
    return new KrvPlatFileImpl(name);
}

KrvFileImplPtr KRVFactory::makeFileImpl(KRVString& name) {
    return KrvFileImplPtr(createFileImpl(name));
}

void KRVFactory::deleteFileImpl(KrvFileImpl*& impl) {
    KRV_TRACE(0x4A03);
    delete impl;
    impl = nullptr;
}

KrvFile* KRVFactory::createSimpleFile(const KRVString& name, const Converter* nameConverter) {
    KRV_TRACE(0x4A04);
    KRVString n = nameCopy(name);
    return new KrvSimpleFile(n, mutableConverter(nameConverter));
}

KrvFile* KRVFactory::createUcs2File(const KRVString& name, const Converter* nameConverter) {
    KRV_TRACE(0x4A06);
    KRVString n = nameCopy(name);
    return new KrvUcs2File(n, mutableConverter(nameConverter));
}

KrvFile* KRVFactory::createHtmlTemplateFile(const KRVString& name, const Converter* nameConverter) {
    KRV_TRACE(0x4A07);
    KRVString n = nameCopy(name);
    // HTML template files are built as KrvUcs2File, exactly like UCS-2 files; only the trace point
    // differs.
    return new KrvUcs2File(n, mutableConverter(nameConverter));
}

KrvFile* KRVFactory::createApplPrefFile(const KRVString& name, const Converter* nameConverter) {
    KRV_TRACE(0x4A09);
    KRVString n = nameCopy(name);
    // Application preference files are likewise built as KrvUcs2File.
    return new KrvUcs2File(n, mutableConverter(nameConverter));
}

KrvFilePtr KRVFactory::makeSimpleFile(const KRVString& name, const Converter* nameConverter) {
    // The pointer is wrapped at once, so the handle releases it through deleteKrvFile.
    return KrvFilePtr(createSimpleFile(name, nameConverter));
}

KrvFilePtr KRVFactory::makeUcs2File(const KRVString& name, const Converter* nameConverter) {
    return KrvFilePtr(createUcs2File(name, nameConverter));
}

KrvFilePtr KRVFactory::makeHtmlTemplateFile(const KRVString& name,
                                            const Converter* nameConverter) {
    return KrvFilePtr(createHtmlTemplateFile(name, nameConverter));
}

KrvFilePtr KRVFactory::makeApplPrefFile(const KRVString& name, const Converter* nameConverter) {
    return KrvFilePtr(createApplPrefFile(name, nameConverter));
}

void KRVFactory::deleteKrvFile(KrvFile*& file) {
    KRV_TRACE(0x4A0B);
    delete file;
    file = nullptr;
}
