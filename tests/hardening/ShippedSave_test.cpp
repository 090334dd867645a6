// The shipped pages submitted the way a browser with scripts on submits them:
// every input and selection of the page's form goes to zrdkmpst. An untouched
// page saves nothing; a change is saved and logged once, by name only.
#include <gtest/gtest.h>


#include <string>
#include <vector>

#include "HardFixture.h"

namespace zrdkhard {
namespace {

// Folds only the ASCII letters A to Z and keeps every other byte as it is, so the result has the
// same length as the input. That lets a position found in the lowered text be used on the original
// text, which `submitted` relies on.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The value of attribute attr in one tag; found false when it is missing.
std::string attribute(const std::string& tag, const std::string& attr, bool& found) {
    // The leading space and the `="` mean only double-quoted attributes match, and "name" does not
    // match inside "data-name". The search runs on the lowered tag, so attribute names match in
    // any case, while the value is cut from the original tag with its case kept.
    const std::string key = " " + attr + "=\"";
    const size_t at = lower(tag).find(key);
    found = at != std::string::npos;
    if (!found)
        return "";
    const size_t start = at + key.size();
    // If the closing quote is missing, `find` returns npos and the value runs to the end of the
    // tag. The cut text is unescaped before it is returned.
    return unescapeHtml(tag.substr(start, tag.find('"', start) - start));
}

// What the form posts: inputs other than buttons, and for each selection what
// the page's script selects (the DEFAULT or NONE option for those words, the
// marked files otherwise, the "no longer exists" option when none is marked).
Fields submitted(const std::string& page) {
    Fields out;
    const std::string low = lower(page);
    for (size_t pos = low.find("<input"); pos != std::string::npos;
         pos = low.find("<input", pos + 1)) {
        // The tag text runs from its '<' up to, but not including, the next '>'.
        const std::string tag = page.substr(pos, page.find('>', pos) - pos);
        bool has = false;
        // `has` is overwritten by each `attribute` call, so the test below sees only whether name
        // was present. An input without a name is skipped, and one without a type counts as a
        // plain input.
        const std::string type = lower(attribute(tag, "type", has));
        const std::string name = attribute(tag, "name", has);
        if (!has || type == "submit" || type == "button")
            continue;
        // A missing value posts an empty string.
        out.emplace_back(name, attribute(tag, "value", has));
    }
    for (size_t pos = low.find("<select"); pos != std::string::npos;
         pos = low.find("<select", pos + 1)) {
        // `end` keeps the option search inside this selection. Without a closing tag it is npos,
        // and every later option on the page would count.
        const size_t end = low.find("</select>", pos);
        const std::string tag = page.substr(pos, page.find('>', pos) - pos);
        bool has = false;
        const std::string name = attribute(tag, "name", has);
        // Whether data-selection was present is not checked. When it is missing, `word` is empty
        // and the selection falls through to the marked options.
        const std::string word = attribute(tag, "data-selection", has);
        if (word == "DEFAULT" || word == "NONE") {
            out.emplace_back(name, word == "NONE" ? "0" : "DEFAULT");
            continue;
        }
        std::vector<std::string> marked;
        for (size_t o = low.find("<option", pos); o != std::string::npos && o < end;
             o = low.find("<option", o + 1)) {
            const std::string opt = page.substr(o, page.find('>', o) - o);
            // The leading space keeps " selected" from matching inside another attribute's name.
            if (lower(opt).find(" selected") != std::string::npos)
                marked.push_back(attribute(opt, "value", has));
        }
        // The empty value stands for the "no longer exists" option when no option is marked.
        if (marked.empty())
            marked.push_back("");
        // Several marked options post the same name once for each value.
        for (const std::string& v : marked)
            out.emplace_back(name, v);
    }
    return out;
}

class ShippedSave : public SyslogFixture {
protected:
    void SetUp() override {
        SyslogFixture::SetUp();
        // The Origin header is set for every run of the fixture, the page requests as well as the
        // saves.
        cgiEnv["HTTP_ORIGIN"] = "http://127.0.0.1";
    }
    CgiRun save(const Fields& f) {
        return runWithDev(zrdktest::formBody(f), dev_.path(), zrdktest::saveProgramPath());
    }
};

TEST_F(ShippedSave, UntouchedPagesSaveNothing) {
    struct Row {
        const char* user;
        bool admin;
        const char* client;
        const char* scope;
        const char* object;
    } rows[] = {
        {"alice", false, "KR5250", "USER", ""},    {"alice", false, "KR3270", "USER", ""},
        {"bob", false, "KR5250", "USER", ""},      {"bob", false, "VEZOR", "USER", ""},
        {"alice", false, "ROZ", "USER", ""},       {"root", true, "KR5250", "SYSTEM", ""},
        {"root", true, "VEZOR", "GROUP", "sales"},
    };
    // For each row, the shown page is fetched, the submission is rebuilt from its form and posted
    // back unchanged. The save must report zero changes and log no KRV7060 record.
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.user) + " " + row.client + " " + row.scope);
        cgiEnv["REMOTE_USER"] = row.user;
        CgiRun page = run(request(row.user, row.admin, row.client, row.scope, row.object, "YES"));
        ASSERT_TRUE(checkResponse(page, 0, "page"));
        const Fields f = submitted(page.body());
        // Requiring more than 12 fields keeps a parser that finds almost nothing from passing,
        // because an empty submission would also save nothing.
        ASSERT_GT(f.size(), 12u);
        CgiRun saved = save(f);
        ASSERT_TRUE(checkResponse(saved, 0, "save"));
        EXPECT_NE(saved.out.find("Preferences saved. Settings changed: 0"), std::string::npos)
            << saved.out;
        for (const std::string& rec : records())
            EXPECT_EQ(rec.find("KRV7060"), std::string::npos) << shown(rec);
    }
}

TEST_F(ShippedSave, ChangeIsSavedAndLoggedOnceByName) {
    CgiRun page = run(request("alice", false, "KR5250", "USER", "", "YES"));
    ASSERT_TRUE(checkResponse(page, 0, "page"));
    Fields f = submitted(page.body());
    setField(f, "KR5250*HostName", "secret-host.example");
    setField(f, "KR5250*HostPort", "992");
    // The records from the page request are read here and their result is dropped, so the loop
    // below looks only at what the save logs.
    records();
    CgiRun saved = save(f);
    ASSERT_TRUE(checkResponse(saved, 0, "save"));
    // Changing HostName and HostPort gives a count of 2.
    EXPECT_NE(saved.out.find("Preferences saved. Settings changed: 2"), std::string::npos);
    // The response page shows the new value back in its form.
    EXPECT_NE(saved.out.find("value=\"secret-host.example\""), std::string::npos);
    int found = 0;
    for (const std::string& rec : records()) {
        if (rec.find("KRV7060") == std::string::npos)
            continue;
        ++found;
        EXPECT_NE(rec.find("krvgr"), std::string::npos) << shown(rec);
        for (const char* part :
             {"alice", "KR5250", "USER alice", "KR5250*HostName", "KR5250*HostPort"})
            EXPECT_NE(rec.find(part), std::string::npos) << part << ": " << shown(rec);
        EXPECT_EQ(rec.find("secret-host"), std::string::npos) << "value logged: " << shown(rec);
    }
    // Exactly one KRV7060 record is expected. It names the user, client, scope and both field
    // names but never the value.
    EXPECT_EQ(found, 1);
}

} // namespace
} // namespace zrdkhard
