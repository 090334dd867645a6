// Logging and message library: message definitions and severities, positional
// formatting, catalog texts, and output to the system log, console, streams,
// user logs and binary logs. Free functions; one anchor and any number of handles.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <type_traits>

// Results.
enum : int {
    PSA_OK = 0,
    PSA_ERR_FAILED = -1,   // bad argument, unknown control type, conversion failure
    PSA_ERR_NOMEM = -2,    // memory exhausted; nothing written
    PSA_ERR_SIGNAL = -3,   // installing a signal handler failed
    PSA_ERR_INDEX = -6,    // definition index outside the table (or no handle)
    PSA_ERR_LEVEL = -8,    // a severity row with a level index outside 0..8
    PSA_ERR_SEVERITY = -9, // debug logging for a severity whose level index is not 7 or 8
};

// Options of a message definition or a severity default.
enum : uint32_t {
    PSA_OPT_NO_TIMESTAMP = 0x1,
    PSA_OPT_SYSLOG = 0x2,
    PSA_OPT_CONSOLE = 0x4, // "/dev/console"
    PSA_OPT_STDOUT = 0x8,
    PSA_OPT_STDERR = 0x10,
    PSA_OPT_USERLOG = 0x20,
    PSA_OPT_NESTING = 0x40,      // ".." per nesting level, then the current name and ": "
    PSA_OPT_KEEP_DEFAULT = 0x80, // keep the default text even when the catalog has one
    PSA_OPT_NO_NEWLINE = 0x100,
    PSA_OPT_SYSLOG_EXT = 0x200,     // system log when the extended switch is on
    PSA_OPT_BIN_TEXT = 0x400,       // message text into the binary record
    PSA_OPT_BIN_SYSLOG_EXT = 0x800, // with binary data: system log when the extended switch is on
    PSA_OPT_BINARY = 0x1000,        // binary record when binary data is given
    PSA_OPT_SEVERITY_DEFAULT = 0x80000000u, // use the severity's default options
};

// Format options of a handle.
enum : int {
    PSA_FMT_CONSOLE_COPY = 0x1, // console gets its own copy: stamp, ": ", message
    PSA_FMT_NO_IDENT = 0x2,     // identifier left out of the header
};

// User log options.
enum : int {
    PSA_ULOG_KEEP_OPEN = 0x1, // keep the stream open between messages
};

// Binary log flags: bits 0 and 1 choose the file.
enum : int {
    PSA_BIN_OWN_FILE = 0x0,    // path is the binary log's own file, with its own limits
    PSA_BIN_USER_LOG = 0x1,    // records go to the user log's file
    PSA_BIN_UNIQUE_FILE = 0x2, // a new unique file per record in directory path, named prefix...
    PSA_BIN_MODE_MASK = 0x3,
    PSA_BIN_KEEP_OPEN = 0x4, // own file only: keep the stream open
};

// Code-set name slots of the anchor: 0 the locale's code set, 1 "ISO8859-1", 2 "PXA-037".
enum : int { PSA_CODESET_SLOTS = 6, PSA_CODESET_NAME_MAX = 16 };

// Sizes.
enum : int {
    PSA_FORMAT_BUFFER = 3000,  // formatted messages are cut to 2999 bytes
    PSA_FILE_NAME_MAX = 1024,  // user and binary log names are cut to this length
    PSA_BIN_HEADER = 1072,     // binary record header length
    PSA_BIN_SEPARATOR_LEN = 13 // "PSAPSAPSAPSA" with its NUL, after each data item
};

// One message definition (an array supplied by the caller, indexed from 0).
struct psaMsgDef {
    uint32_t options; // PSA_OPT_*; PSA_OPT_SEVERITY_DEFAULT takes the severity's defaults
    int severity;
    int catalogSet;
    int catalogNumber;
    const char* prefix; // null: none; "" (or any text) adds the prefix and one blank
    const char* text;   // default text, replaced by a non-empty catalog text
};

// One severity row (an array supplied by the caller).
struct psaSeverity {
    int severity;
    int levelIndex;     // 0..8: system-log priority levelIndex (8 gives 7)
    const char* prefix; // may be null
    int defaultOptions;
    int enabled; // low byte non-zero: messages of this severity are written
};

