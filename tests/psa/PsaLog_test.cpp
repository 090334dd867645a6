// Logging a definition to streams, user logs and binary logs: header, enabled
// severities, control operations, size limits with generations, binary records.
#include "psa/psa.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <regex>
#include <string>
#include <unistd.h>
#include <vector>

#include <dirent.h>

namespace {

using zrdktest::fileExists;
using zrdktest::readFile;

// Severity rows for these tests. The row for severity 6 ends in 0, and
// DisabledSeverityWritesNothingUntilEnabled shows that severity writing nothing until
// PSA_CTL_SEVERITY enables it.
const psaSeverity kSeverities[] = {
    {6, 6, nullptr, 0x1, 0},
    {3, 3, nullptr, 0x3, 1},
    {7, 7, nullptr, 0x8, 1},
};

// Reads back what was written to a temporary stream.
std::string contents(FILE* fp) {
    // Flushes first so that buffered output reaches the file before it is read. rewind then reads
    // from the start, so each call returns everything written so far, not only the newest part;
    // HeaderStampAndIdentifier relies on this in its last check.
    fflush(fp);
    std::string s;
    rewind(fp);
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, fp)) > 0)
        s.append(buf, n);
    return s;
}

// Fixture whose init points a handle's standard output and error at two temporary files, so each
// test can read back what the library wrote.
class PsaStreams : public ::testing::Test {
protected:
    void SetUp() override {
        out_ = tmpfile();
        err_ = tmpfile();
        ASSERT_TRUE(out_ && err_);
    }
    void TearDown() override {
        fclose(out_);
        fclose(err_);
    }
    // Redirection is done per handle, so every handle made through init gets both streams set
    // again. On a failed initialize it returns nullptr after EXPECT_EQ has recorded the failure.
    psaHandle* init(const psaMsgDef* defs, int count, const psaLogConfig* cfg,
                    const psaBinLogConfig* bin = nullptr) {
        psaHandle* h = nullptr;
        EXPECT_EQ(psaLogInitialize(&h, defs, count, cfg, bin, kSeverities, 3), PSA_OK);
        if (h) {
            EXPECT_EQ(psaLogControl(h, PSA_CTL_STDOUT, out_, 0), PSA_OK);
            EXPECT_EQ(psaLogControl(h, PSA_CTL_STDERR, err_, 0), PSA_OK);
        }
        return h;
    }
    FILE* out_ = nullptr;
    FILE* err_ = nullptr;
};

TEST_F(PsaStreams, HeaderStampAndIdentifier) {
    psaMsgDef defs[] = {
        {0x8, 3, 1, 1, nullptr, "with stamp %1$s"},
        {0x10 | 0x1, 3, 1, 1, nullptr, "no stamp"},
    };
    psaLogConfig cfg{nullptr, 0, 0, "ident", 0, 0, nullptr, 0};
    psaHandle* h = init(defs, 2, &cfg);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(psaLogInfo(h, 0, nullptr, "v"), PSA_OK);
    EXPECT_EQ(psaLogInfo(h, 1, nullptr), PSA_OK);
    // The regex requires a two-digit date and time stamp, the identifier and the formatted text,
    // all on one line.
    EXPECT_TRUE(std::regex_match(contents(out_),
                                 std::regex(R"(\d\d/\d\d \d\d:\d\d:\d\d ident: with stamp v\n)")))
        << contents(out_);
    // The second definition goes to the error stream with the identifier but no stamp.
    EXPECT_EQ(contents(err_), "ident: no stamp\n");

    // PSA_FMT_NO_IDENT drops the identifier. Because contents returns the whole file, the line
    // written by the first handle is still there.
    cfg.formatOptions = PSA_FMT_NO_IDENT;
    h = init(defs, 2, &cfg);
    EXPECT_EQ(psaLogInfo(h, 1, nullptr), PSA_OK);
    EXPECT_EQ(contents(err_), "ident: no stamp\nno stamp\n");
}

