// User and binary log files: opening, size limit with generation shift, the binary
// record with its fixed header, and unique file names for binary records.
#include "psa/psaInternal.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isStdName(const char* name) {
    return std::strcmp(name, "stdout") == 0 || std::strcmp(name, "stderr") == 0;
}

FILE* stdStream(psaHandle* h, const char* name) {
    // Every name other than "stdout" maps to the error stream; callers pass only the two standard
    // names.
    return std::strcmp(name, "stdout") == 0 ? h->out : h->err;
}

// Old generations are named base + ".NNN"; the base ends before the first '.' of the file's
// own name (a '.' in a directory name does not count).
void generationBase(const char* name, char* base, size_t size) {
    // Example: "dir.d/app.log" gives the base "dir.d/app", whose generations are "dir.d/app.001"
    // and so on.
    snprintf(base, size, "%s", name);
    char* slash = std::strrchr(base, '/');
    char* dot = std::strchr(slash ? slash + 1 : base, '.');
    if (dot)
        *dot = '\0';
}

void generationName(const char* base, int k, char* out, size_t size) {
    snprintf(out, size, "%s.%03d", base, k);
}

// Generations left by earlier processes count, so the shift never overwrites one.
int existingGenerations(const char* name) {
    char base[PSA_FILE_NAME_MAX + 1];
    char gen[PSA_FILE_NAME_MAX + 16];
    generationBase(name, base, sizeof base);
    int k = 0;
    // Counts the consecutive generations starting at .001. The first gap ends the count, so a lone
    // .005 is not counted. The count never exceeds 999.
    while (k < 999) {
        generationName(base, k + 1, gen, sizeof gen);
        if (access(gen, F_OK) != 0)
            break;
        ++k;
    }
    return k;
}

void shiftGenerations(_psaLogFile& f) {
    char base[PSA_FILE_NAME_MAX + 1];
    char from[PSA_FILE_NAME_MAX + 16];
    char to[PSA_FILE_NAME_MAX + 16];
    generationBase(f.name, base, sizeof base);
    if (f.generations > 0) {
        // Example with generations 3 and generationCount 3: .003 is deleted and the count becomes
        // 2. Then .002 becomes .003, .001 becomes .002, the live file becomes .001, and the count
        // is back to 3. A limit of 0 deletes nothing.
        while (f.generationCount >= f.generations) {
            generationName(base, f.generationCount, from, sizeof from);
            unlink(from);
            --f.generationCount;
        }
    }
    for (int k = f.generationCount; k >= 1; --k) {
        generationName(base, k, from, sizeof from);
        generationName(base, k + 1, to, sizeof to);
        rename(from, to);
    }
    generationName(base, 1, to, sizeof to);
    rename(f.name, to);
    ++f.generationCount;
    // A kept-open stream still points at the renamed file, so it is reopened on the new, empty
    // file. If that fails, the file counts as closed.
    if (f.stream) {
        fclose(f.stream);
        f.stream = fopen(f.name, "ab");
        if (!f.stream)
            f.open = false;
    }
}

void writePieces(FILE* fp, const _psaPiece* pieces, int count) {
    for (int i = 0; i < count; ++i)
        if (pieces[i].length)
            fwrite(pieces[i].data, 1, pieces[i].length, fp);
    fflush(fp);
}

void processName(char* out, size_t size) {
    // The field is zeroed first, so a missing process name leaves zero bytes in the header.
    std::memset(out, 0, size);
    FILE* fp = fopen("/proc/self/comm", "r");
    if (!fp)
        return;
    if (!fgets(out, static_cast<int>(size), fp))
        out[0] = '\0';
    fclose(fp);
    size_t n = std::strlen(out);
    if (n && out[n - 1] == '\n')
        out[n - 1] = '\0';
}

void putU32(unsigned char* at, uint32_t v) {
    // The value is stored in host byte order.
    std::memcpy(at, &v, 4);
}

