// Preference files at four levels: format, merge, write-back, discard and listing.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "containers/KRVElementList.h"
#include "fs/KRVFactory.h"
#include "fs/KrvInstallRoot.h"
#include "fs/KrvRequester.h"
#include "prefs/Resource.h"
#include "prefs/ResourceGroup.h"
#include "PrefsTestUtil.h"

using prefstest::str;
using prefstest::kstr;
using zrdktest::fromUcs2be;
using zrdktest::readFile;
using zrdktest::ucs2be;
using zrdktest::writeUcs2File;

namespace {

// The four installation paths of one application's preference file, one per level; the InstallTree
// maps each "/usr/krovane" path into the test's temporary directory, and the control path keeps
// its repeated slash, which path lookup treats as a single separator.
const std::string kControl = "/usr/krovane/SysDef//KR5250/pref";
const std::string kSystem = "/usr/krovane/krv/SysDef//KR5250/pref";
const std::string kGroup = "/usr/krovane/krv/groups/root/KR5250/pref";
const std::string kUser = "/usr/krovane/krv/users/root/KR5250/pref";

using zrdktest::entries;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Every test gets a fresh installation tree, with KROVANE_ROOT set for the fixture's lifetime, and
// a fresh pair of converters; the requesting user is set to "root" for the whole test.
class ResourceGroupTest : public ::testing::Test {
protected:
    // Group level files belong to the requesting user.
    ResourceGroupTest() { krvfs::setRequestingUser("root"); }
    // Clearing the requesting user keeps it from carrying over into later tests in the same
    // binary, such as the child scenario that sets its own.
    ~ResourceGroupTest() override { krvfs::setRequestingUser(""); }
    // Stores the UTF-8 text as a UCS-2 file at the mapped host path; a failed ASSERT here returns
    // from this helper only, so the test body goes on running.
    void write(const std::string& installPath, const std::string& utf8) {
        ASSERT_TRUE(writeUcs2File(tree.host(installPath), utf8));
    }
    // Decodes the stored big-endian UCS-2 bytes back to UTF-8 so expectations can be written as
    // plain text.
    std::string contents(const std::string& installPath) const {
        return fromUcs2be(readFile(tree.host(installPath)));
    }
    // The control path is always kControl; an empty system, group or user path means that level is
    // neither read nor written.
    ResourceGroup group(const std::string& system, const std::string& grp,
                        const std::string& user) {
        return ResourceGroup("KR5250", kstr(kControl), kstr(system), kstr(grp), kstr(user), "root",
                             nullptr, conv.read, conv.write);
    }
    // Every record as (name, control value), in list order.
    static Pairs controlPairs(const ResourceGroup& g) {
        // Walks the group's resource list with a cursor from first to last and casts each element
        // to a Resource record.
        Pairs out;
        KRVElementCursor c(g.getResources());
        for (c.setToFirst(); c.isValid(); c.setToNext()) {
            const Resource* r = static_cast<const Resource*>(c.element());
            out.emplace_back(str(r->getName()), str(r->getControlValue()));
        }
        return out;
    }

    // The tree is declared before the converters, so it is constructed first and destroyed last.
    prefstest::InstallTree tree;
    prefstest::Converters conv;
};

} // namespace

