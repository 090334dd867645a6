// POSIX platform file: opening with owners, permissions and directory creation, and
// the mapping between authority codes and permission bits.
#pragma once

#include "fs/KrvFileImpl.h"

class KrvPlatFileImpl : public KrvFileImpl {
public:
    explicit KrvPlatFileImpl(KRVString& name);

    // Opens for access READONLY, WRITEONLY or READWRITE (any other value opens
    // nothing and succeeds). Reading uses the existing (old) file; writing creates a
    // new file beside it under a name unique to this open, which closeFile commits.
    //  - owner (not for READONLY): a user name, or with type GROUP_OWNER a group name,
    //    the user then being the requesting user (krvfs::requestingUser); unknown: false with
    //    rc = errno of the lookup, or ENOENT when the lookup gave none.
    //  - create NO / YES / CREATE_EXCLUSIVE; makeDirs YES (with create) makes missing
    //    parent directories with the file mode plus 0705, chowned to the owner.
    //  - missing file and create NO: ENOENT; existing and CREATE_EXCLUSIVE: EEXIST;
    //    missing, create set and READONLY: EACCES.
    //  - an existing file passes its permission bits, user and group to the new
    //    file; otherwise the mode comes from the three authority codes.
    //  - EBUSY on opening the old file is retried, three attempts one second apart.
    // A previous open state is discarded first. A failed open may leave descriptors
    // open; closeFileAbort releases them.
    int openFile(int access, int& rc, int create, int makeDirs, unsigned ownerAuth,
                 unsigned groupAuth, unsigned otherAuth, int codeSet, KRVString owner,
                 ownertype type) override;
    // Authority codes (see determineAccess) of the file's owner, group and other bits.
    int getAuthorities(unsigned& ownerAuth, unsigned& groupAuth, unsigned& otherAuth,
                       int& rc) override;
    // Authority code of one permission triple (each argument 1 when the bit is set):
    // rwx 4, rw- 6, r-x 5, -wx 7, r-- 1, -w- 2, --x 3, none 0.
    virtual int determineAccess(int read, int write, int execute);
    // Permission bits for the three authority codes; an unknown code gives no bits.
    unsigned setFileMode(unsigned ownerAuth, unsigned groupAuth, unsigned otherAuth);
};
