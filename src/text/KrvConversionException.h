// KrvConversionException: thrown by value by the file classes when a file's text
// could be converted only with substitutions; names that file.
#pragma once

#include "text/KRVString.h"

class KrvConversionException {
public:
    explicit KrvConversionException(const KRVString& fileName);
    KrvConversionException(const KrvConversionException& other);
    KrvConversionException& operator=(const KrvConversionException& other);
    ~KrvConversionException();

    // The name of the file whose conversion was lossy (a copy).
    KRVString getConvFile() const;

private:
    KRVString convFile;
};
