// Hostile values in every place that reaches a page: each hidden variable,
// a preference value, a file name in a selection list, and the user and
// object names of error messages. Every page must be well formed, carry no
// payload unescaped, and end with exit 0 (page) or 255 (error page).
#include <gtest/gtest.h>

#include <string>

#include "HardFixture.h"

namespace zrdkhard {
namespace {

const std::string kUsers = "/usr/krovane/krv/users/";

enum class Kind { Hidden, PrefValue, FileName, FormUser, UserObject, GroupObject };

struct Slot {
    const char* label;
    Kind kind;
    const char* field; // hidden variable of Kind::Hidden
    int wantExit;      // -1: page or error page, depending on the value
};

// UCS-2 big-endian with mark; each byte is taken as one Latin-1 character so
// that any payload, valid UTF-8 or not, reaches the file.
std::string latin1Ucs2(const std::string& text) {
    std::string out = "\xfe\xff";
    for (unsigned char c : text) {
        out += '\0';
        out += static_cast<char>(c);
    }
    return out;
}

void PrintTo(const Slot& s, std::ostream* os) {
    *os << s.label;
}

std::string escapeForAttribute(const std::string& v) {
    std::string out;
    for (char c : v) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

class HostileSlots : public HardFixture, public ::testing::WithParamInterface<Slot> {};

TEST_P(HostileSlots, PagesStayWellFormedAndEscaped) {
    const Slot& slot = GetParam();
    const std::vector<std::string> baselines = baselinePages();
    int tried = 0;
    for (const Payload& p : payloads()) {
        const std::string what = std::string(slot.label) + " / " + p.label;
        SCOPED_TRACE(what);
        Fields f = request("alice", false, "KR5250", "USER");
        int wantExit = slot.wantExit;
        switch (slot.kind) {
        case Kind::Hidden:
            setField(f, slot.field, p.value);
            break;
        case Kind::PrefValue:
            // A NUL cuts the page short: see PrefValueWithNulKeepsPageWhole.
            if (p.value.find('\0') != std::string::npos)
                continue;
            ASSERT_TRUE(zrdktest::writeFile(path(kUsers + "alice/KR5250/pref"),
                                            latin1Ucs2("KR5250*HostName: " + p.value + "\n")));
            break;
        case Kind::FileName: {
            if (!fileNameSafe(p.value))
                continue;
            const std::string file = path(kUsers + "alice/KR5250/C/" + p.value + ".advanced");
            ASSERT_TRUE(zrdktest::writeFile(file, "c"));
            break;
        }
        case Kind::FormUser:
            // The web server signed on alice; the form names someone else.
            setField(f, "KRV_TAG_KRVUSER", p.value);
            break;
        case Kind::UserObject:
            cgiEnv["REMOTE_USER"] = "root";
            f = request("root", true, "KR5250", "USER", p.value);
            break;
        case Kind::GroupObject:
            cgiEnv["REMOTE_USER"] = "root";
            f = request("root", true, "KR5250", "GROUP", p.value);
            break;
        }
        ++tried;
        CgiRun r = run(f);
        if (slot.kind == Kind::FileName)
            zrdktest::removeTree(path(kUsers + "alice/KR5250/C/" + p.value + ".advanced"));
        if (!checkResponse(r, wantExit, what))
            continue;
        checkNoRawPayload(r, p.value, baselines, what);
        checkMarkup(r, baselines, what);
        const std::string body = r.body();
        // Every hidden input is whole: no raw quote or markup in its value.
        Fields inputs = hiddenInputs(body);
        // Only an unreadable form (the body limit) ends before the hidden variables.
        if (!isFallbackPage(body)) {
            EXPECT_GE(inputs.size(), 11u) << what;
        }
        for (const auto& [name, value] : inputs)
            EXPECT_EQ(value.find_first_of("<>\""), std::string::npos) << what << ": " << name;
        if (slot.kind == Kind::Hidden && r.exitStatus == 0) {
            // A value that made a page is written back escaped exactly once.
            bool found = false;
            for (const auto& [name, value] : inputs)
                if (name == slot.field) {
                    found = true;
                    EXPECT_EQ(shown(unescapeHtml(value)), shown(p.value)) << what;
                }
            EXPECT_TRUE(found) << what;
        }
        if (slot.kind == Kind::FileName) {
            // Listed, escaped for its attribute, under its owner.
            const std::string entry = escapeForAttribute(p.value + ".advanced (alice)");
            EXPECT_NE(body.find(entry), std::string::npos) << what;
        }
        if (slot.kind == Kind::FormUser || slot.kind == Kind::UserObject ||
            slot.kind == Kind::GroupObject) {
            EXPECT_EQ(r.exitStatus, 255) << what;
        }
    }
    EXPECT_GE(tried, 50);
}

const Slot kSlots[] = {
    // Free text: the page is shown with the value written back.
    {"key", Kind::Hidden, "KRV_TAG_KEY", -1},
    {"address", Kind::Hidden, "KRV_TAG_KRVIPADDR", -1},
    {"server", Kind::Hidden, "KRV_TAG_SERVER", -1},
    // Checked values: an error page that writes the value back.
    {"signed-on user", Kind::Hidden, "KRV_TAG_KRVUSER", 255},
    {"terminal flag", Kind::Hidden, "KRV_TAG_KRVTERM", 255},
    {"administrator flag", Kind::Hidden, "KRV_TAG_KRVADMIN", 255},
    {"language directory", Kind::Hidden, "KRV_TAG_NLV", 255},
    {"locale", Kind::Hidden, "KRV_TAG_LOCALE", -1},
    {"client", Kind::Hidden, "KRV_TAG_CLIENT", 255},
    {"scope", Kind::Hidden, "KRV_TAG_SCOPE", 255},
    {"update user", Kind::Hidden, "KRV_TAG_USER", 255},
    {"verify flag", Kind::Hidden, "KRV_TAG_VERIFY", 255},
    {"preference value", Kind::PrefValue, "", 0},
    {"file name in a selection list", Kind::FileName, "", 0},
    {"user name in the authentication message", Kind::FormUser, "", 255},
    {"user name in the not-found message", Kind::UserObject, "", 255},
    {"group name in the not-found message", Kind::GroupObject, "", 255},
};

INSTANTIATE_TEST_SUITE_P(Slots, HostileSlots, ::testing::ValuesIn(kSlots), [](const auto& info) {
    std::string n;
    for (const char* c = info.param.label; *c; ++c)
        n += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return n;
});

class HostileValues : public HardFixture {};

// A NUL (U+0000) in a stored preference value must not end the page early.
TEST_F(HostileValues, PrefValueWithNulKeepsPageWhole) {
    ASSERT_TRUE(zrdktest::writeFile(path(kUsers + "alice/KR5250/pref"),
                                    latin1Ucs2(std::string("KR5250*HostName: a\0<b>\n", 22))));
    CgiRun r = run(request("alice", false, "KR5250", "USER"));
    checkResponse(r, 0, "NUL in a preference value");
    EXPECT_GE(hiddenInputs(r.body()).size(), 11u);
}

// "&P", "&N" and "&B" are break pairs of catalog texts only; in a value that
// reaches a message they are text.
TEST_F(HostileValues, BreakPairsInAMessageValueStayText) {
    Fields f = request("alice", false, "KR5250", "USER");
    setField(f, "KRV_TAG_KRVUSER", "x&Py&Nz");
    CgiRun r = run(f);
    checkResponse(r, 255, "break pairs");
    EXPECT_NE(r.body().find("user x&amp;Py&amp;Nz."), std::string::npos);
    EXPECT_EQ(r.body().find("x<P>y"), std::string::npos);
}

} // namespace
} // namespace zrdkhard
