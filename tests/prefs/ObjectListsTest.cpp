// Users, groups and terminals with and without preference files; group database
// questions. Users and groups come from nss_wrapper in a re-executed child.
#include <algorithm>
#include <cerrno>
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "diag/KrvMessage.h"
#include "prefs/GroupInfo.h"
#include "prefs/ObjectLists.h"
#include "PrefsTestUtil.h"

using prefstest::names;
using prefstest::kstr;
using Names = std::vector<std::string>;

namespace {

// Lists built for one client and kind.
struct Built {
    // `result` is the return of setObjectLists, and `rc` is its out code; MissingDirectories
    // expects ENOENT there. The three name lists keep the order the getters return.
    int result;
    int rc;
    Names with;
    Names without;
    Names all;
};

// `err.bytesAvailable` is primed to 99 and `rc` to -1, so the test can see setObjectLists
// overwrite them. Only for USER and GROUP must the byte count come back as 0.
Built build(const char* client, const char* kind) {
    ObjectLists lists(client, kind, nullptr);
    error_code_struct err{};
    err.bytesAvailable = 99;
    Built b{};
    b.rc = -1;
    b.result = lists.setObjectLists(err, b.rc);
    KrvStringSet with, without, all;
    lists.getObjsWithPrefs(with);
    lists.getObjsNoPrefs(without);
    lists.getAllObjs(all);
    b.with = names(with);
    b.without = names(without);
    b.all = names(all);
    if (std::string(kind) == "USER" || std::string(kind) == "GROUP") {
        EXPECT_EQ(err.bytesAvailable, 0);
    }
    return b;
}

// Creates an empty file at the host path that the installation path maps to in the temporary tree.
bool touch(const prefstest::InstallTree& tree, const std::string& installPath) {
    return zrdktest::writeFile(tree.host(installPath), "");
}

// The user and group database of the child scenarios, in database order.
zrdktest::NssDb& nssDb() {
    // Built once and never freed, so the database file written here lasts for the whole process
    // and every child run uses the same one. Its order matters because the lists are compared in
    // database order. dave's primary group 7999 has no entry, and devs lists "bobby", not bob.
    static zrdktest::NssDb* db = [] {
        auto* d = new zrdktest::NssDb(); // root:0:0 comes first
        d->addUser("alice", 7101, 7100);
        d->addUser("bob", 7201, 7100);
        d->addUser("dave", 7301, 7999); // primary group without an entry
        d->addGroup("staff", 7100, {"bob", "alice"});
        d->addGroup("devs", 7200, {"bobby"});
        d->addGroup("ops", 7300, {"bob"});
        d->write();
        return d;
    }();
    return *db;
}

void expectChildPassed(const std::string& scenario, const prefstest::InstallTree& tree) {
    // The child is re-executed with this database and the tree root. An empty failure text means
    // the scenario passed.
    const zrdktest::ProcessResult r = prefstest::runChild(nssDb(), scenario, tree.root());
    EXPECT_EQ(zrdktest::childScenarioFailure(r), "") << scenario;
}

} // namespace

// ---- Child scenarios: run only when re-executed with the nss_wrapper database -----

TEST(ObjectListsChild, Users) {
    // In the parent run childRoot is empty and the scenario is skipped. It does its work only
    // inside the child started by expectChildPassed.
    if (prefstest::childRoot().empty())
        GTEST_SKIP() << "child scenario";
    struct Row {
        const char* client;
        Names with;
        Names without;
    } rows[] = {
        // bob's directory has no KR5250 file, dave has no directory at all.
        {"KR5250", {"alice"}, {"root", "bob", "dave"}},
        // VEZOR looks for "VEZor"; bob's "VEZOR" directory does not count.
        {"VEZOR", {"alice"}, {"root", "bob", "dave"}},
        {"TERMINAL", {"bob"}, {"root", "alice", "dave"}},
        {"NOSUCHCLIENT", {"root", "alice", "bob"}, {"dave"}}, // the directory itself
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.client);
        const Built b = build(row.client, "USER");
        ASSERT_EQ(b.result, CUL_NO_ERROR) << b.rc;
        EXPECT_EQ(b.with, row.with);
        EXPECT_EQ(b.without, row.without);
        // The full list is expected to be the with-list followed by the without-list.
        Names all = row.with;
        all.insert(all.end(), row.without.begin(), row.without.end());
        EXPECT_EQ(b.all, all);
    }
    // A second list object is built here only for the name questions below.
    ObjectLists lists("KR5250", "USER", nullptr);
    error_code_struct err{};
    int rc = 0;
    ASSERT_EQ(lists.setObjectLists(err, rc), CUL_NO_ERROR);
    struct Ask {
        const char* name;
        int with;
        int without;
    } asks[] = {
        {"alice", 1, 0},    {"bob", 0, 1}, {"Alice", 0, 0}, // differs only in case
        {"stranger", 0, 0},                                 // a directory, but no login name
        {"", 0, 0},
    };
    for (const Ask& a : asks) {
        SCOPED_TRACE(a.name);
        KRVString name(a.name);
        EXPECT_EQ(lists.isObjWithPrefs(name), a.with);
        EXPECT_EQ(lists.isObjNoPrefs(name), a.without);
        // A name is a system object exactly when it is in one of the two lists. "stranger" has a
        // directory but no login name, and "Alice" differs only in case, so neither counts.
        EXPECT_EQ(lists.isSystemObj(name), a.with | a.without);
    }
}

