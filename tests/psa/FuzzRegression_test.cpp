// Inputs found by fuzzing the positional formatter, kept as ordinary cases.
#include "psa/psa.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const psaSeverity kSeverity[] = {{3, 3, nullptr, 0x1, 1}};

// A catalog text with a long run of width or precision digits is malformed:
// it is copied as text, and reading the digits must not overflow.
TEST(PsaFormatFuzzRegression, LongDigitRunsAreCopied) {
    const char* texts[] = {
        "%.88888888888888888888888888888888888888888888s",
        "%88888888888888888888888888888888888888888888d",
        "%1$99999999999.99999999999s",
        "a%-2147483648.2147483648sb",
    };
    std::vector<psaMsgDef> defs;
    for (const char* t : texts)
        defs.push_back({PSA_OPT_NO_NEWLINE, 3, 1, 1, nullptr, t});
    psaHandle* h = nullptr;
    ASSERT_EQ(psaLogInitialize(&h, defs.data(), static_cast<int>(defs.size()), nullptr, nullptr,
                               kSeverity, 1),
              PSA_OK);
    const psaValue values[] = {psaValue::of("v"), psaValue::of(7)};
    for (size_t i = 0; i < defs.size(); ++i) {
        char buf[PSA_FORMAT_BUFFER];
        ASSERT_EQ(psaNLSGetMessageV(h, static_cast<int>(i), buf, sizeof buf, 2, values), PSA_OK);
        EXPECT_EQ(std::string(buf), texts[i]) << i;
    }
}

} // namespace