// Each row puts one text into the control file alone and checks the records it yields and their
// order.
TEST_F(ResourceGroupTest, LineFormat) {
    struct Row {
        const char* name;
        std::string file;
        Pairs expected;
    } rows[] = {
        {"only the first colon splits", "start:10:30:00\n", {{"start", "10:30:00"}}},
        {"blanks around name and before value go, inner blanks stay",
         "  Host Name  :   a  b\n",
         {{"Host Name", "a  b"}}},
        {"two blanks after the colon", "Keyboard:  true\n", {{"Keyboard", "true"}}},
        {"lines without a colon or with an empty name are ignored",
         "comment line\n\n: orphan\n  \t:x\nk: v\n",
         {{"k", "v"}}},
        // A trailing CR is white space of the line, so CR LF reads like LF.
        {"CR LF line ends", "a: 1\r\nb: two words\r\n\r\n", {{"a", "1"}, {"b", "two words"}}},
        {"empty value kept as empty", "a:\nb:   \n", {{"a", ""}, {"b", ""}}},
        {"no line feed at the end", "a: 1\nb: 2", {{"a", "1"}, {"b", "2"}}},
        // The control file makes a record per line; lookups then find the first.
        {"repeated control name", "a: 1\na: 2\n", {{"a", "1"}, {"a", "2"}}},
        {"names are case-sensitive", "Name: 1\nname: 2\n", {{"Name", "1"}, {"name", "2"}}},
        {"non-ASCII value", "Titel: Grüße, 日本\n", {{"Titel", "Grüße, 日本"}}},
        {"empty file", "", {}},
    };
    // The control file is rewritten for every row, so no row sees records left by an earlier one.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        write(kControl, row.file);
        // With every level path empty, only the control file is read.
        ResourceGroup g = group("", "", "");
        // Starting rc at -1 shows that readResourceData really sets it to 0 on success.
        int rc = -1;
        ASSERT_EQ(g.readResourceData(rc), CRS_NO_ERROR) << rc;
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(controlPairs(g), row.expected);
        // A lookup by the first expected name must agree with the list; in the repeated-name row
        // it returns "1", the first record's value.
        if (!row.expected.empty()) {
            EXPECT_EQ(str(g.getControlResourceValue(kstr(row.expected[0].first))),
                      row.expected[0].second);
        }
    }
}

// Tests how each name's value is looked up per level, and how the current value picks the user
// value, then the group, then the system, then the control value, skipping empty ones.
TEST_F(ResourceGroupTest, MergeOfFourLevels) {
    write(kControl, "a: 1\nb: 2\n");
    write(kSystem, "b: 3\n");
    write(kGroup, "a: 5\nd: 6\n");
    write(kUser, "b:\nc: 4\n");
    ResourceGroup g = group(kSystem, kGroup, kUser);
    int rc = -1;
    ASSERT_EQ(g.readResourceData(rc), CRS_NO_ERROR) << rc;
    // Control records come first; names first seen at a later level are appended in read order, so
    // "d" from the group file precedes "c" from the user file, and neither has a control value.
    EXPECT_EQ(controlPairs(g), (Pairs{{"a", "1"}, {"b", "2"}, {"d", ""}, {"c", ""}}));
    struct Row {
        const char* name;
        const char* control;
        const char* system;
        const char* group;
        const char* user;
        const char* current;
    } rows[] = {
        {"a", "1", "", "5", "", "5"},
        {"b", "2", "3", "", "", "3"}, // the empty user value does not count
        {"c", "", "", "", "4", "4"},
        {"d", "", "", "6", "", "6"},
        {"zz", "", "", "", "", ""}, // in no file
    };
    // Trace for "b": control 2, system 3, no group value, empty user value, so the current value
    // falls back to the system value, 3.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const KRVString name(row.name);
        EXPECT_EQ(str(g.getControlResourceValue(name)), row.control);
        EXPECT_EQ(str(g.getSystemResourceValue(name)), row.system);
        EXPECT_EQ(str(g.getGroupResourceValue(name)), row.group);
        EXPECT_EQ(str(g.getUserResourceValue(name)), row.user);
        EXPECT_EQ(str(g.getCurrentResourceValue(name)), row.current);
    }
}

// Within one level file a repeated name overwrites the earlier value, so "3" wins over "2" and no
// second record is made.
TEST_F(ResourceGroupTest, RepeatedLevelNameOverwritesAndUserWinsOverAll) {
    write(kControl, "a: 1\n");
    write(kSystem, "a: 2\na: 3\n");
    write(kGroup, "a: 4\n");
    write(kUser, "a: 5\n");
    ResourceGroup g = group(kSystem, kGroup, kUser);
    int rc = 0;
    ASSERT_EQ(g.readResourceData(rc), CRS_NO_ERROR);
    EXPECT_EQ(str(g.getSystemResourceValue("a")), "3");
    EXPECT_EQ(str(g.getCurrentResourceValue("a")), "5");
    // One record, because every level's "a" attaches to the single control record.
    EXPECT_EQ(g.getResources().numberOfElements(), 1);
}

