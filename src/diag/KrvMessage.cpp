// Messages: the message object with its growing replacement block, and the lookup,
// decoding, formatting and logging of a message id.
#include "diag/KrvMessage.h"

#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "diag/KrvCgiEnv.h"
#include "diag/KrvMsgTable.h"
#include "psa/KrvTrace.h"
#include "text/Converter.h"

psaHandle* pMessageTable = nullptr;

namespace {

// kBlockStep is both the first size of a replacement block and its growth unit. kUnknownDataLength
// is 7 id bytes + 20 job name + 20 user + 10 job number = 57.
enum : int {
    kBlockStep = 512,
    kMaxCharValue = 511,   // longest character value taken from the data
    kMessageBuffer = 2048, // formatted message, NUL included
    kDetails = 10,
    kUnknownMsgNumber = 7505,
    kUnknownDataLength = 57, // 7-byte id and the three job parameters
};

// Tests exactly the six characters space, tab, newline, vertical tab, form feed and carriage
// return, whatever locale the process has set.
bool isWhite(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Slot of msgNumber among the filled slots; -1 when absent. Unused slots hold 0 and
// must never match an id such as "KRV0".
int findConversion(long msgNumber) {
    for (int i = 0; i < KRV_CONVERSION_SLOTS; ++i) {
        const KrvMsgConversion& c = krvMsgConversionTable[i];
        if (c.descriptor == nullptr)
            continue;
        if (c.msgNumber == msgNumber)
            return i;
    }
    return -1;
}

// Replacement data of "KRV7505" for an id that was not found.
void buildUnknownData(const KRVString& id, char* out) {
    // Zeroing first means a short id leaves zeros in the rest of the 7 id bytes. For example, "X"
    // gives 'X' and six zero bytes.
    std::memset(out, 0, kUnknownDataLength);
    unsigned n = id.length() < 7 ? id.length() : 7;
    for (unsigned i = 0; i < n; ++i)
        out[i] = id[i + 1];
    KRVString jobName, userName, jobNumber;
    getJobInfo(jobName, userName, jobNumber);
    // getJobInfo pads each value to exactly 20, 20 and 10 bytes, so these copies fill offsets
    // 7–26, 27–46 and 47–56 of the 57 bytes.
    std::memcpy(out + 7, static_cast<char*>(jobName), 20);
    std::memcpy(out + 27, static_cast<char*>(userName), 20);
    std::memcpy(out + 47, static_cast<char*>(jobNumber), 10);
}

// Fills `values` with the texts of the details for the positional conversions.
void detailValues(KRVString details[kDetails], psaValue values[kDetails]) {
    for (int i = 0; i < kDetails; ++i)
        values[i] = psaValue::of(static_cast<const char*>(details[i]));
}

} // namespace

// ---- KrvMessage --------------------------------------------------------------

KrvMessage::KrvMessage() {
    KRV_TRACE(0x4300);
}

KrvMessage::KrvMessage(const KrvMessageId& id) : KrvMessageId(id) {
    KRV_TRACE(0x4301);
    // The block starts all blanks with replLength 0, so the unused tail already reads as blank
    // fill.
    replText = new char[kBlockStep];
    std::memset(replText, ' ', kBlockStep);
    replCapacity = kBlockStep;
}

KrvMessage::KrvMessage(int code) {
    KRV_TRACE(0x4302);
    // Code 0 leaves the id empty and replText null. sendMsg then passes null data with length 0,
    // which getMessageDetail decodes as no data.
    if (code != 0) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%d", code);
        msgId = KRVString("CPE") + digits;
    }
}

KrvMessage::KrvMessage(const KrvMessage& other)
    : KrvMessageId(other), replLength(other.replLength), replCapacity(other.replCapacity) {
    if (other.replText != nullptr) {
        replText = new char[replCapacity];
        std::memcpy(replText, other.replText, static_cast<size_t>(replCapacity));
    }
}

