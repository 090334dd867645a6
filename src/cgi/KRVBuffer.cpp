// KRVBuffer: streaming template copy with skips, replacements and repeat blocks.
#include "cgi/KRVBuffer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "text/Converter.h"

// Positions start at 1 and output is null with capacity 0. The first append still works, because
// checkBufferSize then allocates needed + 1000 bytes.
KRVBuffer::KRVBuffer()
    : source(nullptr), capacity(0), inputLen(0), outPos(1), inPos(1), repStart(1), repEnd(1),
      repLen(0), repPos(1), converter(nullptr), allocated(0) {}

KRVBuffer::~KRVBuffer() = default;

void KRVBuffer::init(const KRVString& src, int cap, Converter* conv) {
    source = &src;
    // The array is never smaller than 1 byte, so output is not null after init even for capacity
    // 0.
    capacity = std::max(cap, 0);
    allocated = capacity;
    output = std::make_unique_for_overwrite<char[]>(allocated > 0 ? allocated : 1);
    // Every later read, copy and repInit works on this copy of the source bytes; source itself is
    // only kept for getSource.
    input.assign(src.bytes());
    inputLen = static_cast<int>(input.size());
    // Resetting every position to 1 restarts the pass; the previous output array has just been
    // replaced.
    outPos = inPos = repStart = repEnd = repPos = 1;
    repLen = 0;
    repText = NULL_STRING;
    converter = conv;
}

// A 1-based range from..to-1 turns into offset from - 1 and length to - from. Example: from 3, to
// 6 over "abcdefg" gives "cde".
KRVString KRVBuffer::slice(std::string_view bytes, int from, int to) {
    from = std::max(from, 1);
    to = std::min(to, static_cast<int>(bytes.size()) + 1);
    if (to <= from)
        return KRVString();
    return KRVString(bytes.data() + from - 1, static_cast<unsigned>(to - from));
}

KRVString KRVBuffer::read(int from, int to) const {
    return slice(input, from, to);
}

void KRVBuffer::copy(int to) {
    if (inPos > inputLen || inPos >= to)
        return;
    to = std::min(to, inputLen + 1);
    // The appended bytes are inPos..to-1, which is to - inPos bytes from offset inPos - 1.
    append(input.data() + inPos - 1, to - inPos);
    inPos = to;
}

void KRVBuffer::skip(int to, int resume) {
    copy(to);
    // The max keeps inPos from moving backwards. Example: after copy(5), skip(5, 3) leaves inPos
    // at 5.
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
    // outPos is 1-based, so the next free byte is at offset outPos - 1.
    std::memcpy(output.get() + outPos - 1, p, n);
    outPos += n;
}

void KRVBuffer::checkBufferSize(int needed) {
    // Example: capacity 100, outPos 95 and needed 10 give 105 > 100, so capacity becomes 1110.
    // With allocated at 100 the new array gets max(1110, 200) = 1110 bytes.
    if (needed + outPos <= capacity)
        return;
    capacity = capacity + needed + 1000;
    // Because allocated may already exceed the new capacity after an earlier doubling, many
    // growths move no bytes at all.
    if (capacity <= allocated)
        return;
    int size = std::max(capacity, 2 * allocated);
    auto grown = std::make_unique_for_overwrite<char[]>(size);
    // Only the outPos - 1 bytes written so far are carried over.
    if (outPos > 1)
        std::memcpy(grown.get(), output.get(), outPos - 1);
    output = std::move(grown);
    allocated = size;
}

void KRVBuffer::repInit(int from, int to) {
    // Both ends are clamped into 1..inputLen + 1 with to not before from. copy(from) emits the
    // input before the block first.
    from = std::clamp(from, 1, inputLen + 1);
    to = std::clamp(to, from, inputLen + 1);
    copy(from);
    repStart = from;
    repEnd = to;
    repLen = to - from;
    repPos = 1;
    // repText holds the block's bytes, so the rep operations work on repText and leave input and
    // inPos alone.
    repText = KRVString(input.data() + from - 1, static_cast<unsigned>(repLen));
}

void KRVBuffer::repCopy(int to) {
    // This mirrors copy, with repPos, repLen and repText in place of inPos, inputLen and input.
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

KRVString KRVBuffer::repRead(int from, int to) const {
    return slice(repText.bytes(), from, to);
}

void KRVBuffer::writeOutput(FILE* stream) {
    int count = outPos - 1;
    if (count <= 0 || stream == nullptr)
        return;
    if (converter == nullptr) {
        std::fwrite(output.get(), 1, count, stream);
        return;
    }
    // The converted text gets room for twice outPos bytes. The bytes written are room minus what
    // the converter leaves in left.
    int room = 2 * outPos;
    auto converted = std::make_unique_for_overwrite<char[]>(room);
    int inLength = count;
    int left = room;
    int rc = 0;
    // On failure the lengths stay as they were, so nothing is written.
    converter->Convert(output.get(), inLength, converted.get(), left, rc);
    if (room - left > 0)
        std::fwrite(converted.get(), 1, room - left, stream);
}
