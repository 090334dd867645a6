// Messages reach the system log: a datagram socket bound at /dev/log receives what
// syslog(3) sends. Runs only as the ctest entry that holds the "syslog" resource lock.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "diag/KrvCgiEnv.h"
#include "diag/KrvMessage.h"
#include "MessageHandles.h"

namespace {

const char kLogPath[] = "/dev/log";

// Binds /dev/log for the test's lifetime. A socket left behind with nobody reading is
// replaced; a live one (a real syslog daemon) makes the test skip.
class LogSocket {
public:
    LogSocket() {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::snprintf(addr.sun_path, sizeof addr.sun_path, "%s", kLogPath);
        struct stat st;
        if (lstat(kLogPath, &st) == 0) {
            int probe = socket(AF_UNIX, SOCK_DGRAM, 0);
            bool live = connect(probe, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
            close(probe);
            if (live || !S_ISSOCK(st.st_mode))
                return;
            unlink(kLogPath);
        }
        fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        if (bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            close(fd_);
            fd_ = -1;
            return;
        }
        owned_ = true;
    }
    ~LogSocket() {
        if (fd_ >= 0)
            close(fd_);
        if (owned_)
            unlink(kLogPath);
    }
    bool ready() const { return fd_ >= 0; }
    // Every datagram waiting now (the sender has finished: syslog writes synchronously).
    std::vector<std::string> drain() {
        std::vector<std::string> out;
        char buf[4096];
        for (;;) {
            ssize_t n = recv(fd_, buf, sizeof buf, 0);
            if (n < 0)
                break;
            out.emplace_back(buf, static_cast<size_t>(n));
        }
        return out;
    }

private:
    int fd_ = -1;
    bool owned_ = false;
};

} // namespace

TEST(MessageSyslog, SeverityGivesPriorityAndPageTextsAreNeverLogged) {
    if (std::getenv("ZRDK_SYSLOG_TEST") == nullptr)
        GTEST_SKIP() << "runs as diag.SyslogOutput under the syslog resource lock";
    LogSocket log;
    if (!log.ready())
        GTEST_SKIP() << "a system logger owns /dev/log";
    diagtest::ScopedEnv user("REMOTE_USER", "bob");
    krvProcessName = KRVString("ZRDKMPGT");
    pMessageTable = diagtest::messageHandle(false);
    ASSERT_NE(pMessageTable, nullptr);

    auto send = [](const char* id, const char* first, int width) {
        KrvMessage m{KrvMessageId(KRVString(id))};
        if (first != nullptr)
            m.addParm(KRVString(first), width);
        IString name, userName, number;
        getJobInfo(name, userName, number);
        m.addParm(name, 20);
        m.addParm(userName, 20);
        m.addParm(number, 10);
        EXPECT_EQ(m.sendMsg(), 0);
    };
    send("KRV9003", nullptr, 0);           // severity 6: disabled
    send("KRV7054", nullptr, 0);           // severity 2: binary log only, no data
    send("KRV7001", "/tmp/%s%n.htm", 255); // severity 3: error priority
    send("KRV7016", nullptr, 0);           // severity 4: warning priority
    EXPECT_EQ(sendMessage(KRVString("KRV7050"), nullptr, 0, KRVString("*DIAG")), 0); // severity 1

    // Other processes may log while the socket is bound: keep only this process's lines.
    const std::string me = "krvgr[" + std::to_string(getpid()) + "]: ";
    std::vector<std::string> mine;
    for (const std::string& d : log.drain())
        if (d.find(me) != std::string::npos)
            mine.push_back(d);
    ASSERT_EQ(mine.size(), 3u);
    // LOG_USER (8) plus the severity's level index.
    struct Want {
        const char* priority;
        const char* text;
    } want[] = {
        {"<11>", "{1,1} Unable to access HTML file /tmp/%s%n.htm."},
        {"<12>", "{1,16} Unable to retrieve list of PXA Krovanes."},
        {"<9>", "{1,49} Migration program completed successfully."},
    };
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(mine[i]);
        EXPECT_EQ(mine[i].rfind(want[i].priority, 0), 0u);
        EXPECT_NE(mine[i].find(want[i].text), std::string::npos);
    }
    EXPECT_NE(
        mine[0].find("Message resulted from ZRDKMPGT/" + std::to_string(getpid()) + " by bob."),
        std::string::npos);
    pMessageTable = nullptr;
}
