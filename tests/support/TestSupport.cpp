// Implementation of the shared test fixtures.
#include "TestSupport.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <iconv.h>
#include <poll.h>
#include <signal.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zrdktest {

namespace {
// An unset or empty ZRDK_TEST_TMP falls back to /tmp.
std::string testTmp() {
    const char* base = std::getenv("ZRDK_TEST_TMP");
    return base && *base ? base : "/tmp";
}
} // namespace

TempDir::TempDir() : TempDir(testTmp()) {}

// Parents are created first because mkdtemp fails without them; mkdtemp rewrites the six X in
// place, hence the writable null-terminated copy. A failure aborts the test program, having no
// result to return.
TempDir::TempDir(const std::string& root) {
    makeDirs(root);
    std::string tmpl = root + "/zrdk.XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    path_ = buf.data();
}

// Deletes the directory with everything tests left in it.
TempDir::~TempDir() {
    removeTree(path_);
}

// Making "/" private with MS_REC stops later mounts here from propagating to the host through a
// shared parent mount.
std::string enterPrivateMountNamespace() {
    if (unshare(CLONE_NEWNS) != 0)
        return std::string("unshare refused: ") + std::strerror(errno);
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return std::string("cannot make / private (not a mount point?): ") +
               std::strerror(errno);
    return std::string();
}

std::string privateMountNamespaceUnavailable() {
    // The probe runs in a forked child, so the calling process never changes namespace.
    const std::string why = resultOfChild([] { return enterPrivateMountNamespace(); });
    return why.empty() ? why : "no private mount namespace: " + why;
}

std::string resultOfChild(const std::function<std::string()>& body) {
    int fds[2];
    if (pipe(fds) != 0)
        return std::string("pipe: ") + std::strerror(errno);
    // Flushing stdio first keeps buffered output from being written twice, once by each process.
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0)
        return std::string("fork: ") + std::strerror(errno);
    if (pid == 0) {
        close(fds[0]);
        const std::string result = body();
        const ssize_t w = write(fds[1], result.data(), result.size());
        // _exit skips the exit handlers and stdio flushes inherited from the parent; a short write
        // gives status 1.
        _exit(w == static_cast<ssize_t>(result.size()) ? 0 : 1);
    }
    // The parent must close its write end, or read would never see end of file after the child
    // exits.
    close(fds[1]);
    std::string result;
    char buf[4096];
    ssize_t n;
    while ((n = read(fds[0], buf, sizeof buf)) > 0)
        result.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A failed or signalled child appends a note to whatever text arrived, so the result is never
    // "" then and is not mistaken for success.
    if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0))
        result += "child failed (status " + std::to_string(status) + ")";
    return result;
}

int bindDatagramSocket(const std::string& path, int flags) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path and its terminating null must fit in sun_path; memcpy copies the null as well.
    if (path.size() >= sizeof addr.sun_path)
        return -1;
    std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_DGRAM | flags, 0);
    if (fd < 0)
        return -1;
    if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return -1;
    }
    // Asks for a 1 MiB receive buffer; the result is not checked, and the kernel may grant less.
    int big = 1 << 20;
    setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &big, sizeof big);
    return fd;
}

std::vector<std::string> entries(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..")
                out.push_back(n);
        }
        closedir(d);
    }
    // Sorted because readdir returns names in no set order, so comparisons are repeatable.
    std::sort(out.begin(), out.end());
    return out;
}

void removeTree(const std::string& path) {
    struct stat st;
    // lstat keeps a symbolic link from being followed, so the link itself is unlinked; a missing
    // path returns quietly.
    if (lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d)) {
                if (!std::strcmp(e->d_name, ".") || !std::strcmp(e->d_name, ".."))
                    continue;
                // Contents go first because rmdir removes only empty directories.
                removeTree(path + "/" + e->d_name);
            }
            closedir(d);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}

void makeDirs(const std::string& path) {
    // Creates every prefix that ends before a '/' and then the whole path; starting at 1 skips
    // "/". "/a/b" gives "/a", then "/a/b". Errors such as an existing directory are ignored.
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/')
            mkdir(path.substr(0, i).c_str(), 0755);
    }
}

bool writeFile(const std::string& path, const std::string& bytes) {
    auto slash = path.rfind('/');
    // slash > 0 keeps a file directly under "/" from creating anything; a bare name creates no
    // directory.
    if (slash != std::string::npos && slash > 0)
        makeDirs(path.substr(0, slash));
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // fclose is checked as well, since buffered data may fail only when it is flushed on close.
    return std::fclose(f) == 0 && ok;
}

std::string readFile(const std::string& path) {
    std::string out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    // Reads 64 KiB chunks until fread returns 0, so a read error looks like end of file.
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.append(buf, n);
    std::fclose(f);
    return out;
}

bool fileExists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