// setWrittenLevels must come before readResourceData; without it, as a later test shows, no file
// is opened for writing and update changes nothing.
TEST_F(ResourceGroupTest, UpdateKeepsUnchangedLinesAndAppendsNewNames) {
    write(kControl, "a: 1\nb: 2\nc: 3\n");
    write(kSystem, "# admin notes\nb: sys\n");
    write(kUser, "c: mine\r\na: first\r\n");
    // The raw bytes are kept so the test can show that update never rewrites the control file.
    const std::string controlBefore = readFile(tree.host(kControl));
    ResourceGroup g = group(kSystem, "", kUser);
    g.setWrittenLevels(LEVEL_ALL);
    int rc = 0;
    ASSERT_EQ(g.readResourceData(rc), CRS_NO_ERROR);
    KRVString value("new value");
    // "fresh" is in no file, so setting it adds a new record.
    EXPECT_EQ(g.setUserResourceValue("fresh", value), 1);
    KRVString empty;
    // Setting an empty value counts as a change, and update then removes the line for that name.
    g.setSystemResourceValue("b", empty);
    ASSERT_EQ(g.updateXServerFiles(rc), CRS_NO_ERROR) << rc;
    EXPECT_EQ(rc, 0);
    // Unchanged lines keep their bytes (CR included); a new name goes at the end.
    EXPECT_EQ(readFile(tree.host(kUser)), ucs2be("c: mine\r\na: first\r\nfresh: new value\n"));
    // The emptied value loses its line; the line without a resource stays.
    EXPECT_EQ(readFile(tree.host(kSystem)), ucs2be("# admin notes\n"));
    EXPECT_EQ(readFile(tree.host(kControl)), controlBefore);
    // A record created by a user value has no control value.
    EXPECT_EQ(str(g.getControlResourceValue("fresh")), "");
}

// A changed value takes the place of its first line and drops the repeats; the
// other lines, repeated or oddly spaced, stay as written.
TEST_F(ResourceGroupTest, UpdateRewritesOnlyChangedResources) {
    // The user file mixes a line with no blank after the colon, an empty line, a comment, a
    // repeated name with odd spacing and a last line with no line feed.
    write(kControl, "a: 1\nb: 2\n");
    write(kUser, "b:x\n\n! note\na:  one\nb: y\nb:   z\nlast:v");
    ResourceGroup g = group("", "", kUser);
    g.setWrittenLevels(LEVEL_USER);
    int rc = 0;
    ASSERT_EQ(g.readResourceData(rc), CRS_NO_ERROR);
    KRVString value("two");
    g.setUserResourceValue("a", value);
    KRVString added("w");
    g.setUserResourceValue("new", added);
    ASSERT_EQ(g.updateXServerFiles(rc), CRS_NO_ERROR) << rc;
    // Only "a" changed, so just its line is rewritten as "name: value"; the last line gains a line
    // feed before the appended "new" line.
    EXPECT_EQ(contents(kUser), "b:x\n\n! note\na: two\nb: y\nb:   z\nlast:v\nnew: w\n");

    // A second group reads back the file the first one wrote, so both passes go through real file
    // contents.
    ResourceGroup again = group("", "", kUser);
    again.setWrittenLevels(LEVEL_USER);
    ASSERT_EQ(again.readResourceData(rc), CRS_NO_ERROR);
    KRVString b("q");
    again.setUserResourceValue("b", b);
    ASSERT_EQ(again.updateXServerFiles(rc), CRS_NO_ERROR) << rc;
    // Changing "b" rewrites its first line as "b: q" and drops the two later "b" lines.
    EXPECT_EQ(contents(kUser), "b: q\n\n! note\na: two\nlast:v\nnew: w\n");
}

