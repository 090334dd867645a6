// Message objects and their texts: the replacement block, decoding by descriptor, and
// texts from the default table and from the catalog built with gencat.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "diag/KrvCgiEnv.h"
#include "diag/KrvMessage.h"
#include "MessageHandles.h"
#include "support/TextBytes.h"

using diagtest::ScopedEnv;

namespace {

using zrdktest::str;

// The process id in decimal, which is the job number the messages are expected to carry.
std::string pid() {
    return std::to_string(getpid());
}

// Job parameters of the tests: ZRDKMPGT, bob, and this process.
class MessageTest : public ::testing::Test {
protected:
    // The process name becomes the job name; TearDown clears both it and the message table, so
    // each test starts with no table handle.
    void SetUp() override { krvProcessName = KRVString("ZRDKMPGT"); }
    void TearDown() override {
        pMessageTable = nullptr;
        krvProcessName = KRVString();
    }
    // A message of id with a first character parameter and the job parameters.
    static KrvMessage jobMessage(const char* id, const char* first, int width) {
        KrvMessage m{KrvMessageId(KRVString(id))};
        if (first != nullptr)
            m.addParm(KRVString(first), width);
        addJob(m);
        return m;
    }
    // Each job value is added at its own length, which getJobInfo blank-fills to 20, 20 and 10
    // characters.
    static void addJob(KrvMessage& m) {
        IString name, user, number;
        getJobInfo(name, user, number);
        m.addParm(name, static_cast<int>(name.length()));
        m.addParm(user, static_cast<int>(user.length()));
        m.addParm(number, static_cast<int>(number.length()));
    }
    // REMOTE_USER is set to "bob" for every fixture test, which makes bob the user named in the
    // job values.
    ScopedEnv user_{"REMOTE_USER", "bob"};
};

} // namespace

// ---- The message object ------------------------------------------------------------

TEST(KrvMessageObject, IdsFromCodes) {
    // A numeric code becomes "CPE" followed by the number, keeping any minus sign; code 0 and the
    // default message are empty, and messages made from a code start with no replacement block.
    EXPECT_EQ(str(KrvMessage(13).getMsgId()), "CPE13");
    EXPECT_EQ(str(KrvMessage(-5).getMsgId()), "CPE-5");
    EXPECT_TRUE(KrvMessage(0).isEmpty());
    EXPECT_EQ(KrvMessage(13).replData(), nullptr);
    EXPECT_TRUE(KrvMessage().isEmpty());
    EXPECT_FALSE(KrvMessage(KrvMessageId("KRV7001")).isEmpty());
}

// A message made from an id starts with a 512-byte block; each character value is cut or
// blank-padded to its width, and a value that needs more room grows the block in steps of 512.
TEST(KrvMessageObject, BlockGrowsInStepsOf512KeepingItsBytes) {
    KrvMessage m(KrvMessageId("KRV7001"));
    EXPECT_EQ(m.capacity(), 512);
    EXPECT_EQ(m.usedLength(), 0);

    IString longValue(std::string(300, 'a').c_str());
    m.addParm(longValue, 255);
    // The 300-character value is cut to 255 in the caller's own object.
    EXPECT_EQ(longValue.length(), 255u); // the caller's IString is justified in place
    EXPECT_EQ(m.usedLength(), 255);

    KRVString b("b");
    m.addParm(b, 257); // fills the block exactly: no growth
    EXPECT_EQ(str(b), "b");
    EXPECT_EQ(m.capacity(), 512);
    EXPECT_EQ(m.usedLength(), 512);

    // An int takes 4 bytes, so 512 + 4 = 516 needs one more step, giving 1024.
    m.addParm(-5); // one byte past: one step
    EXPECT_EQ(m.capacity(), 1024);
    EXPECT_EQ(m.usedLength(), 516);

    // 516 + 1100 = 1616 is more than 1024, so the block grows by two steps to 2048.
    m.addParm(KRVString("c"), 1100); // 1616 needed: two steps
    EXPECT_EQ(m.capacity(), 2048);
    EXPECT_EQ(m.usedLength(), 1616);

    // The block is checked byte by byte: 255 'a's, then "b" padded to 257, then the int at offset
    // 512, then "c" padded to 1100 at offset 516.
    const char* d = m.replData();
    EXPECT_EQ(std::string(d, 255), std::string(255, 'a'));
    EXPECT_EQ(std::string(d + 255, 257), "b" + std::string(256, ' '));
    int v;
    std::memcpy(&v, d + 512, 4);
    EXPECT_EQ(v, -5);
    EXPECT_EQ(std::string(d + 516, 1100), "c" + std::string(1099, ' '));
}