KrvMessage& KrvMessage::operator=(const KrvMessage& other) {
    if (this == &other)
        return *this;
    // The copy is made before the old block is deleted, so a failing new leaves this message
    // unchanged.
    char* copy = nullptr;
    if (other.replText != nullptr) {
        copy = new char[other.replCapacity];
        std::memcpy(copy, other.replText, static_cast<size_t>(other.replCapacity));
    }
    delete[] replText;
    replText = copy;
    replLength = other.replLength;
    replCapacity = other.replCapacity;
    msgId = other.msgId;
    return *this;
}

KrvMessage::~KrvMessage() {
    KRV_TRACE(0x430B);
    delete[] replText;
}

KRVString KrvMessage::getMsgId() const {
    KRV_TRACE(0x4303);
    return msgId;
}

bool KrvMessage::isEmpty() const {
    KRV_TRACE(0x4304);
    return msgId.length() == 0;
}

void KrvMessage::reserve(int n, int step) {
    // Example: used 500, capacity 512, n 1100 needs 1600. grow goes 512 (1024 ≤ 1600), 1024 (1536
    // ≤ 1600), then 1536 (2048 > 1600), so capacity becomes 2048. With a null block (capacity 0),
    // the copy is skipped and delete[] of null does nothing.
    if (replLength + n <= replCapacity)
        return;
    int grow = step;
    while (replCapacity + grow <= replLength + n)
        grow += step;
    char* block = new char[replCapacity + grow];
    if (replLength > 0)
        std::memcpy(block, replText, static_cast<size_t>(replLength));
    // Blank-fills everything past the copied bytes, so unused capacity keeps reading as blanks.
    std::memset(block + replLength, ' ', static_cast<size_t>(replCapacity + grow - replLength));
    delete[] replText;
    replText = block;
    replCapacity += grow;
}

void KrvMessage::addParm(IString& value, int width) {
    KRV_TRACE(0x4305);
    KRV_TRACE_POINT(0x4305, 13);
    KRV_TRACE_TEXT(static_cast<const char*>(value));
    KRV_TRACE_VALUE(width);
    // Returning before leftJustify means a width of 0 or less also leaves the caller's string
    // untouched.
    if (width <= 0)
        return;
    reserve(width, kBlockStep);
    // leftJustify makes value exactly width bytes, so the memcpy of width bytes stays within it.
    value.leftJustify(static_cast<unsigned>(width));
    std::memcpy(replText + replLength, static_cast<const char*>(value), static_cast<size_t>(width));
    replLength += width;
    KRV_TRACE_POINT(0x4305, 14);
    KRV_TRACE_VALUE(replLength);
}

void KrvMessage::addParm(const KRVString& value, int width) {
    KRV_TRACE(0x4306);
    IString copy = value.getIString();
    addParm(copy, width);
}

void KrvMessage::addParm(int value) {
    KRV_TRACE(0x4307);
    reserve(4, kBlockStep);
    // Stored in machine byte order; getMessageDetail reads a *BIN parameter back the same way
    // through memcpy into an int32_t.
    std::memcpy(replText + replLength, &value, 4);
    replLength += 4;
}

void KrvMessage::setReplText(const char* data, int length) {
    KRV_TRACE(0x4308);
    if (data == nullptr || length < 0)
        length = 0;
    // A block that is big enough is reused, so bytes past length keep their old contents. A null
    // block is always replaced, even for length 0, which leaves a 1-byte block.
    if (replCapacity < length || replText == nullptr) {
        delete[] replText;
        replText = new char[length + 1];
        replCapacity = length + 1;
    }
    if (length > 0)
        std::memcpy(replText, data, static_cast<size_t>(length));
    replLength = length;
}

int KrvMessage::sendMsg() {
    KRV_TRACE(0x4309);
    return sendMessage(msgId, replText, replLength, KRVString("*DIAG"));
}

int KrvMessage::getMsg(KRVString& firstLevel, KRVString& secondLevel) {
    KRV_TRACE(0x430A);
    return getMessage(msgId, replText, replLength, firstLevel, secondLevel);
}

int KrvMessage::getMsg(KRVString& firstLevel, KRVString& secondLevel, KrvValueFilter filter) {
    KRV_TRACE(0x430C);
    return getMessage(msgId, replText, replLength, firstLevel, secondLevel, filter);
}

// ---- Free operations ------------------------------------------------------------

