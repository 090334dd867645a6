// Tests of the streaming template buffer: reads, copies, skips, replacements,
// repeat blocks, growth and the final write.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "cgi/KRVBuffer.h"
#include "support/TextBytes.h"
#include "text/KrvPlat_Converter.h"

namespace {

// Output positions count from 1 and getOutPos() is the next free position, so the bytes written so
// far are outPos - 1. For example, after writing "ab" outPos is 3 and this returns two bytes.
std::string outputOf(const KRVBuffer& b) {
    return std::string(b.getOutput(), b.getOutPos() - 1);
}

using zrdktest::str;

// Everything the buffer writes to a stream, read back.
std::string written(KRVBuffer& b) {
    // writeOutput needs a real stream, so the bytes go to a temporary file. The flush and rewind
    // are needed before reading, or the read starts at the end and returns nothing.
    FILE* f = std::tmpfile();
    b.writeOutput(f);
    std::fflush(f);
    std::rewind(f);
    std::string out;
    char chunk[256];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0)
        out.append(chunk, n);
    std::fclose(f);
    return out;
}

// Every test here starts from the ten bytes "0123456789" at input positions 1..10, with an output
// capacity of 20 and no converter.
class BufferTest : public ::testing::Test {
protected:
    KRVString text{"0123456789"};
    KRVBuffer b;
    void SetUp() override { b.init(text, 20, nullptr); }
};

// Before init the buffer has no input, so copy and repCopy add nothing and outPos stays at 1.
// write still stores its bytes.
TEST(KRVBufferNew, StartsEmptyAndIsUsableBeforeInit) {
    KRVBuffer b;
    EXPECT_EQ(b.getCapacity(), 0);
    EXPECT_EQ(b.getSource(), nullptr);
    b.copy(10);
    b.repCopy(10);
    EXPECT_EQ(b.getOutPos(), 1);
    b.write("ab", -1);
    EXPECT_EQ(outputOf(b), "ab");
}

TEST_F(BufferTest, InitSetsPositions) {
    EXPECT_EQ(b.getSource(), &text);
    EXPECT_EQ(b.getInputLen(), 10);
    EXPECT_EQ(b.getInPos(), 1);
    EXPECT_EQ(b.getOutPos(), 1);
    EXPECT_EQ(b.getRepLen(), 0);
    EXPECT_EQ(b.getCapacity(), 20);
}

// read(from, to) returns positions from..to-1, so 1..4 gives "012". An end past the input is cut
// to inputLen + 1 = 11, so 5..500 gives positions 5..10, "456789".
TEST_F(BufferTest, ReadClipsToInput) {
    struct Row {
        int from, to;
        const char* bytes;
        int length;
    } rows[] = {
        {5, 500, "456789", 6}, // past the end: clipped to inputLen + 1
        {1, 4, "012", 3},      {3, 3, "", 0}, {0, 3, "01", 2}, // from below 1 raised to 1
        {12, 20, "", 0},                                       // wholly past the end
        {6, 2, "", 0},                                         // reversed range
    };
    for (const Row& r : rows) {
        KRVString read = b.read(r.from, r.to);
        EXPECT_EQ(str(read), r.bytes) << r.from << ".." << r.to;
        EXPECT_EQ(static_cast<int>(read.length()), r.length) << r.from << ".." << r.to;
    }
}

// Trace: copy(3) copies positions 1 and 2 and leaves inPos at 3. skip(4,6) copies position 3 and
// drops 4 and 5. replace(7,8) copies 6, drops 7 and writes "ab". copy(100) is cut to 11 and copies
// 8..10.
TEST_F(BufferTest, CopySkipReplaceBuildOutput) {
    b.copy(3);                 // "01"
    b.skip(4, 6);              // "2", drops "34"
    b.replace(7, 8, "ab", -1); // "5", drops "6", writes "ab"
    b.write(KRVString("X"));
    b.copy(100); // the rest, clipped
    EXPECT_EQ(outputOf(b), "0125abX789");
    EXPECT_EQ(b.getInPos(), 11);
    b.copy(200); // past the input: nothing
    EXPECT_EQ(outputOf(b), "0125abX789");
}

// After copy(6) inPos is 6, so skip with a start of 2 neither re-copies nor drops anything. The
// following copy(11) resumes at 6.
TEST_F(BufferTest, InputPositionNeverMovesBack) {
    b.copy(6);
    b.skip(6, 2); // resume before inPos must not copy bytes twice
    b.copy(11);
    EXPECT_EQ(outputOf(b), "0123456789");
}

// A length of 2 takes the first two bytes, -1 takes the C-string length, and a null pointer writes
// nothing. The KRVString overload uses the string's own length, so the NUL inside it is kept.
TEST_F(BufferTest, WriteLengthForms) {
    b.write("abc", 2);
    b.write("xyz", -1);
    b.write(nullptr, -1);
    b.write(KRVString("a\0b", 3)); // embedded NUL kept
    EXPECT_EQ(outputOf(b), std::string("abxyza\0b", 8));
}

