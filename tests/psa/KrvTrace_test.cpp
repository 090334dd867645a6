// Trace stack: nesting past the call stack, ring wrap-around, record and capture
// limits, the scope guard and the off switch.
#include "psa/KrvTrace.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Turns tracing on and zeroes the shared FFDC block before each test, with traceSlot at -1 so the
// first trace point goes to slot 0; TearDown restores the previous flag.
class KrvTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        savedFlag_ = gIsTraceOn;
        gIsTraceOn = 1;
        std::memset(zrdk_pFFDCInfo, 0, sizeof *zrdk_pFFDCInfo);
        zrdk_pFFDCInfo->traceSlot = -1;
    }
    void TearDown() override { gIsTraceOn = savedFlag_; }

    // A shorthand reference to the global block every trace call writes into.
    zrdk_FFDCBlock& b = *zrdk_pFFDCInfo;

private:
    int16_t savedFlag_ = 1;
};

// The call stack holds 64 entries; a 65th enter raises depth to 65 but stores nothing on the
// stack.
TEST_F(KrvTraceTest, SixtyFifthNestingCountsButDoesNotStore) {
    for (int i = 0; i < 64; ++i)
        krvtrace::enter(static_cast<int16_t>(0x1900 + i));
    EXPECT_EQ(b.depth, 64);
    EXPECT_EQ(b.callStack[0], 0x1900);
    EXPECT_EQ(b.callStack[63], 0x1900 + 63);

    krvtrace::enter(0x4242);
    EXPECT_EQ(b.depth, 65);
    EXPECT_EQ(b.callStack[63], 0x1900 + 63);
    // The history gets an entry for every enter, so the 65th lands at index 64.
    EXPECT_EQ(b.history[64], 0x4242); // the history still records it

    krvtrace::leave();
    EXPECT_EQ(b.depth, 64);
}

// leave at depth 0 keeps depth at 0, even after an extra leave.
TEST_F(KrvTraceTest, LeaveNeverGoesBelowZero) {
    krvtrace::leave();
    EXPECT_EQ(b.depth, 0);
    krvtrace::enter(0x0500);
    krvtrace::leave();
    krvtrace::leave();
    EXPECT_EQ(b.depth, 0);
}

// depthMark takes the history index of an entry made when depth before it was above the mark.
TEST_F(KrvTraceTest, DepthMarkTakesHistoryIndexWhenDeeperThanMark) {
    krvtrace::enter(0x0500); // depth before entry 0: mark stays 0
    EXPECT_EQ(b.depthMark, 0);
    krvtrace::enter(0x0501); // depth before entry 1 > 0: mark = history index 1
    EXPECT_EQ(b.depthMark, 1);
}

// The history is a ring of 258 entries: after 258 enters its index wraps to 0, and the next enter
// overwrites slot 0 while slot 1 keeps 2.
TEST_F(KrvTraceTest, HistoryWrapsAfter258Entries) {
    for (int i = 0; i < 258; ++i) {
        krvtrace::enter(static_cast<int16_t>(i + 1));
        krvtrace::leave();
    }
    EXPECT_EQ(b.historyIndex, 0);
    EXPECT_EQ(b.history[0], 1);
    EXPECT_EQ(b.history[257], 258);

    krvtrace::enter(0x7777);
    EXPECT_EQ(b.history[0], 0x7777);
    EXPECT_EQ(b.history[1], 2);
    EXPECT_EQ(b.historyIndex, 1);
}

