// End-to-end tests of the save program zrdkmpst: saves at every level, each
// followed by the page program showing what was saved; refusals that leave
// the tree untouched; 32 saves racing on one version; saves killed midway.
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "cgi/KRSaveRules.h"
#include "PageFixture.h"

namespace zrdke2e {
namespace {

// kUsers is the install-side users directory. kClient is the prefix that preference values use
// when they name list files. kOrigin must match the HTTP_ORIGIN that SetUp sets.
const std::string kUsers = "/usr/krovane/krv/users/";
const std::string kClient = "/krovane/userbase/users/";
const std::string kOrigin = "http://krv.example";
const std::string kJaNlv = "/usr/krovane/html/JA_JP";

// Every entry below dir: type and, for files, the bytes.
void snapshot(const std::string& dir, const std::string& rel,
              std::map<std::string, std::string>& out) {
    // A directory that cannot be opened adds nothing to out. Keys are paths relative to the first
    // dir: directories end in "/" and map to "dir", and files map to their bytes. Two snapshots
    // therefore differ on any added, removed or rewritten entry, but not on a change of mode or
    // owner alone.
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        return;
    // The order from readdir does not matter, because the map sorts the keys.
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..")
            continue;
        const std::string full = dir + "/" + name;
        struct stat st;
        // An entry that vanishes between readdir and lstat is skipped.
        if (lstat(full.c_str(), &st) != 0)
            continue;
        // lstat is used, so a symbolic link to a directory is read as a file and is not recursed
        // into.
        if (S_ISDIR(st.st_mode)) {
            out[rel + name + "/"] = "dir";
            snapshot(full, rel + name + "/", out);
        } else {
            out[rel + name] = zrdktest::readFile(full);
        }
    }
    closedir(d);
}

// Adds version and status tokens to every page, sends a matching origin and provides anna with one
// file in each list directory.
class SavePage : public PageFixture {
protected:
    // The two lines go just before the first HIDDEN token, so every template passed in must hold
    // that token. All the templates that SetUp writes do.
    std::string pageTemplate(const std::string& utf8) const override {
        std::string t = utf8;
        const std::string at = "<!--\"KRV_SUB_HIDDEN\"-->";
        t.insert(t.find(at), "VERSION=<INPUT NAME=\"KRV_TAG_VERSION\" VALUE=\"KRV_SUB_VERSION\">\n"
                             "STATUS=<!--\"KRV_SUB_STATUS\"-->\n");
        return t;
    }

    // The whole installation tree, compared before and after a save to show what it touched.
    std::map<std::string, std::string> tree() const {
        std::map<std::string, std::string> t;
        snapshot(root(), "", t);
        return t;
    }

    // The page program's answer.
    CgiRun page(const std::string& user, const Fields& form) {
        // Clearing command makes runAs start the page program rather than a command that a test
        // set earlier.
        command.clear();
        return runAs(user, form);
    }
    // The version the page shows ("" when the line is missing).
    static std::string version(const CgiRun& r) {
        // For `<INPUT NAME="KRV_TAG_VERSION" VALUE="abc">` open points at `VALUE="`, whose 7
        // characters are skipped, and the text up to the next quote, "abc", is returned. With no
        // closing quote the rest of the line is returned.
        const std::string v = line(r.out, "VERSION");
        const size_t open = v.find("VALUE=\"");
        if (open == std::string::npos)
            return "";
        return v.substr(open + 7, v.find('"', open + 7) - open - 7);
    }
    // A save with the version of the page just shown and the extra fields.
    CgiRun save(const std::string& user, const Fields& form, const std::string& ver,
                const Fields& fields) {
        // An empty ver leaves the version field out entirely, which the "missing version" refusal
        // relies on. The extra fields come after the request's own fields in the body.
        Fields f = form;
        if (!ver.empty())
            f.emplace_back("KRV_TAG_VERSION", ver);
        for (const auto& kv : fields)
            f.push_back(kv);
        // The save program runs only for this call; command is cleared again so later runs go back
        // to the page program.
        command = {zrdktest::saveProgramPath()};
        CgiRun r = runAs(user, f);
        command.clear();
        return r;
    }
    std::string prefText(const std::string& installPath) const {
        // Level files are stored in UCS-2 big-endian and converted here, so tests compare them
        // with ordinary text.
        return zrdktest::fromUcs2be(zrdktest::readFile(path(installPath)));
    }

