// Tests of the verification functions against a real user database (the
// test machine's) and station directory under a temporary installation root.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "cgi/KRVerify.h"
#include "support/TestSupport.h"
#include "support/TextBytes.h"

namespace {

using zrdktest::str;

// The fixture points KROVANE_ROOT at a temporary directory and creates an empty krv/users
// directory. It sets bytesProvided to the struct size so the verify functions can report into err.
class VerifyFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("KROVANE_ROOT", dir.path().c_str(), 1);
        zrdktest::makeDirs(dir / "krv/users");
        err.bytesProvided = sizeof(err);
    }
    void TearDown() override { unsetenv("KROVANE_ROOT"); }
    zrdktest::TempDir dir;
    error_code_struct err{};
};

// isSafeObjectName returns 1 or 0. It rejects the empty name, exactly "." or "..", any name with a
// slash, and an embedded NUL. "..." is accepted.
TEST(VerifyNames, SafeObjectNames) {
    EXPECT_EQ(isSafeObjectName(KRVString("anna")), 1);
    EXPECT_EQ(isSafeObjectName(KRVString("a.b")), 1);
    EXPECT_EQ(isSafeObjectName(KRVString("...")), 1);
    for (const char* bad : {"", ".", "..", "a/b", "/", "../x"})
        EXPECT_EQ(isSafeObjectName(KRVString(bad)), 0) << bad;
    EXPECT_EQ(isSafeObjectName(KRVString("a\0b", 3)), 0);
}

// "root" is found in the machine's user database, giving 1 with rc 0. A name that differs in case,
// or "..", gives 0 but still rc 0, and bytesAvailable 0 shows nothing was reported in err.
TEST_F(VerifyFunctions, Users) {
    int rc = -1;
    KRVString root("root");
    EXPECT_EQ(verifyUser(root, nullptr, err, rc), 1);
    EXPECT_EQ(rc, 0);
    KRVString upper("ROOT"); // exact comparison
    EXPECT_EQ(verifyUser(upper, nullptr, err, rc), 0);
    EXPECT_EQ(rc, 0);
    KRVString climb("..");
    EXPECT_EQ(verifyUser(climb, nullptr, err, rc), 0);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(err.bytesAvailable, 0);
}

// With the users directory gone, the lookup fails with rc set to ENOENT rather than just returning
// 0.
TEST_F(VerifyFunctions, UsersDirectoryMissing) {
    zrdktest::removeTree(dir / "krv/users");
    int rc = 0;
    KRVString root("root");
    EXPECT_EQ(verifyUser(root, nullptr, err, rc), 0);
    EXPECT_EQ(rc, ENOENT);
}

// The station file is AbC1.krt. Names match it regardless of case, and stored receives the
// spelling on disk without the extension. When nothing matches, stored is emptied; giving the
// extension also finds nothing.
TEST_F(VerifyFunctions, Terminals) {
    ASSERT_TRUE(zrdktest::writeFile(dir / "krv/StationConfig/AbC1.krt", "t"));
    struct Row {
        const char* name;
        int found;
        const char* stored;
    } rows[] = {{"abc1", 1, "AbC1"}, {"ABC1", 1, "AbC1"}, {"abc", 0, ""}, {"AbC1.krt", 0, ""}};
    for (const Row& row : rows) {
        KRVString name(row.name);
        KRVString stored("junk");
        int rc = -1;
        EXPECT_EQ(verifyTerm(name, nullptr, stored, rc), row.found) << row.name;
        EXPECT_EQ(str(stored), row.stored) << row.name;
    }
    EXPECT_EQ(dspTermBrowse(), 1);
}

} // namespace
