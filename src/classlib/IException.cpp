// Class library exceptions and the logging sink.
#include "classlib/IException.h"

#include "classlib/IResource.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

// The error code group texts; the constructor sets baseLibrary as the group, and setErrorCodeGroup
// stores the pointer itself, so any replacement must outlive the exception.
const char* const IException::baseLibrary = "PXA Class Library";
const char* const IException::CLibrary = "Standard C Library";
const char* const IException::operatingSystem = "Operating System";
const char* const IException::presentationSystem = "Presentation System";
const char* const IException::other = "Other Error Group";

// ---- IExceptionLocation ----

IExceptionLocation::IExceptionLocation(const char* fileName, const char* functionName,
                                       unsigned long lineNumber)
    : file(fileName), function(functionName), line(lineNumber) {}

// ---- IException ----

IException::IException(const char* errorText, unsigned long errorId, Severity severity)
    : severityValue(severity), msgId(errorId), group(baseLibrary), numLocations(0) {
    // A null errorText leaves the text stack empty, so textCount() is 0 and what() falls back to
    // name().
    setText(errorText);
}

IException::~IException() = default;

IException& IException::setText(const char* errorText) {
    if (errorText != nullptr) {
        texts.emplace_back(errorText);
    }
    return *this;
}

IException& IException::appendText(const char* errorText) {
    if (errorText == nullptr) {
        return *this;
    }
    // With no text yet there is nothing to extend, so appending acts as a push.
    if (texts.empty()) {
        return setText(errorText);
    }
    // Concatenates onto the most recent text instead of adding an entry, so textCount() is
    // unchanged.
    texts.back() += errorText;
    return *this;
}

const char* IException::text(unsigned long indexFromTop) const {
    if (indexFromTop >= texts.size()) {
        return nullptr;
    }
    // Index 0 is the newest text. For example, with texts {"a", "b", "c"}, text(0) is "c" and
    // text(2) is "a".
    return texts[texts.size() - 1 - indexFromTop].c_str();
}

IException& IException::setErrorId(unsigned long errorId) {
    msgId = errorId;
    return *this;
}

IException& IException::setSeverity(Severity severity) {
    severityValue = severity;
    return *this;
}

IException& IException::setErrorCodeGroup(ErrorCodeGroup errorGroup) {
    group = errorGroup;
    return *this;
}

IException& IException::addLocation(const IExceptionLocation& location) {
    // Up to maxLocations entries are appended in order. After that, numLocations stays at
    // maxLocations and only the last slot is replaced.
    if (numLocations < maxLocations) {
        locations[numLocations++] = location;
    } else {
        locations[maxLocations - 1] = location; // the fifth is overwritten
    }
    return *this;
}

const IExceptionLocation* IException::locationAtIndex(unsigned long index) const {
    // Index 0 is the first location added. The sink reports the last one, locationCount() - 1.
    return index < numLocations ? &locations[index] : nullptr;
}

IException& IException::logExceptionData() {
    // Goes through traceFunction(), so the first call creates the default sink if none was set.
    traceFunction()->logData(*this);
    return *this;
}

void IException::terminate() {
    std::abort();
}

const char* IException::name() const {
    return "IException";
}

const char* IException::what() const noexcept {
    const char* t = text(0);
    // Never returns null, as std::exception requires.
    return t != nullptr ? t : name();
}

void IException::assertParameter(const char* exceptionText, const IExceptionLocation& location) {
    // The failure is always unrecoverable with error id 0. It is logged before it is thrown, so
    // the report appears even if nothing catches it.
    IAssertionFailure failure(exceptionText, 0, IException::unrecoverable);
    failure.addLocation(location);
    failure.logExceptionData();
    throw failure;
}

// ---- sink ----