TEST_F(PsaStreams, DisabledSeverityWritesNothingUntilEnabled) {
    psaMsgDef defs[] = {{0x8 | 0x1, 6, 1, 1, nullptr, "page text"}};
    psaHandle* h = init(defs, 1, nullptr);
    EXPECT_EQ(psaLogInfo(h, 0, nullptr), PSA_OK);
    EXPECT_EQ(contents(out_), "");
    // Enabling takes a pointer to the severity number and 1 as the last argument.
    int severity = 6;
    EXPECT_EQ(psaLogControl(h, PSA_CTL_SEVERITY, &severity, 1), PSA_OK);
    EXPECT_EQ(psaLogInfo(h, 0, nullptr), PSA_OK);
    EXPECT_EQ(contents(out_), "page text\n");

    // A severity with no row, the unknown operation 99 and a null handle all give PSA_ERR_FAILED.
    severity = 42;
    EXPECT_EQ(psaLogControl(h, PSA_CTL_SEVERITY, &severity, 1), PSA_ERR_FAILED);
    EXPECT_EQ(psaLogControl(h, 99, nullptr, 0), PSA_ERR_FAILED);
    EXPECT_EQ(psaLogControl(nullptr, PSA_CTL_REOPEN, nullptr, 0), PSA_ERR_FAILED);
}

TEST_F(PsaStreams, DebugInfoOnlyForDebugLevels) {
    psaMsgDef def{0x1, 3, 1, 1, nullptr, "x"};
    psaHandle* h = init(&def, 1, nullptr);
    // psaLogDebugInfo takes the text itself instead of an index, then a severity and flags.
    // Severity 7 is accepted and stamped, while 3 and 12 are refused below with PSA_ERR_SEVERITY.
    EXPECT_EQ(psaLogDebugInfo(h, "dbg %1$s %2$d", 7, 0x80000000u | 0, nullptr, "a", 3), PSA_OK);
    EXPECT_TRUE(
        std::regex_match(contents(out_), std::regex(R"(\d\d/\d\d \d\d:\d\d:\d\d dbg a 3\n)")));
    EXPECT_EQ(psaLogDebugInfo(h, "no", 3, 0x8, nullptr), PSA_ERR_SEVERITY);
    EXPECT_EQ(psaLogDebugInfo(h, "no", 12, 0x8, nullptr), PSA_ERR_SEVERITY);
}

TEST_F(PsaStreams, UserLogNamedStdoutUsesTheStream) {
    psaMsgDef def{0x20 | 0x1, 3, 1, 1, nullptr, "to user log"};
    // A user log named "stdout" writes to the handle's standard output stream instead of a file of
    // that name.
    psaLogConfig cfg{nullptr, 0, 0, "", 0, 0, "stdout", 0};
    psaHandle* h = init(&def, 1, &cfg);
    EXPECT_EQ(psaLogInfo(h, 0, nullptr), PSA_OK);
    EXPECT_EQ(contents(out_), "to user log\n");
}

class PsaUserLog : public ::testing::Test {
protected:
    zrdktest::TempDir dir;
    // 400-byte messages: two fit a 1 KB log, the third shifts the generations.
    std::string value = std::string(399, 'm');
    // A 399-character value plus the newline added by formatting gives the 400-byte entry used in
    // these tests.
    psaMsgDef def{0x20 | 0x1, 3, 1, 1, nullptr, "%1$s"};
};

TEST_F(PsaUserLog, SizeLimitShiftsGenerations) {
    zrdktest::makeDirs(dir / "logs.d");
    std::string file = dir / "logs.d/user.log"; // the '.' of the directory is not the base's
    psaLogConfig cfg{nullptr, 0, 0, "", 2, 1, file.c_str(), 0};
    psaHandle* h = nullptr;
    ASSERT_EQ(psaLogInitialize(&h, &def, 1, &cfg, nullptr, kSeverities, 3), PSA_OK);
    // Generation names drop the base name's extension and add a three-digit number, so user.log
    // rotates to user.001.
    std::string gen1 = dir / "logs.d/user.001";
    std::string gen2 = dir / "logs.d/user.002";
    std::string gen3 = dir / "logs.d/user.003";

    for (char c : {'a', 'b'})
        EXPECT_EQ(psaLogInfo(h, 0, nullptr, std::string(399, c).c_str()), 0);
    // Two 400-byte entries make 800 bytes, within the limit, so no generation exists yet.
    EXPECT_EQ(readFile(file).size(), 800u);
    EXPECT_FALSE(fileExists(gen1));

    // A third entry would bring the file to 1200 bytes, over 1 KB. The file moves to user.001
    // first, and the entry starts a new user.log.
    EXPECT_EQ(psaLogInfo(h, 0, nullptr, std::string(399, 'c').c_str()), 0);
    EXPECT_EQ(readFile(file), std::string(399, 'c') + "\n");
    EXPECT_EQ(readFile(gen1).size(), 800u);

    for (char c : {'d', 'e', 'f', 'g', 'h'})
        EXPECT_EQ(psaLogInfo(h, 0, nullptr, std::string(399, c).c_str()), 0);
    // c d | e f | g h: at most two generations are kept.
    EXPECT_EQ(readFile(file).substr(0, 1), "g");
    EXPECT_EQ(readFile(gen1).substr(0, 1), "e");
    EXPECT_EQ(readFile(gen2).substr(0, 1), "c");
    EXPECT_FALSE(fileExists(gen3));

    // Longer than the limit: not written at all.
    EXPECT_EQ(psaLogInfo(h, 0, nullptr, std::string(1100, 'x').c_str()), 0);
    // An 1101-byte entry exceeds the limit even in an empty file, so it is dropped while the call
    // still returns 0.
    EXPECT_EQ(readFile(file).find('x'), std::string::npos);
}

