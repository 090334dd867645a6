// The process anchor of the logging library: start-up, signal callbacks, the
// nesting record, the extended system-log switch and code-page translation.
#include "psa/psaInternal.h"

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstring>
#include <langinfo.h>
#include <new>

namespace {

_psaAnchor* gAnchor = nullptr;

// Code-set names of the anchor that glibc's iconv knows under another name.
const char* iconvName(const char* name) {
    static const struct {
        const char* psa;
        const char* iconv;
    } names[] = {
        {"PXA-037", "IBM037"}, {"PXA-932", "CP932"},    {"PXA-eucKR", "EUC-KR"},
        {"unicode", "UCS-2"},  {"88591", "ISO-8859-1"},
    };
    for (const auto& n : names)
        if (std::strcmp(n.psa, name) == 0)
            return n.iconv;
    return name;
}

int signalSlot(int sig) {
    switch (sig) {
    case SIGHUP:
        return 0;
    case SIGABRT:
        return 1;
    case SIGINT:
        return 3;
    case SIGTERM:
        return 4;
    default:
        return -1;
    }
}

// Clears all PSA_CODESET_NAME_MAX + 1 bytes and copies at most PSA_CODESET_NAME_MAX characters, so
// a slot always ends in a NUL, even when the name is 16 characters or longer. A null name leaves
// the slot empty.
void setName(char* slot, const char* name) {
    std::memset(slot, 0, PSA_CODESET_NAME_MAX + 1);
    if (name)
        std::strncpy(slot, name, PSA_CODESET_NAME_MAX);
}

} // namespace

// Creates the anchor on the first call with create set; with create false it only returns the
// existing anchor, or null. The anchor is filled before gAnchor is set, so a caller never sees a
// half-built anchor. The creation itself takes no lock.
_psaAnchor* _psaGetAnchor(bool create) {
    if (!gAnchor && create) {
        _psaAnchor* a = new (std::nothrow) _psaAnchor;
        if (!a)
            return nullptr;
        // Every converter cell starts as (iconv_t)-1, the "none cached" marker that
        // psaSetCodePageName and psaCodePageTranslateBytes test for.
        for (auto& row : a->converters)
            for (auto& cd : row)
                cd = reinterpret_cast<iconv_t>(-1);
        // Slot 0 takes the code set of the locale that is active at creation, so setlocale must
        // run before the first call that creates the anchor.
        setName(a->codeSets[0], nl_langinfo(CODESET));
        setName(a->codeSets[1], "ISO8859-1");
        setName(a->codeSets[2], "PXA-037");
        gAnchor = a;
    }
    return gAnchor;
}

// Calls the callback of the signal's slot and nothing else: without one the signal is absorbed.
extern "C" void _psaSignalHandler(int sig) {
    // errno is saved and restored so the interrupted code sees errno unchanged after the callback
    // runs.
    int saved = errno;
    int slot = signalSlot(sig);
    _psaAnchor* a = gAnchor;
    // A signal with no slot (-1) or with an empty slot is absorbed here.
    if (a && slot >= 0 && a->callbacks[slot].fn)
        a->callbacks[slot].fn(sig, a->callbacks[slot].arg);
    errno = saved;
}

int psaSystemInitialize() {
    // When another call such as psaSetNesting has already created the anchor, this returns at once
    // and installs no handlers.
    if (gAnchor)
        return PSA_OK;
    _psaAnchor* a = _psaGetAnchor(true);
    if (!a)
        return PSA_ERR_NOMEM;
    // SA_RESTART restarts system calls that the signal interrupted. Handlers are installed only
    // for interrupt, termination and hang-up, so callback slot 1 runs only if this handler is
    // installed for abort elsewhere.
    struct sigaction sa {};
    sa.sa_handler = _psaSignalHandler;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    // Stops at the first sigaction failure; handlers already installed for earlier signals stay in
    // place.
    for (int sig : {SIGINT, SIGTERM, SIGHUP})
        if (sigaction(sig, &sa, nullptr) != 0)
            return PSA_ERR_SIGNAL;
    return PSA_OK;
}

int psaSetSignalCallback(int slot, psaSignalCallback fn, void* arg) {
    _psaAnchor* a = _psaGetAnchor(true);
    if (!a || slot < 0 || slot >= _PSA_SIGNAL_SLOTS)
        return PSA_ERR_FAILED;
    // fn is cleared before arg is written. A signal arriving between the writes then finds no
    // callback, rather than the old function with the new argument.
    a->callbacks[slot].fn = nullptr;
    a->callbacks[slot].arg = arg;
    a->callbacks[slot].fn = fn;
    return PSA_OK;
}