// Missing level files are opened for writing at read time but are only created on disk when update
// commits.
TEST_F(ResourceGroupTest, MissingLevelFilesAreCreatedOnlyByUpdate) {
    write(kControl, "a: 1\n");
    {
        ResourceGroup g = group(kSystem, kGroup, kUser);
        g.setWrittenLevels(LEVEL_ALL);
        int rc = 0;
        ASSERT_EQ(g.readResourceData(rc), CRS_NO_ERROR) << rc;
        KRVString v("x");
        g.setGroupResourceValue("a", v);
    } // destroyed without update: nothing committed
    // The group file does not exist, because the first group was destroyed without an update.
    EXPECT_FALSE(zrdktest::fileExists(tree.host(kGroup)));

    ResourceGroup g = group(kSystem, kGroup, kUser);
    g.setWrittenLevels(LEVEL_ALL);
    int rc = 0;
    ASSERT_EQ(g.readResourceData(rc), CRS_NO_ERROR);
    KRVString v("x");
    g.setGroupResourceValue("a", v);
    ASSERT_EQ(g.updateXServerFiles(rc), CRS_NO_ERROR) << rc;
    EXPECT_EQ(contents(kGroup), "a: x\n");
    // The system and user files are created as well, though they hold no lines.
    EXPECT_EQ(readFile(tree.host(kSystem)), ucs2be(""));
    EXPECT_EQ(readFile(tree.host(kUser)), ucs2be(""));
}

// cleanupFiles throws away the in-memory changes and closes the level files without committing
// anything.
TEST_F(ResourceGroupTest, CleanupDiscardsChangesAndLeavesNoTemporaryFile) {
    write(kControl, "a: 1\n");
    write(kUser, "a: old\n");
    ResourceGroup g = group("", "", kUser);
    g.setWrittenLevels(LEVEL_ALL);
    int rc = 0;
    ASSERT_EQ(g.readResourceData(rc), CRS_NO_ERROR);
    KRVString v("new");
    g.setUserResourceValue("a", v);
    g.cleanupFiles();
    EXPECT_EQ(contents(kUser), "a: old\n");
    // The application directory holds only the preference file, so no temporary file from the
    // write is left behind.
    EXPECT_EQ(entries(tree.host("/usr/krovane/krv/users/root/KR5250")),
              std::vector<std::string>{"pref"});
    // After cleanup there is nothing to write: the update changes no file.
    ASSERT_EQ(g.updateXServerFiles(rc), CRS_NO_ERROR);
    EXPECT_EQ(contents(kUser), "a: old\n");
}

// An empty group path skips the group level even when a group file exists on disk.
TEST_F(ResourceGroupTest, SkippedGroupLevelOpensNothing) {
    write(kControl, "a: 1\n");
    write(kGroup, "a: 2\n");
    const std::string groupBefore = readFile(tree.host(kGroup));
    ResourceGroup g = group(kSystem, "", kUser);
    int rc = 0;
    ASSERT_EQ(g.readResourceData(rc), CRS_NO_ERROR);
    EXPECT_EQ(str(g.getGroupResourceValue("a")), "");
    // With no group value read, the current value falls back to the control value.
    EXPECT_EQ(str(g.getCurrentResourceValue("a")), "1");
    KRVString v("3");
    g.setGroupResourceValue("a", v); // kept in memory, no group file to write
    ASSERT_EQ(g.updateXServerFiles(rc), CRS_NO_ERROR);
    // The group file's bytes are unchanged, because a skipped level has no file to write.
    EXPECT_EQ(readFile(tree.host(kGroup)), groupBefore);
}