int getMessageDetail(KRVString id, const void* data, int length, KRVString details[10]) {
    KRV_TRACE(0x3501);
    KRV_TRACE_POINT(0x3501, 1);
    KRV_TRACE_TEXT(static_cast<char*>(id));
    KRV_TRACE_VALUE(length);
    if (length < 0 || data == nullptr)
        length = 0;
    const char* bytes = static_cast<const char*>(data);
    char unknown[kUnknownDataLength];

    long number = -1;
    // The 1-based checks require "KRV" then a digit. The pointer offset 3 starts strtol at that
    // digit. "KRV7001" gives 7001; "KRV12AB" gives 12, because strtol stops at the first
    // non-digit.
    if (id.length() >= 4 && id[1] == 'K' && id[2] == 'R' && id[3] == 'V' &&
        std::isdigit(static_cast<unsigned char>(id[4]))) {
        errno = 0;
        number = std::strtol(static_cast<char*>(id) + 3, nullptr, 10);
        if (errno == ERANGE)
            number = -1;
    }
    int slot = number >= 0 ? findConversion(number) : -1;
    // Unresolved ids are reported as KRV7505 with their own bytes and the job parameters as data.
    // Without a 7505 slot there is nothing to format, so the call returns -1 with details
    // untouched.
    if (slot < 0) {
        buildUnknownData(id, unknown);
        bytes = unknown;
        length = kUnknownDataLength;
        slot = findConversion(kUnknownMsgNumber);
        if (slot < 0)
            return -1;
    }
    const KrvMsgConversion& row = krvMsgConversionTable[slot];

    // All ten details are cleared so no value from an earlier call survives in a position the
    // descriptor does not name.
    for (int i = 0; i < kDetails; ++i)
        details[i] = NULL_STRING;
    KRVString desc(row.descriptor);
    int pos = 0;
    int remaining = length;
    for (int g = 0; g < row.parmCount; ++g) {
        // Group g uses words 4g+1 to 4g+4. " 1 File_name *CHAR 0255 " gives place 1, name
        // File_name, type *CHAR, width 255.
        KRVString numWord = desc.word(static_cast<unsigned>(g * 4 + 1));
        KRVString name = desc.word(static_cast<unsigned>(g * 4 + 2));
        KRVString type = desc.word(static_cast<unsigned>(g * 4 + 3));
        long width = desc.word(static_cast<unsigned>(g * 4 + 4)).asInt();
        long place = numWord.asInt();
        // A bad place or negative width stops decoding; details set so far keep their values.
        if (place < 1 || place > kDetails || width < 0)
            break;
        KRVString& detail = details[place - 1];
        detail = KRVString("(") + name + ")";
        // Once the data runs out, the "(name)" placeholder stays and the cursor no longer moves.
        if (remaining <= 0)
            continue;
        if (type == "*BIN") {
            // With fewer than 4 bytes left, the placeholder stays. The cursor still advances by
            // the descriptor's width, not by 4.
            if (remaining >= 4) {
                int32_t v;
                std::memcpy(&v, bytes + pos, 4);
                detail = KRVString(static_cast<long>(v));
            }
        } else {
            // Example: width 255 with 100 bytes left gives take 100. A NUL at offset 10 cuts it to
            // 10, then trailing white space is trimmed.
            long take = width < long{kMaxCharValue} ? width : long{kMaxCharValue};
            if (take > remaining)
                take = remaining;
            const char* start = bytes + pos;
            const void* nul = std::memchr(start, '\0', static_cast<size_t>(take));
            if (nul != nullptr)
                take = static_cast<const char*>(nul) - start;
            while (take > 0 && isWhite(start[take - 1]))
                --take;
            detail = KRVString(start, static_cast<unsigned>(take));
        }
        // Advancing by at most the remaining bytes keeps pos within length, so a later group never
        // reads past the data.
        long step = width < remaining ? width : remaining;
        pos += static_cast<int>(step);
        remaining -= static_cast<int>(step);
    }
    return row.msgIndex;
}

