// Creation and release of files, file implementations and converters; fixes which
// named file kind uses which class. Owning handles release through the factory.
#pragma once

#include <memory>

#include "text/KRVString.h"

class Converter;
class KrvFile;
class KrvFileImpl;

// Deleters that release through KRVFactory, so that a handle frees exactly as
// deleteKrvFile / deleteConverter / deleteFileImpl would. Null is ignored.
struct KrvFileDeleter {
    void operator()(KrvFile* file) const;
};
struct ConverterDeleter {
    void operator()(Converter* c) const;
};
struct KrvFileImplDeleter {
    void operator()(KrvFileImpl* impl) const;
};

// Sole owners of a file, a converter or a platform file implementation.
using KrvFilePtr = std::unique_ptr<KrvFile, KrvFileDeleter>;
using ConverterPtr = std::unique_ptr<Converter, ConverterDeleter>;
using KrvFileImplPtr = std::unique_ptr<KrvFileImpl, KrvFileImplDeleter>;

class KRVFactory {
public:
    // A new converter from the code set `from` into `to`. The caller owns it;
    // release it with deleteConverter. makeConverter hands it out owned.
    static Converter* createConverter(const char* to, const char* from);
    static ConverterPtr makeConverter(const char* to, const char* from);
    // Destroys c when not null; c becomes null.
    static void deleteConverter(Converter*& c);
    // A new platform implementation for name; release with deleteFileImpl.
    static KrvFileImpl* createFileImpl(KRVString& name);
    static KrvFileImplPtr makeFileImpl(KRVString& name);
    static void deleteFileImpl(KrvFileImpl*& impl);

    // New file objects, owned by the caller; release them with deleteKrvFile, or
    // take them owned from the make* forms. nameConverter (may be null) converts
    // the name only; it is not kept.
    static KrvFile* createSimpleFile(const KRVString& name, const Converter* nameConverter);
    static KrvFile* createUcs2File(const KRVString& name, const Converter* nameConverter);
    static KrvFile* createHtmlTemplateFile(const KRVString& name, const Converter* nameConverter);
    static KrvFile* createApplPrefFile(const KRVString& name, const Converter* nameConverter);
    static KrvFilePtr makeSimpleFile(const KRVString& name, const Converter* nameConverter);
    static KrvFilePtr makeUcs2File(const KRVString& name, const Converter* nameConverter);
    static KrvFilePtr makeHtmlTemplateFile(const KRVString& name, const Converter* nameConverter);
    static KrvFilePtr makeApplPrefFile(const KRVString& name, const Converter* nameConverter);
    // Destroys file when not null (discarding uncommitted writes); file becomes null.
    static void deleteKrvFile(KrvFile*& file);
};
