// Fixtures shared by the test suites: temporary directories, UCS-2 files,
// nss_wrapper user databases and running a program with a CGI environment.
#pragma once

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zrdktest {

// Sets an environment variable (or unsets it for a null value) for one scope.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) {
            had_ = true;
            old_ = old;
        }
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_, old_;
    bool had_ = false;
};

// A fresh directory under $ZRDK_TEST_TMP (or /tmp), removed with its contents on destruction.
class TempDir {
public:
    TempDir();
    // Below base instead, e.g. "/tmp" for a directory that holds a socket: a socket
    // path has at most 107 bytes, however deep the checkout.
    explicit TempDir(const std::string& base);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }
    // path() + "/" + rel
    std::string operator/(const std::string& rel) const { return path_ + "/" + rel; }

private:
    std::string path_;
};

// Gives the calling process a mount namespace of its own whose mounts do not reach
// the host ("/" made private). "" on success, else the reason it cannot: unshare is
// refused (no privilege, a container) or "/" is not a mount point (a chroot).
std::string enterPrivateMountNamespace();
// Tries enterPrivateMountNamespace in a child; "" when it works, else its reason.
// Every test that needs a private mount namespace skips with this reason.
std::string privateMountNamespaceUnavailable();

// Runs body in a forked child and returns what it returned. A child that could not
// hand its text back, or ended otherwise than by returning, gives a text that says so.
std::string resultOfChild(const std::function<std::string()>& body);

// A datagram socket bound at path (SOCK_NONBLOCK etc. in flags), with a receive
// buffer that holds a whole request's records; -1 when it cannot be made.
int bindDatagramSocket(const std::string& path, int flags = 0);

// Removes a file tree; missing paths are ignored.
void removeTree(const std::string& path);
// Creates every missing directory of `path` (mode 0755).
void makeDirs(const std::string& path);
// Writes bytes to a file, creating parent directories. Returns false on failure.
bool writeFile(const std::string& path, const std::string& bytes);
// Reads a whole file; empty when it cannot be read.
std::string readFile(const std::string& path);
// Names in a directory, "." and ".." left out, sorted; empty when it cannot be read.
std::vector<std::string> entries(const std::string& dir);
bool fileExists(const std::string& path);

// UTF-8 text to UCS-2 big-endian bytes with the FE FF mark (real iconv).
std::string ucs2be(const std::string& utf8, bool withMark = true);
// UCS-2 big-endian bytes (with or without mark) back to UTF-8.
std::string fromUcs2be(const std::string& bytes);
// Writes `utf8` as a UCS-2 big-endian file with the FE FF mark.
bool writeUcs2File(const std::string& path, const std::string& utf8);

// A user and group database for nss_wrapper, in its own temporary directory.
class NssDb {
public:
    NssDb();
    // Adds "name:x:uid:gid:gecos:home:/bin/sh".
    void addUser(const std::string& name, unsigned uid, unsigned gid,
                 const std::string& home = "/");
    // Adds "name:x:gid:member,member".
    void addGroup(const std::string& name, unsigned gid,
                  const std::vector<std::string>& members = {});
    // Writes the files; call after the last add.
    void write();
    // Environment for a child that should see this database (LD_PRELOAD and NSS_WRAPPER_*).
    std::map<std::string, std::string> env() const;
    const std::string& passwdPath() const { return passwd_; }
    const std::string& groupPath() const { return group_; }

private:
    TempDir dir_;
    std::string passwd_, group_;
    std::string passwdText_, groupText_;
};

// LD_PRELOAD value that loads nss_wrapper (after the sanitizer runtime when built with one).
std::string nssWrapperPreload();

struct ProcessResult {
    int exitStatus = -1; // exit code when the child exited normally, else -1
    int signal = 0;      // terminating signal, 0 when it exited
    std::string out;     // everything written to stdout
    std::string err;     // everything written to stderr
};

// Runs `argv` with exactly `env` as its environment (PATH added when missing) and
// `input` on stdin; collects stdout and stderr. Never uses a shell.
ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& env,
                         const std::string& input = std::string());

// Child scenarios are tests of a suite named "<Name>Child" that need a process
// of their own (nss_wrapper preloaded, another user). Discovery leaves them
// out of ctest; a parent test runs this binary again for exactly one of them.
// Runs test `testName` of this binary with env (the sanitizer options of this
// process added).
ProcessResult runChildScenario(const std::string& testName,
                               std::map<std::string, std::string> env);
// "" when the run passed exactly one test and skipped none, else what went
// wrong followed by its output: a parent fails when its child did not run.
std::string childScenarioFailure(const ProcessResult& r);

// Path of the built zrdkmpgt executable.
std::string programPath();
// Path of the built save program zrdkmpst.
std::string saveProgramPath();
// Source and build directories of the project.
std::string sourceDir();
std::string binaryDir();

// Form fields in body order.
using Fields = std::vector<std::pair<std::string, std::string>>;
// Sets name to value (replacing the first field of that name, else appending).
void setField(Fields& fields, const std::string& name, const std::string& value);
// Removes every field of that name.
void removeField(Fields& fields, const std::string& name);

// application/x-www-form-urlencoded body from name/value pairs (values percent-encoded).
std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields);
std::string urlEncode(const std::string& s);

} // namespace zrdktest