TEST_F(ResourceGroupTest, DeleteResourceDropsItFromTheNextWrite) {
    // "b" repeats in the control file: lookups find the first record, and
    // after it is deleted the second one.
    write(kControl, "a: 1\nb: 2\nb: 3\n");
    // The user value "u2" attaches to the first "b" record, so deleting that record drops it too.
    write(kUser, "a: u1\nb: u2\n");
    ResourceGroup g = group("", "", kUser);
    g.setWrittenLevels(LEVEL_ALL);
    int rc = 0;
    ASSERT_EQ(g.readResourceData(rc), CRS_NO_ERROR);
    EXPECT_EQ(str(g.getControlResourceValue("b")), "2");
    // deleteResource removes one record per call and returns 1, or 0 when no record with that name
    // is left.
    EXPECT_EQ(g.deleteResource("b"), 1);
    EXPECT_EQ(str(g.getControlResourceValue("b")), "3");
    EXPECT_EQ(str(g.getUserResourceValue("b")), "");
    EXPECT_EQ(g.deleteResource("b"), 1);
    EXPECT_EQ(g.deleteResource("b"), 0);
    EXPECT_EQ(g.deleteResource("a"), 1);
    EXPECT_EQ(g.deleteResource("a"), 0);
    KRVString u2("u2");
    // After both "b" records are gone, this user value creates a new record, and only it reaches
    // the user file.
    g.setUserResourceValue("b", u2);
    EXPECT_EQ(str(g.getCurrentResourceValue("a")), "");
    ASSERT_EQ(g.updateXServerFiles(rc), CRS_NO_ERROR);
    EXPECT_EQ(contents(kUser), "b: u2\n");
}

// Each block uses its own group, so a failure in one leaves no open file for the next.
TEST_F(ResourceGroupTest, Failures) {
    // A missing control file is an error, a missing level file is not.
    {
        ResourceGroup g = group(kSystem, "", "");
        g.setWrittenLevels(LEVEL_ALL);
        int rc = 0;
        EXPECT_EQ(g.readResourceData(rc), CRS_CONTROL_OPEN);
        // rc carries the errno of the failed open, here ENOENT for the missing control file.
        EXPECT_EQ(rc, ENOENT);
        // The failed control read stops before any level file is created, even with every level
        // writable.
        EXPECT_FALSE(zrdktest::fileExists(tree.host(kSystem)));
    }
    write(kControl, "a: 1\n");
    // The system file's directory cannot be made: a plain file stands in its way.
    ASSERT_TRUE(zrdktest::writeFile(tree.host("/usr/krovane/krv/SysDef"), "x"));
    {
        ResourceGroup g = group(kSystem, "", "");
        g.setWrittenLevels(LEVEL_ALL);
        int rc = 0;
        EXPECT_EQ(g.readResourceData(rc), CRS_SYSTEM_OPEN);
        EXPECT_NE(rc, 0);
        // The control records read before the system-level failure stay in the group.
        EXPECT_EQ(str(g.getControlResourceValue("a")), "1"); // read up to the failure
    }
    // Unknown owner of the user file: the group file opened before is discarded.
    write(kGroup, "a: g\n");
    // The owner name taken from this user path is not a known user, so opening the user file
    // fails.
    const std::string badUser = "/usr/krovane/krv/users/nosuchuser-zrdk/KR5250/pref";
    {
        ResourceGroup g = group("", kGroup, badUser);
        g.setWrittenLevels(LEVEL_ALL);
        int rc = 0;
        EXPECT_EQ(g.readResourceData(rc), CRS_USER_OPEN);
        EXPECT_NE(rc, 0);
        // The group value that was read before the failure is still in memory.
        EXPECT_EQ(str(g.getGroupResourceValue("a")), "g");
        // The group file was discarded when the user open failed, so update has nothing to commit
        // and succeeds.
        EXPECT_EQ(g.updateXServerFiles(rc), CRS_NO_ERROR); // nothing left open
    }
    EXPECT_EQ(zrdktest::readFile(tree.host(kGroup)), ucs2be("a: g\n"));
    struct stat st;
    // No directory was created for the unknown user.
    EXPECT_NE(stat(tree.host("/usr/krovane/krv/users/nosuchuser-zrdk").c_str(), &st), 0);
}