TEST_F(PsaUserLog, KeptOpenLogFollowsRotationAndControl) {
    std::string file = dir / "keep.log";
    // With PSA_ULOG_KEEP_OPEN the file stays open between calls, but rotation still applies, so
    // the third entry starts a fresh keep.log.
    psaLogConfig cfg{nullptr, PSA_ULOG_KEEP_OPEN, 0, "", 0, 1, file.c_str(), 0};
    psaHandle* h = nullptr;
    ASSERT_EQ(psaLogInitialize(&h, &def, 1, &cfg, nullptr, kSeverities, 3), PSA_OK);
    for (char c : {'a', 'b', 'c'})
        EXPECT_EQ(psaLogInfo(h, 0, nullptr, std::string(399, c).c_str()), 0);
    EXPECT_EQ(readFile(file), std::string(399, 'c') + "\n");
    EXPECT_EQ(readFile(dir / "keep.001").size(), 800u);

    std::string other = dir / "other";
    psaLogConfig next{nullptr, 0, 0, "", 0, 0, other.c_str(), 0};
    // PSA_CTL_USERLOG switches to the configuration passed by pointer. Later entries go to other,
    // and keep.log is left as it was.
    EXPECT_EQ(psaLogControl(h, PSA_CTL_USERLOG, &next, 0), PSA_OK);
    EXPECT_EQ(psaLogInfo(h, 0, nullptr, "z"), 0);
    EXPECT_EQ(readFile(other), "z\n");
    // Reopening keeps the current log, other, and appends to it rather than truncating it.
    EXPECT_EQ(psaLogControl(h, PSA_CTL_REOPEN, nullptr, 0), PSA_OK);
    EXPECT_EQ(psaLogInfo(h, 0, nullptr, "y"), 0);
    EXPECT_EQ(readFile(other), "z\ny\n");
    EXPECT_EQ(readFile(file), std::string(399, 'c') + "\n");
}

TEST_F(PsaUserLog, EarlierGenerationsAreNotOverwritten) {
    std::string file = dir / "old.log";
    ASSERT_TRUE(zrdktest::writeFile(dir / "old.001", "from an earlier run\n"));
    // 1022 bytes plus the 4-byte "new\n" would pass 1 KB, so the very first write rotates the
    // file.
    ASSERT_TRUE(zrdktest::writeFile(file, std::string(1022, 'p')));
    psaLogConfig cfg{nullptr, 0, 0, "", 0, 1, file.c_str(), 0};
    psaHandle* h = nullptr;
    ASSERT_EQ(psaLogInitialize(&h, &def, 1, &cfg, nullptr, kSeverities, 3), PSA_OK);
    EXPECT_EQ(psaLogInfo(h, 0, nullptr, "new"), 0);
    // The earlier old.001 moves up to old.002 before old.log becomes old.001, so the file from
    // before is kept.
    EXPECT_EQ(readFile(dir / "old.002"), "from an earlier run\n");
    EXPECT_EQ(readFile(dir / "old.001"), std::string(1022, 'p'));
}

TEST_F(PsaUserLog, MissingOrUnopenableLogIsNotWritten) {
    std::string file = dir / "gone.log";
    psaLogConfig cfg{nullptr, 0, 0, "", 0, 0, file.c_str(), 0};
    psaHandle* h = nullptr;
    ASSERT_EQ(psaLogInitialize(&h, &def, 1, &cfg, nullptr, kSeverities, 3), PSA_OK);
    ASSERT_TRUE(fileExists(file)); // opened for appending at set-up
    // Once the file is removed, later writes do not create it again.
    unlink(file.c_str());
    EXPECT_EQ(psaLogInfo(h, 0, nullptr, "lost"), 0);
    EXPECT_FALSE(fileExists(file));

    // A path in a missing directory still initializes with PSA_OK; entries are dropped and no file
    // appears.
    std::string bad = dir / "no/such/dir/log";
    cfg.userLogFile = bad.c_str();
    ASSERT_EQ(psaLogInitialize(&h, &def, 1, &cfg, nullptr, kSeverities, 3), PSA_OK);
    EXPECT_EQ(psaLogInfo(h, 0, nullptr, "lost"), 0);
    EXPECT_FALSE(fileExists(bad));
}

