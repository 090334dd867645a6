// Directory listing: the entries of one directory into a keyed element list,
// optionally filtered by a pattern with one '*'.
#pragma once

#include <dirent.h>

#include "containers/KRVElement.h"
#include "text/KRVString.h"

class Converter;
class KRVElementList;

// One directory entry, keyed by its name (exact, case-sensitive).
class DirObject : public KRVElement {
public:
    DirObject(); // empty name
    explicit DirObject(const KRVString& entryName);
    ~DirObject() override;

    // 1 when the name equals key byte for byte, else 0.
    int keyMatched(const KRVString& key) override;
    // The entry name (owned by this object).
    KRVString& getKey() override;

private:
    KRVString name; // as the platform returns it, not converted
};

class DirInterfaceBase {
public:
    // Stores name, converted with conv when given (a failed conversion keeps the
    // name and is only traced) and mapped onto the installation root. Opens nothing.
    DirInterfaceBase(KRVString& name, Converter* conv);
    // Closes the directory when still open.
    virtual ~DirInterfaceBase();
    DirInterfaceBase(const DirInterfaceBase&) = delete;
    DirInterfaceBase& operator=(const DirInterfaceBase&) = delete;

    // 1 when opened; 0 with rc = errno (EINVAL for a name holding a NUL byte). Below
    // the installation root the directory is reached by the link-free walk (see
    // krvfs::openDirectory): a link at any level fails with ELOOP or ENOTDIR.
    virtual int openDir(int& rc);
    // 1 when closed; 0 with rc = errno. The handle is released either way.
    virtual int closeDir(int& rc);
    // Appends a new DirObject to list for every entry matching pattern that is not a
    // symbolic link, in platform order. They are registered elements the caller is to
    // delete: pass a KRVOwningElementList to have them deleted with it. Each call
    // starts again at the first entry. Pattern rules, with only the first '*' special:
    //  - "" or "*": every entry but "." and "..";
    //  - no '*': only the entry of exactly that name, never "." or "..";
    //  - prefix*[suffix]: names beginning with prefix (and ending with suffix when
    //    given); "." and ".." are kept when they match (prefix ".");
    //  - *suffix: names ending with suffix, "." and ".." included when they match.
    // Returns 0 with rc = errno on a read error (entries added so far stay), EBADF
    // when the directory is not open, EINVAL for a null list.
    virtual int readDir(KRVElementList* list, int& rc, KRVString pattern);
    // 1 when entryName names an entry directly in the open directory that is not a
    // symbolic link (fstatat without following). A name holding '/', ".", ".." or
    // empty names no entry: 0, rc 0. Missing: 0, rc 0; other failures rc = errno;
    // not open: EBADF.
    virtual int entryExists(const KRVString& entryName, int& rc);
    // Copy of the stored directory name.
    virtual KRVString getDirName() const;
    // Reads the first entry only, then starts again at the first entry: 1 when the
    // directory can be read (an empty one too), 0 with rc = errno on a read error,
    // EBADF when it is not open. Costs the same however many entries there are.
    int probeDir(int& rc);

private:
    KRVString dirName;
    DIR* handle;
};

// The class users construct.
class DirInterface : public DirInterfaceBase {
public:
    DirInterface(KRVString& name, Converter* conv);
    ~DirInterface() override;
};
