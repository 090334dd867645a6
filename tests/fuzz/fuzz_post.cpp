// POST body reading and decoding under every kind of CONTENT_LENGTH, checked
// against a model of the decoding rules: the entries, their order and values,
// the raw data, and how much of standard input was consumed.
//
// Input: a flag byte (the CONTENT_LENGTH variant), then the body.
#include <fuzzer/FuzzedDataProvider.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "classlib/IString.h"
#include "form/CPOSTData.h"
#include "support/Check.h"
#include "support/TextBytes.h"
#include "text/KRVString.h"

namespace {

using zrdktest::kstr;
using zrdktest::str;

// Space and bytes 9 to 13 are white. This matches the trailing white the read model trims.
bool isWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Letters are folded to upper case, and A to F give 10 to 15. Any other byte gives its code minus
// 48, so digits give 0 to 9 and bytes below '0' give negative values.
int hexValue(char c) {
    if (c >= 'a' && c <= 'z')
        c = static_cast<char>(c - 'a' + 'A');
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return static_cast<unsigned char>(c) - 48;
}

// A '%' followed by at least two bytes always consumes three bytes. The pair is combined as
// 16*high+low, so "%41" gives 65. A negative sum, as for "%-1" (16*-3+1 = -47), drops the escape.
// A '%' with fewer than two bytes after it is copied literally.
std::string decodeEscapes(const std::string& v) {
    std::string out;
    for (size_t i = 0; i < v.size();) {
        if (v[i] == '%' && v.size() - i >= 3) {
            int n = 16 * hexValue(v[i + 1]) + hexValue(v[i + 2]);
            if (n >= 0) {
                KRVString digits(static_cast<long>(n));
                out += str(digits.d2c());
            }
            i += 3;
        } else {
            out += v[i++];
        }
    }
    return out;
}

struct Entry {
    std::string name, value;
};

// The appended '&' ends every pair, the last one included, so find always succeeds. Empty pairs
// from "&&" are skipped. Names only get '+' turned into a space, while values also get escapes
// decoded. A pair with no '=' or nothing after it has an empty value.
std::vector<Entry> decodeModel(const std::string& body) {
    std::vector<Entry> entries;
    size_t pos = 0;
    std::string work = body + "&";
    while (pos < work.size()) {
        size_t amp = work.find('&', pos);
        std::string pair = work.substr(pos, amp - pos);
        pos = amp + 1;
        if (pair.empty())
            continue;
        size_t eq = pair.find('=');
        std::string name = pair.substr(0, eq);
        for (char& c : name)
            if (c == '+')
                c = ' ';
        std::string value;
        if (eq != std::string::npos && eq + 1 < pair.size()) {
            value = pair.substr(eq + 1);
            for (char& c : value)
                if (c == '+')
                    c = ' ';
            value = decodeEscapes(value);
        }
        // A repeated name keeps its first position and joins its values with commas. Example:
        // "a=1&b&a=2" gives a = "1,2", then b = "".
        bool found = false;
        for (Entry& e : entries)
            if (e.name == name) {
                e.value += "," + value;
                found = true;
                break;
            }
        if (!found)
            entries.push_back({name, value});
    }
    return entries;
}

// When flags % 4 is 3, (flags / 4) % 12 picks one of these: unset, empty, negative, non-numeric,
// oversized, leading space, trailing letters or signed.
const char* const kLengths[] = {nullptr, "", "-1", "abc", "4294967296", "18446744073709551617",
                                "1048577", "0", " 7", "12abc", "+5", "-0"};

} // namespace