// The trace ring has 128 records; traceSlot goes from -1 to 0 on the first point and wraps from
// 127 back to 0, while traceCount keeps counting up.
TEST_F(KrvTraceTest, TraceSlotStartsAtZeroAndWrapsAt128) {
    EXPECT_EQ(b.traceSlot, -1);
    KRV_TRACE_POINT(0x3501, 1);
    EXPECT_EQ(b.traceSlot, 0);
    EXPECT_EQ(b.traceCount, 1);
    EXPECT_EQ(b.current, &b.traceRing[0]);

    for (int i = 2; i <= 128; ++i)
        KRV_TRACE_POINT(0x3501, i);
    EXPECT_EQ(b.traceSlot, 127);

    KRV_TRACE_VALUE(99); // data left in slot 0 from before must be reset by the next point
    KRV_TRACE_POINT(0x4309, 7);
    EXPECT_EQ(b.traceSlot, 0);
    EXPECT_EQ(b.traceCount, 129);
    EXPECT_EQ(b.traceRing[0].funcId, 0x4309);
    EXPECT_EQ(b.traceRing[0].point, 7);
    // A trace point that reuses a slot resets its length to 0, so data from the earlier record is
    // not kept.
    EXPECT_EQ(b.traceRing[0].length, 0);
}

// Each row presets how many of a record's 60 data bytes are used and checks how many bytes of a
// 4-byte value still fit; at 57, only 3 do.
TEST_F(KrvTraceTest, AddValueStopsAtSixtyBytes) {
    struct Row {
        int filled;
        int expectLength;
        int copied;
    } rows[] = {
        {0, 4, 4},   {56, 60, 4},
        {57, 60, 3}, {58, 60, 2}, // only the first 2 bytes of the value fit
        {60, 60, 0},              // full: nothing taken
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.filled);
        KRV_TRACE_POINT(0x4309, 1);
        zrdk_TraceRecord& rec = *b.current;
        // Filling with 0xEE makes any byte not copied from the value differ.
        std::memset(rec.data, 0xEE, sizeof rec.data);
        rec.length = static_cast<uint8_t>(r.filled);
        int32_t v = 0x01020304;
        KRV_TRACE_VALUE(v);
        EXPECT_EQ(rec.length, r.expectLength);
        EXPECT_EQ(std::memcmp(rec.data + r.filled, &v, static_cast<size_t>(r.copied)), 0);
    }
}

TEST_F(KrvTraceTest, AddTextKeepsNulAndCutsAtSixtyBytes) {
    KRV_TRACE_POINT(0x3501, 1);
    KRV_TRACE_TEXT("KRV7004");
    KRV_TRACE_VALUE(12);
    // Text is stored with its NUL: "KRV7004" is 7 characters plus NUL, 8 bytes, and the 4-byte
    // value brings the length to 12.
    EXPECT_EQ(b.current->length, 8 + 4);
    EXPECT_EQ(std::memcmp(b.current->data, "KRV7004\0", 8), 0);

    std::string seventy(70, 'x');
    // A repeating letter pattern makes a shifted or reordered copy show up in the compare.
    for (int i = 0; i < 70; ++i)
        seventy[static_cast<size_t>(i)] = static_cast<char>('A' + i % 26);
    KRV_TRACE_POINT(0x3501, 2);
    std::memset(b.current->data, 0, sizeof b.current->data);
    KRV_TRACE_TEXT(seventy.c_str());
    EXPECT_EQ(b.current->length, 60);
    // The text is cut at 60 bytes, so no NUL is stored.
    EXPECT_EQ(std::memcmp(b.current->data, seventy.data(), 60), 0); // no NUL fits
}