// One binary record parsed back from its bytes.
struct Record {
    // Header fields in record order: total record length, header length, text length, then the
    // process id after the stamp.
    uint32_t total = 0, headerLength = 0, textLength = 0, pid = 0;
    // stamp and processName are cut at their first NUL. eyeCatcher keeps its padding, and rest
    // holds everything after the text.
    std::string stamp, processName, eyeCatcher, text, rest;
};

Record parseRecord(const std::string& bytes) {
    Record r;
    // Input shorter than the header gives zero lengths and empty strings.
    if (bytes.size() < PSA_BIN_HEADER)
        return r;
    // memcpy reads each 32-bit field without any alignment requirement, in host byte order.
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    r.total = u32(0);
    r.headerLength = u32(4);
    r.textLength = u32(8);
    // Offsets: a 20-byte stamp at 12, the pid at 32, a 1024-byte name at 36 and a 12-byte eye
    // catcher at 1060. The header therefore ends at 1072, the headerLength that
    // OwnFileRecordLayout expects.
    r.stamp = std::string(bytes.data() + 12, 20).c_str();
    r.pid = u32(32);
    r.processName = std::string(bytes.data() + 36, 1024).c_str();
    r.eyeCatcher = std::string(bytes.data() + 1060, 12);
    r.text = bytes.substr(PSA_BIN_HEADER, r.textLength);
    r.rest = bytes.substr(PSA_BIN_HEADER + r.textLength);
    return r;
}

std::string ownCommand() {
    // /proc/self/comm ends with a newline, which is removed before comparing with the record's
    // name.
    std::string comm = readFile("/proc/self/comm");
    if (!comm.empty() && comm.back() == '\n')
        comm.pop_back();
    return comm;
}

class PsaBinaryLog : public ::testing::Test {
protected:
    zrdktest::TempDir dir;
    // data1 has a NUL in the middle, so the checks show that items are written by their length,
    // not as strings.
    const char data1[3] = {'\x01', '\0', '\x02'};
    psaBinaryItem items[2] = {{data1, 3}, {"xy", 2}};
    psaBinaryData bin{2, items};
    // In the records checked below, each item is followed by this 13-byte marker, which ends in a
    // NUL.
    const std::string separator = std::string("PSAPSAPSAPSA\0", 13);
};

TEST_F(PsaBinaryLog, OwnFileRecordLayout) {
    std::string file = dir / "bin.log";
    psaBinLogConfig bcfg{PSA_BIN_OWN_FILE, 0, 0, file.c_str(), nullptr};
    psaMsgDef defs[] = {{0x1000 | 0x400 | 0x1, 3, 1, 1, nullptr, "text %1$s"},
                        {0x1000 | 0x1, 3, 1, 1, nullptr, "no text"}};
    psaHandle* h = nullptr;
    ASSERT_EQ(psaLogInitialize(&h, defs, 2, nullptr, &bcfg, kSeverities, 3), PSA_OK);
    EXPECT_EQ(psaLogInfo(h, 0, &bin, "v"), PSA_OK);
    EXPECT_EQ(psaLogInfo(h, 1, nullptr), PSA_OK); // no binary data: no record

    std::string bytes = readFile(file);
    Record r = parseRecord(bytes);
    // total counts the whole record, so with a single record it equals the file size.
    EXPECT_EQ(r.total, bytes.size());
    EXPECT_EQ(r.headerLength, 1072u);
    // 7 is the length of "text v\n"; the record's text includes the newline.
    EXPECT_EQ(r.textLength, 7u);
    EXPECT_EQ(r.text, "text v\n");
    EXPECT_EQ(r.pid, static_cast<uint32_t>(getpid()));
    EXPECT_EQ(r.processName, ownCommand());
    EXPECT_EQ(r.eyeCatcher, std::string("PSA V1.1\0\0\0\0", 12));
    EXPECT_TRUE(std::regex_match(r.stamp, std::regex(R"(\d{4}/\d\d/\d\d \d\d:\d\d:\d\d)")));
    EXPECT_EQ(r.rest, std::string(data1, 3) + separator + "xy" + separator);

    // Definition 1 lacks the 0x400 bit that definition 0 has. Given items, its record carries no
    // text but the same items.
    EXPECT_EQ(psaLogInfo(h, 1, &bin), PSA_OK);
    // substr(bytes.size()) skips the first record to parse the one just appended.
    Record second = parseRecord(readFile(file).substr(bytes.size()));
    EXPECT_EQ(second.textLength, 0u);
    EXPECT_EQ(second.rest, std::string(data1, 3) + separator + "xy" + separator);
}

