// KRVBuffer: streaming copy of a template into a growing output array, with
// pieces skipped or replaced on the way and repeat blocks emitted as often as
// needed. Each template byte is copied at most once per pass.
//
// All positions are 1-based. Input positions run 1..inputLen; inputLen + 1
// means "the end". Block positions run 1..repLen inside the current repeat
// block; repLen + 1 is the block's end. Positions beyond the end are clipped
// to it; no operation reports an error. The buffer records nothing on the
// trace stack.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

#include "text/KRVString.h"

class Converter;

class KRVBuffer {
public:
    // Everything empty, capacity 0; the positions stand at 1, so that a
    // buffer used before init behaves as one over an empty input.
    KRVBuffer();
    ~KRVBuffer();
    KRVBuffer(const KRVBuffer&) = delete;
    KRVBuffer& operator=(const KRVBuffer&) = delete;

    // Starts a pass over source (kept by address, not owned: it must outlive
    // the pass) with an output array of `capacity` bytes (a negative capacity
    // counts as 0). The converter (not owned, may be null) converts the output
    // in writeOutput. Calling init again drops the previous pass.
    void init(const KRVString& source, int capacity, Converter* converter);

    // Input bytes from `from` up to, not including, `to` (`to` clipped to
    // inputLen + 1, `from` raised to 1); empty when the range is empty.
    KRVString read(int from, int to) const;

    // Appends the input bytes from inPos up to, not including, `to`
    // (clipped to inputLen + 1) and moves inPos there. Nothing when inPos is
    // past the input or already at or beyond `to`.
    void copy(int to);
    // copy(to), then drops the input up to `resume`: inPos becomes `resume`
    // (clipped to inputLen + 1). inPos never moves backwards.
    void skip(int to, int resume);
    // Copies up to `from`, drops from..to-1 and writes value in its place.
    void replace(int from, int to, const KRVString& value);
    // As above; length -1 takes the length from strlen (null value: nothing
    // is written).
    void replace(int from, int to, const char* value, int length);

    // Appends bytes to the output, growing it as needed. The char* form takes
    // the length from strlen when it is -1; a null value writes nothing.
    void write(const KRVString& value);
    void write(const char* value, int length);

    // Starts (or restarts) a repeat block on input positions from..to-1:
    // copies the input up to `from`, then makes the block's bytes current
    // with repPos 1. inPos stays at `from`; once the block has been emitted
    // as often as wanted, skip(from, to) moves the input past it.
    void repInit(int from, int to);
    // As copy / skip / replace / read, on block positions of the current
    // block (limit repLen + 1).
    void repCopy(int to);
    void repSkip(int to, int resume);
    void repReplace(int from, int to, const KRVString& value);
    void repReplace(int from, int to, const char* value, int length);
    KRVString repRead(int from, int to) const;

    // Writes the outPos - 1 output bytes to the stream (standard output by
    // default), converted through the converter when there is one. A failed
    // conversion writes nothing.
    void writeOutput(FILE* stream = stdout);

    // Makes room for `needed` more output bytes: nothing when needed + outPos
    // <= capacity; otherwise capacity becomes capacity + needed + 1000 and the
    // bytes written so far are kept.
    void checkBufferSize(int needed);

    // ---- Read access --------------------------------------------------
    const KRVString* getSource() const { return source; }
    int getInputLen() const { return inputLen; }
    int getInPos() const { return inPos; }
    int getOutPos() const { return outPos; }
    int getCapacity() const { return capacity; }
    int getRepStart() const { return repStart; }
    int getRepEnd() const { return repEnd; }
    int getRepLen() const { return repLen; }
    int getRepPos() const { return repPos; }
    const KRVString& getRepText() const { return repText; }
    // The input bytes (inputLen of them) and the current block's bytes.
    std::string_view getInput() const { return input; }
    std::string_view getRepBytes() const { return repText.bytes(); }
    // The output built so far (outPos - 1 bytes, not NUL-terminated; owned by
    // the buffer, valid until the next write).
    const char* getOutput() const { return output.get(); }

private:
    void append(const char* p, int n);
    static KRVString slice(std::string_view bytes, int from, int to);

    KRVString repText;
    const KRVString* source;
    std::string input;
    std::unique_ptr<char[]> output;
    int capacity;
    int inputLen;
    int outPos;
    int inPos;
    int repStart;
    int repEnd;
    int repLen;
    int repPos;
    Converter* converter;
    // Bytes really allocated for output. The capacity rule above only adds
    // what is needed plus 1000 bytes, which would copy a large page over and
    // over; the array itself grows at least geometrically.
    int allocated;
};