// copy(95) writes 94 bytes and leaves outPos at 95. Adding 10 more does not fit the capacity of
// 100, so the capacity grows to 100 + 10 + 1000 = 1110. A second check finds room and leaves it
// unchanged.
TEST(KRVBufferGrowth, GrowsByNeededPlus1000) {
    KRVString text(std::string(94, 'x').c_str());
    KRVBuffer b;
    b.init(text, 100, nullptr);
    b.copy(95);
    ASSERT_EQ(b.getOutPos(), 95);
    b.checkBufferSize(10);
    EXPECT_EQ(b.getCapacity(), 1110);
    b.checkBufferSize(10); // fits now
    EXPECT_EQ(b.getCapacity(), 1110);
    b.write("0123456789", -1);
    EXPECT_EQ(outputOf(b), std::string(94, 'x') + "0123456789");
}

// Starting from a capacity of 0, 5000 writes force many growths. Every byte must survive each
// reallocation, and the capacity must end at least as large as the bytes held.
TEST(KRVBufferGrowth, ManySmallWritesKeepEveryByte) {
    KRVString text("<p>");
    KRVBuffer b;
    b.init(text, 0, nullptr);
    std::string expected;
    for (int i = 0; i < 5000; ++i) {
        std::string piece = std::to_string(i) + ",";
        b.write(piece.c_str(), -1);
        expected += piece;
    }
    b.copy(4);
    expected += "<p>";
    EXPECT_EQ(outputOf(b), expected);
    EXPECT_GE(b.getCapacity(), b.getOutPos() - 1);
}

// repInit(4,7) copies the input before position 4 ("ab:") and keeps positions 4..6 as the block.
// repRead counts from 1 inside the block and cuts at repLen + 1 = 4. In each pass, repReplace
// copies "[", drops "N" and writes the value, then repCopy adds "]".
TEST(KRVBufferBlock, EmitsABlockPerEntryWithReplacements) {
    // Block is "[N]" at input positions 4..6.
    KRVString text("ab:[N];cd");
    KRVBuffer b;
    b.init(text, 4, nullptr);
    b.repInit(4, 7);
    EXPECT_EQ(outputOf(b), "ab:");
    EXPECT_EQ(b.getRepText(), "[N]");
    EXPECT_EQ(b.getRepLen(), 3);
    EXPECT_EQ(str(b.repRead(2, 50)), "N]"); // clipped to repLen + 1
    for (const char* v : {"one", "two"}) {
        b.repInit(4, 7); // restarts the block
        b.repReplace(2, 3, v, -1);
        b.repCopy(4);
    }
    // The block's input bytes are dropped once here, after the passes. The trailing copy then adds
    // ";cd".
    b.skip(b.getRepStart(), b.getRepEnd());
    b.copy(b.getInputLen() + 1);
    EXPECT_EQ(outputOf(b), "ab:[one][two];cd");
}

// The block is "ABCDE" at block positions 1..5, and "x" is copied before it. repSkip keeps A and
// drops BC. repReplace keeps D, drops E because the end of 99 is cut to 6, and writes "!". repPos
// is then 6, so repCopy finds nothing left.
TEST(KRVBufferBlock, RepSkipDropsAndClips) {
    KRVString text("xABCDEy");
    KRVBuffer b;
    b.init(text, 0, nullptr);
    b.repInit(2, 7);                     // ABCDE
    b.repSkip(2, 4);                     // A, drop BC
    b.repReplace(5, 99, KRVString("!")); // D, drop E (clipped), write !
    b.repCopy(99);                       // block exhausted: nothing
    EXPECT_EQ(outputOf(b), "xAD!");
    EXPECT_EQ(b.getRepPos(), 6);
}

// With no converter, writeOutput writes the output bytes unchanged: the four bytes before input
// position 5.
TEST_F(BufferTest, WriteOutputWithoutConverter) {
    b.copy(5);
    EXPECT_EQ(written(b), "0123");
}

// The converter turns the single byte 0xE9 into the two bytes C3 A9, and the other bytes pass
// through. The test deletes the converter itself after writing.
TEST(KRVBufferOutput, WriteOutputConverts) {
    KRVString text("caf\xe9 <b>");
    Converter* toUtf8 = KrvPlat_Converter::create("UTF-8", "ISO8859-1");
    KRVBuffer b;
    b.init(text, 2 * static_cast<int>(text.length()), toUtf8);
    b.copy(b.getInputLen() + 1);
    EXPECT_EQ(written(b), "caf\xc3\xa9 <b>");
    delete toUtf8;
}

} // namespace