// Optional log configuration for psaLogInitialize.
struct psaLogConfig {
    const char* catalog;     // catopen name (NLSPATH rules) or path; null or "": no catalog
    int userLogOptions;      // PSA_ULOG_*
    int syslogOpenOption;    // openlog option, e.g. LOG_PID (1)
    const char* identifier;  // openlog identity and header identifier; may be null
    int userLogGenerations;  // at most this many old generations; <= 0: no limit
    int userLogSizeKB;       // 0: no size limit
    const char* userLogFile; // null or "": none; "stdout" / "stderr" name the streams
    int formatOptions;       // PSA_FMT_*
};

// Optional binary log configuration for psaLogInitialize.
struct psaBinLogConfig {
    int flags;          // PSA_BIN_*
    int generations;    // own file: generation limit (<= 0: none)
    int sizeKB;         // own file: size limit (0: none)
    const char* path;   // own file name, or directory for unique files; "stdout"/"stderr": off
    const char* prefix; // unique files: name prefix (may be null)
};

// Binary data of a record: count items of pointer and length.
struct psaBinaryItem {
    const void* data;
    int length;
};
struct psaBinaryData {
    int count;
    const psaBinaryItem* items;
};

// Receives the name of the unique binary file of a record (unique-file mode only): give it as
// the first variable argument. It is set to "" when no record was written. A buffer too
// small for the whole name (directory, prefix, nine characters and the NUL) is never given
// a shorter name: no file is made and the call returns PSA_ERR_FAILED. So is a directory
// and prefix longer than PSA_FILE_NAME_MAX at psaLogInitialize.
struct psaNameOut {
    char* buffer;
    size_t size;
};

// One value for the conversions of a message. Values are addressed by position ("%1$s" is the
// first) or in order ("%s"). A conversion whose value is missing, or a malformed conversion, is
// copied into the message as it stands; nothing past the given values is ever read. A text
// value for a numeric conversion is shown as text; a number for "%s" is shown in decimal.
struct psaValue {
    enum Kind { Text, Int, UInt, Double, NameOut } kind = Text;
    const char* text = nullptr; // null shows as empty
    long long i = 0;
    unsigned long long u = 0;
    double d = 0;
    psaNameOut out{};

    static psaValue of(const char* s) {
        psaValue v;
        v.text = s;
        return v;
    }
    static psaValue of(psaNameOut o) {
        psaValue v;
        v.kind = NameOut;
        v.out = o;
        return v;
    }
    template <class T> static psaValue of(T x) requires std::is_arithmetic_v<T> {
        psaValue v;
        if constexpr (std::is_floating_point_v<T>) {
            v.kind = Double;
            v.d = x;
        } else if constexpr (std::is_signed_v<T>) {
            v.kind = Int;
            v.i = x;
        } else {
            v.kind = UInt;
            v.u = x;
        }
        return v;
    }
};

struct psaHandle; // opaque; lives until the process ends

// Creates the process anchor (once; later calls return 0 and change nothing), installs the
// handler for hang-up, interrupt and termination, fills code-set slot 0 from the current locale.
// 0, PSA_ERR_NOMEM or PSA_ERR_SIGNAL.
int psaSystemInitialize();

// Creates a handle in *handle (null on failure) from count definitions (copied; the caller's
// array is not changed), the optional configurations (null for none) and severityCount rows.
// Opens the user log and the system log, takes catalog texts. Creates the anchor when
// psaSystemInitialize has not run. 0, PSA_ERR_NOMEM or PSA_ERR_LEVEL.
int psaLogInitialize(psaHandle** handle, const psaMsgDef* definitions, int count,
                     const psaLogConfig* logConfig, const psaBinLogConfig* binaryConfig,
                     const psaSeverity* severities, int severityCount);

// Formats definition index (0-based) with the values and writes it to the destinations of its
// options. Returns 0 also when the severity is disabled or unknown (nothing written).
// PSA_ERR_INDEX for index < 0, index >= count or a null handle; PSA_ERR_NOMEM; PSA_ERR_FAILED
// when a unique binary file could not be made or its name does not fit (see psaNameOut).
int psaLogInfoV(psaHandle* handle, int index, const psaBinaryData* binaryData, int valueCount,
                const psaValue* values);

