// Values with CR, LF and format conversions that reach a logged message: the
// program runs in a private mount namespace whose /dev holds a real datagram
// socket "log", so glibc's syslog reaches this test and nothing else.
#include <gtest/gtest.h>


#include <string>
#include <vector>

#include "HardFixture.h"

namespace zrdkhard {
namespace {

class SyslogRecords : public SyslogFixture {
protected:
    // Runs a request whose signed-on user is `user` (alice signed on: KRV7005).
    std::vector<std::string> logFor(const std::string& user, CgiRun& r) {
        Fields f = request("alice", false, "KR5250", "USER");
        setField(f, "KRV_TAG_KRVUSER", user);
        r = runWithDev(zrdktest::formBody(f), dev_.path());
        return records();
    }
};

struct LogRow {
    const char* label;
    std::string user;
    std::string forged; // text that must never start a record of its own
};

TEST_F(SyslogRecords, OneRecordPerMessageWithControlsVisible) {
    CgiRun base;
    const std::vector<std::string> baseline = logFor("eve", base);
    ASSERT_EQ(base.exitStatus, 255) << base.err;
    ASSERT_FALSE(baseline.empty()) << "no record reached the socket";

    // Short enough for the 20 characters of a user name in a message.
    const LogRow rows[] = {
        {"LF forging a record", "eve\n<11>FORGED", "FORGED"},
        {"CR forging a record", "eve\r<11>FORGED", "FORGED"},
        {"CRLF forging a record", "eve\r\nFORGED", "FORGED"},
        {"several line feeds", "eve\n\n\n\nFORGED", "FORGED"},
        {"other controls", "eve\x1b[2J\x7f\tFORGED", "FORGED"},
    };
    for (const LogRow& row : rows) {
        SCOPED_TRACE(row.label);
        CgiRun r;
        const std::vector<std::string> got = logFor(row.user, r);
        checkResponse(r, 255, row.label);
        EXPECT_EQ(got.size(), baseline.size()) << "records differ in number";
        int carrying = 0;
        for (const std::string& rec : got) {
            if (rec.find("FORGED") == std::string::npos)
                continue;
            ++carrying;
            // The value's own CR and LF never reach the record raw.
            const size_t at = rec.find("FORGED");
            const size_t eve = rec.rfind("eve", at);
            ASSERT_NE(eve, std::string::npos) << shown(rec);
            const std::string between = rec.substr(eve, at - eve);
            EXPECT_EQ(between.find_first_of("\r\n\x1b\x7f"), std::string::npos)
                << "control character not made visible: " << shown(between);
            EXPECT_GT(between.size(), 3u) << "control character dropped, not shown";
        }
        EXPECT_GE(carrying, 1) << "the value was not logged";
    }
}

TEST_F(SyslogRecords, MessageTextIsNeverAFormat) {
    CgiRun r;
    const std::string user = "%s%s%n%x%1$s%99$n%%";
    const std::vector<std::string> got = logFor(user, r);
    checkResponse(r, 255, "format conversions");
    bool found = false;
    for (const std::string& rec : got)
        found = found || rec.find(user) != std::string::npos;
    EXPECT_TRUE(found) << "the conversions were not logged as they are";
}

} // namespace
} // namespace zrdkhard
