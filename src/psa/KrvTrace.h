// Trace stack and first-failure data: a fixed process-wide block that records
// the active operations, recent entries and trace points without allocating.
#pragma once

#include <cstdint>
#include <cstring>

// One trace point record: function id, point number, up to 60 bytes of data.
struct zrdk_TraceRecord {
    int16_t funcId;
    int8_t point;
    uint8_t length; // 0..60
    unsigned char data[60];
};
static_assert(sizeof(zrdk_TraceRecord) == 64);

enum : int {
    ZRDK_STACK_SLOTS = 64,
    ZRDK_HISTORY_SLOTS = 258,
    ZRDK_TRACE_SLOTS = 128,
    ZRDK_CAPTURE_BYTES = 512,
    ZRDK_RECORD_DATA = 60,
};

struct zrdk_FFDCBlock {
    uint32_t firstWord;  // 0; not used by recording
    int32_t historyIndex; // next slot of the history ring, 0..257
    int32_t depth;        // active operations (keeps counting past 64)
    int32_t depthMark;
    int32_t traceSlot;    // slot of the current record, -1 before the first
    int32_t traceCount;   // records written since start (not wrapped)
    int32_t captureLength; // bytes used in captureText, 0..512
    char errorId[16];     // first 13 bytes used
    uint32_t errorCode;   // reporting function id << 16 | detail code
    zrdk_TraceRecord* current;
    int16_t callStack[ZRDK_STACK_SLOTS];
    int16_t history[ZRDK_HISTORY_SLOTS];
    zrdk_TraceRecord traceRing[ZRDK_TRACE_SLOTS];
    unsigned char captureText[ZRDK_CAPTURE_BYTES];
};

extern zrdk_FFDCBlock zrdk_FFDCInfo;
extern zrdk_FFDCBlock* const zrdk_pFFDCInfo;
// Recording switch: 1 (on) at start; the CGI base turns it off unless the marker file exists.
extern int16_t gIsTraceOn;

// Marks the first-failure capture complete; keeps the data in the block only.
// When tracing is on and depth > 0 it lowers the depth by one, like a leave.
extern "C" void zrdk_LogFFDC(int code, ...);