void psaSetNesting(int levels, const char* name) {
    _psaAnchor* a = _psaGetAnchor(true);
    if (!a)
        return;
    _psaLockGuard g(a->nestingLock);
    // The nesting record is allocated once, under nestingLock. If allocation fails, the call does
    // nothing and reports nothing.
    if (!a->nesting)
        a->nesting = new (std::nothrow) _psaNesting;
    if (!a->nesting)
        return;
    // Negative levels are stored as 0. The name is cut to one byte less than its array, and the
    // memset keeps it NUL-terminated.
    a->nesting->levels = levels < 0 ? 0 : levels;
    std::memset(a->nesting->name, 0, sizeof a->nesting->name);
    if (name)
        std::strncpy(a->nesting->name, name, sizeof a->nesting->name - 1);
}

void psaSetExtendedSyslog(bool on) {
    _psaAnchor* a = _psaGetAnchor(true);
    if (a)
        a->extendedSyslog = on ? 1 : 0;
}

int psaSetCodePageName(int slot, const char* name) {
    _psaAnchor* a = _psaGetAnchor(true);
    if (!a || slot < 0 || slot >= PSA_CODESET_SLOTS)
        return PSA_ERR_FAILED;
    _psaLockGuard g(a->codePageLock);
    setName(a->codeSets[slot], name);
    // Cached converters from or to this slot no longer match its name.
    for (int i = 0; i < PSA_CODESET_SLOTS; ++i) {
        // Closes every cached converter in this slot's row and column. When i equals slot, both
        // pointers name the same cell; the first pass resets it to -1, so the second pass skips
        // it.
        for (iconv_t* cd : {&a->converters[slot][i], &a->converters[i][slot]}) {
            if (*cd != reinterpret_cast<iconv_t>(-1)) {
                iconv_close(*cd);
                *cd = reinterpret_cast<iconv_t>(-1);
            }
        }
    }
    return PSA_OK;
}

const char* psaGetCodePageName(int slot) {
    _psaAnchor* a = _psaGetAnchor(false);
    if (!a || slot < 0 || slot >= PSA_CODESET_SLOTS)
        return nullptr;
    return a->codeSets[slot];
}

int psaCodePageTranslateBytes(int fromSlot, int toSlot, size_t inLength, const char* in,
                              size_t* outLength, char* out) {
    _psaAnchor* a = _psaGetAnchor(true);
    // in may be null only when inLength is 0, and out only when *outLength is 0.
    if (!a || !outLength || (!in && inLength) || (!out && *outLength))
        return PSA_ERR_FAILED;
    if (fromSlot < 0 || fromSlot >= PSA_CODESET_SLOTS || toSlot < 0 || toSlot >= PSA_CODESET_SLOTS)
        return PSA_ERR_FAILED;
    iconv_t cd;
    {
        _psaLockGuard g(a->codePageLock);
        const char* from = a->codeSets[fromSlot];
        const char* to = a->codeSets[toSlot];
        if (!*from || !*to)
            return PSA_ERR_FAILED;
        // Equal names need no converter: the bytes are copied when *outLength is at least
        // inLength, and the call fails otherwise.
        if (std::strcmp(from, to) == 0) {
            if (*outLength < inLength)
                return PSA_ERR_FAILED;
            if (inLength)
                std::memcpy(out, in, inLength);
            *outLength = inLength;
            return PSA_OK;
        }
        cd = a->converters[fromSlot][toSlot];
        if (cd == reinterpret_cast<iconv_t>(-1)) {
            // The converter is looked up, and opened if needed, under codePageLock. It is cached
            // per (from, to) pair; iconv_open takes the target name first.
            cd = iconv_open(iconvName(to), iconvName(from));
            if (cd == reinterpret_cast<iconv_t>(-1))
                return PSA_ERR_FAILED;
            a->converters[fromSlot][toSlot] = cd;
        }
    }
    // Resets the converter's shift state before converting, since the cached converter keeps state
    // from earlier calls.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* inp = const_cast<char*>(in);
    size_t inLeft = inLength;
    char* outp = out;
    size_t outLeft = *outLength;
    // Any iconv failure, such as invalid input or too little room, returns PSA_ERR_FAILED and
    // leaves *outLength as it was on entry.
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1))
        return PSA_ERR_FAILED;
    // The flush call writes any closing shift sequence into the remaining room.
    if (iconv(cd, nullptr, nullptr, &outp, &outLeft) == static_cast<size_t>(-1))
        return PSA_ERR_FAILED;
    *outLength = static_cast<size_t>(outp - out);
    return PSA_OK;
}