static std::string convert(const char* to, const char* from, const std::string& in) {
    iconv_t cd = iconv_open(to, from);
    if (cd == (iconv_t)-1)
        std::abort();
    // Room for 4 bytes per input byte plus 8 exceeds the growth either way (at most 2 bytes per
    // UTF-8 byte, 3 bytes per UCS-2 pair), so one iconv call suffices; any conversion error
    // aborts.
    std::string out(in.size() * 4 + 8, '\0');
    char* ip = const_cast<char*>(in.data());
    size_t il = in.size();
    char* op = out.data();
    size_t ol = out.size();
    if (iconv(cd, &ip, &il, &op, &ol) == (size_t)-1)
        std::abort();
    iconv_close(cd);
    // ol is the unused room: "A" gets a 12-byte buffer, 2 bytes are written, ol is 10, and 2 bytes
    // remain.
    out.resize(out.size() - ol);
    return out;
}

std::string ucs2be(const std::string& utf8, bool withMark) {
    std::string body = convert("UCS-2BE", "UTF-8", utf8);
    return withMark ? std::string("\xFE\xFF", 2) + body : body;
}

std::string fromUcs2be(const std::string& bytes) {
    std::string b = bytes;
    // Strips one leading FE FF mark if present; bytes without it are converted as they are.
    if (b.size() >= 2 && (unsigned char)b[0] == 0xFE && (unsigned char)b[1] == 0xFF)
        b.erase(0, 2);
    return convert("UTF-8", "UCS-2BE", b);
}

bool writeUcs2File(const std::string& path, const std::string& utf8) {
    return writeFile(path, ucs2be(utf8));
}

NssDb::NssDb() : passwd_(dir_ / "passwd"), group_(dir_ / "group") {
    // Starts both files with root and writes them at once, so the paths exist before the first
    // add.
    passwdText_ = "root:x:0:0:root:/root:/bin/sh\n";
    groupText_ = "root:x:0:\n";
    write();
}

void NssDb::addUser(const std::string& name, unsigned uid, unsigned gid, const std::string& home) {
    // The name is repeated as the comment field.
    passwdText_ += name + ":x:" + std::to_string(uid) + ":" + std::to_string(gid) + ":" + name +
                   ":" + home + ":/bin/sh\n";
}

void NssDb::addGroup(const std::string& name, unsigned gid,
                     const std::vector<std::string>& members) {
    std::string m;
    for (size_t i = 0; i < members.size(); ++i)
        m += (i ? "," : "") + members[i];
    groupText_ += name + ":x:" + std::to_string(gid) + ":" + m + "\n";
}

// Rewrites both files whole from the accumulated text, so each later add needs another write.
void NssDb::write() {
    writeFile(passwd_, passwdText_);
    writeFile(group_, groupText_);
}

std::map<std::string, std::string> NssDb::env() const {
    return {{"LD_PRELOAD", nssWrapperPreload()},
            {"NSS_WRAPPER_PASSWD", passwd_},
            {"NSS_WRAPPER_GROUP", group_}};
}

std::string nssWrapperPreload() {
    std::string p;
#ifdef ZRDK_LIBASAN
    // The sanitizer runtime is listed first, since AddressSanitizer must be loaded before other
    // libraries.
    p = std::string(ZRDK_LIBASAN) + " ";
#endif
    return p + "/usr/lib/x86_64-linux-gnu/libnss_wrapper.so";
}