TEST_F(PsaBinaryLog, UserLogModeLeavesTextToTheUserLog) {
    std::string file = dir / "user.log";
    psaLogConfig cfg{nullptr, 0, 0, "", 0, 0, file.c_str(), 0};
    psaBinLogConfig bcfg{PSA_BIN_USER_LOG, 0, 0, "unused", nullptr};
    psaMsgDef def{0x1000 | 0x400 | 0x20 | 0x1, 3, 1, 1, nullptr, "line"};
    psaHandle* h = nullptr;
    ASSERT_EQ(psaLogInitialize(&h, &def, 1, &cfg, &bcfg, kSeverities, 3), PSA_OK);
    // In PSA_BIN_USER_LOG mode the text goes to the user log as a line, and the record follows in
    // the same file with text length 0.
    EXPECT_EQ(psaLogInfo(h, 0, &bin), PSA_OK);
    std::string bytes = readFile(file);
    ASSERT_GT(bytes.size(), 5u);
    EXPECT_EQ(bytes.substr(0, 5), "line\n");
    // 5 is the length of "line\n", the text line ahead of the record.
    Record r = parseRecord(bytes.substr(5));
    EXPECT_EQ(r.textLength, 0u);
    EXPECT_EQ(r.total, bytes.size() - 5);
}

TEST_F(PsaBinaryLog, UniqueFilePerRecordNamedBack) {
    std::string sub = dir / "bins"; // no trailing '/': one is added
    zrdktest::makeDirs(sub);
    psaBinLogConfig bcfg{PSA_BIN_UNIQUE_FILE, 0, 0, sub.c_str(), "rec"};
    psaMsgDef def{0x1000 | 0x400 | 0x1, 3, 1, 1, nullptr, "msg %1$s"};
    psaHandle* h = nullptr;
    ASSERT_EQ(psaLogInitialize(&h, &def, 1, nullptr, &bcfg, kSeverities, 3), PSA_OK);
    char name1[256], name2[256];
    // psaNameOut receives the path of the file made for this record.
    EXPECT_EQ(psaLogInfo(h, 0, &bin, psaNameOut{name1, sizeof name1}, "one"), PSA_OK);
    EXPECT_EQ(psaLogInfo(h, 0, &bin, psaNameOut{name2, sizeof name2}, "two"), PSA_OK);
    // A name is the directory, '/', the prefix, five digits, a dot and three digits.
    std::regex pattern(sub + R"(/rec\d{5}\.\d{3})");
    EXPECT_TRUE(std::regex_match(std::string(name1), pattern)) << name1;
    EXPECT_TRUE(std::regex_match(std::string(name2), pattern)) << name2;
    EXPECT_STRNE(name1, name2);
    EXPECT_EQ(parseRecord(readFile(name1)).text, "msg one\n");
    EXPECT_EQ(parseRecord(readFile(name2)).text, "msg two\n");

    char tiny[4] = "zzz";
    EXPECT_EQ(psaLogInfo(h, 0, nullptr, psaNameOut{tiny, sizeof tiny}, "x"), PSA_OK);
    EXPECT_STREQ(tiny, ""); // no binary data: no file, empty name
}

TEST_F(PsaBinaryLog, StdoutNameSwitchesBinaryLogOff) {
    psaBinLogConfig bcfg{PSA_BIN_OWN_FILE, 0, 0, "stdout", nullptr};
    psaMsgDef def{0x1000 | 0x1, 3, 1, 1, nullptr, "m"};
    psaHandle* h = nullptr;
    ASSERT_EQ(psaLogInitialize(&h, &def, 1, nullptr, &bcfg, kSeverities, 3), PSA_OK);
    FILE* out = tmpfile();
    ASSERT_NE(out, nullptr);
    psaLogControl(h, PSA_CTL_STDOUT, out, 0);
    EXPECT_EQ(psaLogInfo(h, 0, &bin), PSA_OK);
    // Nothing reaches the standard output stream either, even though the definition was logged
    // with items.
    EXPECT_EQ(contents(out), "");
    fclose(out);
}

