// The preference files of one client application for one request: reads the
// control, system, group and user files into one list of Resource records, answers
// value questions, changes system, group and user values and writes those files back.
#pragma once

#include <set>
#include <string>
#include <string_view>
#include <unordered_map>

#include "containers/KRVOwningElementList.h"
#include "fs/KRVFactory.h"
#include "fs/KrvFileCodes.h"
#include "text/KRVString.h"

class Converter;
class Resource;

// Return codes of readResourceData and updateXServerFiles (the CRS codes).
enum : int {
    CRS_NO_ERROR = 0,
    CRS_CONTROL_OPEN = 10,
    CRS_CONTROL_READ = 11,
    CRS_SYSTEM_OPEN = 20,
    CRS_SYSTEM_READ = 21,
    CRS_SYSTEM_WRITE = 22,
    CRS_SYSTEM_CLOSE = 23,
    CRS_USER_OPEN = 30,
    CRS_USER_READ = 31,
    CRS_USER_WRITE = 32,
    CRS_USER_CLOSE = 33,
    CRS_GROUP_OPEN = 60,
    CRS_GROUP_READ = 61,
    CRS_GROUP_WRITE = 62,
    CRS_GROUP_CLOSE = 63,
};

// Levels a ResourceGroup opens for writing (setWrittenLevels); a bit set.
enum : unsigned {
    LEVEL_SYSTEM = 1,
    LEVEL_GROUP = 2,
    LEVEL_USER = 4,
    LEVEL_ALL = 7,
};

// File format (after conversion into the request's code page): lines split at '\n';
// trailing white space of a line (CR included) is dropped, the first ':' splits it
// into the name (trimmed) and the value (leading white space dropped). Lines with no
// ':' or an empty name are ignored. Written form: "name: value\n".
//
// Lifecycle: construct (no file touched) -> readResourceData (control file read and
// closed, level files left open) -> lookups / set operations -> updateXServerFiles
// (level files committed) or cleanupFiles / destruction (level files discarded, the
// old files unchanged).
class ResourceGroup {
public:
    // Most lines all files of one read may hold together (control and levels); more
    // is the read error (EFBIG) of the file that goes over.
    static constexpr size_t kMaxRecords = 85000;

    // An empty level file name means the level does not apply. Converters are not
    // owned and may be null (no conversion).
    ResourceGroup(const KRVString& client, const KRVString& controlFile,
                  const KRVString& xSystemFile, const KRVString& xGroupFile,
                  const KRVString& xUserFile, const KRVString& userExec, Converter* nameConverter,
                  Converter* readConverter, Converter* writeConverter);
    // Discards uncommitted level files, then deletes the records.
    ~ResourceGroup();
    ResourceGroup(const ResourceGroup&) = delete;
    ResourceGroup& operator=(const ResourceGroup&) = delete;

    // Which levels readResourceData opens for writing (LEVEL_* bits); default none.
    // A level not written is only read: nothing of it is created, and
    // updateXServerFiles leaves it alone.
    void setWrittenLevels(unsigned levels);

    // Reads the control file, then the system, group and user files (those with a
    // name), merging them into the list. A missing control file gives CRS_CONTROL_OPEN
    // (rc ENOENT); a missing level file (or missing directory of it) reads as empty; a
    // written level's file is created, with its missing directories, when the levels
    // are written back. A link on the way to a level file is that level's open error. Open or read failures of a level
    // discard all level files opened so far. rc: errno of the failing file operation.
    // The list keeps what was read up to a failure. A file that converts only with
    // substitutions (KrvConversionException) is that file's read error
    // (CRS_CONTROL_READ or the level's CRS_*_READ) with rc EILSEQ; getLossyFile then
    // names it. Calling it again first discards level files still open from an
    // earlier call.
    int readResourceData(int& rc);
    // Writes each open level to a new file, then commits system, group and user file
    // in that order. The new file keeps the text that was read: lines that hold no
    // resource and the lines of resources whose value at that level did not change
    // stay byte for byte. A changed resource is written "name: value" in place of its
    // first line (its repeats are dropped; an emptied value drops every line); values
    // of names the file did not hold are appended in list order. A write or close
    // failure returns at once (files not yet committed stay open, are discarded at
    // destruction). Levels not read are untouched.
    int updateXServerFiles(int& rc);
    // Closes each open level file discarding what was written, and releases it.
    void cleanupFiles();
    // The file name (as the file layer used it) whose conversion lost characters in
    // the last readResourceData; empty when none did.
    const KRVString& getLossyFile() const { return lossyFile; }

    const KRVString& getClient() const;
    const KRVString& getControlFile() const;
    const KRVString& getXSystemFile() const;
    const KRVString& getXGroupFile() const;
    const KRVString& getXUserFile() const;
    const KRVString& getUserExec() const;

