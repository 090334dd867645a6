// KRVBuffer: streaming template copy with skips, replacements and repeat blocks.
#include "cgi/KRVBuffer.h"

#include <algorithm>
#include <cstring>

#include "text/Converter.h"

KRVBuffer::KRVBuffer()
    : source(nullptr), input(nullptr), output(nullptr), capacity(0), inputLen(0), outPos(1),
      inPos(1), repStart(1), repEnd(1), repLen(0), repPos(1), converter(nullptr), allocated(0) {}

KRVBuffer::~KRVBuffer() {
    delete[] input;
    delete[] output;
}

void KRVBuffer::init(const KRVString& src, int cap, Converter* conv) {
    delete[] input;
    delete[] output;
    source = &src;
    capacity = std::max(cap, 0);
    allocated = capacity;
    output = new char[allocated > 0 ? allocated : 1];
    inputLen = static_cast<int>(src.length());
    input = new char[inputLen > 0 ? inputLen : 1];
    if (inputLen > 0)
        std::memcpy(input, static_cast<char*>(src), inputLen);
    outPos = inPos = repStart = repEnd = repPos = 1;
    repLen = 0;
    repText = NULL_STRING;
    converter = conv;
}

char* KRVBuffer::newArray(const char* p, int from, int to, int limit, int& length) {
    from = std::max(from, 1);
    to = std::min(to, limit + 1);
    length = std::max(to - from, 0);
    char* result = new char[length + 1];
    if (length > 0)
        std::memcpy(result, p + from - 1, length);
    result[length] = '\0';
    return result;
}

char* KRVBuffer::read(int from, int to, int& length) const {
    return newArray(input, from, to, inputLen, length);
}

char* KRVBuffer::read(int from, int to) const {
    int length = 0;
    return read(from, to, length);
}

void KRVBuffer::copy(int to) {
    if (inPos > inputLen || inPos >= to)
        return;
    to = std::min(to, inputLen + 1);
    append(input + inPos - 1, to - inPos);
    inPos = to;
}

void KRVBuffer::skip(int to, int resume) {
    copy(to);
    inPos = std::max(inPos, std::min(resume, inputLen + 1));
}

void KRVBuffer::replace(int from, int to, const KRVString& value) {
    skip(from, to);
    write(value);
}

void KRVBuffer::replace(int from, int to, const char* value, int length) {
    skip(from, to);
    write(value, length);
}

void KRVBuffer::write(const KRVString& value) {
    append(static_cast<char*>(value), static_cast<int>(value.length()));
}

void KRVBuffer::write(const char* value, int length) {
    if (value == nullptr)
        return;
    if (length == -1)
        length = static_cast<int>(std::strlen(value));
    append(value, length);
}

void KRVBuffer::append(const char* p, int n) {
    if (n <= 0)
        return;
    checkBufferSize(n);
    std::memcpy(output + outPos - 1, p, n);
    outPos += n;
}

void KRVBuffer::checkBufferSize(int needed) {
    if (needed + outPos <= capacity)
        return;
    capacity = capacity + needed + 1000;
    if (capacity <= allocated)
        return;
    int size = std::max(capacity, 2 * allocated);
    char* grown = new char[size];
    if (outPos > 1)
        std::memcpy(grown, output, outPos - 1);
    delete[] output;
    output = grown;
    allocated = size;
}

void KRVBuffer::repInit(int from, int to) {
    from = std::clamp(from, 1, inputLen + 1);
    to = std::clamp(to, from, inputLen + 1);
    copy(from);
    repStart = from;
    repEnd = to;
    repLen = to - from;
    repPos = 1;
    repText = KRVString(input + from - 1, static_cast<unsigned>(repLen));
}

void KRVBuffer::repCopy(int to) {
    if (repPos > repLen || repPos >= to)
        return;
    to = std::min(to, repLen + 1);
    append(static_cast<char*>(repText) + repPos - 1, to - repPos);
    repPos = to;
}

void KRVBuffer::repSkip(int to, int resume) {
    repCopy(to);
    repPos = std::max(repPos, std::min(resume, repLen + 1));
}

void KRVBuffer::repReplace(int from, int to, const KRVString& value) {
    repSkip(from, to);
    write(value);
}

void KRVBuffer::repReplace(int from, int to, const char* value, int length) {
    repSkip(from, to);
    write(value, length);
}

char* KRVBuffer::repRead(int from, int to, int& length) const {
    return newArray(static_cast<char*>(repText), from, to, repLen, length);
}

char* KRVBuffer::repRead(int from, int to) const {
    int length = 0;
    return repRead(from, to, length);
}

char KRVBuffer::inputAt(int pos) const {
    return (pos >= 1 && pos <= inputLen) ? input[pos - 1] : '\0';
}

char KRVBuffer::repAt(int pos) const {
    return (pos >= 1 && pos <= repLen) ? repText[pos] : '\0';
}

void KRVBuffer::writeOutput(FILE* stream) {
    int count = outPos - 1;
    if (count <= 0 || stream == nullptr)
        return;
    if (converter == nullptr) {
        std::fwrite(output, 1, count, stream);
        return;
    }
    int room = 2 * outPos;
    char* converted = new char[room];
    int inLength = count;
    int left = room;
    int rc = 0;
    // On failure the lengths stay as they were, so nothing is written.
    converter->Convert(output, inLength, converted, left, rc);
    if (room - left > 0)
        std::fwrite(converted, 1, room - left, stream);
    delete[] converted;
}
