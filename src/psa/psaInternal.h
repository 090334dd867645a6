// Internal state of the logging library: the process anchor, handles, the bounded
// text buffer and the steps shared between the library's units.
#pragma once

#include "psa/psa.h"

#include <atomic>
#include <cstdio>
#include <iconv.h>
#include <sys/types.h>

// Bounded text of at most PSA_FORMAT_BUFFER - 1 bytes; appends past the end are cut.
struct _psaBuf {
    char data[PSA_FORMAT_BUFFER];
    size_t len = 0;
    _psaBuf() { data[0] = '\0'; }
    void add(const char* s, size_t n);
    void add(const char* s);
    void addChar(char c) { add(&c, 1); }
    const char* c_str() const { return data; }
};

class _psaSpinLock {
public:
    void lock() {
        while (flag_.test_and_set(std::memory_order_acquire)) {
        }
    }
    void unlock() { flag_.clear(std::memory_order_release); }

private:
    std::atomic_flag flag_ = ATOMIC_FLAG_INIT;
};

class _psaLockGuard {
public:
    explicit _psaLockGuard(_psaSpinLock& l) : l_(l) { l_.lock(); }
    ~_psaLockGuard() { l_.unlock(); }
    _psaLockGuard(const _psaLockGuard&) = delete;
    _psaLockGuard& operator=(const _psaLockGuard&) = delete;

private:
    _psaSpinLock& l_;
};

struct _psaNesting {
    int levels = 0;
    char name[64] = {};
};

enum : int { _PSA_SIGNAL_SLOTS = 8 };

struct _psaAnchor {
    char eyeCatcher[4] = {'P', 'S', 'A', '\0'};
    char version[5] = {'V', '1', '.', '1', '\0'};
    struct {
        psaSignalCallback fn = nullptr;
        void* arg = nullptr;
    } callbacks[_PSA_SIGNAL_SLOTS];
    _psaSpinLock outputLock;
    _psaSpinLock nestingLock;
    _psaSpinLock codePageLock;
    psaHandle* current = nullptr;
    psaHandle* handles = nullptr; // every handle made; they live until the process ends
    _psaNesting* nesting = nullptr;
    char codeSets[PSA_CODESET_SLOTS][PSA_CODESET_NAME_MAX + 1] = {};
    iconv_t converters[PSA_CODESET_SLOTS][PSA_CODESET_SLOTS];
    unsigned char extendedSyslog = 0;
};

// A user log or an own binary log file.
struct _psaLogFile {
    char name[PSA_FILE_NAME_MAX + 1] = {};
    int generations = 0;
    int sizeKB = 0;
    bool keepOpen = false;
    bool open = false; // configured and openable at set-up
    int generationCount = 0;
    FILE* stream = nullptr; // kept-open stream
};

struct psaHandle {
    FILE* out = nullptr;
    FILE* err = nullptr;
    psaMsgDef* defs = nullptr;
    int defCount = 0;
    psaSeverity* severities = nullptr;
    int severityCount = 0;
    char* identifier = nullptr; // owned copy, never null
    int syslogOption = 0;
    bool syslogOpened = false;
    int userLogOptions = 0;
    _psaLogFile userLog;
    int binaryMode = -1;                           // -1: no binary log; else PSA_BIN_OWN_FILE ...
    _psaLogFile binaryLog;                         // own file
    char binaryPrefix[PSA_FILE_NAME_MAX + 1] = {}; // unique files: directory + prefix
    int formatOptions = 0;
    psaHandle* next = nullptr; // chain of the anchor's handles
};

// Anchor of the process, created on first need; null when memory is exhausted.
_psaAnchor* _psaGetAnchor(bool create);

// Message part: severity prefix, nesting, definition prefix and text, %m resolved with err,
// values substituted, end of line unless PSA_OPT_NO_NEWLINE.
void _psaFormatMessage(const psaSeverity* sev, uint32_t options, const char* prefix,
                       const char* text, int err, int valueCount, const psaValue* values,
                       _psaBuf& out);
// Replaces "%m", "%N$m", "%y", "%N$y" by the error number between blanks, renumbering the
// positional conversions above a removed one.
void _psaResolveErrno(const char* text, int err, _psaBuf& out);
// Substitutes the values into text; never reads past valueCount values.
void _psaSubstitute(const char* text, int valueCount, const psaValue* values, _psaBuf& out);
// "MM/DD hh:mm:ss " of the current local time.
void _psaTimeStamp(_psaBuf& out);

// One piece of data to write.
struct _psaPiece {
    const void* data;
    size_t length;
};
// Opens (checks) a configured log file at set-up; "stdout" / "stderr" count as open.
void _psaOpenLogFile(_psaLogFile& f);
void _psaCloseLogFile(_psaLogFile& f);
// Appends the pieces to a log file with the size check and generation shift.
void _psaWriteLogFile(psaHandle* h, _psaLogFile& f, const _psaPiece* pieces, int count);
// Writes a binary record (header, optional text, items with separators) to the binary log.
// nameOut (may be null) receives the unique file's name in unique-file mode. PSA_OK, or
// PSA_ERR_FAILED when the unique file could not be made or its name does not fit nameOut
// (then no file is made), PSA_ERR_NOMEM.
int _psaWriteBinaryRecord(psaHandle* h, const char* text, size_t textLength,
                          const psaBinaryData* data, psaNameOut* nameOut);
// Creates a new empty file named prefix + five digits + "." + three digits; 0 on success.
int _psaUniqueFile(const char* prefixPath, char* name, size_t size);
