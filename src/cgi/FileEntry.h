// FileEntry: one entry of a file selection list on the preference page (a
// colour map, keymap or playback file the signed-on user keeps on the server).
#pragma once

#include "containers/KRVElement.h"
#include "text/KRVString.h"

class FileEntry : public KRVElement {
public:
    // Values of the current flag.
    enum : int {
        LISTED = 0,  // found in the directory
        CURRENT = 1, // the value currently set
    };
    // key: the file's full path as a client station names it (the value kept
    // in preference files); name: the file name without directory; owner: the
    // user in whose directory it lies; current: CURRENT or LISTED. Null pointers
    // count as empty.
    FileEntry(const char* key, const char* name, const char* owner, int current);
    FileEntry(const KRVString& key, const KRVString& name, const KRVString& owner, int current);
    ~FileEntry() override;

    // 1 when key equals this entry's key byte for byte (case-sensitive), else 0.
    int keyMatched(const KRVString& key) override;
    KRVString& getKey() override;

    const KRVString& getName() const { return name; }
    const KRVString& getOwner() const { return owner; }
    int isCurrent() const { return current; }

private:
    KRVString key;
    KRVString name;
    KRVString owner;
    int current;
};
