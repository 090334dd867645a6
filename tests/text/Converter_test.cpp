// Converter tests against the real glibc iconv: both directions for the
// product's code sets, substitutions (-2), failures (-1) and failed opens.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>

#include "classlib/IString.h"
#include "diag/KrvCgiEnv.h"
#include "diag/KrvMessage.h"
#include "diag/KrvMsgTable.h"
#include "psa/KrvTrace.h"
#include "psa/psa.h"
#include "support/TestSupport.h"
#include "support/TextBytes.h"
#include "text/KrvConversionException.h"
#include "text/KRVLang.h"
#include "text/KrvPlat_Converter.h"
#include "text/KRVString.h"

namespace {

using zrdktest::str;

// UCS-2 in host byte order, as the "unicode" code set expects.
std::string ucs2(const std::u16string& s) {
    return std::string(reinterpret_cast<const char*>(s.data()), s.size() * 2);
}

// One conversion case: the code set names go to the constructor target first, then source, and
// result and rc are what Convert must return and store in its rc argument.
struct CaseRow {
    const char* name;
    const char* to;
    const char* from;
    std::string in;
    std::string out; // expected output (for -1: none is checked)
    // 0 for a clean conversion, -2 when characters were substituted (rc then -1), and -1 on
    // failure (rc then an errno value such as EILSEQ, EINVAL or E2BIG).
    int result;
    int rc;
};

// Keeps test names readable.
void PrintTo(const CaseRow& row, std::ostream* os) {
    *os << row.name;
}

class ConverterCases : public ::testing::TestWithParam<CaseRow> {};

// Row names become test names through the generator below, so each must stay unique and hold only
// letters, digits or underscores.
const CaseRow kCases[] = {
    {"Latin1ToUcs2", "unicode", "ISO8859-1", "A\xE9", ucs2(u"A\u00E9"), 0, 0},
    {"Ucs2ToLatin1", "ISO8859-1", "unicode", ucs2(u"A\u00E9"), "A\xE9", 0, 0},
    {"Ucs2ToJapanese", "PXA-932", "unicode", ucs2(u"a\u65E5\u672C"), "a\xC6\xFC\xCB\xDC", 0, 0},
    {"JapaneseToUcs2", "unicode", "PXA-932", "a\xC6\xFC\xCB\xDC", ucs2(u"a\u65E5\u672C"), 0, 0},
    {"Ucs2ToKorean", "PXA-eucKR", "unicode", ucs2(u"\uD55C"), "\xC7\xD1", 0, 0},
    {"KoreanToUcs2", "unicode", "PXA-eucKR", "\xC7\xD1", ucs2(u"\uD55C"), 0, 0},
    {"Ucs2ToGbk", "GBK", "unicode", ucs2(u"\u4E2D"), "\xD6\xD0", 0, 0},
    {"Big5ToUcs2", "unicode", "big5", "\xA4\xA4", ucs2(u"\u4E2D"), 0, 0},
    {"Ucs2ToGreek", "ISO8859-7", "unicode", ucs2(u"\u03A9"), "\xD9", 0, 0},
    {"Latin2ToCyrillic", "ISO8859-5", "ISO8859-2", "abc", "abc", 0, 0},
    // the default code set of an unknown locale
    {"DefaultCodeSetToUcs2", "unicode", "88591", "\xFF", ucs2(u"\u00FF"), 0, 0},
    {"EmptyText", "ISO8859-1", "unicode", "", "", 0, 0},
    // a character the target lacks: substituted, delivered, -2
    {"LossyToLatin1", "ISO8859-1", "unicode", ucs2(u"\u00E9\u20AC!"), "\xE9?!", -2, -1},
    {"LossyToJapanese", "PXA-932", "unicode", ucs2(u"A\u20ACB"), "A?B", -2, -1},
    // iconv names pass through; a non-BMP character becomes "?" in UCS-2
    {"LossyNonBmpToUcs2", "unicode", "UTF-8", "x\xF0\x9F\x98\x80", ucs2(u"x?"), -2, -1},
    // malformed and truncated input are failures, not substitutions
    {"MalformedJapanese", "unicode", "PXA-932", "a\xFF\xFF", "", -1, EILSEQ},
    {"TruncatedJapanese", "unicode", "PXA-932", "a\xC6", "", -1, EINVAL},
    // UCS-2 into ASCII-based code sets: ASCII stretches around the others
    {"MixedToLatin1", "ISO8859-1", "unicode", ucs2(u"\u00E9ab\u00FC\u00E4c\u00DF"),
     "\xE9"
     "ab\xFC\xE4"
     "c\xDF",
     0, 0},
    {"MixedToUtf8", "UTF-8", "unicode", ucs2(u"a\u00E9\u65E5b"),
     "a\xC3\xA9\xE6\x97\xA5"
     "b",
     0, 0},
    {"LongStretchesToLatin1", "ISO8859-1", "unicode", ucs2(u"abcdefghi\u00E9jklmnopqrs\u00FCt"),
     "abcdefghi\xE9jklmnopqrs\xFCt", 0, 0},
    {"NulUnitsKept", "ISO8859-1", "unicode", ucs2(std::u16string(u"a\0b", 3)),
     std::string("a\0b", 3), 0, 0},
    {"LossyBetweenAscii", "ISO8859-7", "unicode", ucs2(u"ab\u00E9\u03A9cd"),
     "ab?\xD9"
     "cd",
     -2, -1},
    {"LoneSurrogateAfterAscii", "ISO8859-1", "unicode",
     ucs2(u"ab") + std::string("\x00\xD8", 2) + ucs2(u"c"), "", -1, EILSEQ},
    {"OddLastByteAfterAscii", "ISO8859-1", "unicode", ucs2(u"abc") + "d", "", -1, EINVAL},
    // more than three output bytes per input byte does not fit
    {"OutputOverThreeTimesInput", "UCS-4", "ISO8859-1", "ab", "", -1, E2BIG},
};

INSTANTIATE_TEST_SUITE_P(Table, ConverterCases, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// out starts as "untouched" and rc as 12345, so a call that writes nothing is caught: on success
// both must be overwritten, on -1 out must keep its old bytes, and the input is never changed.
TEST_P(ConverterCases, KRVStringForm) {
    const CaseRow& c = GetParam();
    KrvPlat_Converter conv(c.to, c.from);
    // Asserted first so a failed open reports itself here rather than as a wrong result further
    // down.
    ASSERT_EQ(conv.openFailed(), 0);
    KRVString in(c.in.data(), static_cast<unsigned>(c.in.size()));
    KRVString out("untouched");
    int rc = 12345;
    EXPECT_EQ(conv.Convert(in, out, rc), c.result);
    EXPECT_EQ(rc, c.rc);
    EXPECT_EQ(str(out), c.result == -1 ? std::string("untouched") : c.out);
    EXPECT_EQ(str(in), c.in);
}

TEST_P(ConverterCases, IStringForm) {
    const CaseRow& c = GetParam();
    KrvPlat_Converter conv(c.to, c.from);
    IString in(c.in.data(), static_cast<unsigned>(c.in.size()));
    IString out("untouched");
    int rc = 12345;
    EXPECT_EQ(conv.Convert(in, out, rc), c.result);
    EXPECT_EQ(rc, c.rc);
    // Built from data() and length() rather than a C string, so the embedded NUL expected by
    // NulUnitsKept is compared too.
    std::string got(out.data(), out.length());
    EXPECT_EQ(got, c.result == -1 ? std::string("untouched") : c.out);
}

// Input and output are the same object, so the input must be fully read before it is overwritten:
// the 3 Latin-1 bytes become 6 UCS-2 bytes.
TEST(Converter, ConvertsAStringIntoItself) {
    KrvPlat_Converter conv("unicode", "ISO8859-1");
    KRVString s("ab\xE9");
    int rc = 0;
    ASSERT_EQ(conv.Convert(s, s, rc), 0);
    EXPECT_EQ(str(s), ucs2(u"ab\u00E9"));
}

// The output area is reused: a short text after a long one carries nothing over.
TEST(Converter, LongThenShortTextIntoTheSameCodeSet) {
    // The first result is 5001 bytes; the second, converted in place, must be exactly the 2 bytes
    // of "\xFCy" with no tail left from the first.
    KrvPlat_Converter conv("ISO8859-1", "unicode");
    std::u16string longText(5000, u'x');
    longText += u"\u00E9";
    KRVString in(ucs2(longText).data(), static_cast<unsigned>(longText.size() * 2));
    KRVString out;
    int rc = 0;
    ASSERT_EQ(conv.Convert(in, out, rc), 0);
    EXPECT_EQ(str(out), std::string(5000, 'x') + "\xE9");
    KRVString shortIn(ucs2(u"\u00FCy").data(), 4u);
    ASSERT_EQ(conv.Convert(shortIn, shortIn, rc), 0);
    EXPECT_EQ(str(shortIn), "\xFCy");
}

// The byte form counts both lengths down in place. Here "hi€" is 6 input bytes and 3 bytes "hi?"
// are written into 16, so inLength ends at 0 and outLength at 13.
TEST(Converter, ByteFormReportsRemainingOutputAndKeepsLengthsOnFailure) {
    KrvPlat_Converter conv("ISO8859-1", "unicode");
    std::string in = ucs2(u"hi\u20AC");
    char out[16];
    int inLength = static_cast<int>(in.size());
    int outLength = sizeof out;
    int rc = 0;
    EXPECT_EQ(conv.Convert(in.data(), inLength, out, outLength, rc), -2);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(inLength, 0);
    EXPECT_EQ(outLength, 13);
    EXPECT_EQ(std::string(out, 3), "hi?");

    // Output area too small: service failure, caller's lengths unchanged.
    inLength = static_cast<int>(in.size());
    // "hi?" needs 3 bytes, so 2 fails with E2BIG and both lengths stay where the caller set them
    // instead of showing partial progress.
    outLength = 2;
    EXPECT_EQ(conv.Convert(in.data(), inLength, out, outLength, rc), -1);
    EXPECT_EQ(rc, E2BIG);
    EXPECT_EQ(inLength, 6);
    EXPECT_EQ(outLength, 2);

    // Full after an ASCII stretch: the same failure.
    std::string ascii = ucs2(u"abcd");
    inLength = static_cast<int>(ascii.size());
    // Four ASCII characters need 4 bytes of output, one more than allowed here.
    outLength = 3;
    EXPECT_EQ(conv.Convert(ascii.data(), inLength, out, outLength, rc), -1);
    EXPECT_EQ(rc, E2BIG);
    EXPECT_EQ(inLength, 8);
    EXPECT_EQ(outLength, 3);
    // Exactly full is enough.
    outLength = 4;
    EXPECT_EQ(conv.Convert(ascii.data(), inLength, out, outLength, rc), 0);
    EXPECT_EQ(outLength, 0);
    EXPECT_EQ(std::string(out, 4), "abcd");

    // Negative lengths are refused, not handed to iconv.
    inLength = -1;
    outLength = sizeof out;
    EXPECT_EQ(conv.Convert(in.data(), inLength, out, outLength, rc), -1);
    EXPECT_EQ(rc, EINVAL);
}

// Turns tracing on and clears errorId and errorCode in the shared zrdk_pFFDCInfo block, so each
// test sees only what its own calls captured; only the trace flag is put back afterwards.
class FailureCapture : public ::testing::Test {
protected:
    void SetUp() override {
        savedTrace = gIsTraceOn;
        gIsTraceOn = 1;
        std::memset(zrdk_pFFDCInfo->errorId, 0, sizeof zrdk_pFFDCInfo->errorId);
        zrdk_pFFDCInfo->errorCode = 0;
    }
    void TearDown() override { gIsTraceOn = savedTrace; }

    // The value captured with a failure sits in the first four bytes of captureText; memcpy reads
    // it without depending on the field's alignment.
    int32_t capturedValue() const {
        int32_t v = 0;
        std::memcpy(&v, zrdk_pFFDCInfo->captureText, sizeof v);
        return v;
    }

    int16_t savedTrace = 1;
};

TEST_F(FailureCapture, FailedOpenAnswersEveryConvertWithItsError) {
    // Compared after create: the logging done on a failed open must pop every trace level it
    // pushes.
    int depth = zrdk_pFFDCInfo->depth;
    // create hands back a Converter that unique_ptr deletes; the failed open is captured during
    // this call with low part 1 in errorCode.
    std::unique_ptr<Converter> conv(KrvPlat_Converter::create("NO-SUCH-CODESET", "unicode"));
    EXPECT_EQ(zrdk_pFFDCInfo->depth, depth); // logging keeps the trace stack balanced
    ASSERT_EQ(conv->openFailed(), 1);
    EXPECT_EQ(conv->savedError(), EINVAL);
    EXPECT_STREQ(conv->targetCodeSet(), "NO-SUCH-CODESET");
    EXPECT_STREQ(zrdk_pFFDCInfo->errorId, "ICONVFAIL");
    EXPECT_EQ(zrdk_pFFDCInfo->errorCode, (0x4915u << 16) | 1u);
    EXPECT_EQ(capturedValue(), EINVAL);

    // Reset so the final check proves that none of the three Convert forms below captures the
    // saved error again.
    zrdk_pFFDCInfo->errorCode = 0;
    KRVString in("abc"), out("kept");
    int rc = 0;
    EXPECT_EQ(conv->Convert(in, out, rc), -1);
    EXPECT_EQ(rc, EINVAL);
    EXPECT_EQ(str(out), "kept");
    IString iin("abc"), iout("kept");
    rc = 0;
    EXPECT_EQ(conv->Convert(iin, iout, rc), -1);
    EXPECT_EQ(rc, EINVAL);
    char buf[8];
    int inLength = 3, outLength = 8;
    rc = 0;
    EXPECT_EQ(conv->Convert(in, inLength, buf, outLength, rc), -1);
    EXPECT_EQ(rc, EINVAL);
    EXPECT_EQ(zrdk_pFFDCInfo->errorCode, 0u); // answered without logging again
}

TEST_F(FailureCapture, ServiceFailureAndLeftOverAreCaptured) {
    // "ab" into UCS-4 needs 8 bytes, more than the output area allows for 2 input bytes, so E2BIG
    // is captured with low part 2.
    KrvPlat_Converter conv("UCS-4", "ISO8859-1");
    KRVString in("ab"), out;
    int rc = 0;
    int depth = zrdk_pFFDCInfo->depth;
    EXPECT_EQ(conv.Convert(in, out, rc), -1);
    EXPECT_EQ(zrdk_pFFDCInfo->depth, depth);
    EXPECT_STREQ(zrdk_pFFDCInfo->errorId, "ICONVFAIL");
    EXPECT_EQ(zrdk_pFFDCInfo->errorCode, (0x4915u << 16) | 2u);
    EXPECT_EQ(capturedValue(), E2BIG);

    // Called directly: its first argument becomes the low 16 bits of errorCode and its second the
    // captured value.
    conv.LogConversionErr(3, -1);
    EXPECT_EQ(zrdk_pFFDCInfo->errorCode, (0x4915u << 16) | 3u);
    EXPECT_EQ(capturedValue(), -1);
}

TEST_F(FailureCapture, SubstitutionIsNotLogged) {
    // The euro sign has no Latin-1 byte, so it is substituted; -2 is returned while errorCode
    // keeps the 0 that SetUp wrote.
    KrvPlat_Converter conv("ISO8859-1", "unicode");
    std::string u = ucs2(u"\u20AC");
    KRVString in(u.data(), static_cast<unsigned>(u.size())), out;
    int rc = 0;
    EXPECT_EQ(conv.Convert(in, out, rc), -2);
    EXPECT_EQ(zrdk_pFFDCInfo->errorCode, 0u);
}

// Runs in a child with its own mount namespace and an empty /dev, so the socket
// bound at /dev/log receives this process's syslog datagrams and nobody else's.
// Returns "" on success, else what went wrong.
std::string failedOpenLogsInChild(const std::string& emptyDir) {
    // Each step must succeed in order: the private mount namespace keeps the tmpfs over /dev from
    // reaching the rest of the system, and the empty /dev leaves /dev/log free to bind.
    const std::string why = zrdktest::enterPrivateMountNamespace();
    if (!why.empty())
        return why;
    if (mount("none", "/dev", "tmpfs", 0, nullptr) != 0)
        return "tmpfs";
    // Non-blocking so the receive loop below ends when the queue is empty instead of waiting.
    const int fd = zrdktest::bindDatagramSocket("/dev/log", SOCK_NONBLOCK);
    if (fd < 0)
        return "bind";

    // %N in NLSPATH stands for the catalog name; the directory is empty, so no catalog opens and
    // the built-in texts are logged.
    setenv("NLSPATH", (emptyDir + "/%N").c_str(), 1); // default texts only
    setenv("REMOTE_USER", "bob", 1);
    krvProcessName = KRVString("ZRDKMPGT");
    psaLogInitialize(&pMessageTable, krvMessageTable, KRV_MESSAGE_COUNT, &krvLogConfig, nullptr,
                     krvSeverityTable, KRV_SEVERITY_COUNT);
    if (!pMessageTable)
        return "psa";
    // Called before the converter is built, whose failed open sends the datagrams read below.
    krvReportConversionErrors();
    KrvPlat_Converter conv("NO-SUCH-CODESET", "unicode");

    std::string all;
    char buf[4096];
    ssize_t n;
    int count = 0;
    // Datagrams are joined with newlines; count must end at exactly 2.
    while ((n = recv(fd, buf, sizeof buf, 0)) > 0) {
        all.append(buf, static_cast<size_t>(n)).append("\n");
        ++count;
    }
    const std::string job =
        "Message resulted from ZRDKMPGT/" + std::to_string(getpid()) + " by bob.";
    if (count != 2)
        return "datagrams: " + all;
    // Priority 11 is user facility 1 times 8 plus error severity 3, and it must begin the first
    // datagram.
    if (all.find("<11>") != 0)
        return "priority: " + all; // user facility, error level
    // With no catalog, the message named from the error number cannot be found and its not-found
    // text is logged instead.
    if (all.find("Message identifier CPE" + std::to_string(EINVAL) + " was not found") ==
        std::string::npos)
        return "CPE: " + all;
    if (all.find("{1,12} Unable to convert program data from one Coded Character Set ID to "
                 "another.") == std::string::npos ||
        all.rfind(job) == std::string::npos)
        return "KRV7012: " + all;
    return "";
}

// Skipped where private mount namespaces cannot be created; the work runs in a child so the
// mounts, environment and logging setup stay out of this process, and TempDir supplies the empty
// NLSPATH directory.
TEST(ConverterLog, FailedOpenLogsTheErrorNumberAndKrv7012) {
    const std::string why = zrdktest::privateMountNamespaceUnavailable();
    if (!why.empty())
        GTEST_SKIP() << why;
    zrdktest::TempDir dir;
    const std::string result =
        zrdktest::resultOfChild([&] { return failedOpenLogsInChild(dir.path()); });
    EXPECT_EQ(result, "");
}

// Every row of the locale table up to its null sentinel: plain ASCII text must survive both
// directions unchanged, the second conversion done in place.
TEST(Converter, EveryCodeSetOfTheLanguageTableConvertsBothWays) {
    for (const KrvLangLocale* row = LangLocaleArray; row->locale; ++row) {
        SCOPED_TRACE(row->locale);
        KrvPlat_Converter toTarget(row->codeSet, "unicode");
        KrvPlat_Converter toUcs2("unicode", row->codeSet);
        ASSERT_EQ(toTarget.openFailed(), 0);
        ASSERT_EQ(toUcs2.openFailed(), 0);
        std::string u = ucs2(u"Krovane 1");
        KRVString text(u.data(), static_cast<unsigned>(u.size())), back;
        int rc = 0;
        ASSERT_EQ(toTarget.Convert(text, back, rc), 0);
        EXPECT_EQ(str(back), "Krovane 1");
        ASSERT_EQ(toUcs2.Convert(back, back, rc), 0);
        EXPECT_EQ(str(back), u);
    }
}

// The exception is copied from the caught reference and the copy must still give back the file
// path; the return keeps FAIL from being reached.
TEST(ConversionException, ThrownByValueNamesTheFile) {
    try {
        throw KrvConversionException(KRVString("/tmp/x/pref.txt"));
    } catch (const KrvConversionException& e) {
        KrvConversionException copy(e);
        EXPECT_EQ(str(copy.getConvFile()), "/tmp/x/pref.txt");
        return;
    }
    FAIL() << "not caught";
}

} // namespace