const char kSeparator[PSA_BIN_SEPARATOR_LEN] = "PSAPSAPSAPSA";
// Length of what _psaUniqueFile appends to the prefix: "%.5s.%.3s" of the time.
constexpr size_t kUniqueSuffixLength = 9;

} // namespace

void _psaOpenLogFile(_psaLogFile& f) {
    // The file is opened in append mode only to create or check it. A configured file that cannot
    // be opened stays closed, and later writes skip it.
    f.open = false;
    f.stream = nullptr;
    if (!f.name[0])
        return;
    if (isStdName(f.name)) {
        f.open = true;
        return;
    }
    FILE* fp = fopen(f.name, "ab");
    if (!fp)
        return;
    f.open = true;
    // Generations left by earlier processes are counted, so a later shift continues after them.
    f.generationCount = existingGenerations(f.name);
    if (f.keepOpen)
        f.stream = fp;
    else
        fclose(fp);
}

void _psaCloseLogFile(_psaLogFile& f) {
    if (f.stream)
        fclose(f.stream);
    f.stream = nullptr;
    f.open = false;
}

void _psaWriteLogFile(psaHandle* h, _psaLogFile& f, const _psaPiece* pieces, int count) {
    if (!f.open)
        return;
    if (isStdName(f.name)) {
        // The standard names write to the handle's current streams, so a PSA_CTL_STDOUT or
        // PSA_CTL_STDERR redirection applies here too.
        FILE* fp = stdStream(h, f.name);
        if (fp)
            writePieces(fp, pieces, count);
        return;
    }
    struct stat st {};
    if (stat(f.name, &st) != 0)
        return; // removed since set-up: not recreated
    // A size of 0 means no limit. Otherwise a record larger than the whole limit is dropped, and a
    // record that would push the file past the limit first shifts the generations.
    if (f.sizeKB > 0) {
        size_t total = 0;
        for (int i = 0; i < count; ++i)
            total += pieces[i].length;
        uint64_t limit = static_cast<uint64_t>(f.sizeKB) * 1024u;
        if (total > limit)
            return;
        if (static_cast<uint64_t>(st.st_size) + total > limit)
            shiftGenerations(f);
        // The shift may have closed the file when its kept-open stream could not be reopened.
        if (!f.open)
            return;
    }
    if (f.stream) {
        writePieces(f.stream, pieces, count);
        return;
    }
    FILE* fp = fopen(f.name, "ab");
    if (!fp)
        return;
    writePieces(fp, pieces, count);
    fclose(fp);
}