TEST(PsaUniqueFile, ExistingNamesAreSkipped) {
    zrdktest::TempDir dir;
    std::string withSlash = dir.path() + "/";
    psaBinLogConfig bcfg{PSA_BIN_UNIQUE_FILE, 0, 0, withSlash.c_str(), ""};
    psaMsgDef def{0x1000 | 0x1, 3, 1, 1, nullptr, "m"};
    psaHandle* h = nullptr;
    ASSERT_EQ(psaLogInitialize(&h, &def, 1, nullptr, &bcfg, kSeverities, 3), PSA_OK);
    psaBinaryItem item{"d", 1};
    psaBinaryData bin{1, &item};
    // Room for any directory the test may run in (a deep checkout included).
    char names[5][PSA_FILE_NAME_MAX + 16];
    // Five records in a row must get five different names; the check below compares every pair.
    for (auto& n : names)
        EXPECT_EQ(psaLogInfo(h, 0, &bin, psaNameOut{n, sizeof n}), PSA_OK);
    for (int i = 0; i < 5; ++i) {
        // rfind at position 0 only tests whether the name begins with the directory.
        EXPECT_EQ(std::string(names[i]).rfind(withSlash, 0), 0u) << names[i];
        for (int j = i + 1; j < 5; ++j)
            EXPECT_STRNE(names[i], names[j]);
    }
}

// Lists the entries of dir except . and ..; returns an empty list when the directory cannot be
// opened.
std::vector<std::string> filesIn(const std::string& dir) {
    std::vector<std::string> out;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                out.push_back(e->d_name);
        closedir(d);
    }
    return out;
}

// A name that does not fit is an error, never a shorter name: no file is made.
TEST(PsaUniqueFile, NameThatDoesNotFitIsAnError) {
    zrdktest::TempDir dir;
    std::string withSlash = dir.path() + "/";
    psaBinLogConfig bcfg{PSA_BIN_UNIQUE_FILE, 0, 0, withSlash.c_str(), "p"};
    psaMsgDef def{0x1000 | 0x1, 3, 1, 1, nullptr, "m"};
    psaHandle* h = nullptr;
    ASSERT_EQ(psaLogInitialize(&h, &def, 1, nullptr, &bcfg, kSeverities, 3), PSA_OK);
    psaBinaryItem item{"d", 1};
    psaBinaryData bin{1, &item};
    // The 9 is the five digits, the dot and the three digits. For an 11-character directory with
    // its slash, whole is 11 + 1 + 9 + 1 = 22.
    const size_t whole = withSlash.size() + 1 + 9 + 1; // prefix, digits, dot, NUL
    std::vector<char> name(whole, 'z');
    // One byte short: the call fails, clears the buffer and creates no file.
    EXPECT_EQ(psaLogInfo(h, 0, &bin, psaNameOut{name.data(), whole - 1}), PSA_ERR_FAILED);
    EXPECT_STREQ(name.data(), "");
    EXPECT_TRUE(filesIn(dir.path()).empty());
    // With exactly whole bytes the call succeeds, and the name is whole - 1 characters long.
    EXPECT_EQ(psaLogInfo(h, 0, &bin, psaNameOut{name.data(), whole}), PSA_OK);
    EXPECT_EQ(std::strlen(name.data()), whole - 1);
    EXPECT_EQ(filesIn(dir.path()).size(), 1u);

    // A directory and prefix beyond PSA_FILE_NAME_MAX: every record fails.
    const std::string longPrefix(PSA_FILE_NAME_MAX, 'p');
    psaBinLogConfig longCfg{PSA_BIN_UNIQUE_FILE, 0, 0, withSlash.c_str(), longPrefix.c_str()};
    psaHandle* h2 = nullptr;
    ASSERT_EQ(psaLogInitialize(&h2, &def, 1, nullptr, &longCfg, kSeverities, 3), PSA_OK);
    // Without psaNameOut the record still fails, and the directory still holds only the earlier
    // file.
    EXPECT_EQ(psaLogInfo(h2, 0, &bin), PSA_ERR_FAILED);
    EXPECT_EQ(filesIn(dir.path()).size(), 1u);
}

} // namespace