ProcessResult runProcess(const std::vector<std::string>& argv,
                         const std::map<std::string, std::string>& env, const std::string& input) {
    ProcessResult r;
    int inP[2], outP[2], errP[2];
    if (pipe(inP) || pipe(outP) || pipe(errP))
        std::abort();
    // envStrings owns the text that envp points into, so it must outlive execve.
    std::vector<std::string> envStrings;
    bool hasPath = false;
    for (auto& [k, v] : env) {
        envStrings.push_back(k + "=" + v);
        if (k == "PATH")
            hasPath = true;
    }
    // PATH is added only when env lacks one; execve itself does not search PATH, so argv[0] must
    // be a full path.
    if (!hasPath)
        envStrings.push_back("PATH=/usr/bin:/bin");
    // Sanitizer settings of the test run carry over so a child fault fails loudly.
    for (const char* k : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* v = std::getenv(k); v && !env.count(k))
            envStrings.push_back(std::string(k) + "=" + v);
    std::vector<char*> envp, args;
    for (auto& s : envStrings)
        envp.push_back(const_cast<char*>(s.c_str()));
    envp.push_back(nullptr);
    for (auto& s : argv)
        args.push_back(const_cast<char*>(s.c_str()));
    args.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        // After dup2 all six original pipe ends are closed, leaving only stdin, stdout and stderr.
        dup2(inP[0], 0);
        dup2(outP[1], 1);
        dup2(errP[1], 2);
        for (int fd : {inP[0], inP[1], outP[0], outP[1], errP[0], errP[1]})
            close(fd);
        execve(args[0], args.data(), envp.data());
        // 127 when execve fails, for example when no file exists at argv[0].
        _exit(127);
    }
    // Closing the child's write ends here lets reads see end of file once the child exits.
    close(inP[0]);
    close(outP[1]);
    close(errP[1]);
    // With SIGPIPE ignored, writing to a child that quit early returns an error instead of killing
    // the test; the setting stays for the rest of the process.
    signal(SIGPIPE, SIG_IGN);
    size_t written = 0;
    int inFd = inP[1];
    // Empty input closes stdin at once so the child reads end of file; otherwise stdin is
    // non-blocking so writes interleave with draining stdout and stderr, and neither side blocks
    // on a full pipe.
    if (input.empty()) {
        close(inFd);
        inFd = -1;
    } else {
        fcntl(inFd, F_SETFL, O_NONBLOCK);
    }
    bool outOpen = true, errOpen = true;
    char buf[65536];
    // Runs until both outputs reach end of file and stdin is closed.
    while (outOpen || errOpen || inFd >= 0) {
        pollfd fds[3];
        int n = 0;
        if (outOpen)
            fds[n++] = {outP[0], POLLIN, 0};
        if (errOpen)
            fds[n++] = {errP[0], POLLIN, 0};
        if (inFd >= 0)
            fds[n++] = {inFd, POLLOUT, 0};
        if (poll(fds, n, -1) < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        for (int i = 0; i < n; ++i) {
            if (!fds[i].revents)
                continue;
            if (fds[i].fd == inFd) {
                ssize_t w = write(inFd, input.data() + written, input.size() - written);
                if (w > 0)
                    written += static_cast<size_t>(w);
                // A write error other than EAGAIN, such as EPIPE after the child closed stdin,
                // counts as all written, so stdin closes and the loop can end.
                if (w < 0 && errno != EAGAIN)
                    written = input.size();
                if (written >= input.size()) {
                    close(inFd);
                    inFd = -1;
                }
            } else {
                ssize_t rd = read(fds[i].fd, buf, sizeof buf);
                // End of file or a read error stops watching that stream.
                if (rd <= 0) {
                    if (fds[i].fd == outP[0])
                        outOpen = false;
                    else
                        errOpen = false;
                } else {
                    (fds[i].fd == outP[0] ? r.out : r.err).append(buf, static_cast<size_t>(rd));
                }
            }
        }
    }
    close(outP[0]);
    close(errP[0]);
    int status = 0;
    // Retried on EINTR so the child is always reaped.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A killed child leaves exitStatus at -1 and sets signal.
    if (WIFEXITED(status))
        r.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        r.signal = WTERMSIG(status);
    return r;
}

ProcessResult runChildScenario(const std::string& testName,
                               std::map<std::string, std::string> env) {
    // emplace keeps any value the caller already put in env.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
        if (const char* v = std::getenv(name))
            env.emplace(name, v);
    char self[4096];
    // readlink writes no terminating null, so its length n builds the string; a failure leaves exe
    // empty and execve fails with 127.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    const std::string exe = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
    // The filter makes the child binary run testName alone.
    return runProcess({exe, "--gtest_filter=" + testName}, env);
}

std::string childScenarioFailure(const ProcessResult& r) {
    std::string why;
    // The first matching reason wins: a non-zero exit, then a skip marker, then the absence of the
    // GoogleTest summary for exactly one passed test.
    if (r.exitStatus != 0)
        why = "exit status " + std::to_string(r.exitStatus);
    else if (r.out.find("[  SKIPPED ]") != std::string::npos)
        why = "the child scenario skipped";
    else if (r.out.find("[  PASSED  ] 1 test.") == std::string::npos)
        why = "not exactly one child scenario ran";
    return why.empty() ? why : why + "\n" + r.out + r.err;
}

std::string programPath() {
    // These paths are fixed when the tests are built, by compile-time macros.
    return ZRDK_EXE;
}
std::string saveProgramPath() {
    return ZRDK_SAVE_EXE;
}
std::string sourceDir() {
    return ZRDK_SOURCE_DIR;
}
std::string binaryDir() {
    return ZRDK_BINARY_DIR;
}

std::string urlEncode(const std::string& s) {
    static const char* hex = "0123456789ABCDEF";
    std::string o;
    for (unsigned char c : s) {
        // These bytes are kept, a space becomes '+', and every other byte becomes %XX in
        // upper-case hex: "a b/" gives "a+b%2F".
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '*')
            o += static_cast<char>(c);
        else if (c == ' ')
            o += '+';
        else {
            o += '%';
            o += hex[c >> 4];
            o += hex[c & 15];
        }
    }
    return o;
}

void setField(Fields& fields, const std::string& name, const std::string& value) {
    for (auto& f : fields) {
        // Only the first field of that name changes; later duplicates keep their values.
        if (f.first == name) {
            f.second = value;
            return;
        }
    }
    fields.emplace_back(name, value);
}

void removeField(Fields& fields, const std::string& name) {
    // erase_if removes every matching field, not just the first.
    std::erase_if(fields, [&](const auto& f) { return f.first == name; });
}

std::string formBody(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string b;
    for (auto& [k, v] : fields) {
        // '&' goes only between pairs, and names are encoded too: {{"A","1 2"},{"B",""}} gives
        // "A=1+2&B=".
        if (!b.empty())
            b += '&';
        b += urlEncode(k) + "=" + urlEncode(v);
    }
    return b;
}

} // namespace zrdktest