// A file that converts only with substitutions is its own level's read error;
// the group names it, and level files opened before it are discarded.
TEST_F(ResourceGroupTest, LossyConversionIsTheReadErrorOfItsLevel) {
    // Latin-1 converters, with which the file holding the other text converts only with
    // substitutions while the "caf\xC3\xA9" text converts without loss.
    ConverterPtr toLatin1 = KRVFactory::makeConverter("ISO8859-1", "unicode");
    ConverterPtr fromLatin1 = KRVFactory::makeConverter("unicode", "ISO8859-1");
    const struct Row {
        const std::string* lossy;
        int crs;
    } rows[] = {
        {&kControl, CRS_CONTROL_READ},
        {&kSystem, CRS_SYSTEM_READ},
        {&kGroup, CRS_GROUP_READ},
        {&kUser, CRS_USER_READ},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(*row.lossy);
        // All four files are rewritten for every row, and only the row's lossy file gets the other
        // text.
        for (const std::string* f : {&kControl, &kSystem, &kGroup, &kUser})
            write(*f, f == row.lossy ? "a: \xE6\x97\xA5\n" : "a: caf\xC3\xA9\n");
        ResourceGroup g("KR5250", kstr(kControl), kstr(kSystem), kstr(kGroup), kstr(kUser),
                        "root", nullptr, toLatin1.get(), fromLatin1.get());
        g.setWrittenLevels(LEVEL_ALL);
        int rc = 0;
        // The read error code names the level of the lossy file, rc is EILSEQ, and getLossyFile
        // reports that file's path under the installation root.
        EXPECT_EQ(g.readResourceData(rc), row.crs);
        EXPECT_EQ(rc, EILSEQ);
        EXPECT_EQ(str(g.getLossyFile()), krvRootPath(row.lossy->c_str()));
        EXPECT_EQ(g.updateXServerFiles(rc), CRS_NO_ERROR); // nothing left open
        // Each level directory holds only its preference file, so files opened before the failure
        // left nothing behind.
        for (const std::string* f : {&kSystem, &kGroup, &kUser})
            EXPECT_EQ(entries(tree.host(*f).substr(0, tree.host(*f).rfind('/'))),
                      std::vector<std::string>{"pref"});
    }
    // A later read that converts cleanly names no file.
    ResourceGroup g("KR5250", kstr(kControl), kstr(""), kstr(""), kstr(kUser), "root", nullptr,
                    toLatin1.get(), fromLatin1.get());
    int rc = 0;
    // The user file still holds the last row's lossy text, so this read fails; the same group is
    // then read again after the file is rewritten.
    ASSERT_EQ(g.readResourceData(rc), CRS_USER_READ);
    write(kUser, "a: 1\n");
    ASSERT_EQ(g.readResourceData(rc), CRS_NO_ERROR);
    // A successful read clears the lossy file name.
    EXPECT_EQ(g.getLossyFile().length(), 0u);
}

// Without setWrittenLevels no level file is opened for writing, so neither files nor directories
// are created for missing levels.
TEST_F(ResourceGroupTest, LevelsOnlyReadCreateNothing) {
    write(kControl, "a: 1\n");
    ResourceGroup g = group(kSystem, kGroup, kUser);
    int rc = 0;
    ASSERT_EQ(g.readResourceData(rc), CRS_NO_ERROR) << rc;
    KRVString v("x");
    g.setUserResourceValue("a", v);
    ASSERT_EQ(g.updateXServerFiles(rc), CRS_NO_ERROR); // nothing open for writing
    struct stat st;
    // Even the "krv" directory is missing after update.
    EXPECT_NE(stat(tree.host("/usr/krovane/krv").c_str(), &st), 0);
}

