// Optional conversion through the real iconv: no converter, a clean
// conversion, one with substitutions (taken) and a failed one (text kept).
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "text/KrvConvertText.h"
#include "text/KrvPlat_Converter.h"

namespace {

TEST(KrvConvertText, ConvertsOrKeeps) {
    // The first argument is the target encoding: the converted row expects Latin-1 "\xE9" to
    // become UTF-8 "\xC3\xA9".
    KrvPlat_Converter toUtf8("UTF-8", "ISO8859-1");
    KrvPlat_Converter toLatin1("ISO8859-1", "UTF-8");
    struct Row {
        const char* name;
        Converter* conv;
        std::string in;
        std::string out;
        // Expected return of krvConvertOrKeep: 0 for none and converted, -2 for substituted, -1
        // for failed.
        int result;
        // Expected value written to the rc out-parameter; the failed row expects EINVAL.
        int rc;
    } rows[] = {
        {"none", nullptr, "A\xE9", "A\xE9", 0, 0},
        {"converted", &toUtf8, "A\xE9", "A\xC3\xA9", 0, 0},
        {"substituted", &toLatin1, "\xE2\x82\xAC!", "?!", -2, -1},
        {"failed", &toLatin1, "a\xC3", "a\xC3", -1, EINVAL},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        KRVString text(row.in.data(), static_cast<unsigned>(row.in.size()));
        // 99 matches no row's expected rc, so a call that leaves rc unwritten fails the next
        // check.
        int rc = 99;
        EXPECT_EQ(krvConvertOrKeep(row.conv, text, rc), row.result);
        EXPECT_EQ(rc, row.rc);
        EXPECT_EQ(std::string(text.bytes()), row.out);

        const KRVString original(row.in.data(), static_cast<unsigned>(row.in.size()));
        // For every row, the copying form must yield the same bytes as the in-place form.
        EXPECT_EQ(std::string(krvConverted(row.conv, original).bytes()), row.out);
        EXPECT_EQ(std::string(original.bytes()), row.in) << "the copy form leaves its input";
    }
}

} // namespace
