// Class library exceptions and their logging sink.
#include "classlib/ClasslibTestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

using classlib_test::CaptureSink;
using classlib_test::ScopedSink;

namespace {

// The three-argument constructor sets the text, error id and severity. The group defaults to "PXA
// Class Library", and what() returns the text. The setters return the exception, so they chain. A
// text-only exception is unrecoverable with id 0.
TEST(IExceptionRecord, DefaultsAndAccessors) {
    IException e("first", 7, IException::recoverable);
    EXPECT_STREQ(e.name(), "IException");
    EXPECT_EQ(e.errorId(), 7u);
    EXPECT_TRUE(e.isRecoverable());
    EXPECT_STREQ(e.errorCodeGroup(), "PXA Class Library");
    EXPECT_EQ(e.textCount(), 1u);
    EXPECT_STREQ(e.text(), "first");
    EXPECT_STREQ(e.what(), "first");
    EXPECT_EQ(e.locationCount(), 0u);
    EXPECT_EQ(e.locationAtIndex(0), nullptr);
    e.setSeverity(IException::unrecoverable);
    EXPECT_FALSE(e.isRecoverable());
    e.setErrorId(9).setErrorCodeGroup(IException::operatingSystem);
    EXPECT_EQ(e.errorId(), 9u);
    EXPECT_STREQ(e.errorCodeGroup(), "Operating System");
    IException plain("x");
    EXPECT_FALSE(plain.isRecoverable());
    EXPECT_EQ(plain.errorId(), 0u);
}

// A null text leaves no texts, so text() is null and what() falls back to the name. appendText
// extends the newest text, or creates one if there is none. setText puts a new text at index 0 and
// moves older ones up. Indexes past the count give null.
TEST(IExceptionRecord, TextsMostRecentFirst) {
    IException e(nullptr);
    EXPECT_EQ(e.textCount(), 0u);
    EXPECT_EQ(e.text(), nullptr);
    EXPECT_STREQ(e.what(), "IException");
    e.appendText("one"); // sets one when there is none
    EXPECT_EQ(e.textCount(), 1u);
    e.appendText(nullptr); // ignored
    e.setText(nullptr);    // ignored
    e.appendText(" more");
    e.setText("two");
    EXPECT_EQ(e.textCount(), 2u);
    EXPECT_STREQ(e.text(0), "two");
    EXPECT_STREQ(e.text(1), "one more");
    EXPECT_EQ(e.text(2), nullptr);
}

TEST(IExceptionRecord, SixthLocationReplacesTheFifth) {
    IException e("t");
    const char* files[] = {"f1", "f2", "f3", "f4", "f5", "f6"};
    for (int i = 0; i < 6; ++i) {
        e.addLocation(IExceptionLocation(files[i], "fn", static_cast<unsigned long>(i + 1)));
    }
    EXPECT_EQ(e.locationCount(), 5u);
    EXPECT_STREQ(e.locationAtIndex(3)->fileName(), "f4");
    EXPECT_STREQ(e.locationAtIndex(4)->fileName(), "f6");
    EXPECT_EQ(e.locationAtIndex(4)->lineNumber(), 6u);
    EXPECT_EQ(e.locationAtIndex(5), nullptr);
    IExceptionLocation here = IEXCEPTION_LOCATION();
    EXPECT_NE(std::strstr(here.fileName(), "IExceptionTest.cpp"), nullptr);
    EXPECT_GT(here.lineNumber(), 0u);
}

// The copy keeps both texts with the oldest at index 1, the location, the id and the derived name.
TEST(IExceptionRecord, CopiesKeepEverything) {
    IInvalidParameter p("bad", 53, IException::recoverable);
    p.addLocation(IExceptionLocation("f", "g", 3)).setText("later");
    IInvalidParameter q(p);
    EXPECT_EQ(q.textCount(), 2u);
    EXPECT_STREQ(q.text(1), "bad");
    EXPECT_EQ(q.locationCount(), 1u);
    EXPECT_EQ(q.errorId(), 53u);
    EXPECT_STREQ(q.name(), "IInvalidParameter");
}

// name() reports the most derived class even through a base reference. The catch shows that
// IOutOfMemory is an IResourceExhausted.
TEST(IExceptionRecord, DerivedNames) {
    EXPECT_STREQ(IAccessError("t").name(), "IAccessError");
    EXPECT_STREQ(IAssertionFailure("t").name(), "IAssertionFailure");
    EXPECT_STREQ(IDeviceError("t").name(), "IDeviceError");
    EXPECT_STREQ(IInvalidParameter("t").name(), "IInvalidParameter");
    EXPECT_STREQ(IInvalidRequest("t").name(), "IInvalidRequest");
    EXPECT_STREQ(IResourceExhausted("t").name(), "IResourceExhausted");
    EXPECT_STREQ(IDecimalDataError("t").name(), "IDecimalDataError");
    EXPECT_STREQ(IOutOfMemory("t").name(), "IOutOfMemory");
    EXPECT_STREQ(IOutOfSystemResource("t").name(), "IOutOfSystemResource");
    EXPECT_STREQ(IOutOfWindowResource("t").name(), "IOutOfWindowResource");
    try {
        throw IOutOfMemory("mem", 1, IException::recoverable);
    } catch (const IResourceExhausted& e) {
        EXPECT_STREQ(e.name(), "IOutOfMemory");
        const IException& base = e;
        EXPECT_STREQ(base.name(), "IOutOfMemory");
    }
}

// With no location, text, id or group, the report is four sink lines. The first begins with a
// newline, and the group line has four leading spaces. exceptionLogged is called once per report.
TEST(IExceptionLog, NoLocationNoTextIsExactlyFourLines) {
    ScopedSink s;
    IException e(nullptr);
    e.setErrorCodeGroup(nullptr);
    e.logExceptionData();
    ASSERT_EQ(s.sink.lines.size(), 4u);
    EXPECT_EQ(s.sink.lines[0],
              "\nIException exception thrown.\n   Location information is unavailable.");
    EXPECT_EQ(s.sink.lines[1], "   Error Id is unavailable.");
    EXPECT_EQ(s.sink.lines[2], "    Error Code group is unavailable.");
    EXPECT_EQ(s.sink.lines[3], "   Exception text is unavailable.");
    EXPECT_EQ(s.sink.logged, 1);
}

// Only the most recently added location is printed. The texts are listed oldest first, the reverse
// of text(i) order, so there are four header lines plus two text lines.
TEST(IExceptionLog, FullReport) {
    ScopedSink s;
    IInvalidRequest e("oldest", 51, IException::recoverable);
    e.setText("newest");
    e.addLocation(IExceptionLocation("src/first.cpp", "first", 10));
    e.addLocation(IExceptionLocation("src/second.cpp", "second()", 20));
    e.logExceptionData();
    ASSERT_EQ(s.sink.lines.size(), 6u);
    EXPECT_EQ(s.sink.lines[0],
              "IInvalidRequest exception thrown.\n  function: second()\n  file: src/second.cpp\n"
              "  line: 20");
    EXPECT_EQ(s.sink.lines[1], "   Error Id is 51");
    EXPECT_EQ(s.sink.lines[2], "   Error Code group is PXA Class Library");
    EXPECT_EQ(s.sink.lines[3], "   Exception text is:");
    EXPECT_EQ(s.sink.lines[4], "      oldest");
    EXPECT_EQ(s.sink.lines[5], "      newest");
    EXPECT_EQ(s.sink.logged, 1);
}

// A 1000-byte text and a 500-byte function name pass to the sink uncut.
TEST(IExceptionLog, LongLinesAreWrittenWhole) {
    ScopedSink s;
    std::string longText(1000, 'x');
    std::string longName(500, 'f');
    IException e(longText.c_str(), 3);
    e.addLocation(IExceptionLocation("file", longName.c_str(), 1));
    e.logExceptionData();
    ASSERT_EQ(s.sink.lines.size(), 5u);
    EXPECT_EQ(s.sink.lines[4], "      " + longText);
    EXPECT_NE(s.sink.lines[0].find(longName), std::string::npos);
}

// setTraceFunction returns the sink it replaces, and traceFunction() returns the current one. The
// original sink is put back at the end so later tests log normally.
TEST(IExceptionLog, SetTraceFunctionSwapsTheSink) {
    CaptureSink first, second;
    IException::TraceFn* original = IException::setTraceFunction(first);
    EXPECT_NE(original, nullptr);
    EXPECT_EQ(IException::traceFunction(), &first);
    EXPECT_EQ(IException::setTraceFunction(second), &first);
    IException("x").logExceptionData();
    EXPECT_TRUE(first.lines.empty());
    EXPECT_EQ(second.lines.size(), 5u); // four lines and the one text
    EXPECT_EQ(IException::setTraceFunction(*original), &second);
}

// The default sink writes each line to standard error plus a newline.
TEST(IExceptionLog, DefaultSinkWritesToStandardError) {
    // The previous sink is restored before the captured text is read, so nothing else is logged
    // into the capture.
    testing::internal::CaptureStderr();
    IException::TraceFn* current = IException::traceFunction();
    IExceptTraceFn plain;
    IException::setTraceFunction(plain);
    IException e("text", 12);
    e.addLocation(IExceptionLocation("a.cpp", "f", 5));
    e.logExceptionData();
    IException::setTraceFunction(*current);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "IException exception thrown.\n  function: f\n  file: a.cpp\n  line: 5\n"
                   "   Error Id is 12\n"
                   "   Error Code group is PXA Class Library\n"
                   "   Exception text is:\n"
                   "      text\n");
}

