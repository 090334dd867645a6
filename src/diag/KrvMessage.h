// Messages: message ids with fixed-width replacement data, the host-style error
// record of lower layers, and the operations that turn an id and its data into
// page texts (getMessage) or a system-log entry (sendMessage).
#pragma once

#include <cstdint>

#include "classlib/IString.h"
#include "psa/psa.h"
#include "text/KRVString.h"

// Host-style error record through which lower layers report a message id.
// bytesAvailable 0 means no error; a reported error carries bytesAvailable - 16 bytes
// of replacement data in exceptionData. The CGI classes supply the full 116 bytes.
struct error_code_struct {
    int32_t bytesProvided;  // size of the record the caller supplies
    int32_t bytesAvailable; // bytes that hold information; 0: no error
    char exceptionId[7];    // "KRV7004", blank-filled, not NUL-terminated
    char reserved;
    char exceptionData[100]; // bytesProvided - 16 bytes of replacement data
};
static_assert(sizeof(error_code_struct) == 116);

// Rewrites one decoded message value in place (see getMessage).
using KrvValueFilter = void (*)(KRVString& value);

// A message id: "KRV" + four digits, or "CPE" + a return code. Any other text is
// accepted and reported as a message that was not found ("KRV7505").
class KrvMessageId {
public:
    KrvMessageId() = default;
    KrvMessageId(const KRVString& id) : msgId(id) {}
    KrvMessageId(const char* id) : msgId(id) {}

protected:
    KRVString msgId;
};

// A message being reported: its id and its replacement data, a block of fixed-width
// parameters (character values blank-filled to their width, integers as 4 bytes in
// machine order) that grows in steps of 512 bytes.
class KrvMessage : public KrvMessageId {
public:
    // Empty id, no block.
    KrvMessage();
    // The id and a 512-byte block of blanks, none of it used yet.
    KrvMessage(const KrvMessageId& id);
    // "CPE" + code in decimal ("CPE13", "CPE-5"); no block. Code 0 gives an empty id.
    KrvMessage(int code);
    // Copies own their block.
    KrvMessage(const KrvMessage& other);
    KrvMessage& operator=(const KrvMessage& other);
    virtual ~KrvMessage();

    virtual KRVString getMsgId() const;
    // True when the id is empty.
    virtual bool isEmpty() const;
    // Appends value as a character parameter of width bytes: value itself is
    // left-justified to width (blank-filled or cut: the caller's string changes), then
    // copied in. A width of 0 or less appends nothing.
    virtual void addParm(IString& value, int width);
    // The same through a copy of value; value is not changed.
    virtual void addParm(const KRVString& value, int width);
    // Appends the 4 bytes of value.
    virtual void addParm(int value);
    // Replaces the whole block by length bytes of data (a negative length or null data
    // gives an empty block).
    virtual void setReplText(const char* data, int length);
    // Logs the message (sendMessage with type "*DIAG"); returns its result.
    virtual int sendMsg();
    // First- and second-level texts (getMessage); returns its result.
    virtual int getMsg(KRVString& firstLevel, KRVString& secondLevel);
    // The same, with every value passed through filter before it is laid in.
    int getMsg(KRVString& firstLevel, KRVString& secondLevel, KrvValueFilter filter);

    // The replacement block (owned by the message, may be null), its used length and its
    // allocated size.
    const char* replData() const { return replText; }
    int usedLength() const { return replLength; }
    int capacity() const { return replCapacity; }

private:
    // Makes room for n more bytes (grows by multiples of `step` so the capacity exceeds
    // the used length + n).
    void reserve(int n, int step);

    char* replText = nullptr;
    int replLength = 0;
    int replCapacity = 0;
};

// Logging handle of the message table, set by initCGI through psaLogInitialize and
// used by getMessage and sendMessage. Null until then (texts are then empty and nothing
// is logged).
extern psaHandle* pMessageTable;

// Resolves id to its row of the message table and decodes length bytes of data into
// details[0..9] by the row's parameter descriptor: a parameter without data shows as
// "(name)", a character value is cut at its first NUL and at 511 bytes and loses its
// trailing white space, an integer shows in decimal. Decoding never reads past length
// bytes (a negative length is 0). An id that is not "KRV" + digits, or whose number is
// not in the table, resolves to "KRV7505" with the first 7 bytes of id and the job
// parameters as data. Returns the row, or -1 when no row was found.
int getMessageDetail(KRVString id, const void* data, int length, KRVString details[10]);

// Formats the message of id with its data (values substituted by position) and splits
// it at the first "\r\n\r\n": firstLevel is the text before (leading white space and a
// leading "KRVnnnn:" removed), secondLevel the text after (empty when there is none).
// Returns 0, or -1 when no row was found (outputs unchanged).
// A non-null filter rewrites each decoded value before it is laid in (for example to
// mark bytes that must not combine with the catalog text around them).
int getMessage(KRVString id, const void* data, int length, KRVString& firstLevel,
               KRVString& secondLevel, KrvValueFilter filter = nullptr);

// Writes the message of id with its data to the logs of its severity (the system log,
// under "krvgr" with the process id); page texts (severity 6) are never logged.
// messageType is not used. Returns 0 (also when the library fails), -1 when no row was
// found.
int sendMessage(KRVString id, const void* data, int length, KRVString messageType);

// The three job parameters of a message, blank-filled: the process name (20 bytes),
// the environment variable REMOTE_USER (20 bytes, blanks when unset) and the process id
// in decimal (10 bytes). Longer values are cut.
void getJobInfo(IString& jobName, IString& userName, IString& jobNumber);
void getJobInfo(KRVString& jobName, KRVString& userName, KRVString& jobNumber);

// Makes failed code-set conversions go to the system log: the "CPE<code>" message, then
// "KRV7012" with the job parameters. Called once by the program's initialisation.
void krvReportConversionErrors();
