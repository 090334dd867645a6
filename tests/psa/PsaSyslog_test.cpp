// System log and console output, received for real: a child process gets its own
// mount namespace where /dev is a temporary directory holding a datagram socket named
// "log" and a plain file named "console", so glibc's syslog and the console device reach
// this test without touching the machine's /dev.
#include "psa/psa.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <regex>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kNoNamespace = 77;

// The product's severity rows: severity 6 is never logged.
const psaSeverity kSeverities[] = {
    {6, 6, nullptr, 0x1, 0}, {1, 1, nullptr, 0x3, 1}, {2, 2, nullptr, 0x1001, 1},
    {4, 4, nullptr, 0x3, 1}, {3, 3, nullptr, 0x3, 1}, {8, 8, nullptr, 0x3, 1},
};

const psaMsgDef kDefs[] = {
    {0x80000000u, 6, 1, 1, "", "page text %1$s"},
    {0x80000000u, 3, 1, 2, "", "error %1$s in %2$s"},
    {0x80000000u, 4, 1, 3, "", "warning %1$s"},
    {0x80000000u, 8, 1, 4, "", "%1$s 100%% %%s %n"}, // the text reaches syslog as data
    {0x80000000u, 1, 1, 5, "", "errno %m here"},
    {0x4 | 0x1, 3, 1, 6, nullptr, "console %1$s"},
    {0x4, 3, 1, 7, nullptr, "stamped"},
    {0x200 | 0x1, 3, 1, 8, nullptr, "extended only"},
};

class PsaSyslog : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string why = zrdktest::privateMountNamespaceUnavailable();
        if (!why.empty())
            GTEST_SKIP() << why;
        sock_ = zrdktest::bindDatagramSocket(dir_ / "log");
        ASSERT_GE(sock_, 0);
        ASSERT_TRUE(zrdktest::writeFile(dir_ / "console", ""));
    }
    void TearDown() override {
        if (sock_ >= 0)
            close(sock_);
    }

    // Runs body in a child whose /dev is the test directory; returns the child's pid, or
    // -1 when the child could not get its own mount namespace.
    template <class F> pid_t runChild(F body) {
        fflush(nullptr);
        pid_t pid = fork();
        if (pid == 0) {
            if (!zrdktest::enterPrivateMountNamespace().empty() ||
                mount(dir_.path().c_str(), "/dev", nullptr, MS_BIND, nullptr) != 0)
                _exit(kNoNamespace);
            _exit(body());
        }
        int status = 0;
        waitpid(pid, &status, 0);
        if (WIFEXITED(status) && WEXITSTATUS(status) == kNoNamespace)
            return -1;
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
        return pid;
    }

    std::vector<std::string> datagrams() {
        std::vector<std::string> all;
        char buf[4096];
        ssize_t n;
        while ((n = recv(sock_, buf, sizeof buf, MSG_DONTWAIT)) >= 0)
            all.emplace_back(buf, n);
        return all;
    }

    zrdktest::TempDir dir_{"/tmp"}; // holds a socket: a short path
    int sock_ = -1;
};

TEST_F(PsaSyslog, EntriesCarryIdentityPidAndPriority) {
    pid_t pid = runChild([] {
        int bad = 0;
        if (psaSystemInitialize() != 0)
            bad |= 1;
        psaLogConfig cfg{nullptr, 0, 1, "krvgr", 0, 0, nullptr, 0};
        psaHandle* h = nullptr;
        if (psaLogInitialize(&h, kDefs, 8, &cfg, nullptr, kSeverities, 6) != 0)
            bad |= 2;
        if (psaLogInfo(h, 0, nullptr, "a") != 0)
            bad |= 4; // severity 6: nothing
        if (psaLogInfo(h, 1, nullptr, "E1", "file.c") != 0)
            bad |= 8;
        if (psaLogInfo(h, 2, nullptr, "W") != 0)
            bad |= 16;
        if (psaLogInfo(h, 3, nullptr, "%s") != 0)
            bad |= 32;
        errno = EACCES;
        if (psaLogInfo(h, 4, nullptr) != 0)
            bad |= 64;
        psaLogInfo(h, 7, nullptr); // extended switch off: nothing
        psaSetExtendedSyslog(true);
        psaLogInfo(h, 7, nullptr);
        return bad;
    });
    ASSERT_GE(pid, 0) << "the child could not bind its /dev";
    std::vector<std::string> got = datagrams();
    ASSERT_EQ(got.size(), 5u);
    // user facility (8) plus the level: error 3, warning 4, debug 7 for index 8, alert 1
    const char* expected[] = {
        "<11>", " error E1 in file.c", "<12>", " warning W",    "<15>", " %s 100% %s %n",
        "<9>",  " errno  13  here",    "<11>", "extended only",
    };
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(got[i]);
        std::regex entry(R"((<\d+>)\w{3} [ \d]\d \d\d:\d\d:\d\d krvgr\[(\d+)\]: (.*))");
        std::smatch m;
        ASSERT_TRUE(std::regex_match(got[i], m, entry));
        EXPECT_EQ(m[1].str(), expected[2 * i]);
        EXPECT_EQ(m[2].str(), std::to_string(pid));
        EXPECT_EQ(m[3].str(), expected[2 * i + 1]); // no header, no end of line
    }
}

TEST_F(PsaSyslog, ConsoleGetsMessageOrItsOwnCopy) {
    pid_t pid = runChild([] {
        psaLogConfig cfg{nullptr, 0, 1, "krvgr", 0, 0, nullptr, 0};
        psaHandle* h = nullptr;
        if (psaLogInitialize(&h, kDefs, 8, &cfg, nullptr, kSeverities, 6) != 0)
            return 1;
        psaLogInfo(h, 5, nullptr, "one");
        psaLogInfo(h, 6, nullptr);
        cfg.formatOptions = PSA_FMT_CONSOLE_COPY;
        if (psaLogInitialize(&h, kDefs, 8, &cfg, nullptr, kSeverities, 6) != 0)
            return 1;
        psaLogInfo(h, 5, nullptr, "two");
        psaLogInfo(h, 6, nullptr);
        return 0;
    });
    ASSERT_GE(pid, 0) << "the child could not bind its /dev";
    EXPECT_TRUE(datagrams().empty());
    std::string console = zrdktest::readFile(dir_ / "console");
    std::regex expected(R"(krvgr: console one\n)"
                        R"(\d\d/\d\d \d\d:\d\d:\d\d krvgr: stamped\n)"
                        R"(console two\n)"
                        R"(\d\d/\d\d \d\d:\d\d:\d\d: stamped\n)");
    EXPECT_TRUE(std::regex_match(console, expected)) << console;
}

} // namespace
