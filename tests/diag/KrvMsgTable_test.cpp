// The message table, its conversion table and the built catalog agree with each other:
// default-text frame, catalog numbers, parameter references and catalog forms.
#include <gtest/gtest.h>
#include <nl_types.h>

#include <cstring>
#include <regex>
#include <set>
#include <string>

#include "diag/KrvMsgTable.h"

namespace {

// Highest "%N$s" referenced by a text (0 when none).
int highestParameter(const std::string& text) {
    // Every "%N$s" match raises high to N if it is larger, so "%3$s and %1$s" gives 3; the regex
    // is static, so it is built only once.
    int high = 0;
    static const std::regex conv("%([0-9]+)\\$s");
    for (std::sregex_iterator it(text.begin(), text.end(), conv), end; it != end; ++it)
        high = std::max(high, std::stoi((*it)[1]));
    return high;
}

std::string catalogPath() {
    // The name contains a slash, so catopen below opens this file directly instead of searching
    // NLSPATH.
    return std::string(ZRDK_KRVMSG_CAT_DIR) + "/krvmsg.cat";
}

} // namespace

TEST(MessageTable, EveryRowHasTheFrameItsNumbersAndConsistentParameters) {
    // Each default text must be "Retrieval failed for the message: PSA_<digits>_<name>: {1,N}
    // <text>\n", and the captured N must equal the row's catalog number; row 0 must therefore read
    // "{1,1}".
    static const std::regex frame("Retrieval failed for the message: PSA_[0-9]+_[A-Z0-9_]+: "
                                  "\\{1,([0-9]+)\\} [^\n]+\n");
    std::set<int> numbers;
    for (int i = 0; i < KRV_MESSAGE_COUNT; ++i) {
        SCOPED_TRACE("row " + std::to_string(i));
        const psaMsgDef& d = krvMessageTable[i];
        const KrvMsgConversion& c = krvMsgConversionTable[i];
        EXPECT_EQ(d.options, 0x80000000u);
        EXPECT_EQ(d.catalogSet, 1);
        EXPECT_EQ(d.catalogNumber, i + 1);
        ASSERT_NE(d.prefix, nullptr);
        EXPECT_STREQ(d.prefix, "");
        std::smatch m;
        // The smatch refers into the string it matched, so the text is copied into a string that
        // lives through the whole row.
        std::string text = d.text;
        ASSERT_TRUE(std::regex_match(text, m, frame)) << text;
        EXPECT_EQ(std::stoi(m[1]), i + 1);

        EXPECT_EQ(c.msgIndex, i);
        // insert reports false for a number already in the set, so any message number used by two
        // rows fails here.
        EXPECT_TRUE(numbers.insert(c.msgNumber).second) << "duplicate " << c.msgNumber;
        ASSERT_NE(c.descriptor, nullptr);
        std::string desc = c.descriptor;
        // A parameter group is " <n> <name> *CHAR|*BIN <length>"; the groups must be numbered 1,
        // 2, 3 in order, so " 1 User *CHAR 10 2 Job_number *CHAR 10" counts 2 groups.
        static const std::regex group(" ([0-9]+) [A-Za-z_]+ (\\*CHAR|\\*BIN) [0-9]+");
        int groups = 0;
        for (std::sregex_iterator it(desc.begin(), desc.end(), group), end; it != end; ++it) {
            ++groups;
            EXPECT_EQ(std::stoi((*it)[1]), groups);
        }
        EXPECT_EQ(c.parmCount, groups);
        // A text must not name a value its descriptor cannot deliver.
        EXPECT_LE(highestParameter(text), c.parmCount);
        // Only numbers 9002 to 9046 are page texts: they alone have severity 6, and they carry no
        // "<SEC>", which every other row except 7050, 7501 and 7505 must contain.
        bool pageText = c.msgNumber >= 9002 && c.msgNumber <= 9046;
        EXPECT_EQ(d.severity == 6, pageText);
        EXPECT_EQ(text.find("<SEC>") != std::string::npos,
                  !pageText && c.msgNumber != 7050 && c.msgNumber != 7501 && c.msgNumber != 7505);
        // Rows ending with the job parameters name the job in their closing sentence.
        if (desc.find("Job_number *CHAR 10 ") != std::string::npos) {
            // With exactly three parameters the job sentence uses %1$s/%3$s by %2$s; any other
            // count shifts the references up by one.
            std::string job = c.parmCount == 3 ? "Message resulted from %1$s/%3$s by %2$s."
                                               : "%2$s/%4$s by %3$s.";
            // Texts that name the job in a job-log sentence instead are exempt from the
            // closing-sentence check.
            if (text.find("Message job log of job %4$s/%3$s/%2$s.") == std::string::npos) {
                EXPECT_NE(text.find(job), std::string::npos) << text;
            }
        }
    }
    // Conversion slots past the last message must stay empty, with number 0 and a null descriptor.
    for (int i = KRV_MESSAGE_COUNT; i < KRV_CONVERSION_SLOTS; ++i) {
        EXPECT_EQ(krvMsgConversionTable[i].msgNumber, 0);
        EXPECT_EQ(krvMsgConversionTable[i].descriptor, nullptr);
    }
}

