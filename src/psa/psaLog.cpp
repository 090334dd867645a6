// Handles of the logging library: set-up with catalog texts, logging a definition or a
// debug text to its destinations, message retrieval and run-time control.
#include "psa/psaInternal.h"

#include <cerrno>
#include <clocale>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <string>
#include <nl_types.h>
#include <syslog.h>
#include <unistd.h>

namespace {

// Makes text fit for one log record by writing control characters visibly, so a CR or LF cannot
// start a new entry. For example "a\nb" becomes "a\\nb", TAB becomes "\\t", byte 0x1b becomes
// "\\x1b", and DEL becomes "\\x7f". Printable bytes and bytes above 0x7f pass through unchanged.
std::string visibleControls(const char* p, size_t n) {
    std::string out;
    out.reserve(n + 16);
    for (size_t i = 0; i < n; ++i) {
        const unsigned char c = static_cast<unsigned char>(p[i]);
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Returns a heap copy that the caller owns, to be freed with delete[]. A null source gives an
// empty string. Null is returned only when memory is exhausted.
char* copyText(const char* s) {
    if (!s)
        s = "";
    size_t n = std::strlen(s);
    char* c = new (std::nothrow) char[n + 1];
    if (c)
        std::memcpy(c, s, n + 1);
    return c;
}

void setName(char* dest, const char* name) {
    // Zero-fills the whole field, then copies at most PSA_FILE_NAME_MAX bytes, so the name is
    // always terminated. A longer name is cut, and a null name leaves the field empty, which means
    // no file is configured.
    std::memset(dest, 0, PSA_FILE_NAME_MAX + 1);
    if (name)
        std::strncpy(dest, name, PSA_FILE_NAME_MAX);
}

// Linear search over the handle's own copy of the severities. The first entry with a matching
// severity wins, and null means the severity is unknown.
const psaSeverity* findSeverity(psaHandle* h, int severity) {
    for (int i = 0; i < h->severityCount; ++i)
        if (h->severities[i].severity == severity)
            return &h->severities[i];
    return nullptr;
}

int syslogPriority(const psaSeverity* sev) {
    // Level indexes run from 0 to 8 (checked in psaLogInitialize). Index 8 is folded into 7, so
    // both debug levels log at the same syslog priority.
    return sev->levelIndex > 7 ? 7 : sev->levelIndex;
}

void openSyslog(psaHandle* h) {
    // The configured facility value (6) is not a facility code; the user facility is used.
    openlog(h->identifier, h->syslogOption, LOG_USER);
    h->syslogOpened = true;
}

void writeConsole(const char* text, size_t len) {
    // The console is opened and closed on every message; if it cannot be opened the copy is
    // silently dropped.
    int fd = open("/dev/console", O_WRONLY | O_APPEND | O_NOCTTY);
    if (fd < 0)
        return;
    // Loops until every byte is written. An interrupted write is retried, and a short write
    // continues from where it stopped. Any other failure or a zero-byte write ends the copy
    // without an error.
    while (len > 0) {
        ssize_t n = write(fd, text, len);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text += n;
        len -= static_cast<size_t>(n);
    }
    close(fd);
}

void writeStream(FILE* fp, const _psaBuf& b) {
    if (!fp)
        return;
    // Each message is flushed at once, so the output of interleaved processes stays in message
    // order.
    fwrite(b.data, 1, b.len, fp);
    fflush(fp);
}

// Common writer of psaLogInfo and psaLogDebugInfo.
int logMessage(psaHandle* h, const psaSeverity* sev, uint32_t defOptions, const char* prefix,
               const char* text, int err, const psaBinaryData* bin, int valueCount,
               const psaValue* values) {
    // Only the low byte of enabled decides. A disabled or unknown severity logs nothing and still
    // returns PSA_OK.
    if (!sev || !(sev->enabled & 0xFF))
        return PSA_OK;
    // PSA_OPT_SEVERITY_DEFAULT replaces the definition's options with the severity's default
    // options as a whole; no bits are merged.
    uint32_t options = (defOptions & PSA_OPT_SEVERITY_DEFAULT)
                           ? static_cast<uint32_t>(sev->defaultOptions)
                           : defOptions;
    psaNameOut* nameOut = nullptr;
    psaNameOut nameCopy{};
    // A leading NameOut value is not substituted into the text. It names the buffer that receives
    // a unique binary file's name. That buffer is emptied first, so it stays empty unless such a
    // file is written.
    if (valueCount > 0 && values && values[0].kind == psaValue::NameOut) {
        nameCopy = values[0].out;
        nameOut = &nameCopy;
        if (nameOut->buffer && nameOut->size)
            nameOut->buffer[0] = '\0';
        ++values;
        --valueCount;
    }
    if (valueCount < 0 || !values)
        valueCount = 0;
    // Binary data counts only when it has at least one item and an item array.
    bool hasBinary = bin && bin->count > 0 && bin->items;
    _psaAnchor* a = _psaGetAnchor(false);
    // The extended syslog options take effect only while the anchor's flag is set;
    // psaLogInitialize resets the flag to 0.
    bool ext = a && a->extendedSyslog;

    // Three buffers of PSA_FORMAT_BUFFER bytes each are taken from the heap. If any allocation
    // fails, nothing is written to any destination.
    _psaBuf* msg = new (std::nothrow) _psaBuf;
    _psaBuf* full = new (std::nothrow) _psaBuf;
    _psaBuf* console = new (std::nothrow) _psaBuf;
    if (!msg || !full || !console) {
        delete msg;
        delete full;
        delete console;
        return PSA_ERR_NOMEM;
    }
    // The message part is formatted once here and shared by every destination below.
    _psaFormatMessage(sev, options, prefix, text, err, valueCount, values, *msg);
    int rc = PSA_OK;

    if ((options & PSA_OPT_SYSLOG) || (ext && (options & PSA_OPT_SYSLOG_EXT)) ||
        (ext && hasBinary && (options & PSA_OPT_BIN_SYSLOG_EXT))) {
        // Trailing newlines are dropped, because a syslog record is a single line.
        size_t n = msg->len;
        while (n > 0 && msg->data[n - 1] == '\n')
            --n;
        // One record: control characters (a CR or LF from a logged value could
        // forge a second entry in the log file) are written visibly.
        std::string line = visibleControls(msg->data, n);
        // Passed as data: a '%' in the message is never a conversion here.
        syslog(syslogPriority(sev), "%s", line.c_str());
    }

    if (!(options & PSA_OPT_NO_TIMESTAMP)) {
        // full starts with the stamp "MM/DD hh:mm:ss ". The console copy drops the stamp's last
        // byte, its trailing blank, so it reads "MM/DD hh:mm:ss: " followed by the message.
        _psaTimeStamp(*full);
        // The console copy has the stamp alone, then ": ".
        console->add(full->data, full->len > 0 ? full->len - 1 : 0);
        console->add(": ");
    }
    // The identifier is added to full only. The console copy never carries it.
    if (!(h->formatOptions & PSA_FMT_NO_IDENT) && h->identifier[0]) {
        full->add(h->identifier);
        full->add(": ");
    }
    full->add(msg->data, msg->len);
    console->add(msg->data, msg->len);

    if (options & PSA_OPT_CONSOLE) {
        // PSA_FMT_CONSOLE_COPY picks the variant with the stamp and no identifier; without it, the
        // console gets the same text as the streams and files.
        const _psaBuf& c = (h->formatOptions & PSA_FMT_CONSOLE_COPY) ? *console : *full;
        writeConsole(c.data, c.len);
    }
    {
        // With no anchor, a local lock stands in, so the guard always has a lock to hold.
        _psaSpinLock dummy;
        // The anchor's output lock is held across all stream, user log and binary writes, so the
        // records of different threads do not interleave.
        _psaLockGuard g(a ? a->outputLock : dummy);
        if (options & PSA_OPT_STDOUT)
            writeStream(h->out, *full);
        if (options & PSA_OPT_STDERR)
            writeStream(h->err, *full);
        if (options & PSA_OPT_USERLOG) {
            _psaPiece p{full->data, full->len};
            _psaWriteLogFile(h, h->userLog, &p, 1);
        }
        if ((options & PSA_OPT_BINARY) && hasBinary && h->binaryMode >= 0) {
            // The text is left out of the binary record when that record goes into the user log
            // and the same text was just written there.
            bool withText = (options & PSA_OPT_BIN_TEXT) &&
                            !(h->binaryMode == PSA_BIN_USER_LOG && (options & PSA_OPT_USERLOG));
            // rc reflects only the binary record. Failures on syslog, the console, the streams or
            // the user log are not reported.
            rc = _psaWriteBinaryRecord(h, withText ? full->data : nullptr,
                                       withText ? full->len : 0, bin, nameOut);
        }
    }
    delete msg;
    delete full;
    delete console;
    return rc;
}

} // namespace

int psaLogInitialize(psaHandle** handle, const psaMsgDef* definitions, int count,
                     const psaLogConfig* logConfig, const psaBinLogConfig* binaryConfig,
                     const psaSeverity* severities, int severityCount) {
    if (!handle)
        return PSA_ERR_FAILED;
    *handle = nullptr;
    // A count of zero with null arrays is accepted. A positive count requires its array.
    if (count < 0 || (count > 0 && !definitions) || severityCount < 0 ||
        (severityCount > 0 && !severities))
        return PSA_ERR_FAILED;
    // Level indexes outside 0..8 are rejected before anything is allocated.
    for (int i = 0; i < severityCount; ++i)
        if (severities[i].levelIndex < 0 || severities[i].levelIndex > 8)
            return PSA_ERR_LEVEL;
    _psaAnchor* a = _psaGetAnchor(true);
    psaHandle* h = new (std::nothrow) psaHandle;
    if (!a || !h) {
        delete h;
        return PSA_ERR_NOMEM;
    }
    h->out = stdout;
    h->err = stderr;
    // At least one element is allocated, so a count of zero still gives a non-null array.
    h->defs = new (std::nothrow) psaMsgDef[count > 0 ? count : 1];
    h->severities = new (std::nothrow) psaSeverity[severityCount > 0 ? severityCount : 1];
    // Without a log configuration the identifier is empty, so h->identifier is never null.
    h->identifier = copyText(logConfig ? logConfig->identifier : "");
    if (!h->defs || !h->severities || !h->identifier) {
        delete[] h->defs;
        delete[] h->severities;
        delete[] h->identifier;
        delete h;
        return PSA_ERR_NOMEM;
    }
    // Definitions are copied by value. Their text pointers still refer to the caller's texts
    // unless a catalog text replaces them below.
    for (int i = 0; i < count; ++i)
        h->defs[i] = definitions[i];
    h->defCount = count;
    for (int i = 0; i < severityCount; ++i)
        h->severities[i] = severities[i];
    h->severityCount = severityCount;

    // Syslog is opened, and the user log checked, only when a log configuration is given.
    if (logConfig) {
        h->syslogOption = logConfig->syslogOpenOption;
        h->userLogOptions = logConfig->userLogOptions;
        h->formatOptions = logConfig->formatOptions;
        setName(h->userLog.name, logConfig->userLogFile);
        h->userLog.generations = logConfig->userLogGenerations;
        h->userLog.sizeKB = logConfig->userLogSizeKB;
        h->userLog.keepOpen = (logConfig->userLogOptions & PSA_ULOG_KEEP_OPEN) != 0;
        _psaOpenLogFile(h->userLog);
        openSyslog(h);
    }

    // A binary path of "stdout" or "stderr" leaves binaryMode at -1, which turns binary logging
    // off.
    if (binaryConfig && binaryConfig->path && std::strcmp(binaryConfig->path, "stdout") != 0 &&
        std::strcmp(binaryConfig->path, "stderr") != 0) {
        h->binaryMode = binaryConfig->flags & PSA_BIN_MODE_MASK;
        if (h->binaryMode == PSA_BIN_OWN_FILE) {
            setName(h->binaryLog.name, binaryConfig->path);
            h->binaryLog.generations = binaryConfig->generations;
            h->binaryLog.sizeKB = binaryConfig->sizeKB;
            h->binaryLog.keepOpen = (binaryConfig->flags & PSA_BIN_KEEP_OPEN) != 0;
            _psaOpenLogFile(h->binaryLog);
        } else if (h->binaryMode == PSA_BIN_UNIQUE_FILE) {
            const char* dir = binaryConfig->path;
            size_t n = std::strlen(dir);
            // A '/' is inserted unless the directory already ends in '/' or '\\'. For example
            // "logs" with prefix "rec" gives "logs/rec", and "logs/" gives the same.
            bool sep = n > 0 && (dir[n - 1] == '/' || dir[n - 1] == '\\');
            int len = snprintf(h->binaryPrefix, sizeof h->binaryPrefix, "%s%s%s", dir,
                               sep ? "" : "/", binaryConfig->prefix ? binaryConfig->prefix : "");
            // A cut prefix would name files elsewhere: no prefix makes every record fail.
            if (len < 0 || static_cast<size_t>(len) >= sizeof h->binaryPrefix)
                h->binaryPrefix[0] = '\0';
        } else if (h->binaryMode != PSA_BIN_USER_LOG) {
            // An unrecognized mode turns binary logging off.
            h->binaryMode = -1;
        }
    }

    if (logConfig && logConfig->catalog && logConfig->catalog[0]) {
        // Takes the locale from the environment, so that NL_CAT_LOCALE selects the catalog for the
        // user's language.
        setlocale(LC_ALL, "");
        nl_catd cat = catopen(logConfig->catalog, NL_CAT_LOCALE);
        if (cat != reinterpret_cast<nl_catd>(-1)) {
            for (int i = 0; i < count; ++i) {
                psaMsgDef& d = h->defs[i];
                uint32_t opts = d.options;
                // Options are resolved the same way logMessage resolves them. An unknown severity
                // counts as having no options.
                if (opts & PSA_OPT_SEVERITY_DEFAULT) {
                    const psaSeverity* sev = findSeverity(h, d.severity);
                    opts = sev ? static_cast<uint32_t>(sev->defaultOptions) : 0;
                }
                // Definitions flagged PSA_OPT_KEEP_DEFAULT keep their built-in text.
                if (opts & PSA_OPT_KEEP_DEFAULT)
                    continue;
                // A missing entry yields the null default, and the built-in text stays. If copying
                // fails, the built-in text also stays.
                const char* t = catgets(cat, d.catalogSet, d.catalogNumber, nullptr);
                // The catalog is closed below: keep a copy of the text.
                if (t && *t) {
                    char* c = copyText(t);
                    if (c)
                        d.text = c;
                }
            }
            catclose(cat);
        }
    }
    // The new handle is pushed to the front of the anchor's chain and becomes the current handle.
    h->next = a->handles;
    a->handles = h;
    a->current = h;
    a->extendedSyslog = 0;
    *handle = h;
    return PSA_OK;
}

int psaLogInfoV(psaHandle* handle, int index, const psaBinaryData* binaryData, int valueCount,
                const psaValue* values) {
    // errno is saved before any call can change it; %m in the text is resolved with this value.
    int err = errno;
    if (!handle || index < 0 || index >= handle->defCount)
        return PSA_ERR_INDEX;
    const psaMsgDef& d = handle->defs[index];
    return logMessage(handle, findSeverity(handle, d.severity), d.options, d.prefix, d.text, err,
                      binaryData, valueCount, values);
}

int psaLogDebugInfoV(psaHandle* handle, const char* text, int severity, uint32_t options,
                     const psaBinaryData* binaryData, int valueCount, const psaValue* values) {
    int err = errno;
    if (!handle)
        return PSA_ERR_INDEX;
    const psaSeverity* sev = findSeverity(handle, severity);
    // Debug texts are accepted only for severities whose level index is 7 or 8.
    if (!sev || (sev->levelIndex != 7 && sev->levelIndex != 8))
        return PSA_ERR_SEVERITY;
    return logMessage(handle, sev, options, nullptr, text, err, binaryData, valueCount, values);
}

int psaNLSGetMessageV(psaHandle* handle, int index, char* buffer, size_t size, int valueCount,
                      const psaValue* values) {
    int err = errno;
    // The buffer is emptied first, so every failing return leaves an empty string in it.
    if (buffer && size)
        buffer[0] = '\0';
    if (!handle || index < 0 || index >= handle->defCount)
        return PSA_ERR_INDEX;
    if (valueCount < 0 || !values)
        valueCount = 0;
    // A NameOut value has no meaning without a binary record, so it is skipped before
    // substitution.
    if (valueCount > 0 && values[0].kind == psaValue::NameOut) {
        ++values;
        --valueCount;
    }
    const psaMsgDef& d = handle->defs[index];
    const psaSeverity* sev = findSeverity(handle, d.severity);
    uint32_t options = d.options;
    if (options & PSA_OPT_SEVERITY_DEFAULT)
        options = sev ? static_cast<uint32_t>(sev->defaultOptions) : 0;
    _psaBuf* msg = new (std::nothrow) _psaBuf;
    if (!msg)
        return PSA_ERR_NOMEM;
    _psaFormatMessage(sev, options, d.prefix, d.text, err, valueCount, values, *msg);
    // The message is cut to size - 1 bytes and always terminated.
    if (buffer && size)
        snprintf(buffer, size, "%s", msg->data);
    delete msg;
    return PSA_OK;
}

const char* psaNLSGetText(psaHandle* handle, int index, char* buffer, size_t size) {
    if (!handle || index < 0 || index >= handle->defCount)
        return nullptr;
    const char* t = handle->defs[index].text ? handle->defs[index].text : "";
    // Without a buffer, the returned pointer refers to the handle's own text and stays valid as
    // long as the handle.
    if (!buffer)
        return t;
    if (size)
        snprintf(buffer, size, "%s", t);
    return buffer;
}

int psaLogControl(psaHandle* handle, int type, const void* record, int value) {
    if (!handle)
        return PSA_ERR_FAILED;
    switch (type) {
    case PSA_CTL_STDOUT:
    case PSA_CTL_STDERR: {
        if (!record)
            return PSA_ERR_FAILED;
        // The new stream replaces the old one without closing it. The caller keeps ownership of
        // both.
        FILE* fp = static_cast<FILE*>(const_cast<void*>(record));
        (type == PSA_CTL_STDOUT ? handle->out : handle->err) = fp;
        return PSA_OK;
    }
    case PSA_CTL_USERLOG: {
        if (!record)
            return PSA_ERR_FAILED;
        const psaLogConfig* c = static_cast<const psaLogConfig*>(record);
        // The old user log is closed before the new settings are applied. The new file is then
        // checked and its generations counted.
        _psaCloseLogFile(handle->userLog);
        setName(handle->userLog.name, c->userLogFile);
        handle->userLog.generations = c->userLogGenerations;
        handle->userLog.sizeKB = c->userLogSizeKB;
        handle->userLogOptions = c->userLogOptions;
        handle->userLog.keepOpen = (c->userLogOptions & PSA_ULOG_KEEP_OPEN) != 0;
        _psaOpenLogFile(handle->userLog);
        return PSA_OK;
    }
    case PSA_CTL_SEVERITY: {
        if (!record)
            return PSA_ERR_FAILED;
        int severity = *static_cast<const int*>(record);
        for (int i = 0; i < handle->severityCount; ++i) {
            if (handle->severities[i].severity == severity) {
                // The value is stored whole; logMessage tests only its low byte. Only the first
                // matching severity changes.
                handle->severities[i].enabled = value;
                return PSA_OK;
            }
        }
        return PSA_ERR_FAILED;
    }
    case PSA_CTL_REOPEN:
        // Syslog is reopened only if this handle opened it.
        if (handle->syslogOpened) {
            closelog();
            openSyslog(handle);
        }
        // Reopening a file closes any kept-open stream and counts the generations again, for
        // example after the file was rotated outside the library.
        if (handle->userLog.name[0]) {
            _psaCloseLogFile(handle->userLog);
            _psaOpenLogFile(handle->userLog);
        }
        if (handle->binaryMode == PSA_BIN_OWN_FILE) {
            _psaCloseLogFile(handle->binaryLog);
            _psaOpenLogFile(handle->binaryLog);
        }
        return PSA_OK;
    default:
        return PSA_ERR_FAILED;
    }
}