// A link on the way to a level file, at any depth, is that level's open error; a
// file with a second hard link is read but never opened for rewriting.
TEST_F(ResourceGroupTest, LinksAndHardLinksAtALevel) {
    write(kControl, "a: 1\n");
    // The links point into a separate temporary directory that holds a preference file of its own.
    zrdktest::TempDir outside;
    ASSERT_TRUE(writeUcs2File(outside / "KR5250/pref", "a: theirs\n"));
    struct Row {
        const char* label;
        const char* link;   // installation path made a link
        std::string target; // where it points
    } rows[] = {
        {"user directory", "/usr/krovane/krv/users/root", outside.path()},
        {"application directory", "/usr/krovane/krv/users/root/KR5250", outside / "KR5250"},
        {"preference file", kUser.c_str(), outside / "KR5250/pref"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // The users tree is rebuilt for each row, so every row starts from plain directories
        // before one path becomes a link.
        const std::string users = tree.host("/usr/krovane/krv/users");
        zrdktest::removeTree(users);
        zrdktest::makeDirs(users + "/root/KR5250");
        const std::string at = tree.host(row.link);
        zrdktest::removeTree(at);
        ASSERT_EQ(symlink(row.target.c_str(), at.c_str()), 0);
        // Both read-only (0) and all-levels writing fail the same way, so a link is refused when
        // reading as well as when writing.
        for (unsigned written : {0u, unsigned(LEVEL_ALL)}) {
            ResourceGroup g = group("", "", kUser);
            g.setWrittenLevels(written);
            int rc = 0;
            EXPECT_EQ(g.readResourceData(rc), CRS_USER_OPEN);
            // Either errno is accepted, depending on which path component is the link.
            EXPECT_TRUE(rc == ELOOP || rc == ENOTDIR) << rc;
            EXPECT_EQ(str(g.getUserResourceValue("a")), "");
        }
    }
    // The file behind the links keeps its content: nothing was written through them.
    EXPECT_EQ(fromUcs2be(readFile(outside / "KR5250/pref")), "a: theirs\n");

    zrdktest::removeTree(tree.host("/usr/krovane/krv/users"));
    write(kUser, "a: mine\n");
    // A second hard link brings the user file's link count to two.
    ASSERT_EQ(link(tree.host(kUser).c_str(), (outside / "second").c_str()), 0);
    ResourceGroup reader = group("", "", kUser);
    int rc = 0;
    ASSERT_EQ(reader.readResourceData(rc), CRS_NO_ERROR);
    EXPECT_EQ(str(reader.getUserResourceValue("a")), "mine");
    ResourceGroup writer = group("", "", kUser);
    writer.setWrittenLevels(LEVEL_USER);
    EXPECT_EQ(writer.readResourceData(rc), CRS_USER_OPEN);
    // Opening the user file for rewriting refuses a file with more than one link and reports
    // EMLINK, while plain reading succeeds.
    EXPECT_EQ(rc, EMLINK);
}

// printResources prints to stdout, and gtest captures it here; the fflush makes buffered output
// reach the capture.
TEST_F(ResourceGroupTest, PrintResources) {
    write(kControl, "a: 1\n");
    write(kUser, "b: 2\n");
    ResourceGroup g = group("", "", kUser);
    int rc = 0;
    ASSERT_EQ(g.readResourceData(rc), CRS_NO_ERROR);
    testing::internal::CaptureStdout();
    g.printResources();
    std::fflush(stdout);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Starting printResources...\n"
                                                      "Number of resources: 2\n"
                                                      "Resource 1: a\n"
                                                      "  Control Value: 1\n"
                                                      "  System Value: \n"
                                                      "  Group Value: \n"
                                                      "  User Value: \n"
                                                      "  Current Value: 1\n"
                                                      "Resource 2: b\n"
                                                      "  Control Value: \n"
                                                      "  System Value: \n"
                                                      "  Group Value: \n"
                                                      "  User Value: 2\n"
                                                      "  Current Value: 2\n");
}