// Without a block, the first value allocates the smallest multiple of 512 that holds it (600 gives
// 1024, a 4-byte int gives 512), and a width of 0 appends nothing.
TEST(KrvMessageObject, MessagesWithoutBlockGrowOnFirstParameter) {
    KrvMessage fromCode(13);
    fromCode.addParm(KRVString("x"), 600);
    EXPECT_EQ(fromCode.capacity(), 1024);
    KrvMessage empty;
    empty.addParm(7);
    EXPECT_EQ(empty.capacity(), 512);
    empty.addParm(KRVString("ignored"), 0); // no width, nothing appended
    EXPECT_EQ(empty.usedLength(), 4);
}

// Text larger than the block is given a capacity of its length plus one (600 gives 601); a shorter
// text reuses that block, and a negative length leaves the used length at 0.
TEST(KrvMessageObject, SetReplTextReplacesTheBlock) {
    KrvMessage m(KrvMessageId("KRV7001"));
    std::string big(600, 'z');
    m.setReplText(big.data(), 600);
    EXPECT_EQ(m.capacity(), 601);
    EXPECT_EQ(m.usedLength(), 600);
    m.setReplText("abc", 3);
    EXPECT_EQ(m.capacity(), 601);
    EXPECT_EQ(std::string(m.replData(), 3), "abc");
    m.setReplText("abc", -1);
    EXPECT_EQ(m.usedLength(), 0);
}

// A copy and an assigned message each keep their own block, so replacing a's text leaves "one" in
// both, and assignment also carries the id across.
TEST(KrvMessageObject, CopiesOwnTheirBlock) {
    KrvMessage a(KrvMessageId("KRV7001"));
    a.addParm(KRVString("one"), 3);
    KrvMessage b(a);
    KrvMessage c;
    c = a;
    a.setReplText("two", 3);
    EXPECT_EQ(std::string(b.replData(), 3), "one");
    EXPECT_EQ(std::string(c.replData(), 3), "one");
    EXPECT_EQ(str(c.getMsgId()), "KRV7001");
}

// ---- Decoding ------------------------------------------------------------------

TEST_F(MessageTest, DetailsFollowTheDescriptor) {
    // The return value is the table index for the id; the data is split into the 255-byte file
    // name and the three job values with trailing blanks removed, and the unused slots stay empty.
    KrvMessage m = jobMessage("KRV7001", "/usr/krovane/a.htm", 255);
    KRVString d[10];
    EXPECT_EQ(getMessageDetail(m.getMsgId(), m.replData(), m.usedLength(), d),
              PSA_0_KRV_NO_TEMPLATE_MSG);
    EXPECT_EQ(str(d[0]), "/usr/krovane/a.htm");
    EXPECT_EQ(str(d[1]), "ZRDKMPGT");
    EXPECT_EQ(str(d[2]), "bob");
    EXPECT_EQ(str(d[3]), pid());
    for (int i = 4; i < 10; ++i)
        EXPECT_EQ(d[i].length(), 0u);
}

// Only whole or partial fields within the given length are decoded; any field with no bytes keeps
// its bracketed parameter name, so 258 = 255 + 3 yields just "ZRD" of the job name.
TEST_F(MessageTest, ShortDataLeavesParameterNames) {
    struct Case {
        int length;
        const char* first;
        const char* jobName;
    } cases[] = {
        {-4, "(File_name)", "(Job_name)"}, // negative length counts as none
        {0, "(File_name)", "(Job_name)"},
        {4, "/usr", "(Job_name)"}, // cut inside the field
        {255, "/usr/krovane/a.htm", "(Job_name)"},
        {258, "/usr/krovane/a.htm", "ZRD"}, // never reads past the data
    };
    KrvMessage m = jobMessage("KRV7001", "/usr/krovane/a.htm", 255);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        KRVString d[10];
        getMessageDetail(KRVString("KRV7001"), m.replData(), c.length, d);
        EXPECT_EQ(str(d[0]), c.first);
        EXPECT_EQ(str(d[1]), c.jobName);
        EXPECT_EQ(str(d[3]), "(Job_number)");
    }
}

