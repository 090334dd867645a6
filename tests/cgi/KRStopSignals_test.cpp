// Stop signals end the request with status 128 + signal and leave no new file:
// a forked process with a real new file of the file layer, and the built program
// blocked on its form body or writing into a closed pipe.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include "cgi/KRInit.h"
#include "fs/KRVFactory.h"
#include "fs/KrvFile.h"
#include "fs/KrvFileCodes.h"
#include "support/TestSupport.h"

extern char** environ;

namespace {

using zrdktest::entries;

// Waits (without a deadline of its own: ctest's timeout bounds it) until pid
// sits in read(2) on descriptor fd.
bool waitForRead(pid_t pid, int fd) {
    const std::string want = "0 0x" + std::to_string(fd) + " ";
    for (;;) {
        std::ifstream in("/proc/" + std::to_string(pid) + "/syscall");
        std::string line;
        if (!std::getline(in, line))
            return false;
        if (line.compare(0, want.size(), want) == 0)
            return true;
        usleep(1000);
    }
}

struct Ended {
    bool exited = false;
    int status = -1; // exit status, or the signal when !exited
};

// Reaps pid; one that still runs after a generous grace (an absorbed signal)
// is killed and reported as killed by SIGKILL.
Ended reap(pid_t pid) {
    int ws = 0;
    Ended e;
    pid_t got = 0;
    for (int i = 0; i < 2000 && (got = waitpid(pid, &ws, WNOHANG)) == 0; ++i)
        usleep(5000);
    if (got == 0) {
        kill(pid, SIGKILL);
        got = waitpid(pid, &ws, 0);
    }
    if (got != pid)
        return e;
    e.exited = WIFEXITED(ws);
    e.status = e.exited ? WEXITSTATUS(ws) : WTERMSIG(ws);
    return e;
}

class StopSignals : public ::testing::TestWithParam<int> {};

// The child opens a new file for writing through the file layer, then blocks
// on a pipe; the signal must remove the new file and end it at once.
TEST_P(StopSignals, NewFilesAreRemovedAndStatusIs128PlusSignal) {
    const int sig = GetParam();
    zrdktest::TempDir dir;
    int ready[2], hold[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(hold), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(ready[0]);
        close(hold[1]);
        if (initCGI("ZRDKMPGT", 0, nullptr) != 0)
            _exit(2);
        KrvFilePtr f = KRVFactory::makeSimpleFile((dir / "pref").c_str(), nullptr);
        int rc = 0;
        if (!f->openFile(WRITEONLY, rc, YES, NO, RWXACCESS, NOACCESS, NOACCESS, KRVString(),
                         NO_OWNER))
            _exit(3);
        if (write(ready[1], "r", 1) != 1)
            _exit(4);
        char c;
        while (read(hold[0], &c, 1) < 0) {
        }
        _exit(5);
    }
    close(ready[1]);
    close(hold[0]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1) << "child failed before blocking";
    ASSERT_EQ(entries(dir.path()).size(), 1u); // "pref<seconds>.<pid>.<counter>"
    ASSERT_TRUE(waitForRead(pid, hold[0]));
    kill(pid, sig);
    const Ended e = reap(pid);
    close(ready[0]);
    close(hold[1]);
    EXPECT_TRUE(e.exited) << "killed by signal " << e.status;
    EXPECT_EQ(e.status, 128 + sig);
    EXPECT_TRUE(entries(dir.path()).empty()) << entries(dir.path()).front();
}

// The built program waits for a form body that never comes, as when the
// client went away; the server's signal ends it.
TEST_P(StopSignals, BlockedProgramEndsWithStatus128PlusSignal) {
    const int sig = GetParam();
    zrdktest::TempDir root;
    int in[2], out[2];
    ASSERT_EQ(pipe(in), 0);
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    const std::vector<std::string> env = {"KROVANE_ROOT=" + root.path(), "REQUEST_METHOD=POST",
                                          "CONTENT_LENGTH=100", "PATH=/usr/bin:/bin"};
    std::vector<char*> envp;
    for (const std::string& s : env)
        envp.push_back(const_cast<char*>(s.c_str()));
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(ZRDK_EXE), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, ZRDK_EXE, &fa, nullptr, argv, envp.data()), 0);
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    close(out[1]);
    ASSERT_TRUE(waitForRead(pid, 0));
    kill(pid, sig);
    const Ended e = reap(pid);
    close(in[1]);
    close(out[0]);
    EXPECT_TRUE(e.exited) << "killed by signal " << e.status;
    EXPECT_EQ(e.status, 128 + sig);
    EXPECT_TRUE(entries(root.path()).empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, StopSignals, ::testing::Values(SIGHUP, SIGINT, SIGTERM, SIGPIPE),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A page written into a pipe nobody reads any more: SIGPIPE ends the program
// with 141 instead of killing it.
TEST(StopSignalsPipe, ClosedPagePipeEndsWith141) {
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_addclose(&fa, out[0]);
    char env0[] = "REQUEST_METHOD=POST";
    char env1[] = "CONTENT_LENGTH=0";
    char* envp[] = {env0, env1, nullptr};
    char* argv[] = {const_cast<char*>(ZRDK_EXE), nullptr};
    close(out[0]); // before the spawn: the child's first write already fails
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, ZRDK_EXE, &fa, nullptr, argv, envp), 0);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    const Ended e = reap(pid);
    EXPECT_TRUE(e.exited) << "killed by signal " << e.status;
    EXPECT_EQ(e.status, 128 + SIGPIPE);
}

} // namespace