TEST(ObjectListsChild, Groups) {
    if (prefstest::childRoot().empty())
        GTEST_SKIP() << "child scenario";
    // The group of g is looked for as groups/g/g.krg.
    Built b = build("TERMINAL", "GROUP");
    ASSERT_EQ(b.result, CUL_NO_ERROR) << b.rc;
    EXPECT_EQ(b.with, (Names{"staff"}));
    EXPECT_EQ(b.without, (Names{"root", "devs", "ops"}));
    // For KR3270, ops counts through groups/ops/KR3270/pref.
    b = build("KR3270", "GROUP");
    EXPECT_EQ(b.with, (Names{"ops"}));
    ObjectLists lists("KR3270", "GROUP", nullptr);
    error_code_struct err{};
    int rc = 0;
    ASSERT_EQ(lists.setObjectLists(err, rc), CUL_NO_ERROR);
    KRVString staff("staff"), upper("STAFF");
    // Group names match in exact case only.
    EXPECT_EQ(lists.isSystemObj(staff), 1);
    EXPECT_EQ(lists.isSystemObj(upper), 0);
}

TEST(ObjectListsChild, GroupInfo) {
    if (prefstest::childRoot().empty())
        GTEST_SKIP() << "child scenario";
    GroupInfo info;
    error_code_struct err{};
    KrvStringSet all;
    EXPECT_EQ(info.getGroupList(all, err), 0);
    // The full group list follows database order and includes root.
    EXPECT_EQ(names(all), (Names{"root", "staff", "devs", "ops"}));
    struct Row {
        const char* user;
        Names groups;
        const char* primary;
    } rows[] = {
        {"bob", {"staff", "ops"}, "staff"}, // "bobby" of devs is not bob
        {"alice", {"staff"}, "staff"},
        {"dave", {}, ""},        // primary group id without an entry
        {"nobody-zrdk", {}, ""}, // not in the user database
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.user);
        // `primary` starts as "stale" and the byte count as 7, so each row proves both are
        // overwritten, even for a user missing from the database.
        KRVString user(row.user), primary("stale");
        KrvStringSet groups;
        err.bytesAvailable = 7;
        EXPECT_EQ(info.getUserGroupList(user, primary, groups, err), 0);
        EXPECT_EQ(err.bytesAvailable, 0);
        EXPECT_EQ(names(groups), row.groups);
        EXPECT_EQ(prefstest::str(primary), row.primary);
    }
    for (const auto& [name, expected] :
         std::vector<std::pair<const char*, int>>{{"ops", 1}, {"Ops", 0}, {"bob", 0}}) {
        SCOPED_TRACE(name);
        KRVString n(name);
        int found = -1;
        // `found` becomes 1 only for an exact-case group name. A user name such as bob gives 0.
        EXPECT_EQ(info.isGroup(n, found, err), 0);
        EXPECT_EQ(found, expected);
    }
}

// ---- Parent tests: build the tree, run the child -------------------------------

class ObjectListsTest : public ::testing::Test {
protected:
    // Each test gets its own installation tree.
    prefstest::InstallTree tree;
};

TEST_F(ObjectListsTest, UsersAndGroupsFromTheDatabases) {
    // The layout read by the three child scenarios. stranger gets a directory without a user, and
    // devs gets a group file under the wrong name.
    for (const char* p : {
             "/usr/krovane/krv/users/alice/KR5250/pref",
             "/usr/krovane/krv/users/alice/VEZor/pref",
             "/usr/krovane/krv/users/bob/VEZOR/pref",
             "/usr/krovane/krv/users/bob/bob.kru",
             "/usr/krovane/krv/users/root/startup.krv",
             "/usr/krovane/krv/users/stranger/KR5250/pref",
             "/usr/krovane/krv/groups/staff/staff.krg",
             "/usr/krovane/krv/groups/ops/KR3270/pref",
             "/usr/krovane/krv/groups/devs/other.krg",
         })
        ASSERT_TRUE(touch(tree, p));
    // Each scenario runs in a separate child process on the same tree.
    expectChildPassed("ObjectListsChild.Users", tree);
    expectChildPassed("ObjectListsChild.Groups", tree);
    expectChildPassed("ObjectListsChild.GroupInfo", tree);
}

