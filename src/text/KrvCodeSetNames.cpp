// Code-set name table between the product's names and glibc iconv.
#include "text/KrvCodeSetNames.h"

#include <bit>
#include <cstring>

namespace {

struct CodeSetName {
    const char* product;
    const char* iconvName;
    bool localeCodeSet; // a locale can use it as its code set
};

// UCS-2 files are byte-swapped to host order by the file classes before conversion.
constexpr const char* kHostUcs2 =
    std::endian::native == std::endian::little ? "UCS-2LE" : "UCS-2BE";

const CodeSetName kCodeSetNames[] = {
    {"PXA-932", "EUC-JP", true},
    {"PXA-eucKR", "EUC-KR", true},
    {"big5", "BIG5", true},
    {"GBK", "GBK", true},
    {"ISO8859-1", "ISO-8859-1", true},
    {"ISO8859-2", "ISO-8859-2", true},
    {"ISO8859-5", "ISO-8859-5", true},
    {"ISO8859-7", "ISO-8859-7", true},
    {"ISO8859-9", "ISO-8859-9", true},
    {"88591", "ISO-8859-1", true},
    {"unicode", kHostUcs2, false},
};

const CodeSetName* find(const char* name) {
    if (!name)
        return nullptr;
    for (const CodeSetName& row : kCodeSetNames)
        if (std::strcmp(row.product, name) == 0)
            return &row;
    return nullptr;
}

} // namespace

const char* krvIconvCodeSetName(const char* name) {
    if (!name)
        return "";
    const CodeSetName* row = find(name);
    return row ? row->iconvName : name;
}

const char* krvLocaleCodeSetName(const char* name) {
    const CodeSetName* row = find(name);
    return row && row->localeCodeSet ? row->iconvName : nullptr;
}