namespace krvtrace {

inline void enter(int16_t id) {
    if (!gIsTraceOn) return;
    zrdk_FFDCBlock* b = zrdk_pFFDCInfo;
    if (b->depth < ZRDK_STACK_SLOTS && b->depth >= 0) b->callStack[b->depth] = id;
    b->history[b->historyIndex] = id;
    int32_t old = b->depth;
    b->depth = old + 1;
    if (old > b->depthMark) b->depthMark = b->historyIndex;
    if (++b->historyIndex >= ZRDK_HISTORY_SLOTS) b->historyIndex = 0;
}

inline void leave() {
    if (!gIsTraceOn) return;
    if (zrdk_pFFDCInfo->depth > 0) --zrdk_pFFDCInfo->depth;
}

inline void point(int16_t id, int n) {
    if (!gIsTraceOn) return;
    zrdk_FFDCBlock* b = zrdk_pFFDCInfo;
    ++b->traceCount;
    if (++b->traceSlot >= ZRDK_TRACE_SLOTS || b->traceSlot < 0) b->traceSlot = 0;
    zrdk_TraceRecord* r = &b->traceRing[b->traceSlot];
    b->current = r;
    r->funcId = id;
    r->point = static_cast<int8_t>(n);
    r->length = 0;
}

inline void addValue(int32_t v) {
    if (!gIsTraceOn) return;
    zrdk_TraceRecord* r = zrdk_pFFDCInfo->current;
    if (!r || r->length >= ZRDK_RECORD_DATA) return;
    int k = r->length < 57 ? 4 : ZRDK_RECORD_DATA - r->length;
    std::memcpy(r->data + r->length, &v, static_cast<size_t>(k));
    r->length = static_cast<uint8_t>(r->length + k);
}

inline void addText(const char* s) {
    if (!gIsTraceOn || !s) return;
    zrdk_TraceRecord* r = zrdk_pFFDCInfo->current;
    if (!r) return;
    while (r->length < ZRDK_RECORD_DATA) {
        char c = *s++;
        r->data[r->length++] = static_cast<unsigned char>(c);
        if (c == '\0') break;
    }
}

inline void captureStart(const char* errorId, int32_t code, int16_t reporter) {
    if (!gIsTraceOn) return;
    zrdk_FFDCBlock* b = zrdk_pFFDCInfo;
    std::memset(b->errorId, 0, 13);
    for (int i = 0; i < 13 && errorId && errorId[i]; ++i) b->errorId[i] = errorId[i];
    b->errorCode = (static_cast<uint32_t>(static_cast<uint16_t>(reporter)) << 16) |
                   static_cast<uint16_t>(code);
    b->captureLength = 0;
}

inline void captureText(const char* s) {
    if (!gIsTraceOn || !s) return;
    zrdk_FFDCBlock* b = zrdk_pFFDCInfo;
    while (b->captureLength < ZRDK_CAPTURE_BYTES) {
        char c = *s++;
        b->captureText[b->captureLength++] = static_cast<unsigned char>(c);
        if (c == '\0') break;
    }
}

inline void captureValue(int32_t v) {
    if (!gIsTraceOn) return;
    zrdk_FFDCBlock* b = zrdk_pFFDCInfo;
    if (b->captureLength >= ZRDK_CAPTURE_BYTES) return;
    int k = ZRDK_CAPTURE_BYTES - b->captureLength < 4 ? ZRDK_CAPTURE_BYTES - b->captureLength : 4;
    std::memcpy(b->captureText + b->captureLength, &v, static_cast<size_t>(k));
    b->captureLength += k;
}

// Records enter on construction and leave on every way out of the scope.
class Scope {
public:
    explicit Scope(int16_t id) { enter(id); }
    ~Scope() { leave(); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;
};

} // namespace krvtrace

// Module numbers (upper 8 bits of a function id).
enum KrvTraceModule : int16_t {
    KRV_MOD_ENTRY = 0x05,
    KRV_MOD_MGRCGI = 0x19,
    KRV_MOD_FILEIMPL = 0x1A,
    KRV_MOD_COMMONCGI = 0x26,
    KRV_MOD_POSTBASE = 0x27, // CPOSTDataBase and POSTentry
    KRV_MOD_RESOURCE = 0x28,
    KRV_MOD_OBJLISTBASE = 0x29,
    KRV_MOD_PREFCGI = 0x2A,
    KRV_MOD_PREFGETCGI = 0x2B,
    KRV_MOD_RESGROUP = 0x2C,
    KRV_MOD_DIR = 0x34,    // DirObject, DirInterfaceBase, DirInterface
    KRV_MOD_MSGENV = 0x35, // message and environment free functions
    KRV_MOD_MESSAGE = 0x43,
    KRV_MOD_VERIFY = 0x44, // user, group and terminal verification
    KRV_MOD_FILE = 0x45,
    KRV_MOD_PLATFILE = 0x46,
    KRV_MOD_POSTDATA = 0x47,
    KRV_MOD_OBJLISTS = 0x48,
    KRV_MOD_CONVERTER = 0x49, // Converter 0x00-0x0F, KrvPlat_Converter 0x10 up
    KRV_MOD_FACTORY = 0x4A,
    KRV_MOD_SIMPLEFILE = 0x4B,
    KRV_MOD_UCS2FILE = 0x4C,
    KRV_MOD_LANG = 0x4D,
    KRV_MOD_GROUPINFO = 0x4E,
    KRV_MOD_CONVEXC = 0x5B,
};

#define KRV_TRACE_CAT2(a, b) a##b
#define KRV_TRACE_CAT(a, b) KRV_TRACE_CAT2(a, b)
// One-line idiom at the top of every traced operation: KRV_TRACE(0x1900);
#define KRV_TRACE(id) ::krvtrace::Scope KRV_TRACE_CAT(krvTraceScope_, __LINE__)(static_cast<int16_t>(id))
#define KRV_TRACE_POINT(id, n) ::krvtrace::point(static_cast<int16_t>(id), (n))
#define KRV_TRACE_VALUE(v) ::krvtrace::addValue(static_cast<int32_t>(v))
#define KRV_TRACE_TEXT(s) ::krvtrace::addText(s)