int _psaUniqueFile(const char* prefixPath, char* name, size_t size) {
    time_t now = time(nullptr);
    // Tries up to 300 successive seconds' numbers, starting at the current time.
    for (int attempt = 0; attempt < 300; ++attempt) {
        char digits[32];
        int n = snprintf(digits, sizeof digits, "%lld", static_cast<long long>(now) + attempt);
        if (n < 8)
            continue;
        const char* last8 = digits + n - 8;
        // Example: time 123456789 gives digits "123456789", last8 "23456789", and the name prefix
        // + "23456.789".
        int len = snprintf(name, size, "%s%.5s.%.3s", prefixPath, last8, last8 + 5);
        // A name that would be cut fails at once instead of creating a file elsewhere.
        if (len < 0 || static_cast<size_t>(len) >= size)
            return -1;
        // O_EXCL: another process taking the same name makes us try the next one.
        int fd = open(name, O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd >= 0) {
            close(fd);
            return 0;
        }
        // Only a name that is already taken leads to the next attempt; any other error fails.
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

int _psaWriteBinaryRecord(psaHandle* h, const char* text, size_t textLength,
                          const psaBinaryData* data, psaNameOut* nameOut) {
    unsigned char header[PSA_BIN_HEADER] = {};
    // Each item counts with its separator. An item with null data counts as zero bytes but still
    // gets a separator.
    size_t total = PSA_BIN_HEADER + textLength;
    int items = data && data->items && data->count > 0 ? data->count : 0;
    for (int i = 0; i < items; ++i) {
        int len = data->items[i].data ? data->items[i].length : 0;
        total += (len > 0 ? static_cast<size_t>(len) : 0) + PSA_BIN_SEPARATOR_LEN;
    }
    // Header layout: total length, header length and text length at offsets 0, 4 and 8; the stamp
    // at 12; the process id at 32; the process name at 36; then the version tag.
    putU32(header + 0, static_cast<uint32_t>(total));
    putU32(header + 4, PSA_BIN_HEADER);
    putU32(header + 8, static_cast<uint32_t>(textLength));
    time_t now = time(nullptr);
    struct tm tmv {};
    localtime_r(&now, &tmv);
    char stamp[64];
    snprintf(stamp, sizeof stamp, "%04d/%02d/%02d %02d:%02d:%02d", tmv.tm_year + 1900,
             tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour, tmv.tm_min, tmv.tm_sec);
    // The 19 stamp characters are copied without a terminator. The header is zero-filled, so the
    // next byte is 0.
    std::memcpy(header + 12, stamp, std::min<size_t>(std::strlen(stamp), 19));
    putU32(header + 32, static_cast<uint32_t>(getpid()));
    processName(reinterpret_cast<char*>(header + 36), PSA_FILE_NAME_MAX);
    snprintf(reinterpret_cast<char*>(header + 36 + PSA_FILE_NAME_MAX),
             PSA_BIN_HEADER - 36 - PSA_FILE_NAME_MAX, "%s %s", "PSA", "V1.1");

    // Header, text, then each item and its separator.
    _psaPiece stackPieces[66];
    int pieceCount = 2 + 2 * items;
    // Up to 32 items fit the 66 stack pieces; larger records take heap pieces, which are freed
    // before return.
    _psaPiece* pieces = pieceCount <= 66 ? stackPieces : new (std::nothrow) _psaPiece[pieceCount];
    if (!pieces)
        return PSA_ERR_NOMEM;
    int rc = PSA_OK;
    pieces[0] = {header, sizeof header};
    pieces[1] = {text, textLength};
    for (int i = 0; i < items; ++i) {
        int len = data->items[i].data ? data->items[i].length : 0;
        pieces[2 + 2 * i] = {data->items[i].data, len > 0 ? static_cast<size_t>(len) : 0};
        pieces[3 + 2 * i] = {kSeparator, sizeof kSeparator};
    }
    switch (h->binaryMode) {
    case PSA_BIN_OWN_FILE:
        _psaWriteLogFile(h, h->binaryLog, pieces, pieceCount);
        break;
    case PSA_BIN_USER_LOG:
        _psaWriteLogFile(h, h->userLog, pieces, pieceCount);
        break;
    case PSA_BIN_UNIQUE_FILE: {
        char name[PSA_FILE_NAME_MAX + 16];
        // The caller must get the whole name: one that does not fit makes no file.
        const size_t needed = std::strlen(h->binaryPrefix) + kUniqueSuffixLength + 1;
        // An empty prefix (cut at set-up) fails. So does a caller buffer too small for the whole
        // name, and in both cases the check runs before any file is created.
        if (h->binaryPrefix[0] == '\0' || (nameOut && nameOut->buffer && nameOut->size < needed)) {
            rc = PSA_ERR_FAILED;
        } else if (_psaUniqueFile(h->binaryPrefix, name, sizeof name) != 0) {
            rc = PSA_ERR_FAILED;
        } else if (FILE* fp = fopen(name, "ab")) {
            writePieces(fp, pieces, pieceCount);
            fclose(fp);
            if (nameOut && nameOut->buffer && nameOut->size)
                std::memcpy(nameOut->buffer, name, std::strlen(name) + 1);
        } else {
            rc = PSA_ERR_FAILED;
        }
        break;
    }
    default:
        // No binary log is configured: nothing is written, and PSA_OK is returned.
        break;
    }
    if (pieces != stackPieces)
        delete[] pieces;
    return rc;
}