int getMessage(KRVString id, const void* data, int length, KRVString& firstLevel,
               KRVString& secondLevel, KrvValueFilter filter) {
    KRV_TRACE(0x3502);
    static KRVString firstLevelMsg;
    KRVString details[kDetails];
    int row = getMessageDetail(id, data, length, details);
    if (row < 0)
        return -1;
    // The filter also sees "(name)" placeholders and empty details, because it runs over all ten
    // slots.
    if (filter != nullptr)
        for (KRVString& d : details)
            filter(d);

    psaValue values[kDetails];
    detailValues(details, values);
    char buffer[kMessageBuffer];
    buffer[0] = '\0';
    // A failing lookup, including a null pMessageTable, leaves an empty text, so both levels come
    // out empty while 0 is still returned.
    if (psaNLSGetMessageV(pMessageTable, row, buffer, sizeof buffer, kDetails, values) != 0)
        buffer[0] = '\0';
    firstLevelMsg = KRVString(buffer);

    KRVString text(buffer);
    // indexOfWithinSBCS is 1-based and returns 0 when absent. For "KRV7001: Abc\r\n\r\nDetail" (22
    // characters), split is 13: firstLevel is characters 1–12 and secondLevel is 6 characters from
    // 17, "Detail".
    unsigned split = text.indexOfWithinSBCS("\r\n\r\n");
    if (split > 0) {
        firstLevel = text.subString(1, split - 1);
        secondLevel = text.subString(split + 4, text.length() - (split + 3));
    } else {
        firstLevel = text;
        secondLevel = NULL_STRING;
    }
    firstLevel.stripLeading();
    if (firstLevel.length() >= 3 && firstLevel[1] == 'K' && firstLevel[2] == 'R' &&
        firstLevel[3] == 'V') {
        // The colon search starts at position 2, and remove(1, cut) drops everything through the
        // colon. "KRV7001: Abc" loses its first 8 characters, and stripLeading leaves "Abc". With
        // neither a colon nor a blank, the text stays as is.
        unsigned cut = firstLevel.indexOfWithinSBCS(':', 2);
        if (cut == 0)
            cut = firstLevel.indexOfWithinSBCS(' ');
        if (cut > 0)
            firstLevel.remove(1, cut);
        firstLevel.stripLeading();
    }
    return 0;
}

int sendMessage(KRVString id, const void* data, int length, KRVString messageType) {
    KRV_TRACE(0x3503);
    (void)messageType;
    KRVString details[kDetails];
    int row = getMessageDetail(id, data, length, details);
    if (row < 0)
        return -1;
    psaValue values[kDetails];
    detailValues(details, values);
    psaLogInfoV(pMessageTable, row, nullptr, kDetails, values);
    return 0;
}

void getJobInfo(IString& jobName, IString& userName, IString& jobNumber) {
    KRV_TRACE(0x3504);
    jobName = krvProcessName.getIString();
    jobName.leftJustify(20);
    const char* user = std::getenv("REMOTE_USER");
    userName = IString(user != nullptr ? user : "");
    userName.leftJustify(20);
    jobNumber = IString(static_cast<long>(getpid()));
    jobNumber.leftJustify(10);
}

void getJobInfo(KRVString& jobName, KRVString& userName, KRVString& jobNumber) {
    KRV_TRACE(0x3505);
    IString name, user, number;
    getJobInfo(name, user, number);
    jobName = KRVString(name);
    userName = KRVString(user);
    jobNumber = KRVString(number);
}

namespace {
void reportConversionError(int code) {
    // For code 0 the id is empty, so this logs KRV7505 with zero id bytes and the job parameters.
    KrvMessage cpe(code);
    cpe.sendMsg();

    KrvMessage msg(KrvMessageId("KRV7012"));
    IString jobName, userName, jobNumber;
    getJobInfo(jobName, userName, jobNumber);
    // getJobInfo has padded the values to 20, 20 and 10 bytes, so these widths copy them whole
    // into 50 bytes of the 512-byte block.
    msg.addParm(jobName, static_cast<int>(jobName.length()));
    msg.addParm(userName, static_cast<int>(userName.length()));
    msg.addParm(jobNumber, static_cast<int>(jobNumber.length()));
    msg.sendMsg();
}
} // namespace

void krvReportConversionErrors() {
    // Hands reportConversionError to setConversionErrorReporter, so each reported conversion
    // failure sends both messages.
    setConversionErrorReporter(reportConversionError);
}