// IExceptionLogToStderr writes straight to standard error without the sink. Its wording differs:
// "Error ID", three-space location lines, a period after the line number, and a one-space group
// line. Texts are again oldest first.
TEST(IExceptionLog, UnbufferedReportUsesTheAlternativeTexts) {
    testing::internal::CaptureStderr();
    IException e("one", 4);
    e.setText("two");
    e.addLocation(IExceptionLocation("a.cpp", "f", 5));
    IExceptionLogToStderr(e);
    IException bare(nullptr);
    bare.setErrorCodeGroup(nullptr);
    IExceptionLogToStderr(bare);
    std::string out = testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "IException exception thrown.\n   function: f\n   file: a.cpp\n   line: 5.\n"
                   "   Error ID is 4\n"
                   " Error Code group is PXA Class Library\n"
                   "   Exception text is:\n"
                   "      one\n"
                   "      two\n"
                   "\nIException exception thrown.\n   Location information is unavailable.\n"
                   "   Error ID is unavailable.\n"
                   "   Error Code group is unavailable.\n"
                   "   Exception text is unavailable.\n");
}

// assertParameter throws IAssertionFailure carrying the expression as its text and the given
// location. It logs the exception through the sink once before throwing.
TEST(IExceptionRaise, AssertParameterRaisesAssertionFailure) {
    ScopedSink s;
    try {
        IException::assertParameter("p != 0", IExceptionLocation("x.cpp", "fn", 8));
        FAIL() << "no exception";
    } catch (const IAssertionFailure& e) {
        EXPECT_STREQ(e.text(), "p != 0");
        EXPECT_EQ(e.locationCount(), 1u);
        EXPECT_STREQ(e.locationAtIndex(0)->functionName(), "fn");
    }
    EXPECT_EQ(s.sink.logged, 1);
}

// The thrown IInvalidParameter has id 53, is recoverable, and holds exactly one text: the one
// IMessageText finds for 53 in the current catalog.
TEST(IExceptionRaise, LibraryErrorCarriesTheCatalogText) {
    ScopedSink s;
    try {
        IThrowLibraryError<IInvalidParameter>(IC_INVALID_PARAMETER,
                                              IExceptionLocation("src/x.cpp", "f", 1));
        FAIL() << "no exception";
    } catch (const IInvalidParameter& e) {
        EXPECT_EQ(e.errorId(), 53u);
        EXPECT_TRUE(e.isRecoverable());
        EXPECT_EQ(e.textCount(), 1u);
        IMessageText expected(53);
        EXPECT_STREQ(e.text(), expected.text());
    }
    EXPECT_EQ(s.sink.logged, 1);
}

// terminate() ends the process. The threadsafe style runs the death test in a fresh process.
TEST(IExceptionRaise, TerminateAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(IException("bye").terminate(), "");
}

} // namespace