namespace {
// The lazily created default sink. It is kept separately from the current sink so that it is built
// only once and never deleted.
IExceptTraceFn* gDefaultTraceFn = nullptr;
// The current sink. Null until traceFunction() or setTraceFunction() runs.
IException::TraceFn* gTraceFn = nullptr;

// The report formats receive "" in place of a null file or function name.
const char* orEmpty(const char* s) {
    return s != nullptr ? s : "";
}

// Formats into a std::string (for measuring the longest line).
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string format(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    va_list ap2;
    // vsnprintf consumes a va_list, so a copy is kept for the second pass after measuring.
    va_copy(ap2, ap);
    // A first call with a null buffer returns the length needed. A negative result (a format
    // error) yields an empty string.
    int n = std::vsnprintf(nullptr, 0, fmt, ap);
    va_end(ap);
    std::string s(n > 0 ? static_cast<std::size_t>(n) : 0, '\0');
    if (n > 0) {
        // Size + 1 leaves room for the terminator that vsnprintf writes. std::string guarantees
        // that byte past size().
        std::vsnprintf(s.data(), s.size() + 1, fmt, ap2);
    }
    va_end(ap2);
    return s;
}
} // namespace

IException::TraceFn::~TraceFn() = default;

void IException::TraceFn::write(const char* buffer) {
    std::fprintf(stderr, "%s\n", buffer);
}

void IException::TraceFn::exceptionLogged() {}

void IException::TraceFn::logData(IException& exception) {
    // The report's lines, in order.
    std::string lines[4];
    // Only the most recently added location is reported. Earlier ones are not printed.
    const IExceptionLocation* loc = exception.locationCount() > 0
                                        ? exception.locationAtIndex(exception.locationCount() - 1)
                                        : nullptr;
    if (loc != nullptr) {
        lines[0] = format("%s exception thrown.\n  function: %s\n  file: %s\n  line: %d",
                          exception.name(), orEmpty(loc->functionName()), orEmpty(loc->fileName()),
                          static_cast<int>(loc->lineNumber()));
    } else {
        lines[0] = format("\n%s exception thrown.\n   Location information is unavailable.",
                          exception.name());
    }
    // Error id 0 counts as unset.
    if (exception.errorId() != 0) {
        lines[1] = format("   Error Id is %d", static_cast<int>(exception.errorId()));
    } else {
        lines[1] = "   Error Id is unavailable.";
    }
    if (exception.errorCodeGroup() != nullptr) {
        lines[2] = format("   Error Code group is %s", exception.errorCodeGroup());
    } else {
        lines[2] = "    Error Code group is unavailable.";
    }
    // Only the heading is built here. The texts themselves are written after the four fixed lines.
    lines[3] =
        exception.textCount() > 0 ? "   Exception text is:" : "   Exception text is unavailable.";

    // The line buffer: at least 200 bytes, grown to the longest line.
    std::size_t longest = 0;
    for (const std::string& l : lines) {
        longest = l.size() > longest ? l.size() : longest;
    }
    for (unsigned long i = 0; i < exception.textCount(); ++i) {
        // 6 is the six-space indent written before each text. For example, a 250-character text
        // needs 256 characters, so the buffer becomes 257 bytes.
        std::size_t n = 6 + std::strlen(exception.text(i));
        longest = n > longest ? n : longest;
    }
    // One extra byte is for the terminator. If the longest line is 150 characters, the buffer
    // stays at the 200-byte minimum.
    std::size_t size = longest + 1 > 200 ? longest + 1 : 200;
    char* buffer = static_cast<char*>(std::malloc(size));
    // When the buffer cannot be allocated, the report goes straight to stderr. exceptionLogged()
    // is still called, so sinks see the same call sequence either way.
    if (buffer == nullptr) {
        IExceptionLogToStderr(exception);
        exceptionLogged();
        return;
    }
    for (const std::string& l : lines) {
        // Copies the terminator too. The buffer was sized to the longest line, so each copy fits.
        std::memcpy(buffer, l.c_str(), l.size() + 1);
        write(buffer);
    }
    for (unsigned long i = exception.textCount(); i-- > 0;) { // oldest first
        // Counts down from textCount() - 1 to 0, which is oldest to newest, each indented by six
        // spaces.
        std::snprintf(buffer, size, "      %s", exception.text(i));
        write(buffer);
    }
    std::free(buffer);
    // Called only after every line has gone through write().
    exceptionLogged();
}