TEST(MessageTable, SeveritiesAndLogConfiguration) {
    struct Row {
        int severity, level, options, enabled;
    } want[] = {{6, 6, 0x1, 0}, {1, 1, 0x3, 1}, {2, 2, 0x1001, 1},
                {4, 4, 0x3, 1}, {3, 3, 0x3, 1}, {8, 8, 0x3, 1}};
    for (int i = 0; i < KRV_SEVERITY_COUNT; ++i) {
        EXPECT_EQ(krvSeverityTable[i].severity, want[i].severity);
        EXPECT_EQ(krvSeverityTable[i].levelIndex, want[i].level);
        EXPECT_EQ(krvSeverityTable[i].defaultOptions, want[i].options);
        EXPECT_EQ(krvSeverityTable[i].enabled, want[i].enabled);
    }
    EXPECT_STREQ(krvLogConfig.catalog, "krvmsg.cat");
    EXPECT_STREQ(krvLogConfig.identifier, "krvgr");
    EXPECT_EQ(krvLogConfig.syslogOpenOption, 1);
    EXPECT_EQ(krvLogConfig.userLogFile, nullptr);
}

// Every catalog text exists, is in the form "KRVnnnn: first\r\n\r\nsecond" for messages
// and equals the default's text for page texts, and names no more values than the row has.
TEST(MessageCatalog, BuiltCatalogHasATextForEveryRow) {
    nl_catd cat = catopen(catalogPath().c_str(), 0);
    // catopen reports failure as (nl_catd)-1, not as a null value.
    ASSERT_NE(cat, reinterpret_cast<nl_catd>(-1)) << catalogPath();
    for (int i = 0; i < KRV_MESSAGE_COUNT; ++i) {
        const KrvMsgConversion& c = krvMsgConversionTable[i];
        SCOPED_TRACE("KRV" + std::to_string(c.msgNumber));
        // A message missing from set 1 at number i+1 yields the default "", which the next check
        // rejects.
        std::string text = catgets(cat, 1, i + 1, "");
        ASSERT_FALSE(text.empty());
        EXPECT_LE(highestParameter(text), c.parmCount);
        if (krvMessageTable[i].severity == 6) {
            std::string def = krvMessageTable[i].text;
            // The catalog text lacks the frame's closing newline: "{1,3} Foo\n" leaves "Foo\n",
            // which matches "Foo" + "\n".
            EXPECT_EQ(def.substr(def.find("} ") + 2), text + "\n");
            continue;
        }
        // rfind at position 0 finds the prefix only at the start, so this is a starts-with test.
        EXPECT_EQ(text.rfind("KRV" + std::to_string(c.msgNumber) + ": ", 0), 0u);
        if (c.msgNumber != 7050) {
            EXPECT_NE(text.find("\r\n\r\n"), std::string::npos);
        }
    }
    catclose(cat);
}