    // The records (Resource*) in order: control file order, then names first met in
    // the system, group and user files. The group owns the records;
    // callers walk the list but do not add or remove records (lookups by name go
    // through an index kept beside it).
    KRVElementList& getResources() const;

    // 1 when the control file read last holds a line for name, else 0.
    int isControlResource(const KRVString& name) const;

    // The value of one level for the first record with that name; empty when none.
    KRVString getControlResourceValue(const KRVString& name) const;
    KRVString getSystemResourceValue(const KRVString& name) const;
    KRVString getGroupResourceValue(const KRVString& name) const;
    KRVString getUserResourceValue(const KRVString& name) const;
    // The value in force: the first non-empty of user, group, system value, else the
    // control value (maybe empty); empty when no record has the name.
    KRVString getCurrentResourceValue(const KRVString& name) const;

    // Sets the value of that level; a name not in the list is appended as a new record
    // with an empty control value. Files change only at updateXServerFiles. Return 1.
    int setSystemResourceValue(const KRVString& name, KRVString& value);
    int setGroupResourceValue(const KRVString& name, KRVString& value);
    int setUserResourceValue(const KRVString& name, KRVString& value);
    // Removes (and deletes) the first record with that name; 1 when one was removed,
    // else 0. A later record of the same name (a repeated control line) is found
    // from then on. Files change only at updateXServerFiles.
    int deleteResource(const KRVString& name);

    // Debug listing of every record and its values on standard output.
    void printResources();

private:
    Resource* findResource(const KRVString& name) const;
    // Writes one level's new file from the text it was read with; 0 on a failed write.
    int writeLevel(KrvFile& file, const KRVString& readText,
                   const KRVString& (Resource::*value)() const, int& rc);
    Resource* findOrAppend(const KRVString& name);
    // Appends a new record; it becomes the indexed record of its name unless an
    // earlier record has that name.
    Resource* append(const KRVString& name, const KRVString& controlValue);
    // Makes room in the index for every line of text being a new name; false (and
    // nothing reserved) when the records of all files read would then exceed
    // kMaxRecords, which bounds a request's memory.
    bool reserveFor(const KRVString& text);
    // Opens a level file and reads it: read-write (creating it and its directories)
    // when write is set, else read-only, closed again and left null (missing: empty
    // text). 0 when the open failed, -1 when the read failed (a lossy conversion
    // too), 1 on success.
    int openLevel(KrvFilePtr& file, const KRVString& fileName, unsigned groupAuth,
                  unsigned otherAuth, const KRVString& owner, ownertype ownerType, bool write,
                  KRVString& text, int& rc);
    // Reads the whole of an open file; a lossy conversion is a failed read (rc
    // EILSEQ) that records the file in lossyFile.
    int readWhole(KrvFile& file, KRVString& text, int& rc);

    KRVString client;
    mutable KRVOwningElementList resources;
    // First record of each name: lookups stay constant time for files of any length.
    // A key views the bytes of its record's name, which never changes.
    std::unordered_map<std::string_view, Resource*> byName;
    KRVString controlFile;
    KRVString xSystemFile;
    KRVString xGroupFile;
    KRVString xUserFile;
    KRVString userExec;
    KrvFilePtr systemFile;
    KrvFilePtr groupFile;
    KrvFilePtr userFile;
    KRVString lossyFile;
    // Names of the control file's lines.
    std::set<std::string> controlNames;
    // The level texts as read, the base of the rewrite.
    KRVString systemText;
    KRVString groupText;
    KRVString userText;
    unsigned writtenLevels = 0;
    Converter* nameConverter;
    Converter* readConverter;
    Converter* writeConverter;
    mutable KRVElementCursor cursor;
};

// Helpers of the preference file format, exposed for the page layer and the tests.
namespace krvprefs {

// Calls fn(name, value) for every resource line of text, in order.
template <class Fn> void forEachResourceLine(const KRVString& text, Fn fn);

// The owner name for a level file: the path component right after prefix (for
// instance "/usr/krovane/krv/users/"), when path starts with prefix and a '/'
// follows a non-empty component other than "." or ".."; otherwise empty (no owner).
KRVString ownerFromPath(const KRVString& path, const char* prefix);

// Splits one line; returns false when it is not a resource line.
bool splitResourceLine(KRVString line, KRVString& name, KRVString& value);

template <class Fn> void forEachResourceLine(const KRVString& text, Fn fn) {
    const char* p = text;
    unsigned len = text.length();
    // Trailing white space of the whole text is not part of any line.
    while (len > 0 && (p[len - 1] == ' ' || (p[len - 1] >= '\t' && p[len - 1] <= '\r')))
        --len;
    unsigned start = 0;
    while (start < len) {
        unsigned end = start;
        while (end < len && p[end] != '\n')
            ++end;
        KRVString name, value;
        if (splitResourceLine(KRVString(p + start, end - start), name, value))
            fn(name, value);
        start = end + 1;
    }
}

} // namespace krvprefs