TEST_F(ObjectListsTest, TerminalsFromStationConfiguration) {
    // Of these files, only ab, cd and gh should become terminals. notes.txt and ef.krt.bak do not
    // end in .krt, and a bare .krt leaves an empty name.
    for (const char* p : {"ab.krt", "cd.krt", "notes.txt", "ef.krt.bak", "gh.krt.krt", ".krt"})
        ASSERT_TRUE(touch(tree, std::string("/usr/krovane/krv/StationConfig/") + p));
    error_code_struct err{};
    // A kind other than USER or GROUP, here "anything", also lists terminals from the station
    // configuration.
    for (const char* kind : {"TERMINAL", "anything"}) {
        SCOPED_TRACE(kind);
        Built b = build("TERMINAL", kind);
        ASSERT_EQ(b.result, CUL_NO_ERROR) << b.rc;
        // The list is sorted before comparing because its order is not fixed. Every terminal found
        // has a file, so the without-list stays empty.
        std::sort(b.with.begin(), b.with.end());
        // Up to the first ".krt"; a bare ".krt" names no terminal.
        EXPECT_EQ(b.with, (Names{"ab", "cd", "gh"}));
        EXPECT_TRUE(b.without.empty());
    }
    ObjectLists lists("TERMINAL", "TERMINAL", nullptr);
    int rc = 0;
    ASSERT_EQ(lists.setObjectLists(err, rc), CUL_NO_ERROR);
    KRVString ab("ab"), upper("AB"), empty;
    EXPECT_EQ(lists.isObjWithPrefs(ab), 1);
    EXPECT_EQ(lists.isSystemObj(upper), 0);
    // Terminal names match in exact case, and an empty name never matches.
    EXPECT_EQ(lists.isSystemObj(empty), 0);
}

// The tree has no users, groups or station configuration. Users and groups fail with CUL_DIR_OPEN,
// terminals with CUL_BOOTPTAB_ACCESS, and each reports ENOENT with no objects listed.
TEST_F(ObjectListsTest, MissingDirectories) {
    struct Row {
        const char* kind;
        int result;
    } rows[] = {
        {"USER", CUL_DIR_OPEN},
        {"GROUP", CUL_DIR_OPEN},
        {"TERMINAL", CUL_BOOTPTAB_ACCESS},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        const Built b = build("KR5250", row.kind);
        EXPECT_EQ(b.result, row.result);
        EXPECT_EQ(b.rc, ENOENT);
        EXPECT_TRUE(b.all.empty());
    }
}

// Files accumulate across rows in one tree, so each row checks a path that earlier rows do not
// create.
TEST_F(ObjectListsTest, HasPrefFileByClient) {
    struct Row {
        const char* client;
        const char* kind;
        const char* name;
        const char* file; // installation path created before asking; empty: none
        int expected;
    } rows[] = {
        {"KR5250", "USER", "u", "/usr/krovane/krv/users/u/KR5250/pref", 1},
        {"KR5250", "USER", "w", "", 0},
        {"KR3270", "USER", "u", "/usr/krovane/krv/users/u/KR3270/pref", 1},
        {"VEZOR", "USER", "u", "/usr/krovane/krv/users/u/VEZor/pref", 1},
        {"VEZOR", "USER", "v", "/usr/krovane/krv/users/v/VEZOR/pref", 0}, // mixed case only
        {"ROZ", "GROUP", "g", "/usr/krovane/krv/groups/g/ROZ/pref", 1},
        {"TERMINAL", "USER", "u", "/usr/krovane/krv/users/u/u.kru", 1},
        {"TERMINAL", "GROUP", "g", "/usr/krovane/krv/groups/g/g.krg", 1},
        {"JVMAV", "GROUP", "j", "/usr/krovane/krv/groups/j/j.kru", 0}, // groups use .krg
        {"PRINTER", "USER", "p", "/usr/krovane/krv/users/p/p.kru", 1},
        {"RUN", "USER", "u", "/usr/krovane/krv/users/u/startup.krv", 1},
        {"INET", "GROUP", "g", "/usr/krovane/krv/groups/g/startup.krv", 1},
        {"USRGRP", "USER", "u", "/usr/krovane/krv/users/u/envvars.krv", 1},
        {"ZOLTA", "USER", "z", "/usr/krovane/krv/users/zZOLTA", 1}, // no separator
        {"OTHER", "USER", "o", "/usr/krovane/krv/users/o/x", 1},    // the directory itself
        {"OTHER", "USER", "none", "", 0},
        // Any kind other than USER is a group.
        {"KR5250", "TERMINAL", "g2", "/usr/krovane/krv/groups/g2/KR5250/pref", 1},
        // Names that would lead outside the object's directory never count.
        {"KR5250", "USER", "..", "/usr/krovane/krv/KR5250/pref", 0},
        {"KR5250", "USER", "a/b", "/usr/krovane/krv/users/a/b/KR5250/pref", 0},
        {"KR5250", "USER", "", "/usr/krovane/krv/users/KR5250/pref", 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.client) + " " + row.kind + " " + row.name);
        // An empty path means no file is created before the question is asked.
        if (*row.file) {
            ASSERT_TRUE(touch(tree, row.file));
        }
        // The list is always built with kind USER. The row's kind is passed to hasPrefFile, and
        // that decides whether users/ or groups/ is searched.
        ObjectLists lists(row.client, "USER", nullptr);
        EXPECT_EQ(lists.hasPrefFile(kstr(row.name), row.kind), row.expected);
    }
}
