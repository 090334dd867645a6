// Preference files from raw UCS-2 bytes: with and without the byte-order mark,
// odd lengths, surrogates, NUL characters and any line structure. Where the bytes
// convert cleanly the merged values are checked against a model of the file
// format, and writing the levels back and reading them again must keep every
// value (no preference data lost).
//
// Input: a flag byte, the control and system files (backslash-terminated, see
// FuzzedDataProvider::ConsumeRandomLengthString), then the user file.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <unistd.h>
#include <vector>

#include "classlib/IString.h"
#include "containers/KRVElementList.h"
#include "fs/KRVFactory.h"
#include "prefs/Resource.h"
#include "prefs/ResourceGroup.h"
#include "support/Check.h"
#include "support/TextBytes.h"
#include "text/KRVString.h"

namespace {

using zrdktest::kstr;
using zrdktest::str;

std::string gRoot;
Converter* gRead = nullptr;
Converter* gWrite = nullptr;
const KRVString kCtl("/usr/krovane/fz/ctl.pref");
const KRVString kSys("/usr/krovane/fz/sys/sys.pref");
const KRVString kUsr("/usr/krovane/fz/usr/usr.pref");

std::string host(const KRVString& p) { return gRoot + str(p).substr(12); }

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string readFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool isWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The text the file layer yields: the first two bytes dropped unchecked, the
// rest big-endian UCS-2, converted to UTF-8. False when the bytes do not
// convert cleanly (odd length, surrogates); the model then says nothing.
bool decode(const std::string& bytes, std::string& text) {
    text.clear();
    if (bytes.size() < 2)
        return bytes.empty();
    if (bytes.size() % 2 != 0)
        return false;
    for (size_t i = 2; i < bytes.size(); i += 2) {
        unsigned u = (static_cast<unsigned char>(bytes[i]) << 8) |
                     static_cast<unsigned char>(bytes[i + 1]);
        if (u >= 0xD800 && u <= 0xDFFF)
            return false;
        if (u < 0x80) {
            text += static_cast<char>(u);
        } else if (u < 0x800) {
            text += static_cast<char>(0xC0 | (u >> 6));
            text += static_cast<char>(0x80 | (u & 0x3F));
        } else {
            text += static_cast<char>(0xE0 | (u >> 12));
            text += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (u & 0x3F));
        }
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> lines(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t len = text.size();
    while (len > 0 && isWhite(text[len - 1]))
        --len;
    size_t start = 0;
    while (start < len) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos || end > len)
            end = len;
        std::string line = text.substr(start, end - start);
        start = end + 1;
        while (!line.empty() && isWhite(line.back()))
            line.pop_back();
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        std::string name = line.substr(0, colon);
        size_t b = 0;
        while (b < name.size() && isWhite(name[b]))
            ++b;
        size_t e = name.size();
        while (e > b && isWhite(name[e - 1]))
            --e;
        name = name.substr(b, e - b);
        if (name.empty())
            continue;
        std::string value = line.substr(colon + 1);
        size_t v = 0;
        while (v < value.size() && isWhite(value[v]))
            ++v;
        out.push_back({name, value.substr(v)});
    }
    return out;
}

struct Model {
    std::vector<std::string> order;
    std::map<std::string, std::string> control, system, user;
    void add(const std::string& n) {
        for (auto& o : order)
            if (o == n)
                return;
        order.push_back(n);
    }
};

struct Snapshot {
    std::vector<std::string> names;
    std::map<std::string, std::string> system, user;
};