TEST_F(KrvTraceTest, CaptureIsCutAt512Bytes) {
    krvtrace::captureStart("ICONVFAIL_TOO_LONG", 0x12345, 0x4915);
    // The error id keeps its first 13 characters followed by NULs.
    EXPECT_EQ(std::memcmp(b.errorId, "ICONVFAIL_TOO\0\0\0", 16), 0);
    // The code field combines the second argument's upper part with the first argument's lower 16
    // bits: 0x4915 << 16 | (0x12345 & 0xFFFF) = 0x49152345.
    EXPECT_EQ(b.errorCode, 0x49152345u); // code keeps its lower 16 bits

    krvtrace::captureStart("ICONVFAIL", 3, 0x4915);
    // A shorter id also clears the bytes left over from the longer one.
    EXPECT_EQ(std::memcmp(b.errorId, "ICONVFAIL\0\0\0\0", 13), 0);

    std::string text(508, 'q');
    krvtrace::captureText(text.c_str()); // 509 bytes with the NUL
    EXPECT_EQ(b.captureLength, 509);
    int32_t v = 0x0A0B0C0D;
    krvtrace::captureValue(v); // 3 bytes fit
    // 509 bytes used plus the 3 of the value that fit make 512, the capture limit.
    EXPECT_EQ(b.captureLength, 512);
    EXPECT_EQ(std::memcmp(b.captureText + 509, &v, 3), 0);
    krvtrace::captureValue(v);
    krvtrace::captureText("more");
    // Once full, later values and texts add nothing.
    EXPECT_EQ(b.captureLength, 512);

    // captureStart resets the capture, and a 600-byte text fills it to exactly 512 bytes.
    krvtrace::captureStart("X", 0, 0x3520); // a new capture starts over
    std::string long600(600, 'z');
    krvtrace::captureText(long600.c_str());
    EXPECT_EQ(b.captureLength, 512);
    EXPECT_EQ(b.captureText[511], 'z');
}

// zrdk_LogFFDC decreases depth like leave and also stops at 0.
TEST_F(KrvTraceTest, LogFFDCActsLikeLeave) {
    krvtrace::enter(0x4915);
    zrdk_LogFFDC(5);
    EXPECT_EQ(b.depth, 0);
    zrdk_LogFFDC(5);
    EXPECT_EQ(b.depth, 0);
}

// KRV_TRACE enters 0x4A03 and leaves it when the function returns, on either path.
int tracedWithEarlyReturn(bool early) {
    KRV_TRACE(0x4A03);
    if (gIsTraceOn) {
        EXPECT_EQ(zrdk_pFFDCInfo->callStack[zrdk_pFFDCInfo->depth - 1], 0x4A03);
    }
    if (early)
        return 1;
    KRV_TRACE_POINT(0x4A03, 2);
    return 2;
}

// Each loop adds two history entries, 0x0500 then 0x4A03, so after two loops the index is 4 and
// 0x4A03 sits at index 1.
TEST_F(KrvTraceTest, ScopeGuardLeavesOnEveryReturn) {
    for (bool early : {true, false}) {
        krvtrace::enter(0x0500);
        EXPECT_EQ(tracedWithEarlyReturn(early), early ? 1 : 2);
        // Depth is back to 1 after each call, so the guard left on both the early and the normal
        // return.
        EXPECT_EQ(b.depth, 1);
        krvtrace::leave();
    }
    EXPECT_EQ(b.history[1], 0x4A03);
    EXPECT_EQ(b.historyIndex, 4);
}

// With tracing off, every trace call must leave the block byte for byte unchanged.
TEST_F(KrvTraceTest, FlagOffChangesNothing) {
    krvtrace::enter(0x1900);
    KRV_TRACE_POINT(0x1900, 1);
    gIsTraceOn = 0;
    // The snapshot is taken after the flag is cleared, with some state already recorded.
    zrdk_FFDCBlock before;
    std::memcpy(&before, zrdk_pFFDCInfo, sizeof before);

    krvtrace::enter(0x1901);
    krvtrace::leave();
    krvtrace::leave();
    tracedWithEarlyReturn(false);
    KRV_TRACE_POINT(0x1902, 3);
    KRV_TRACE_VALUE(7);
    KRV_TRACE_TEXT("abc");
    krvtrace::captureStart("ICONVFAIL", 1, 0x4915);
    krvtrace::captureText("x");
    krvtrace::captureValue(1);
    zrdk_LogFFDC(1);

    EXPECT_EQ(std::memcmp(&before, zrdk_pFFDCInfo, sizeof before), 0);
}

} // namespace
