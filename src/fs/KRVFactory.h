// Creation and release of files, file implementations and converters; fixes which
// named file kind uses which class.
#pragma once

#include "text/KRVString.h"

class Converter;
class KrvFile;
class KrvFileImpl;

class KRVFactory {
public:
    // A new converter from the code set `from` into `to`. The caller owns it;
    // release it with deleteConverter.
    static Converter* createConverter(const char* to, const char* from);
    // Destroys c when not null; c becomes null.
    static void deleteConverter(Converter*& c);
    // A new platform implementation for name; release with deleteFileImpl.
    static KrvFileImpl* createFileImpl(KRVString& name);
    static void deleteFileImpl(KrvFileImpl*& impl);

    // New file objects, owned by the caller; release them with deleteKrvFile.
    // nameConverter (may be null) converts the name only; it is not kept.
    static KrvFile* createSimpleFile(const KRVString& name, const Converter* nameConverter);
    static KrvFile* createTermPrefFile(const KRVString& name, const Converter* nameConverter);
    static KrvFile* createUcs2File(const KRVString& name, const Converter* nameConverter);
    static KrvFile* createHtmlTemplateFile(const KRVString& name, const Converter* nameConverter);
    static KrvFile* createStartupFile(const KRVString& name, const Converter* nameConverter);
    static KrvFile* createApplPrefFile(const KRVString& name, const Converter* nameConverter);
    static KrvFile* createEnvVarFile(const KRVString& name, const Converter* nameConverter);
    // Destroys file when not null (discarding uncommitted writes); file becomes null.
    static void deleteKrvFile(KrvFile*& file);
};
