// The save request's fields: a form body decoded as the save program decodes
// it, then every value checked as a value to store, in both page code sets,
// against a model of the rules; the origin check against its own invariants.
//
// Input: a flag byte, then the body (the origin check takes the first two
// values as origin and referer and the third as host).
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cgi/KRSaveRules.h"
#include "classlib/IString.h"
#include "containers/KRVElementList.h"
#include "diag/KrvCgiEnv.h"
#include "form/CPOSTData.h"
#include "form/POSTentry.h"
#include "fs/KRVFactory.h"
#include "support/Check.h"
#include "support/TextBytes.h"
#include "text/Converter.h"
#include "text/KRVString.h"

namespace {

using zrdktest::kstr;
using zrdktest::str;

Converter* gLatin1 = nullptr;
Converter* gEucJp = nullptr;
Converter* gEucJpBack = nullptr;

// The Latin-1 rule: every byte is its character.
KrvValueVerdict latin1Model(const std::string& v) {
    if (v.size() > 4 * KRV_SAVE_VALUE_MAX)
        return KRV_VALUE_TOO_LONG;
    for (unsigned char c : v)
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
            return KRV_VALUE_CONTROL;
    return v.size() > KRV_SAVE_VALUE_MAX ? KRV_VALUE_TOO_LONG : KRV_VALUE_OK;
}

void checkValue(const std::string& v) {
    CHECK(checkSaveValue(kstr(v), gLatin1) == latin1Model(v));

    const KrvValueVerdict ja = checkSaveValue(kstr(v), gEucJp);
    if (ja == KRV_VALUE_OK && !v.empty()) {
        // Accepted: stored as UCS-2 without control characters, within the
        // limit, and it reads back as the same bytes.
        KRVString in = kstr(v), ucs2;
        int rc = 0;
        CHECK(gEucJp->Convert(in, ucs2, rc) == 0);
        CHECK(ucs2.length() % 2 == 0 && ucs2.length() / 2 <= KRV_SAVE_VALUE_MAX);
        for (unsigned i = 0; i < ucs2.length(); i += 2) {
            uint16_t c;
            std::memcpy(&c, static_cast<char*>(ucs2) + i, 2);
            CHECK(c >= 0x20 && !(c >= 0x7F && c <= 0x9F));
        }
        KRVString back;
        CHECK(gEucJpBack->Convert(ucs2, back, rc) == 0);
        CHECK(str(back) == v);
    }
    // Single-byte controls are never accepted in either code set.
    for (unsigned char c : v)
        if (c < 0x20 || c == 0x7F)
            CHECK(ja != KRV_VALUE_OK);

    const std::string t = str(trimValue(kstr(v)));
    CHECK(v.find(t) != std::string::npos);
    if (!t.empty()) {
        CHECK(t.front() != ' ' && t.front() != '\t' && t.back() != ' ' && t.back() != '\t');
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    unsetenv("VOPRA_I18N");
    IString::disableInternationalization();
    setenv("REQUEST_METHOD", "POST", 1);
    gLatin1 = getTargetToUCS2Converter(KRVString("88591")).release();
    KRVString code;
    KRVString ja = getTargetCodePageFromLocale(KRVString("JA_JP"), code);
    gEucJp = getTargetToUCS2Converter(ja).release();
    gEucJpBack = getUCS2ToTargetConverter(ja).release();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024)
        return 0;
    FuzzedDataProvider in(data, size);
    const uint8_t flags = in.ConsumeIntegral<uint8_t>();
    std::string body = in.ConsumeRemainingBytesAsString();
    // The body is read up to its first newline; keep it in one line.
    for (char& c : body)
        if (c == '\n')
            c = '&';
    setenv("CONTENT_LENGTH", std::to_string(body.size()).c_str(), 1);

    std::istringstream stream(body);
    std::streambuf* old = std::cin.rdbuf(stream.rdbuf());
    std::cin.clear();
    CPOSTData form;
    const int rc = form.GetPOSTData();
    std::cin.rdbuf(old);
    if (rc != 0)
        return 0;

    std::vector<std::string> values;
    std::string absent = "~"; // longer than every name: never received
    KRVElementCursor cursor(form);
    for (cursor.setToFirst(); cursor.isValid(); cursor.setToNext()) {
        POSTentry* e = static_cast<POSTentry*>(cursor.element());
        CHECK(e != nullptr);
        const KRVString name = e->getKey();
        absent += str(name);
        // A received field is present even when empty; ValueOf finds the first one.
        CHECK(form.HasEntry(name) == 1);
        values.push_back(str(form.ValueOf(name)));
        if (!(flags & 1))
            checkValue(values.back());
    }
    CHECK(form.HasEntry(kstr(absent)) == 0);

    if (values.size() >= 3) {
        const std::string &origin = values[0], &referer = values[1], &host = values[2];
        const bool same = isSameOrigin(origin, referer, host);
        // An origin decides alone; the referer only stands in for a missing one.
        if (!origin.empty())
            CHECK(same == isSameOrigin(origin, "", host));
        if (same) {
            CHECK(!host.empty());
            CHECK((origin.empty() ? referer : origin).find("://") != std::string::npos);
        }
        // The server always accepts its own plain origin.
        if (!host.empty() && host.find_first_of("/?#@:[]") == std::string::npos)
            CHECK(isSameOrigin("http://" + host, "", host));
    }
    return 0;
}