// ownerFromPath returns the path component after the given prefix, and only when a '/' follows a
// non-empty component that is not "..".
TEST(ResourceOwnerName, TakenFromThePathWithinTheName) {
    const char* users = "/usr/krovane/krv/users/";
    struct Row {
        const char* path;
        const char* owner;
    } rows[] = {
        {"/usr/krovane/krv/users/alice/KR5250/pref", "alice"},
        {"/usr/krovane/krv/users/alice/", "alice"},
        {"/usr/krovane/krv/users/alice", ""},   // no '/' after the component
        {"/usr/krovane/krv/users/", ""},        // nothing after the prefix
        {"/usr/krovane/krv/users//KR5250", ""}, // empty component
        {"/usr/krovane/krv/users/../x", ""},    // not a user's directory
        {"/usr/krovane/krv/groups/g/x", ""},    // other prefix
        {"/usr", ""},                           // shorter than the prefix
        {"", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        EXPECT_EQ(str(krvprefs::ownerFromPath(KRVString(row.path), users)), row.owner);
    }
}

// The constructor's first argument is the key; keyMatched returns 1 only for an exact,
// case-sensitive match.
TEST(ResourceRecord, KeyMatchIsCaseSensitive) {
    Resource r("name", "c", "time", "type");
    EXPECT_EQ(r.keyMatched("name"), 1);
    EXPECT_EQ(r.keyMatched("Name"), 0);
}

// ---- Owners of new level files, with users and groups from nss_wrapper ----------

namespace {

// User and group ids entered in the nss_wrapper database, and what stat must report for the new
// files.
constexpr unsigned kAliceUid = 6101, kAliceGid = 6102, kBobUid = 6201, kStaffGid = 6301;

} // namespace

// Child scenario: runs only when re-executed by the test below.
TEST(ResourceOwnerChild, WritesUserAndGroupLevels) {
    // childRoot is empty in a normal run, so this scenario runs only under runChild.
    const std::string root = prefstest::childRoot();
    if (root.empty())
        GTEST_SKIP() << "child scenario";
    // REMOTE_USER is set by runChild, here to "bob".
    krvfs::setRequestingUser(std::getenv("REMOTE_USER"));
    prefstest::Converters conv;
    // The system path is empty, so only the group and user levels are written; both files are
    // missing at first.
    ResourceGroup g("KR5250", "/usr/krovane/SysDef//KR5250/pref", "",
                    "/usr/krovane/krv/groups/staff/KR5250/pref",
                    "/usr/krovane/krv/users/alice/KR5250/pref", "bob", nullptr, conv.read,
                    conv.write);
    g.setWrittenLevels(LEVEL_ALL);
    int rc = 0;
    ASSERT_EQ(g.readResourceData(rc), CRS_NO_ERROR) << rc;
    KRVString v("1");
    g.setGroupResourceValue("a", v);
    g.setUserResourceValue("a", v);
    ASSERT_EQ(g.updateXServerFiles(rc), CRS_NO_ERROR) << rc;
}

// Builds an nss_wrapper database, re-runs this binary on the child scenario, then checks owners
// and modes of the files the child created.
TEST(ResourceOwner, NewLevelFilesBelongToTheNamedUserAndGroup) {
    zrdktest::NssDb db;
    db.addUser("alice", kAliceUid, kAliceGid);
    db.addUser("bob", kBobUid, kStaffGid);
    db.addGroup("alicegrp", kAliceGid);
    db.addGroup("staff", kStaffGid, {"bob"});
    db.write();
    zrdktest::TempDir root;
    // One slash here, but the child's "SysDef//KR5250" control path resolves to the same file.
    ASSERT_TRUE(writeUcs2File(root / "SysDef/KR5250/pref", "a: 0\n"));
    const zrdktest::ProcessResult r =
        prefstest::runChild(db, "ResourceOwnerChild.WritesUserAndGroupLevels", root.path(), "bob");
    // An empty failure text means the child scenario passed.
    ASSERT_EQ(zrdktest::childScenarioFailure(r), "");
    struct Row {
        const char* path;
        unsigned uid;
        unsigned gid;
        unsigned mode;
    } rows[] = {
        {"krv/users/alice", kAliceUid, kAliceGid, 0u},
        {"krv/users/alice/KR5250/pref", kAliceUid, kAliceGid, 0700u},
        // A group's files belong to the requesting user and the group.
        {"krv/groups/staff", kBobUid, kStaffGid, 0u},
        {"krv/groups/staff/KR5250/pref", kBobUid, kStaffGid, 0755u},
    };
    // A zero mode in a row means only ownership is checked.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        struct stat st {};
        ASSERT_EQ(stat((root / row.path).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, row.uid);
        EXPECT_EQ(st.st_gid, row.gid);
        if (row.mode != 0) {
            EXPECT_EQ(st.st_mode & 0777, row.mode);
        }
    }
    // The user file holds the value the child set.
    EXPECT_EQ(fromUcs2be(readFile(root / "krv/users/alice/KR5250/pref")), "a: 1\n");
}