TEST_F(MessageTest, CharacterValuesEndAtTheirFirstNul) {
    // The first value of KRV7034 is a character field, so the bytes after its first NUL are
    // dropped.
    char data[20] = "ab\0cd";
    KRVString d[10];
    getMessageDetail(KRVString("KRV7034"), data, 20, d);
    EXPECT_EQ(str(d[0]), "ab");
}

// The first value of KRV7033 is a 4-byte binary int, shown in decimal, and the job name follows it
// at offset 4.
TEST_F(MessageTest, BinaryParameterShowsInDecimal) {
    KrvMessage m(KrvMessageId("KRV7033"));
    m.addParm(-5);
    addJob(m);
    KRVString d[10];
    EXPECT_EQ(getMessageDetail(m.getMsgId(), m.replData(), m.usedLength(), d),
              PSA_31_KRV_SECURITY_OBJECT_MSG);
    EXPECT_EQ(str(d[0]), "-5");
    EXPECT_EQ(str(d[1]), "ZRDKMPGT");
}

// Ids that are not "KRV" + a known number resolve to KRV7505 naming the id.
TEST_F(MessageTest, UnknownIdsBecomeMessageNotFound) {
    // Unknown ids return the not-found index with the id cut to 7 characters ("XYZ12345678" gives
    // "XYZ1234"); the job values come from the current job, not from the data.
    struct Case {
        const char* id;
        const char* shown;
    } cases[] = {
        {"CPE13", "CPE13"},
        {"KRV7029", "KRV7029"}, // a gap in the numbering
        {"XYZ12345678", "XYZ1234"},
        {"KRV0", "KRV0"},   // the unused zero slots must not match
        {"KRVX1", "KRVX1"}, // no digit right after KRV
        {"KRV99999999999999999999", "KRV9999"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        KRVString d[10];
        EXPECT_EQ(getMessageDetail(KRVString(c.id), "ignored", 7, d), PSA_103_KRV_UNKNOWN_MSG);
        EXPECT_EQ(str(d[0]), c.shown);
        EXPECT_EQ(str(d[1]), "ZRDKMPGT");
        EXPECT_EQ(str(d[2]), "bob");
        EXPECT_EQ(str(d[3]), pid());
    }
}

// The job name is padded to 20, the user name is cut to 20, and the job number is padded to 10; an
// unset REMOTE_USER gives 20 blanks, and the IString form behaves the same.
TEST_F(MessageTest, JobInfoIsBlankFilledAndCut) {
    ScopedEnv longUser("REMOTE_USER", "a_user_name_longer_than_twenty");
    KRVString name, user, number;
    getJobInfo(name, user, number);
    EXPECT_EQ(str(name), "ZRDKMPGT" + std::string(12, ' '));
    EXPECT_EQ(str(user), "a_user_name_longer_t");
    EXPECT_EQ(str(number), pid() + std::string(10 - pid().size(), ' '));
    ScopedEnv noUser("REMOTE_USER", nullptr);
    IString iname, iuser, inumber;
    getJobInfo(iname, iuser, inumber);
    EXPECT_EQ(std::string(static_cast<const char*>(iuser)), std::string(20, ' '));
}

// ---- Texts ----------------------------------------------------------------------

TEST_F(MessageTest, DefaultTextWhenNoCatalogIsFound) {
    // With the default table, the first text is the table entry with each "%n$s" replaced by its
    // value (every conversion is 4 characters long, hence the 4 in replace), and the second text
    // is empty.
    pMessageTable = diagtest::messageHandle(false);
    ASSERT_NE(pMessageTable, nullptr);
    KrvMessage m = jobMessage("KRV7001", "/usr/krovane/a.htm", 255);
    KRVString first("old"), second("old");
    EXPECT_EQ(m.getMsg(first, second), 0);
    std::string want = krvMessageTable[PSA_0_KRV_NO_TEMPLATE_MSG].text;
    for (auto [conv, value] : {std::pair<std::string, std::string>{"%1$s", "/usr/krovane/a.htm"},
                               {"%2$s", "ZRDKMPGT"},
                               {"%3$s", "bob"},
                               {"%4$s", pid()}}) {
        for (size_t p; (p = want.find(conv)) != std::string::npos;)
            want.replace(p, 4, value);
    }
    EXPECT_EQ(str(first), want);
    EXPECT_EQ(second.length(), 0u);

    // KRV9003 sent with no data yields a retrieval-failure line that names the table entry.
    getMessage(KRVString("KRV9003"), nullptr, 0, first, second);
    EXPECT_EQ(str(first),
              "Retrieval failed for the message: PSA_56_KRV_KR5250_TITLE_TEXTMSG: {1,57} 5250 "
              "Defaults\n");
}

TEST_F(MessageTest, CatalogTextsSplitIntoTwoLevels) {
    // From the catalog, the first-level text is the short message, and the second-level text
    // begins with the explanation and ends with the job line and a newline.
    pMessageTable = diagtest::messageHandle(true);
    KrvMessage m = jobMessage("KRV7001", "/usr/krovane/a.htm", 255);
    KRVString first, second;
    EXPECT_EQ(m.getMsg(first, second), 0);
    EXPECT_EQ(str(first), "Unable to access HTML file /usr/krovane/a.htm.");
    std::string s = str(second);
    EXPECT_EQ(s.rfind("The HTML file /usr/krovane/a.htm could not be accessed", 0), 0u) << s;
    std::string end = "Message resulted from ZRDKMPGT/" + pid() + " by bob.\n";
    ASSERT_GE(s.size(), end.size());
    EXPECT_EQ(s.substr(s.size() - end.size()), end) << s;

    // This id's first-level text ends in a newline and it has no second-level text.
    getMessage(KRVString("KRV9003"), nullptr, 0, first, second);
    EXPECT_EQ(str(first), "5250 Defaults\n");
    EXPECT_EQ(second.length(), 0u);
}

// An unknown id still returns 0; the second-level text names the missing id and the job that
// raised the message.
TEST_F(MessageTest, CatalogTextOfAnUnknownIdNamesIt) {
    pMessageTable = diagtest::messageHandle(true);
    for (const char* id : {"CPE13", "KRV7029"}) {
        SCOPED_TRACE(id);
        KRVString first, second;
        EXPECT_EQ(getMessage(KRVString(id), nullptr, 0, first, second), 0);
        EXPECT_EQ(str(first), "Message not found.");
        std::string s = str(second);
        EXPECT_NE(s.find(std::string("Message identifier ") + id + " was not found"),
                  std::string::npos)
            << s;
        EXPECT_NE(s.find("Message resulted from ZRDKMPGT/" + pid() + " by bob."), std::string::npos)
            << s;
    }
}

// The binary value appears as a return code in the second-level text, and processMessageText turns
// every "&" markup in KRV7020's text into "<P>".
TEST_F(MessageTest, CatalogTextWithBinaryValueAndPageMarkup) {
    pMessageTable = diagtest::messageHandle(true);
    KrvMessage sec(KrvMessageId("KRV7033"));
    sec.addParm(-5);
    addJob(sec);
    KRVString first, second;
    sec.getMsg(first, second);
    EXPECT_EQ(str(first), "Error occurred accessing internal object.");
    EXPECT_NE(str(second).find("The return code was -5."), std::string::npos);
    EXPECT_NE(str(second).find("Message job log of job " + pid()), std::string::npos);

    KrvMessage admin = jobMessage("KRV7020", "alice", 20);
    admin.getMsg(first, second);
    processMessageText(second);
    std::string s = str(second);
    EXPECT_NE(s.find("<P> -- Grant necessary permissions to user profile alice. <P>"),
              std::string::npos)
        << s;
    EXPECT_EQ(s.find('&'), std::string::npos) << s;
}

// Values are data: a conversion inside a value is shown, never expanded.
TEST_F(MessageTest, ValuesAreNeverUsedAsFormats) {
    pMessageTable = diagtest::messageHandle(true);
    // The first value holds printf conversions, and the expected text shows them unchanged.
    KrvMessage m = jobMessage("KRV7001", "/tmp/%s%n%2$s", 255);
    KRVString first, second;
    m.getMsg(first, second);
    EXPECT_EQ(str(first), "Unable to access HTML file /tmp/%s%n%2$s.");
}

// TearDown has left no table handle, so getMessage returns 0 with both texts cleared, and
// sendMessage also returns 0.
TEST_F(MessageTest, WithoutALibraryHandleTextsAreEmpty) {
    KRVString first("x"), second("y");
    EXPECT_EQ(getMessage(KRVString("KRV7001"), nullptr, 0, first, second), 0);
    EXPECT_EQ(first.length(), 0u);
    EXPECT_EQ(second.length(), 0u);
    EXPECT_EQ(sendMessage(KRVString("KRV7001"), nullptr, 0, KRVString("*DIAG")), 0);
}
