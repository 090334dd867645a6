// Helpers shared by the class library tests.
#ifndef ZRDK_TESTS_CLASSLIB_SUPPORT_H
#define ZRDK_TESTS_CLASSLIB_SUPPORT_H

#include "classlib/IBuffer.h"
#include "classlib/IException.h"
#include "classlib/IString.h"
#include "support/TextBytes.h"

#include <clocale>
#include <string>
#include <vector>

namespace classlib_test {

using zrdktest::str;

// A sink that records every written line instead of printing it.
class CaptureSink : public IException::TraceFn {
public:
    std::vector<std::string> lines;
    int logged = 0;
    void write(const char* text) override { lines.emplace_back(text); }
    void exceptionLogged() override { ++logged; }
};

// Installs a CaptureSink for its lifetime.
class ScopedSink {
public:
    ScopedSink() : previous(IException::setTraceFunction(sink)) {}
    ~ScopedSink() { IException::setTraceFunction(*previous); }
    CaptureSink sink;

private:
    IException::TraceFn* previous;
};

// Sets the internationalisation switch for its lifetime.
class ScopedI18N {
public:
    explicit ScopedI18N(bool on) : was(IString::isInternationalized()) {
        IString::enableInternationalization(on);
    }
    ~ScopedI18N() { IString::enableInternationalization(was); }

private:
    bool was;
};

// Switches every locale category for its lifetime; ok() tells whether the
// locale exists.
class ScopedLocale {
public:
    explicit ScopedLocale(const char* name) {
        const char* cur = std::setlocale(LC_ALL, nullptr);
        saved = cur != nullptr ? cur : "C";
        good = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(LC_ALL, saved.c_str()); }
    bool ok() const { return good; }

private:
    std::string saved;
    bool good;
};

// Whether s holds one of the process-wide empty buffers (in a single-byte
// process there is only one).
inline bool holdsEmptyBuffer(const IString& s) {
    return s.buffer() == IBuffer::nullBufferObject() ||
           (IBuffer::nullIBufferObject() != nullptr && s.buffer() == IBuffer::nullIBufferObject());
}

} // namespace classlib_test

#endif