Snapshot snapshot(ResourceGroup& g) {
    Snapshot s;
    KRVElementCursor c(g.getResources());
    for (c.setToFirst(); c.isValid(); c.setToNext()) {
        Resource* r = static_cast<Resource*>(c.element());
        std::string n = str(r->getName());
        s.names.push_back(n);
        if (!s.system.count(n))
            s.system[n] = str(r->getSystemValue());
        if (!s.user.count(n))
            s.user[n] = str(r->getUserValue());
    }
    return s;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    unsetenv("VOPRA_I18N");
    IString::disableInternationalization();
    char tmpl[] = "/tmp/fuzz-prefs-XXXXXX";
    CHECK(mkdtemp(tmpl) != nullptr);
    gRoot = tmpl;
    setenv("KROVANE_ROOT", gRoot.c_str(), 1);
    CHECK(system(("mkdir -p " + gRoot + "/fz/sys " + gRoot + "/fz/usr").c_str()) == 0);
    gRead = KRVFactory::createConverter("UTF-8", "unicode");
    gWrite = KRVFactory::createConverter("unicode", "UTF-8");
    CHECK(gRead && gWrite);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 32 * 1024)
        return 0;
    FuzzedDataProvider in(data, size);
    uint8_t flags = in.ConsumeIntegral<uint8_t>();
    std::string ctl = in.ConsumeRandomLengthString(8192);
    std::string sys = in.ConsumeRandomLengthString(8192);
    std::string usr = in.ConsumeRemainingBytesAsString();
    // Bit 0: give every file the mark in front (else it is taken as it is).
    if (flags & 1) {
        ctl.insert(0, "\xFE\xFF");
        sys.insert(0, "\xFE\xFF");
        usr.insert(0, "\xFE\xFF");
    }
    writeFile(host(kCtl), ctl);
    writeFile(host(kSys), sys);
    // Bit 1: no user file at all (it reads as empty and is created on write).
    if (flags & 2)
        unlink(host(kUsr).c_str());
    else
        writeFile(host(kUsr), usr);

    Snapshot first;
    {
        ResourceGroup g(KRVString("KR5250"), kCtl, kSys, KRVString(), kUsr, KRVString("root"),
                        nullptr, gRead, gWrite);
        int rc = 0;
        g.setWrittenLevels(LEVEL_ALL);
        // A lossy file is its level's read error, like any other.
        if (g.readResourceData(rc) != CRS_NO_ERROR)
            return 0;
        CHECK(rc == 0);

        std::string tc, ts, tu;
        bool clean = decode(ctl, tc) && decode(sys, ts) && ((flags & 2) || decode(usr, tu));
        if (clean) {
            Model m;
            for (auto& [n, v] : lines(tc)) {
                m.add(n);
                if (!m.control.count(n))
                    m.control[n] = v;
            }
            for (auto& [n, v] : lines(ts)) {
                m.add(n);
                m.system[n] = v;
            }
            for (auto& [n, v] : lines(tu)) {
                m.add(n);
                m.user[n] = v;
            }
            for (const std::string& n : m.order) {
                KRVString k = kstr(n);
                CHECK(str(g.getControlResourceValue(k)) == m.control[n]);
                CHECK(str(g.getSystemResourceValue(k)) == m.system[n]);
                CHECK(str(g.getUserResourceValue(k)) == m.user[n]);
                std::string cur = !m.user[n].empty()     ? m.user[n]
                                  : !m.system[n].empty() ? m.system[n]
                                                         : m.control[n];
                CHECK(str(g.getCurrentResourceValue(k)) == cur);
            }
            // Distinct names in order of first appearance (control lines repeat).
            Snapshot s = snapshot(g);
            std::vector<std::string> distinct;
            for (auto& n : s.names) {
                bool seen = false;
                for (auto& d : distinct)
                    seen = seen || d == n;
                if (!seen)
                    distinct.push_back(n);
            }
            CHECK(distinct == m.order);
        }
        // Bit 2: change one value before writing back.
        if (flags & 4) {
            std::string name = "fz.name";
            std::string value = "v" + std::to_string(flags);
            KRVString v = kstr(value);
            g.setUserResourceValue(kstr(name), v);
        }
        first = snapshot(g);
        CHECK(g.updateXServerFiles(rc) == CRS_NO_ERROR);
    }
    // What was written starts with the mark and reads back to the same values.
    std::string written = readFile(host(kSys));
    CHECK(written.size() >= 2 && written[0] == '\xFE' && written[1] == '\xFF');
    CHECK(written.size() % 2 == 0);
    {
        ResourceGroup g(KRVString("KR5250"), kCtl, kSys, KRVString(), kUsr, KRVString("root"),
                        nullptr, gRead, gWrite);
        int rc = 0;
        g.setWrittenLevels(LEVEL_ALL);
        CHECK(g.readResourceData(rc) == CRS_NO_ERROR);
        Snapshot again = snapshot(g);
        for (auto& [n, v] : first.system)
            if (!v.empty() && str(g.getSystemResourceValue(kstr(n))) != v) {
                std::fprintf(stderr, "system value of [%s] was [%s], reads back [%s]\n", n.c_str(),
                             v.c_str(), str(g.getSystemResourceValue(kstr(n))).c_str());
                std::abort();
            }
        for (auto& [n, v] : first.user)
            if (!v.empty() && str(g.getUserResourceValue(kstr(n))) != v) {
                std::fprintf(stderr, "user value of [%s] was [%s], reads back [%s]\n", n.c_str(),
                             v.c_str(), str(g.getUserResourceValue(kstr(n))).c_str());
                std::abort();
            }
        g.cleanupFiles();
    }
    return 0;
}
