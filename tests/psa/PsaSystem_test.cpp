// Process anchor: code-set slots and translation through the real iconv, and the
// signal handler that absorbs signals or hands them to a registered callback.
#include "psa/psa.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string translate(int from, int to, const std::string& in, int* rc, size_t room = 64) {
    std::string out(room, '\0');
    size_t len = room;
    *rc = psaCodePageTranslateBytes(from, to, in.size(), in.data(), &len, out.data());
    return *rc == PSA_OK ? out.substr(0, len) : std::string();
}

TEST(PsaCodePage, SlotsAndTranslation) {
    ASSERT_EQ(psaSystemInitialize(), PSA_OK);
    EXPECT_STREQ(psaGetCodePageName(1), "ISO8859-1");
    EXPECT_STREQ(psaGetCodePageName(2), "PXA-037");
    EXPECT_STRNE(psaGetCodePageName(0), ""); // the locale's code set
    EXPECT_EQ(psaGetCodePageName(6), nullptr);
    ASSERT_EQ(psaSetCodePageName(3, "UTF-8"), PSA_OK);
    ASSERT_EQ(psaSetCodePageName(4, "ISO8859-1"), PSA_OK);
    ASSERT_EQ(psaSetCodePageName(5, "NO-SUCH-SET"), PSA_OK);

    struct Row {
        int from, to;
        std::string in;
        int rc;
        std::string out;
        size_t room;
    } rows[] = {
        {1, 3, "caf\xE9", PSA_OK, "caf\xC3\xA9", 64},
        {3, 1, "caf\xC3\xA9", PSA_OK, "caf\xE9", 64},
        {2, 1, "\xC1\xC2\x40", PSA_OK, "AB ", 64},      // EBCDIC 037
        {1, 4, "same\xE9", PSA_OK, "same\xE9", 64},     // equal names: copied
        {1, 4, "toolong", PSA_ERR_FAILED, "", 3},       // copy needs the room
        {1, 3, "\xE9\xE9", PSA_ERR_FAILED, "", 3},      // converted output does not fit
        {3, 1, "\xFF", PSA_ERR_FAILED, "", 64},         // invalid input
        {3, 1, "\xE2\x82\xAC", PSA_ERR_FAILED, "", 64}, // not in the target set
        {1, 5, "x", PSA_ERR_FAILED, "", 64},            // no converter for the name
        {1, 0 + 6, "x", PSA_ERR_FAILED, "", 64},        // slot out of range
        {-1, 1, "x", PSA_ERR_FAILED, "", 64},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.in);
        int rc = 0;
        EXPECT_EQ(translate(r.from, r.to, r.in, &rc, r.room), r.out);
        EXPECT_EQ(rc, r.rc);
    }
    // The cached converter follows a renamed slot; an emptied slot refuses.
    ASSERT_EQ(psaSetCodePageName(3, "UTF-16BE"), PSA_OK);
    int rc = 0;
    EXPECT_EQ(translate(1, 3, "A", &rc), std::string("\0A", 2));
    ASSERT_EQ(psaSetCodePageName(3, ""), PSA_OK);
    EXPECT_EQ(translate(1, 3, "A", &rc), "");
    EXPECT_EQ(rc, PSA_ERR_FAILED);
}

volatile sig_atomic_t gCalls = 0;
volatile sig_atomic_t gLastSignal = 0;

void onSignal(int sig, void* arg) {
    gLastSignal = sig;
    gCalls = gCalls + *static_cast<int*>(arg);
}

// Signals are raised in a child: the handler stays installed for the process.
TEST(PsaSignals, AbsorbedOrHandedToTheSlotCallback) {
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        if (psaSystemInitialize() != PSA_OK)
            _exit(1);
        raise(SIGTERM); // no callback: absorbed
        raise(SIGHUP);
        raise(SIGINT);
        static int weight = 10;
        if (psaSetSignalCallback(4, onSignal, &weight) != PSA_OK)
            _exit(2);
        raise(SIGTERM);
        if (gCalls != 10 || gLastSignal != SIGTERM)
            _exit(3);
        raise(SIGINT); // slot 3 still empty
        if (gCalls != 10)
            _exit(4);
        if (psaSetSignalCallback(8, onSignal, &weight) != PSA_ERR_FAILED)
            _exit(5);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace
