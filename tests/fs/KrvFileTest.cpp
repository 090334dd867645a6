// File front and factory: UCS-2 byte-order mark and byte order on disk, sizes and
// positions after the mark, conversion results, name handling, discard on release.
#include <cerrno>
#include <cstdlib>
#include <gtest/gtest.h>

#include "fs/KRVFactory.h"
#include "fs/KrvFile.h"
#include "fs/KrvUcs2File.h"
#include "FsTestUtil.h"
#include "text/Converter.h"
#include "text/KrvConversionException.h"

using fstest::str;
using fstest::entries;
using fstest::kstr;
using zrdktest::readFile;
using zrdktest::TempDir;
using zrdktest::writeFile;

namespace {

// UCS-2 in host order (this host is little-endian), as text lies in memory.
std::string hostUcs2(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    return out;
}

int openRW(KrvFile* f, int& rc) {
    return f->openFile(READWRITE, rc, YES, YES, RWXACCESS, RXACCESS, RXACCESS, KRVString(),
                       NO_OWNER);
}
int openRO(KrvFile* f, int& rc) {
    return f->openFile(READONLY, rc, NO, NO, NOACCESS, NOACCESS, NOACCESS, KRVString(), NO_OWNER);
}

class FileTest : public ::testing::Test {
protected:
    std::string path(const std::string& rel) const { return dir / rel; }
    TempDir dir;
};

} // namespace

// Writes through an application-preference file and reads back, checking the bytes on disk at each
// step: a big-endian UCS-2 file led by the mark FE FF.
TEST_F(FileTest, Ucs2RoundTripWritesMarkAndBigEndianText) {
    KrvFilePtr f = KRVFactory::makeApplPrefFile(kstr(path("users/u1/app.pref")), nullptr);
    int rc = -1, n = -1;
    ASSERT_EQ(openRW(f.get(), rc), 1) << rc;
    KRVString content("junk");
    // Reading a file that does not exist yet succeeds with empty content and a count of zero. The
    // "junk" start value shows the output is cleared, not left as it was.
    ASSERT_EQ(f->readAllFile(content, n, rc), 1);
    EXPECT_EQ(content.length(), 0u);
    EXPECT_EQ(n, 0);

    KRVString a = kstr(hostUcs2("A"));
    // writeFile swaps the host-order text to big-endian inside the caller's own string, as the
    // next check shows.
    ASSERT_EQ(f->writeFile(a, n, rc), 1);
    EXPECT_EQ(str(a), std::string("\0A", 2)); // swapped in place
    KRVString raw;
    // returnTempFileContents gives the bytes of the pending new file: the mark FE FF, then 00 41
    // for "A".
    ASSERT_EQ(f->returnTempFileContents(raw, n, rc), 1);
    EXPECT_EQ(str(raw), std::string("\xFE\xFF\0A", 4));
    ASSERT_EQ(f->closeFile(rc), 1);
    // Only closeFile commits, so the bytes appear under the real name only from here on.
    EXPECT_EQ(readFile(path("users/u1/app.pref")), std::string("\xFE\xFF\0A", 4));

    // The same object can be reopened after close. The read-only read strips the mark and swaps
    // the text back to host order.
    ASSERT_EQ(openRO(f.get(), rc), 1);
    ASSERT_EQ(f->readAllFile(content, n, rc), 1);
    EXPECT_EQ(str(content), hostUcs2("A"));
    EXPECT_EQ(f->closeFile(rc), 1);
}

TEST_F(FileTest, Ucs2WithConvertersRoundTripsLocaleText) {
    ConverterPtr toFile = KRVFactory::makeConverter("unicode", "ISO8859-1");
    ConverterPtr fromFile = KRVFactory::makeConverter("ISO8859-1", "unicode");
    KrvFilePtr f = KRVFactory::makeUcs2File(kstr(path("conv.pref")), nullptr);
    f->setConverters(fromFile.get(), toFile.get());
    int rc = 0, n = 0;
    ASSERT_EQ(openRW(f.get(), rc), 1);
    KRVString line("key=H\xE9");
    ASSERT_EQ(f->writeFile(line, n, rc), 1);
    ASSERT_EQ(f->closeFile(rc), 1);
    EXPECT_EQ(readFile(path("conv.pref")), zrdktest::ucs2be("key=H\xC3\xA9"));

    ASSERT_EQ(openRO(f.get(), rc), 1);
    KRVString back;
    ASSERT_EQ(f->readAllFile(back, n, rc), 1);
    EXPECT_EQ(str(back), "key=H\xE9");
    // Positions count from after the mark, in bytes of the file's content.
    ASSERT_EQ(f->setPosition(8, rc), 1);
    ASSERT_EQ(f->readFile(back, 4, n, rc), 1);
    EXPECT_EQ(str(back), "H\xE9");
    f->closeFile(rc);
}

TEST_F(FileTest, Ucs2ReadWriteKeepsOldContentReadableAndClearRewritesMark) {
    ASSERT_TRUE(zrdktest::writeUcs2File(path("p"), "old"));
    KrvFilePtr f = KRVFactory::makeUcs2File(kstr(path("p")), nullptr);
    int rc = 0, n = 0;
    ASSERT_EQ(openRW(f.get(), rc), 1);
    KRVString old;
    // In read-write mode reads come from the old file while writes go to the pending new one, so
    // the old text stays readable here.
    ASSERT_EQ(f->readAllFile(old, n, rc), 1);
    EXPECT_EQ(str(old), hostUcs2("old"));
    KRVString t = kstr(hostUcs2("dropped"));
    ASSERT_EQ(f->writeFile(t, n, rc), 1);
    // clearFile empties the pending file and writes the mark again. "dropped" never reaches disk,
    // and the committed file is the mark followed by "new".
    ASSERT_EQ(f->clearFile(rc), 1);
    t = kstr(hostUcs2("new"));
    ASSERT_EQ(f->writeFile(t, n, rc), 1);
    ASSERT_EQ(f->closeFile(rc), 1);
    EXPECT_EQ(readFile(path("p")), zrdktest::ucs2be("new"));
}

TEST_F(FileTest, Ucs2SizeExcludesTheMark) {
    struct Row {
        // fileBytes is the length written to disk; size is what getFileSize must report for it.
        int fileBytes, size;
    } rows[] = {{10, 8}, {2, 0}, {1, 1}}; // a 1-byte file cannot hold the mark
    for (const Row& row : rows) {
        SCOPED_TRACE(row.fileBytes);
        // The content is all 'x', so the first two bytes are no real mark. Two bytes are still
        // taken off whenever the file holds at least two, for example 10 on disk gives 8.
        ASSERT_TRUE(writeFile(path("s"), std::string(static_cast<size_t>(row.fileBytes), 'x')));
        KrvFilePtr f = KRVFactory::makeUcs2File(kstr(path("s")), nullptr);
        int size = -1, rc = -1;
        // getFileSize works from the name alone; no open is needed.
        ASSERT_EQ(f->getFileSize(size, rc), 1);
        EXPECT_EQ(size, row.size);
    }
}

TEST_F(FileTest, TrailingSeparatorIsDropped) {
    struct Row {
        std::string given, used;
    } rows[] = {
        {path("d/"), path("d")},
        {path("d\\"), path("d")},
        {"/", "/"},                // the root keeps its only character
        {path("d//"), path("d/")}, // only one character goes
    };
    // getFileName is checked straight after the factory call, so the trimming happens when the
    // object is made.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.given);
        KrvFilePtr f = KRVFactory::makeSimpleFile(kstr(row.given), nullptr);
        EXPECT_EQ(str(f->getFileName()), row.used);
    }
    // With the directory present, the name given with a trailing slash still answers isDirectory.
    ASSERT_EQ(mkdir(path("d").c_str(), 0755), 0);
    KrvFilePtr d = KRVFactory::makeSimpleFile(kstr(path("d/")), nullptr);
    int rc = 0;
    EXPECT_EQ(d->isDirectory(rc), 1);
}

TEST_F(FileTest, InstallationPathsFollowKrovaneRoot) {
    ASSERT_TRUE(writeFile(path("traceOn"), ""));
    // The name under /usr/krovane is mapped when the file object is made. Unsetting KROVANE_ROOT
    // afterwards therefore does not change it.
    ASSERT_EQ(setenv("KROVANE_ROOT", dir.path().c_str(), 1), 0);
    KrvFilePtr f = KRVFactory::makeSimpleFile(KRVString("/usr/krovane/traceOn"), nullptr);
    unsetenv("KROVANE_ROOT");
    int rc = -1;
    EXPECT_EQ(f->fileExist(rc), 1);
    EXPECT_EQ(str(f->getFileName()), path("traceOn"));
}

TEST_F(FileTest, ReleaseWithoutCommitDiscardsWrites) {
    ASSERT_TRUE(zrdktest::writeUcs2File(path("p"), "old"));
    {
        // The object is released at the closing brace without closeFile. The checks afterwards
        // expect the old text and no leftover pending file in the directory.
        KrvFilePtr f = KRVFactory::makeApplPrefFile(kstr(path("p")), nullptr);
        int rc = 0, n = 0;
        ASSERT_EQ(openRW(f.get(), rc), 1);
        KRVString t = kstr(hostUcs2("new"));
        ASSERT_EQ(f->writeFile(t, n, rc), 1);
    }
    EXPECT_EQ(readFile(path("p")), zrdktest::ucs2be("old"));
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"p"});
}

TEST_F(FileTest, SimpleFileReadsBytesAndMissingFileReadsEmpty) {
    ASSERT_TRUE(writeFile(path("plain"), "abc\ndef"));
    KrvFilePtr f = KRVFactory::makeSimpleFile(kstr(path("plain")), nullptr);
    int rc = 0, n = 0;
    ASSERT_EQ(openRO(f.get(), rc), 1);
    KRVString t;
    ASSERT_EQ(f->readAllFile(t, n, rc), 1);
    EXPECT_EQ(str(t), "abc\ndef");
    EXPECT_EQ(n, 7);
    f->closeFile(rc);

    // A missing file read without any open still returns 1 and empties the output.
    KrvFilePtr m = KRVFactory::makeSimpleFile(kstr(path("none")), nullptr);
    t = KRVString("junk");
    EXPECT_EQ(m->readAllFile(t, n, rc), 1);
    EXPECT_EQ(t.length(), 0u);
}

TEST_F(FileTest, OtherAccessModesFailForUcs2) {
    KrvFilePtr f = KRVFactory::makeUcs2File(kstr(path("x")), nullptr);
    int rc = 0;
    // NOACCESS with create set must fail, and the empty directory shows that nothing was created
    // on the way.
    EXPECT_EQ(
        f->openFile(NOACCESS, rc, YES, NO, RWACCESS, NOACCESS, NOACCESS, KRVString(), NO_OWNER), 0);
    EXPECT_TRUE(entries(dir.path()).empty());
}

TEST_F(FileTest, LossyReadConversionThrowsNamingTheFile) {
    // U+3042 has no ISO 8859-1 form: converted with a substitution.
    ASSERT_TRUE(writeFile(path("jp"), std::string("\xFE\xFF\x30\x42", 4)));
    ConverterPtr fromFile = KRVFactory::makeConverter("ISO8859-1", "unicode");
    KrvFilePtr f = KRVFactory::makeUcs2File(kstr(path("jp")), nullptr);
    f->setConverters(fromFile.get(), nullptr);
    int rc = 0, n = 0;
    ASSERT_EQ(openRO(f.get(), rc), 1);
    KRVString t;
    // readAllFile must throw. The exception carries the file's name as the object holds it, which
    // getConvFile returns.
    try {
        f->readAllFile(t, n, rc);
        ADD_FAILURE() << "no KrvConversionException";
    } catch (const KrvConversionException& e) {
        EXPECT_EQ(str(e.getConvFile()), path("jp"));
    }
}

TEST_F(FileTest, FailedConversionsReturnFalse) {
    // An odd number of content bytes leaves input over: the read fails.
    ASSERT_TRUE(writeFile(path("odd"), std::string("\xFE\xFF\0A\0", 5)));
    ConverterPtr fromFile = KRVFactory::makeConverter("ISO8859-1", "unicode");
    KrvFilePtr r = KRVFactory::makeUcs2File(kstr(path("odd")), nullptr);
    r->setConverters(fromFile.get(), nullptr);
    int rc = 0, n = 0;
    ASSERT_EQ(openRO(r.get(), rc), 1);
    KRVString t;
    // This failure shows as a 0 return with a nonzero rc, not as an exception.
    EXPECT_EQ(r->readAllFile(t, n, rc), 0);
    EXPECT_NE(rc, 0);

    // An incomplete EUC-JP character cannot be written: nothing reaches the file.
    ConverterPtr toFile = KRVFactory::makeConverter("unicode", "PXA-932");
    KrvFilePtr w = KRVFactory::makeUcs2File(kstr(path("w")), nullptr);
    w->setConverters(nullptr, toFile.get());
    ASSERT_EQ(openRW(w.get(), rc), 1);
    KRVString bad("ok\xA4");
    EXPECT_EQ(w->writeFile(bad, n, rc), 0);
    KRVString raw;
    // After the failed write the pending file holds only the mark FE FF, so no part of "ok" was
    // written either.
    ASSERT_EQ(w->returnTempFileContents(raw, n, rc), 1);
    EXPECT_EQ(str(raw), "\xFE\xFF");
}

TEST(FileSwap, SwapBytesExchangesWholePairsOnly) {
    struct Row {
        std::string in, out;
    } rows[] = {{"", ""},
                {"a", "a"},
                {"ab", "ba"},
                {"abc", "bac"},
                {"abcd", "badc"},
                // whole words of eight, then the pairs after them
                {"0123456789abcdefghi", "1032547698badcfehgi"}};
    for (const Row& row : rows) {
        KRVString t = kstr(row.in);
        // swapBytes works in place, and an odd last byte stays where it is. In the 19-byte row,
        // the first 16 bytes are swapped as two words of eight, then "gh" becomes "hg", and "i" is
        // left alone.
        KrvUcs2File::swapBytes(t);
        EXPECT_EQ(str(t), row.out) << row.in;
    }
}