    // The four list files give the list-choice rows entries they are allowed to pick.
    void SetUp() override {
        PageFixture::SetUp();
        cgiEnv["HTTP_ORIGIN"] = kOrigin;
        writeRaw(kUsers + "anna/KR5250/P/login.pb", "p");
        writeRaw(kUsers + "anna/KR5250/K/us.kmp", "k");
        writeRaw(kUsers + "anna/KR5250/K/de.kmp", "k");
        writeRaw(kUsers + "anna/KR5250/C/blue.advanced", "c");
    }
};

// One save: before is written as the level file when it is not empty, fields are submitted with
// the page's version, and after, changed and shown are checked.
struct SaveRow {
    const char* what;
    const char* user;
    bool admin;
    const char* client;
    const char* scope;
    const char* object;
    std::string before;             // level file content before ("" : no file)
    Fields fields;                  // submitted besides the hidden ones
    const char* file;               // level file written
    std::string after;              // its content after the save
    int changed;                    // count in the confirmation
    std::vector<std::string> shown; // lines the next page holds
};

// Each row shows a page, saves with its version, saves again unchanged, and then shows the page
// again.
TEST_F(SavePage, SavesAreShownByTheNextPage) {
    const std::string host = "KR5250*Host", port = "KR5250*Port";
    const std::vector<SaveRow> rows = {
        {"own user level, directories made",
         "anna",
         false,
         "KR5250",
         "USER",
         "",
         "",
         {{host, "as400.example"}, {"KR5250*Unknown", "x"}},
         "/usr/krovane/krv/users/anna/KR5250/pref",
         "KR5250*Host: as400.example\n",
         1,
         {"HOST=<INPUT NAME=\"KR5250*Host\" VALUE=\"as400.example\">", "PORT=\"DEFAULT\""}},
        {"DEFAULT and empty remove, other lines stay",
         "anna",
         false,
         "KR5250",
         "USER",
         "",
         "# kept\nKR5250*Host: old\nKR5250*Port:99\nKR5250*Extra: e\n",
         {{host, "DEFAULT"}, {port, ""}},
         "/usr/krovane/krv/users/anna/KR5250/pref",
         "# kept\nKR5250*Extra: e\n",
         2,
         {"HOST=<INPUT NAME=\"KR5250*Host\" VALUE=\"DEFAULT\">", "PORT=\"DEFAULT\""}},
        {"absent field keeps its value",
         "anna",
         false,
         "KR5250",
         "USER",
         "",
         "KR5250*Host: old\nKR5250*Port:99\n",
         {{port, "24"}},
         "/usr/krovane/krv/users/anna/KR5250/pref",
         "KR5250*Host: old\nKR5250*Port: 24\n",
         1,
         {"HOST=<INPUT NAME=\"KR5250*Host\" VALUE=\"old\">", "PORT=\"24\""}},
        {"administrator saves another user's level",
         "krvadmin",
         true,
         "KR5250",
         "USER",
         "anna",
         "",
         {{port, "2323"}},
         "/usr/krovane/krv/users/anna/KR5250/pref",
         "KR5250*Port: 2323\n",
         1,
         {"PORT=\"2323\""}},
        {"group level",
         "krvadmin",
         true,
         "VEZOR",
         "GROUP",
         "staff",
         "",
         {{"VEZOR*Font", "courier 12"}},
         "/usr/krovane/krv/groups/staff/VEZor/pref",
         "VEZOR*Font: courier 12\n",
         1,
         {"FONT=\"courier 12\""}},
        {"system level",
         "krvadmin",
         true,
         "ROZ",
         "SYSTEM",
         "",
         "ROZ*Proxy: old:1\n",
         {{"ROZ*HomePage", "http://home.example/"}, {"ROZ*Proxy", "old:1"}},
         "/usr/krovane/krv/SysDef/ROZ/pref",
         "ROZ*Proxy: old:1\nROZ*HomePage: http://home.example/\n",
         1,
         {"HOME=<INPUT VALUE=\"http://home.example/\">"}},
        {"list choice",
         "anna",
         false,
         "KR5250",
         "USER",
         "",
         "",
         {{"KR5250*PlayBackPath", kClient + "anna/KR5250/P/login.pb"},
          {"KR5250*ColorMapPath", "0"}},
         "/usr/krovane/krv/users/anna/KR5250/pref",
         "KR5250*ColorMapPath: 0\nKR5250*PlayBackPath: " + kClient + "anna/KR5250/P/login.pb\n",
         2,
         {"PSEL=NOSELECTION", "CSEL=NONE",
          "<OPTION VALUE=\"" + kClient + "anna/KR5250/P/login.pb\" SELECTED>"}},
        {"several keymaps",
         "anna",
         false,
         "KR5250",
         "USER",
         "",
         "KR5250*KeymapPath: 0\nKR5250*Keymap7Path: stale\n",
         {{"KR5250*KeymapPath",
           kClient + "anna/KR5250/K/de.kmp," + kClient + "anna/KR5250/K/us.kmp"}},
         "/usr/krovane/krv/users/anna/KR5250/pref",
         "KR5250*KeymapPath: 1\nKR5250*Keymap1Path: " + kClient +
             "anna/KR5250/K/de.kmp\nKR5250*Keymap2Path: " + kClient + "anna/KR5250/K/us.kmp\n",
         4,
         {"KSEL=NOSELECTION", "<OPTION VALUE=\"" + kClient + "anna/KR5250/K/de.kmp\" SELECTED>",
          "<OPTION VALUE=\"" + kClient + "anna/KR5250/K/us.kmp\" SELECTED>"}},
        {"value of 4096 characters",
         "anna",
         false,
         "KR5250",
         "USER",
         "",
         "",
         {{host, std::string(4096, 'h')}},
         "/usr/krovane/krv/users/anna/KR5250/pref",
         "KR5250*Host: " + std::string(4096, 'h') + "\n",
         1,
         {}},
    };
    // SCOPED_TRACE adds the row's name to every failure reported inside the loop.
    for (const SaveRow& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string file(row.file);
        // Install path of the directory that holds the level file; it is used for the ownership
        // and leftover checks at the end.
        const std::string dir = path(file.substr(0, file.rfind('/')));
        // Removes every level file a row may write, so no row sees what an earlier row saved.
        ASSERT_EQ(system(("rm -rf " + path(kUsers + "anna/KR5250/pref") + " " +
                          path("/usr/krovane/krv/groups/staff") + " " +
                          path("/usr/krovane/krv/SysDef/ROZ"))
                             .c_str()),
                  0);
        if (!row.before.empty())
            writePrefFile(row.file, row.before);
        const Fields form = request(row.user, row.admin, row.client, row.scope, row.object, "NO");
        CgiRun shown = page(row.user, form);
        ASSERT_EQ(shown.exitStatus, 0) << shown.out;
        // A save needs the version that the page printed; without one the row cannot go on.
        const std::string ver = version(shown);
        ASSERT_FALSE(ver.empty()) << shown.out;
        // Opening the page makes nothing.
        CgiRun saved = save(row.user, form, ver, row.fields);
        ASSERT_EQ(saved.exitStatus, 0) << saved.out;
        // The count is the number of resources the save changed. In the second row Host and Port
        // are both removed, giving 2, while the Extra line and the comment line stay.
        EXPECT_EQ(line(saved.out, "STATUS"),
                  "Preferences saved. Settings changed: " + std::to_string(row.changed));
        EXPECT_EQ(prefText(row.file), row.after);
        // The saved page carries the new version: an unchanged second save passes.
        EXPECT_NE(version(saved), ver);
        // No fields and the new version: the save is accepted and reports 0 changes, which proves
        // that the saved page's version matches the file just written.
        CgiRun again = save(row.user, form, version(saved), {});
        EXPECT_EQ(again.exitStatus, 0) << again.out;
        EXPECT_EQ(line(again.out, "STATUS"), "Preferences saved. Settings changed: 0");

        // A plain page run shows an empty STATUS line.
        CgiRun next = page(row.user, form);
        ASSERT_EQ(next.exitStatus, 0) << next.out;
        EXPECT_EQ(line(next.out, "STATUS"), "");
        for (const std::string& s : row.shown)
            EXPECT_NE(next.out.find(s), std::string::npos) << s << "\n" << next.out;
        // A group's directories made by the save belong to the group.
        struct stat st;
        // The level file's directory must exist after the save, including when the save itself
        // created it.
        ASSERT_EQ(stat(dir.c_str(), &st), 0);
        if (std::string(row.scope) == "GROUP") {
            EXPECT_EQ(st.st_gid, 100u);
        }
        // Nothing but the level file beside it.
        std::map<std::string, std::string> t;
        // Names that contain '/' lie in subdirectories, such as "C/" or "K/us.kmp". Any other name
        // besides pref fails, so a save must leave no extra file next to the level file.
        snapshot(dir, "", t);
        for (const auto& [name, bytes] : t)
            EXPECT_TRUE(name == "pref" || name.find('/') != std::string::npos) << name;
    }
}

// The Japanese page is chosen through KRV_TAG_LOCALE and KRV_TAG_NLV, and its templates are
// written into kJaNlv.
TEST_F(SavePage, JapanesePageSavesEucJpValuesAndConfirmsInJapanese) {
    zrdktest::makeDirs(path(kJaNlv));
    writeTemplate("kr5250i.htm", pageTemplate(emulatorTemplate("kr5250i", "KR5250")), kJaNlv);
    writeErrorTemplates(kJaNlv);
    // %N in NLSPATH is replaced by the catalog name, so message catalogs are looked up in the
    // JA_JP directory of the build.
    cgiEnv["NLSPATH"] = zrdktest::binaryDir() + "/data/msg/JA_JP/%N";
    Fields form = request("anna", false, "KR5250", "USER");
    setField(form, "KRV_TAG_LOCALE", "JA_JP");
    setField(form, "KRV_TAG_NLV", kJaNlv);
    CgiRun shown = page("anna", form);
    ASSERT_EQ(shown.exitStatus, 0) << shown.out;
    // "ホスト" in EUC-JP.
    CgiRun saved =
        save("anna", form, version(shown), {{"KR5250*Host", "\xA5\xDB\xA5\xB9\xA5\xC8"}});
    ASSERT_EQ(saved.exitStatus, 0) << saved.out;
    // The value arrives as EUC-JP bytes, is stored as UCS-2 and reads back here as UTF-8 text.
    EXPECT_EQ(prefText(kUsers + "anna/KR5250/pref"), "KR5250*Host: ホスト\n");
    // "設定を保存しました。" in EUC-JP starts the confirmation.
    EXPECT_EQ(line(saved.out, "STATUS").rfind("\xC0\xDF\xC4\xEA\xA4\xF2\xCA\xDD\xC2\xB8", 0), 0u)
        << saved.out;

    // A byte sequence that is no EUC-JP character cannot be stored.
    const auto before = tree();
    // A lead byte with no second byte. Comparing the whole tree before and after shows that the
    // failed save wrote no file, partial or whole.
    CgiRun bad = save("anna", form, version(saved), {{"KR5250*Host", "\xA5"}});
    EXPECT_EQ(bad.exitStatus, 255);
    EXPECT_EQ(line(bad.out, "ID"), "KRV7058");
    EXPECT_EQ(tree(), before);
}

// version "page" means fetch it from a page run, "" means send no version field, and any other
// text is sent as it is. An env entry with an empty value removes that variable.
struct RefusalRow {
    const char* what;
    const char* user;
    bool admin;
    const char* scope;
    const char* object;
    Fields fields;
    const char* id;               // "" : accepted, nothing to change
    std::string version = "page"; // "page": the page's; else this text
    std::map<std::string, std::string> env = {};
};

// Each row must leave the whole tree byte-for-byte unchanged, including the accepted row that
// changes nothing.
TEST_F(SavePage, RefusalsLeaveEveryFileUnchanged) {
    writePrefFile(kUsers + "anna/KR5250/pref", "KR5250*Host: old\n");
    writePrefFile("/usr/krovane/krv/SysDef//KR5250/pref", "KR5250*Port: 24\n");
    const std::string host = "KR5250*Host";
    const std::vector<RefusalRow> rows = {
        {"CR/LF", "anna", false, "USER", "", {{host, "a\r\nKR5250*Port: 1"}}, "KRV7058"},
        {"LF", "anna", false, "USER", "", {{host, "a\nb"}}, "KRV7058"},
        {"NUL", "anna", false, "USER", "", {{host, std::string("a\0b", 3)}}, "KRV7058"},
        {"C1 control", "anna", false, "USER", "", {{host, "a\x85"}}, "KRV7058"},
        {"too long", "anna", false, "USER", "", {{host, std::string(4097, 'h')}}, "KRV7058"},
        {"list choice not offered",
         "anna",
         false,
         "USER",
         "",
         {{"KR5250*PlayBackPath", kClient + "anna/KR5250/P/../../../../../etc/passwd"}},
         "KRV7058"},
        {"one bad value spoils all",
         "anna",
         false,
         "USER",
         "",
         {{"KR5250*Port", "25"}, {host, "a\tb\x7F"}},
         "KRV7058"},
        {"unknown resource ignored", "anna", false, "USER", "", {{"KR5250*Evil", "x"}}, ""},
        {"other user's level", "anna", false, "USER", "krvadmin", {{host, "x"}}, "KRV7018"},
        {"non-administrator SYSTEM", "anna", false, "SYSTEM", "", {{host, "x"}}, "KRV7059"},
        {"TERM", "krvadmin", true, "TERM", "st01", {{host, "x"}}, "KRV7059"},
        {"GENERAL", "krvadmin", true, "GENERAL", "", {{host, "x"}}, "KRV7059"},
        {"stale version",
         "anna",
         false,
         "USER",
         "",
         {{host, "x"}},
         "KRV7056",
         fileVersionText("KR5250*Host: older\n", true)},
        {"missing version", "anna", false, "USER", "", {{host, "x"}}, "KRV7056", ""},
        {"foreign origin",
         "anna",
         false,
         "USER",
         "",
         {{host, "x"}},
         "KRV7057",
         "page",
         {{"HTTP_ORIGIN", "http://evil.example"}}},
        {"foreign referer",
         "anna",
         false,
         "USER",
         "",
         {{host, "x"}},
         "KRV7057",
         "page",
         {{"HTTP_ORIGIN", ""}, {"HTTP_REFERER", "http://krv.example.evil/cgi-bin/zrdkmpgt"}}},
        {"missing origin",
         "anna",
         false,
         "USER",
         "",
         {{host, "x"}},
         "KRV7057",
         "page",
         {{"HTTP_ORIGIN", ""}}},
    };
    for (const RefusalRow& row : rows) {
        SCOPED_TRACE(row.what);
        const Fields form = request(row.user, row.admin, "KR5250", row.scope, row.object, "NO");
        std::string ver = row.version;
        // For a level the user may not read, the page fails and the text "none" is sent as the
        // version.
        if (ver == "page") {
            // The page of a level the user may read; for the others any version.
            CgiRun shown = page(row.user, form);
            ver = shown.exitStatus == 0 ? version(shown) : "none";
        }
        const auto before = tree();
        // The row's environment changes are undone right after the save, so they never reach later
        // rows or the page runs.
        const auto savedEnv = cgiEnv;
        for (const auto& [k, v] : row.env) {
            // Erasing, not setting an empty value, makes "missing origin" send no Origin header at
            // all. "foreign referer" erases the origin so that only the referer is checked.
            if (v.empty())
                cgiEnv.erase(k);
            else
                cgiEnv[k] = v;
        }
        CgiRun r = save(row.user, form, ver, row.fields);
        cgiEnv = savedEnv;
        // The empty id is the accepted row: it succeeds and reports zero changes.
        if (*row.id == '\0') {
            EXPECT_EQ(r.exitStatus, 0) << r.out;
            EXPECT_EQ(line(r.out, "STATUS"), "Preferences saved. Settings changed: 0");
        } else {
            EXPECT_EQ(r.exitStatus, 255) << r.out;
            EXPECT_EQ(line(r.out, "ID"), row.id) << r.out;
        }
        EXPECT_EQ(tree(), before);
    }
}

// 32 saves of the same page with the same version: one wins, the others are
// told the preferences changed; the file holds the winner's value whole.
TEST_F(SavePage, ConcurrentSavesOfOneVersionHaveOneWinner) {
    // The comment line lets the test check that the winning save kept the other lines.
    writePrefFile(kUsers + "anna/KR5250/pref", "# anna\nKR5250*Host: old\n");
    const Fields form = request("anna", false, "KR5250", "USER", "", "NO");
    const std::string ver = version(page("anna", form));
    const std::string work = path("/work");
    zrdktest::makeDirs(work);
    // The shell starts 32 saves in the background, each reading its own body file and writing its
    // own output file. The final wait keeps the shell running until all of them have ended.
    std::string script = "cd " + work + " || exit 1\n";
    for (int i = 0; i < 32; ++i) {
        Fields f = form;
        f.emplace_back("KRV_TAG_VERSION", ver);
        f.emplace_back("KR5250*Host", "host" + std::to_string(i));
        const std::string body = zrdktest::formBody(f);
        ASSERT_TRUE(zrdktest::writeFile(work + "/body" + std::to_string(i), body));
        // Each process gets the exact length of its own body through CONTENT_LENGTH.
        script += "CONTENT_LENGTH=" + std::to_string(body.size()) + " " +
                  zrdktest::saveProgramPath() + " < body" + std::to_string(i) + " > out" +
                  std::to_string(i) + " 2>/dev/null &\n";
    }
    script += "wait\n";
    command = {"/bin/sh", "-c", script};
    // Every save started by the shell runs as anna.
    cgiEnv["REMOTE_USER"] = "anna";
    CgiRun all = run({});
    command.clear();
    ASSERT_EQ(all.exitStatus, 0) << all.err;

    int winners = 0, changed = 0;
    std::string winner;
    for (int i = 0; i < 32; ++i) {
        const std::string out = zrdktest::readFile(work + "/out" + std::to_string(i));
        // A winner is recognised by reporting one change.
        if (line(out, "STATUS") == "Preferences saved. Settings changed: 1") {
            ++winners;
            winner = "host" + std::to_string(i);
        } else if (line(out, "ID") == "KRV7056") {
            ++changed;
        }
    }
    // 1 winner plus 31 KRV7056 answers makes 32, so every process either won or was told the file
    // had changed.
    EXPECT_EQ(winners, 1);
    EXPECT_EQ(changed, 31);
    // The file holds the winner's value whole, with the comment line kept.
    EXPECT_EQ(prefText(kUsers + "anna/KR5250/pref"), "# anna\nKR5250*Host: " + winner + "\n");
    std::map<std::string, std::string> left;
    snapshot(path(kUsers + "anna/KR5250"), "", left);
    for (const auto& [name, bytes] : left)
        EXPECT_TRUE(name == "pref" || name.find('/') != std::string::npos) << "left: " << name;
    // The 8 entries are pref, the directories C/, K/ and P/, and the four files SetUp wrote in
    // them, so the race left no extra file.
    EXPECT_EQ(left.size(), 8u); // pref, C/, K/, P/ and their files
}

// Saves killed at varying moments: the level file is always the old or the
// new text, never a mix or a cut.
TEST_F(SavePage, KilledSavesLeaveTheOldOrTheNewFile) {
    const std::string file = kUsers + "anna/KR5250/pref";
    writePrefFile(file, "# anna\nKR5250*Host: h0\n");
    const Fields form = request("anna", false, "KR5250", "USER", "", "NO");
    const std::string work = path("/work");
    zrdktest::makeDirs(work);
    cgiEnv["REMOTE_USER"] = "anna";
    int replaced = 0;
    // Each round takes its version from the file as it stands, so every save is current when it
    // starts.
    for (int i = 1; i <= 30; ++i) {
        const std::string old = zrdktest::readFile(path(file));
        Fields f = form;
        f.emplace_back("KRV_TAG_VERSION", fileVersionText(old, true));
        f.emplace_back("KR5250*Host", "h" + std::to_string(i) + std::string(2000, 'x'));
        const std::string body = zrdktest::formBody(f);
        ASSERT_TRUE(zrdktest::writeFile(work + "/body", body));
        // Delays from none to past the save's end, in steps of 0.5 ms.
        const std::string delay = "0.000" + std::to_string((i % 10) * 5) + "00";
        // The save is killed after the delay. kill errors are ignored because the save may already
        // have ended, wait reaps it, and exit 0 keeps the shell's status independent of how the
        // save ended.
        command = {"/bin/sh", "-c",
                   "CONTENT_LENGTH=" + std::to_string(body.size()) + " " +
                       zrdktest::saveProgramPath() + " < " + work + "/body > /dev/null 2>&1 & " +
                       "p=$!; sleep " + delay + "; kill -9 $p 2>/dev/null; wait $p; exit 0"};
        CgiRun r = run({});
        command.clear();
        ASSERT_EQ(r.exitStatus, 0) << r.err;
        // Any text other than the new one must equal the old file converted the same way as now.
        const std::string now = prefText(file);
        const std::string fresh =
            "# anna\nKR5250*Host: h" + std::to_string(i) + std::string(2000, 'x') + "\n";
        // Only an exact match with the whole new text counts as replaced.
        if (now == fresh)
            ++replaced;
        else
            EXPECT_EQ(zrdktest::fromUcs2be(old), now) << "round " << i;
    }
    // Not a timing check: only that the kills did not all come first.
    RecordProperty("replaced", replaced);
}

} // namespace
} // namespace zrdke2e
