// Operating-system side of a product file: descriptors of the old file (reading) and
// of the new file (writing) that replaces the old one only on a successful commit.
#pragma once

#include <string>

#include "fs/KrvDirWalk.h"
#include "fs/KrvFileCodes.h"
#include "text/KRVString.h"

// Common part of the platform file. Every operation returns 1 (true) or 0 (false)
// and puts 0 or the system error number in rc. A file or directory name containing a
// NUL byte is refused with rc EINVAL before any system call. A name below the
// installation root is reached only through krvfs::openParent: a link at any level
// (the file itself included) is an error (ELOOP, or ENOTDIR where a link stands for
// a directory), and a directory on the way that is missing reads as a missing file.
class KrvFileImpl {
public:
    // fileName := krvRootPath(name) (installation paths follow KROVANE_ROOT); nothing
    // is opened. A name with an embedded NUL is kept as given (every call refuses it).
    explicit KrvFileImpl(KRVString& name);
    // Discards an uncommitted new file and closes the descriptors still open.
    virtual ~KrvFileImpl();
    KrvFileImpl(const KrvFileImpl&) = delete;
    KrvFileImpl& operator=(const KrvFileImpl&) = delete;

    // Size in bytes of the old file (not of the new one): from the open descriptor
    // while the old file is open for reading, else from its name; 0 and rc = errno
    // on failure.
    virtual int getFileSize(int& size, int& rc);
    // Opens the old file for reading and/or creates the new file for writing; see
    // KrvPlatFileImpl. codeSet is not used.
    virtual int openFile(int access, int& rc, int create, int makeDirs, unsigned ownerAuth,
                         unsigned groupAuth, unsigned otherAuth, int codeSet, KRVString owner,
                         ownertype type) = 0;
    // Commit: fsyncs the new file, renames it over the old one (readers always find
    // a file) and fsyncs the directory. On any failure the new file is removed, the
    // old file stays as it was, and false is returned. Closed afterwards either way.
    virtual int closeFile(int& rc);
    // Discard: closes both descriptors and removes the new file. Always true.
    virtual int closeFileAbort(int& rc);
    // Reads up to count bytes of the old file from the current position into text
    // (fewer at the end of the file). Not open for reading, or count 0: text empty,
    // bytesRead 0, true.
    virtual int readFile(KRVString& text, unsigned count, int& bytesRead, int& rc);
    // Sets the read position (0-based byte offset) of the old file.
    virtual int setPosition(int position, int& rc);
    // Appends all bytes of text to the new file; bytesWritten receives their number.
    virtual int writeFile(KRVString& text, int& bytesWritten, int& rc);
    // Empties the new file; the next write starts at its beginning.
    virtual int clearFile(int& rc);
    // The raw bytes written to the new file so far (empty when not open for writing);
    // leaves the write position after the data read.
    virtual int returnTempFileContents(KRVString& text, int& bytesRead, int& rc);
    // True when the file exists; a missing file is not an error (rc 0). Below the root
    // a link is not a file: false with rc ELOOP.
    virtual int fileExist(int& rc);
    // True when the file is a directory; false with rc 0 for any other file, rc errno
    // when it cannot be stated (ELOOP for a link below the root).
    virtual int isDirectory(int& rc);
    // The file's name as used for system calls.
    virtual KRVString getFileName() const;
    // Discards any open state, then unlinks the old file.
    virtual int deleteFile(int& rc);
    // Authority codes of owner, group and others from the file's permission bits.
    virtual int getAuthorities(unsigned& ownerAuth, unsigned& groupAuth, unsigned& otherAuth,
                               int& rc) = 0;

    // Name of the current new file; empty before the first openFile for writing.
    KRVString getTempFileName() const { return tempFileName; }

protected:
    // The file name as bytes for system calls; false with rc EINVAL when it holds a NUL.
    bool systemName(std::string& out, int& rc) const;
    // Creates the new file exclusively (O_EXCL, O_NOFOLLOW) in the directory of
    // parent as <fileName><seconds>.<pid>.<counter>, unique to this open, and records
    // it for removal at exit. parent must be open (openFile sets it).
    // Returns the descriptor or -1 with rc = errno.
    int createNewFile(unsigned mode, int& rc);

    KRVString fileName;
    KRVString tempFileName;
    int readFd;
    int writeFd;
    // Directory of the file while it is open; the new file is made and renamed in it.
    krvfs::ParentDir parent;
    std::string tempLeaf;
};
