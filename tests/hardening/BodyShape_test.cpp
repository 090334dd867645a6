// Hostile shapes of the whole request: many and repeated fields, broken
// escapes, and CONTENT_LENGTH values that do not fit the body.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "HardFixture.h"

namespace zrdkhard {
namespace {

class BodyShapes : public HardFixture {
protected:
    std::string valid() { return zrdktest::formBody(request("alice", false, "KR5250", "USER")); }
};

struct ShapeRow {
    const char* label;
    std::function<std::string(const std::string& valid)> body;
    int wantExit;
};

std::string repeated(const std::string& pair, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += "&" + pair;
    return out;
}

TEST_F(BodyShapes, EachGivesAWholePageOrErrorPage) {
    std::string tenThousand;
    for (int i = 0; i < 10000; ++i)
        tenThousand += "&f" + std::to_string(i) + "=%3Cb%3E%22" + std::to_string(i);
    const ShapeRow rows[] = {
        {"10,000 extra fields", [&](const std::string& v) { return v + tenThousand; }, 0},
        {"10,000 fields before the form",
         [&](const std::string& v) { return tenThousand.substr(1) + "&" + v; }, 0},
        // Repeats join with ",": a free-text value grows, a checked one fails.
        {"key repeated 10,000 times",
         [](const std::string& v) { return v + repeated("KRV_TAG_KEY=%3Cb%3E", 10000); }, 0},
        {"signed-on user repeated",
         [](const std::string& v) { return v + "&KRV_TAG_KRVUSER=root"; }, 255},
        {"administrator flag repeated",
         [](const std::string& v) { return v + "&KRV_TAG_KRVADMIN=YES"; }, 255},
        {"user repeated with markup",
         [](const std::string& v) { return v + "&KRV_TAG_USER=%3Cscript%3E"; }, 255},
        {"markup in field names", [](const std::string& v) { return v + "&%3Cb%3E=1&<i>=2&\"'=3"; },
         0},
        {"empty names and values", [](const std::string& v) { return "=&=x&&&" + v + "&=&"; }, 0},
        {"no equals sign anywhere", [](const std::string&) { return std::string(5000, 'x'); }, 255},
        {"only ampersands", [](const std::string&) { return std::string(5000, '&'); }, 255},
        {"percent at the end", [](const std::string& v) { return v + "&KRV_TAG_KEY=%"; }, -1},
        {"truncated escape", [](const std::string& v) { return v + "&x=%4"; }, 0},
        {"non-hex escape", [](const std::string& v) { return v + "&x=%zz%g0%0g"; }, 0},
        {"escaped NUL in a free field", [](const std::string& v) { return v + "&x=%00"; }, 0},
        // Reading stops at a raw line feed: the fields behind it are not read.
        {"raw line feed in the body",
         [](const std::string& v) { return v + "\nKRV_TAG_KRVADMIN=YES"; }, 0},
        {"raw NUL in the body", [](const std::string& v) { return v + std::string("&x=a\0b", 6); },
         -1},
        {"body of 1 MiB of percent signs",
         [](const std::string&) { return std::string(1 << 20, '%'); }, 255},
        {"body just under the limit",
         [](const std::string& v) {
             return v + "&x=" + std::string((1 << 20) - v.size() - 3, 'y');
         },
         0},
        {"body just over the limit",
         [](const std::string& v) {
             return v + "&x=" + std::string((1 << 20) - v.size() - 2, 'y');
         },
         255},
    };
    const std::string base = valid();
    for (const ShapeRow& row : rows) {
        SCOPED_TRACE(row.label);
        CgiRun r = runBody(row.body(base));
        checkResponse(r, row.wantExit, row.label);
    }
}

struct LengthRow {
    const char* label;
    const char* length; // nullptr: unset
    int delta;          // when length is "", the body size plus delta
    int wantExit;
};

// Every CONTENT_LENGTH gives a page or an error page, never a signal or a hang.
const LengthRow kLengths[] = {
    {"missing", nullptr, 0, 255},
    {"empty", "", 0, 255},
    {"zero", "0", 0, 255},
    {"minus one", "-1", 0, 255},
    {"non-numeric", "abc", 0, 255},
    {"2^31", "2147483648", 0, 255},
    {"2^32", "4294967296", 0, 255},
    {"2^63-1", "9223372036854775807", 0, 255},
    {"2^64+1", "18446744073709551617", 0, 255},
    {"hex", "0x40", 0, 255},
    {"leading blanks", "  ", 0, 0},
    {"trailing junk", "", 0, 0},
    // Longer than the body: what arrived is used.
    {"longer than the body", "", 100000, 0},
    // Shorter: the last field is cut (the user name "alice" becomes "al").
    {"shorter than the body", "", -3, 255},
    {"one byte", "1", 0, 255},
};

TEST_F(BodyShapes, ContentLengthVariants) {
    const std::string body = valid();
    for (const LengthRow& row : kLengths) {
        SCOPED_TRACE(row.label);
        std::string label = row.label;
        if (row.length == nullptr) {
            // runWithoutLength below
        } else if (label == "leading blanks") {
            cgiEnv["CONTENT_LENGTH"] = "  " + std::to_string(body.size());
        } else if (label == "trailing junk") {
            cgiEnv["CONTENT_LENGTH"] = std::to_string(body.size()) + "xyz";
        } else if (*row.length == '\0' && label != "empty") {
            cgiEnv["CONTENT_LENGTH"] = std::to_string(static_cast<long>(body.size()) + row.delta);
        } else {
            cgiEnv["CONTENT_LENGTH"] = row.length;
        }
        CgiRun r = row.length == nullptr ? runWithoutLength(body) : runBody(body);
        checkResponse(r, row.wantExit, row.label);
        cgiEnv.erase("CONTENT_LENGTH");
    }
}

} // namespace
} // namespace zrdkhard
