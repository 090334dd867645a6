// FileEntry: a keyed list element naming one selectable file.
#include "cgi/FileEntry.h"

// Both constructors store the strings and flag as given; current is not checked against LISTED or
// CURRENT.
FileEntry::FileEntry(const char* k, const char* n, const char* o, int c)
    : key(k), name(n), owner(o), current(c) {}

FileEntry::FileEntry(const KRVString& k, const KRVString& n, const KRVString& o, int c)
    : key(k), name(n), owner(o), current(c) {}

FileEntry::~FileEntry() = default;

// Compared with KRVString ==, so there is no case folding.
int FileEntry::keyMatched(const KRVString& k) {
    return k == key ? 1 : 0;
}

KRVString& FileEntry::getKey() {
    return key;
}
