// Class library exceptions and their logging sink.
//
// The class library raises its own failures (size overflow, bad index, bad
// parameter) as these exceptions; the product's code never throws them.
// Raising a class-library error: the text comes from IMessageText for the
// message number, the exception is logged through the current TraceFn sink,
// then thrown (see IThrowLibraryError).
#ifndef ZRDK_CLASSLIB_IEXCEPTION_H
#define ZRDK_CLASSLIB_IEXCEPTION_H

#include "classlib/IMessageText.h"

#include <exception>
#include <string>
#include <vector>

class IException;

// Where an exception was raised or passed through.
class IExceptionLocation {
public:
    IExceptionLocation(const char* fileName = nullptr, const char* functionName = nullptr,
                       unsigned long lineNumber = 0);
    const char* fileName() const { return file; }
    const char* functionName() const { return function; }
    unsigned long lineNumber() const { return line; }

private:
    const char* file;     // static text, not owned
    const char* function; // static text, not owned
    unsigned long line;
};

// The location of the expression, as a value.
#define IEXCEPTION_LOCATION() IExceptionLocation(__FILE__, __func__, __LINE__)

class IException : public std::exception {
public:
    enum Severity { unrecoverable = 0, recoverable = 1 };
    typedef const char* ErrorCodeGroup;

    // Error code groups.
    static const char* const baseLibrary;        // "PXA Class Library"
    static const char* const CLibrary;           // "Standard C Library"
    static const char* const operatingSystem;    // "Operating System"
    static const char* const presentationSystem; // "Presentation System"
    static const char* const other;              // "Other Error Group"

    enum { maxLocations = 5 };

    IException(const char* errorText, unsigned long errorId = 0, Severity severity = unrecoverable);
    IException(const IException& other) = default;
    IException& operator=(const IException& other) = default;
    ~IException() override;

    // Texts, most recent first.
    IException& setText(const char* errorText);    // pushes a new text (null: ignored)
    IException& appendText(const char* errorText); // appends to the most recent (null: ignored)
    const char* text(unsigned long indexFromTop = 0) const; // null past the count
    unsigned long textCount() const { return texts.size(); }

    IException& setErrorId(unsigned long errorId);
    unsigned long errorId() const { return msgId; }

    IException& setSeverity(Severity severity);
    virtual bool isRecoverable() const { return severityValue != 0; }

    IException& setErrorCodeGroup(ErrorCodeGroup group);
    ErrorCodeGroup errorCodeGroup() const { return group; }

    // A sixth location overwrites the fifth: the count never exceeds 5.
    virtual IException& addLocation(const IExceptionLocation& location);
    unsigned long locationCount() const { return numLocations; }
    const IExceptionLocation* locationAtIndex(unsigned long index) const; // null past the count

    // Hands the exception to the current sink's logData.
    virtual IException& logExceptionData();
    // Aborts the process.
    [[noreturn]] virtual void terminate();
    // Class name ("IException").
    virtual const char* name() const;
    // std::exception: the most recent text, or the name when there is none.
    const char* what() const noexcept override;

    // Raises IAssertionFailure (logged first) with the text and location.
    [[noreturn]] static void assertParameter(const char* exceptionText,
                                             const IExceptionLocation& location);

    // The logging sink. One sink is current per process.
    class TraceFn {
    public:
        virtual ~TraceFn();
        // Writes one line (default sink: to standard error plus a newline).
        virtual void write(const char* buffer);
        // Writes the report of the exception (fixed line formats),
        // one write() per line, then calls exceptionLogged().
        virtual void logData(IException& exception);
        // Called after a report; the default does nothing.
        virtual void exceptionLogged();
    };
    // Makes `traceFunction` the current sink; returns the previous one.
    static TraceFn* setTraceFunction(TraceFn& traceFunction);
    // The current sink (the default IExceptTraceFn until set).
    static TraceFn* traceFunction();

private:
    Severity severityValue;
    unsigned long msgId;
    ErrorCodeGroup group;
    IExceptionLocation locations[maxLocations];
    unsigned long numLocations;
    std::vector<std::string> texts; // oldest first; text(0) is texts.back()
};

// The report of the default sink written straight to standard error with the
// alternative texts (used when the line buffer cannot be allocated).
void IExceptionLogToStderr(const IException& exception);

// The default sink: standard error.
class IExceptTraceFn : public IException::TraceFn {};

#define IZRDK_DECLARE_EXCEPTION(Child, Parent)                                                     \
    class Child : public Parent {                                                                  \
    public:                                                                                        \
        Child(const char* errorText, unsigned long errorId = 0,                                    \
              Severity severity = IException::unrecoverable);                                      \
        Child(const Child& other);                                                                 \
        ~Child() override;                                                                         \
        const char* name() const override;                                                         \
    }

IZRDK_DECLARE_EXCEPTION(IAccessError, IException);
IZRDK_DECLARE_EXCEPTION(IAssertionFailure, IException);
IZRDK_DECLARE_EXCEPTION(IDeviceError, IException);
IZRDK_DECLARE_EXCEPTION(IInvalidParameter, IException);
IZRDK_DECLARE_EXCEPTION(IInvalidRequest, IException);
IZRDK_DECLARE_EXCEPTION(IResourceExhausted, IException);
IZRDK_DECLARE_EXCEPTION(IDecimalDataError, IException);
IZRDK_DECLARE_EXCEPTION(IOutOfMemory, IResourceExhausted);
IZRDK_DECLARE_EXCEPTION(IOutOfSystemResource, IResourceExhausted);
IZRDK_DECLARE_EXCEPTION(IOutOfWindowResource, IResourceExhausted);

// Class-library message numbers.
enum IClassLibraryMessage : unsigned long {
    IC_SIZE_OVERFLOW = 51,      // a requested length is too large
    IC_INDEX_OUT_OF_RANGE = 52, // an index is outside the string
    IC_INVALID_PARAMETER = 53   // an invalid parameter
};

// Raising a class-library error: the text of `messageNumber` from the class
// library's catalog (IMessageText), error id = the number, severity as given,
// the location added, logged through the current sink, then thrown.
template <class E>
[[noreturn]] void IThrowLibraryError(unsigned long messageNumber,
                                     const IExceptionLocation& location,
                                     IException::Severity severity = IException::recoverable);

// Locates and logs the exception (shared by IThrowLibraryError).
void IPrepareLibraryError(IException& exception, const IExceptionLocation& location);

template <class E>
[[noreturn]] void IThrowLibraryError(unsigned long messageNumber,
                                     const IExceptionLocation& location,
                                     IException::Severity severity) {
    IMessageText text(messageNumber, IMessageText::messageFile());
    E exception(text.text(), messageNumber, severity);
    IPrepareLibraryError(exception, location);
    throw exception;
}

#endif