// Settings shared by every run: VOPRA_I18N removed, the class library's internationalisation off,
// and REQUEST_METHOD set to POST.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    unsetenv("VOPRA_I18N");
    IString::disableInternationalization();
    setenv("REQUEST_METHOD", "POST", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024)
        return 0;
    FuzzedDataProvider in(data, size);
    uint8_t flags = in.ConsumeIntegral<uint8_t>();
    uint8_t delta = in.ConsumeIntegral<uint8_t>();
    std::string body = in.ConsumeRemainingBytesAsString();

    // CONTENT_LENGTH: exact, shorter, longer, or one of the odd texts.
    std::string lengthText;
    bool unset = false;
    // Example with a 10-byte body and delta 3: case 1 gives "7" and case 2 gives "13". Case 1
    // clamps at "0" when delta exceeds the size.
    switch (flags % 4) {
    case 0:
        lengthText = std::to_string(body.size());
        break;
    case 1:
        lengthText = std::to_string(body.size() > delta ? body.size() - delta : 0);
        break;
    case 2:
        lengthText = std::to_string(body.size() + delta);
        break;
    default: {
        const char* t = kLengths[(flags / 4) % (sizeof kLengths / sizeof kLengths[0])];
        if (t == nullptr)
            unset = true;
        else
            lengthText = t;
        break;
    }
    }
    if (unset)
        unsetenv("CONTENT_LENGTH");
    else
        setenv("CONTENT_LENGTH", lengthText.c_str(), 1);

    // Model of the read: at most n characters, up to the first newline.
    long n = std::strtol(unset ? "" : lengthText.c_str(), nullptr, 10);
    int wantRc = 0;
    std::string taken;
    size_t consumed = 0;
    // Under strtol an unset variable, "abc" and "-0" give 0, " 7" gives 7 and "12abc" gives 12. A
    // negative length expects EINVAL, and one above KRV_POST_MAX_LENGTH expects E2BIG with nothing
    // read.
    if (n < 0)
        wantRc = EINVAL;
    else if (n > KRV_POST_MAX_LENGTH)
        wantRc = E2BIG;
    else {
        taken = body.substr(0, static_cast<size_t>(n));
        size_t nl = taken.find('\n');
        if (nl != std::string::npos)
            taken.resize(nl);
        // consumed is counted before the trim and excludes the newline. Example: body "a=1 \nb"
        // with n 10 gives taken "a=1", consumed 4, and 2 bytes left.
        consumed = taken.size();
        size_t e = taken.size();
        while (e > 0 && taken[e - 1] == '\n')
            --e;
        while (e > 0 && isWhite(taken[e - 1]))
            --e;
        taken.resize(e);
    }

    std::istringstream stream(body);
    // The stream state is cleared because an earlier run may have left std::cin at end of file.
    std::streambuf* old = std::cin.rdbuf(stream.rdbuf());
    std::cin.clear();
    {
        // The form lives in this block so it is destroyed before std::cin gets its old buffer
        // back.
        CPOSTData form;
        int rc = form.GetPOSTData();
        CHECK(form.PostDataReceived() == 1);
        CHECK(rc == wantRc);
        // Never more than the body allows, never past the first newline.
        std::streamoff left = stream.rdbuf()->in_avail();
        // in_avail counts the string buffer's unread bytes.
        CHECK(static_cast<size_t>(left) == body.size() - consumed);
        // Bodies naming KRV_TAG_LOCALE only get the return code and consumption checks, since the
        // form may change the locale while handling them.
        bool locale = body.find("KRV_TAG_LOCALE") != std::string::npos;
        if (rc != 0 || taken.empty()) {
            CHECK(form.NumberOfEntries() == 0);
        } else if (!locale) {
            // The expected dumps number elements from 1, in the model's order of first appearance.
            CHECK(str(form.DumpRawData()) ==
                  "Raw input data received via post is:<br>\n" + taken + "<br>\n<br>\n");
            std::vector<Entry> model = decodeModel(taken);
            CHECK(form.NumberOfEntries() == static_cast<int>(model.size()));
            std::string dump;
            for (size_t i = 0; i < model.size(); ++i) {
                dump += "Element " + std::to_string(i + 1) + "<br>\nName = " + model[i].name +
                        "<br>\nvalue = " + model[i].value + "<br>\n<br>\n";
                CHECK(str(form.ValueOf(kstr(model[i].name))) == model[i].value);
            }
            CHECK(str(form.DumpNameValues()) == dump);
        }
    }
    std::cin.rdbuf(old);
    std::cin.clear();
    // The form may have switched the locale and the string mode.
    std::setlocale(LC_ALL, "C");
    IString::disableInternationalization();
    return 0;
}