void IExceptionLogToStderr(const IException& exception) {
    // Uses the same location choice as logData: the last one added, or none.
    const IExceptionLocation* loc = exception.locationCount() > 0
                                        ? exception.locationAtIndex(exception.locationCount() - 1)
                                        : nullptr;
    if (loc != nullptr) {
        std::fprintf(stderr, "%s exception thrown.\n   function: %s\n   file: %s\n   line: %d.\n",
                     exception.name(), orEmpty(loc->functionName()), orEmpty(loc->fileName()),
                     static_cast<int>(loc->lineNumber()));
    } else {
        std::fprintf(stderr, "\n%s exception thrown.\n   Location information is unavailable.\n",
                     exception.name());
    }
    if (exception.errorId() != 0) {
        std::fprintf(stderr, "   Error ID is %d\n", static_cast<int>(exception.errorId()));
    } else {
        std::fprintf(stderr, "   Error ID is unavailable.\n");
    }
    if (exception.errorCodeGroup() != nullptr) {
        std::fprintf(stderr, " Error Code group is %s\n", exception.errorCodeGroup());
    } else {
        std::fprintf(stderr, "   Error Code group is unavailable.\n");
    }
    if (exception.textCount() > 0) {
        std::fprintf(stderr, "   Exception text is:\n");
        // Counts down, so the oldest text comes first, matching logData.
        for (unsigned long i = exception.textCount(); i-- > 0;) {
            const char* t = exception.text(i);
            std::fprintf(stderr, "      %s\n", t ? t : "");
        }
    } else {
        std::fprintf(stderr, "   Exception text is unavailable.\n");
    }
}

IException::TraceFn* IException::traceFunction() {
    // Checks without the lock first, then takes the process-wide primal lock to create the default
    // and install it only if still unset.
    if (gTraceFn == nullptr) {
        IPrimalLock lock;
        if (gDefaultTraceFn == nullptr) {
            gDefaultTraceFn = new IExceptTraceFn;
        }
        if (gTraceFn == nullptr) {
            gTraceFn = gDefaultTraceFn;
        }
    }
    return gTraceFn;
}

IException::TraceFn* IException::setTraceFunction(TraceFn& traceFunction) {
    // Calling traceFunction() first means that, before any sink is set, the returned previous sink
    // is the default one rather than null.
    TraceFn* previous = IException::traceFunction();
    IPrimalLock lock;
    // Only the pointer is stored. The caller must keep the sink alive while it is current.
    gTraceFn = &traceFunction;
    return previous;
}

// Adds the location and then logs, so the report shows this location.
void IPrepareLibraryError(IException& exception, const IExceptionLocation& location) {
    exception.addLocation(location);
    exception.logExceptionData();
}

// ---- derived classes ----

#define IZRDK_DEFINE_EXCEPTION(Child, Parent)                                                      \
    Child::Child(const char* errorText, unsigned long errorId, Severity severity)                  \
        : Parent(errorText, errorId, severity) {}                                                  \
    Child::Child(const Child& other) = default;                                                    \
    Child::~Child() = default;                                                                     \
    const char* Child::name() const {                                                              \
        return #Child;                                                                             \
    }

// Each expansion defines the three-argument constructor, copy constructor, destructor and name().
// name() returns the class name as written, for example "IOutOfMemory".
IZRDK_DEFINE_EXCEPTION(IAccessError, IException)
IZRDK_DEFINE_EXCEPTION(IAssertionFailure, IException)
IZRDK_DEFINE_EXCEPTION(IDeviceError, IException)
IZRDK_DEFINE_EXCEPTION(IInvalidParameter, IException)
IZRDK_DEFINE_EXCEPTION(IInvalidRequest, IException)
IZRDK_DEFINE_EXCEPTION(IResourceExhausted, IException)
IZRDK_DEFINE_EXCEPTION(IDecimalDataError, IException)
IZRDK_DEFINE_EXCEPTION(IOutOfMemory, IResourceExhausted)
IZRDK_DEFINE_EXCEPTION(IOutOfSystemResource, IResourceExhausted)
IZRDK_DEFINE_EXCEPTION(IOutOfWindowResource, IResourceExhausted)