// The same for a text given directly; severity must have level index 7 or 8, else
// PSA_ERR_SEVERITY. options as for a definition (PSA_OPT_SEVERITY_DEFAULT allowed).
int psaLogDebugInfoV(psaHandle* handle, const char* text, int severity, uint32_t options,
                     const psaBinaryData* binaryData, int valueCount, const psaValue* values);

// Formats definition index into buffer (size bytes including the NUL; longer messages are
// cut): severity prefix, definition prefix and blank, text with values, end of line.
// No header. 0, PSA_ERR_NOMEM or PSA_ERR_INDEX (buffer then holds "" when size > 0).
int psaNLSGetMessageV(psaHandle* handle, int index, char* buffer, size_t size, int valueCount,
                      const psaValue* values);

// The definition's text after catalog lookup: copied into buffer (cut to size - 1 bytes, NUL)
// and buffer returned when buffer is given, else the library's own pointer (owned by the
// library, valid for the process). Null for an index out of range or a null handle.
const char* psaNLSGetText(psaHandle* handle, int index, char* buffer, size_t size);

// Control types for psaLogControl.
enum : int {
    PSA_CTL_STDOUT = 1,   // record: FILE* replacing standard output
    PSA_CTL_STDERR = 2,   // record: FILE* replacing standard error
    PSA_CTL_USERLOG = 3,  // record: const psaLogConfig* with the new user log settings
    PSA_CTL_SEVERITY = 4, // record: const int* severity number; value: new enabled value
    PSA_CTL_REOPEN = 5,   // reopen the system log and the user and binary logs
};
// 0, or PSA_ERR_FAILED for a null handle, an unknown type, a missing record or severity.
int psaLogControl(psaHandle* handle, int type, const void* record, int value);

// Converts inLength bytes between two code-set slots (0..5, names not empty). *outLength is
// the room in out on entry and the bytes written on return. Equal names copy when the room
// suffices. 0, or PSA_ERR_FAILED (bad slot, empty name, no converter, invalid input, no room).
int psaCodePageTranslateBytes(int fromSlot, int toSlot, size_t inLength, const char* in,
                              size_t* outLength, char* out);

// Sets code-set slot 0..5 (name cut to 16 characters; "" empties it). 0 or PSA_ERR_FAILED.
int psaSetCodePageName(int slot, const char* name);
// The name in a slot ("" when empty), or null for a bad slot or no anchor.
const char* psaGetCodePageName(int slot);

// Signal callbacks: slot 0 hang-up, 1 abort, 3 interrupt, 4 termination. A caught signal calls
// the callback of its slot (fn(signal, arg)) and nothing else. 0 or PSA_ERR_FAILED.
using psaSignalCallback = void (*)(int signal, void* arg);
int psaSetSignalCallback(int slot, psaSignalCallback fn, void* arg);

// Nesting record for PSA_OPT_NESTING: level count and the current name (copied, cut to 63).
void psaSetNesting(int levels, const char* name);

// Extended system-log switch (PSA_OPT_SYSLOG_EXT, PSA_OPT_BIN_SYSLOG_EXT); psaLogInitialize
// clears it.
void psaSetExtendedSyslog(bool on);

// Variadic forms: the arguments become psaValue entries (texts, numbers, one psaNameOut).
template <class... A>
int psaLogInfo(psaHandle* handle, int index, const psaBinaryData* binaryData, A... args) {
    const psaValue v[] = {psaValue::of(args)..., psaValue{}};
    return psaLogInfoV(handle, index, binaryData, static_cast<int>(sizeof...(A)), v);
}
template <class... A>
int psaLogDebugInfo(psaHandle* handle, const char* text, int severity, uint32_t options,
                    const psaBinaryData* binaryData, A... args) {
    const psaValue v[] = {psaValue::of(args)..., psaValue{}};
    return psaLogDebugInfoV(handle, text, severity, options, binaryData,
                            static_cast<int>(sizeof...(A)), v);
}
template <class... A>
int psaNLSGetMessage(psaHandle* handle, int index, char* buffer, size_t size, A... args) {
    const psaValue v[] = {psaValue::of(args)..., psaValue{}};
    return psaNLSGetMessageV(handle, index, buffer, size, static_cast<int>(sizeof...(A)), v);
}
