// Message formatting: the logging library's positional formatter with any
// catalog text and any replacement values, and the product's messages (id,
// fixed-width replacement data, catalog text) through getMessage.
//
// Input: a flag byte picks the mode; the rest are backslash-terminated texts
// (FuzzedDataProvider::ConsumeRandomLengthString) and numbers.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "diag/KrvMessage.h"
#include "diag/KrvMsgTable.h"
#include "psa/psa.h"
#include "psa/psaInternal.h"
#include "support/Check.h"
#include "support/TextBytes.h"
#include "text/KRVString.h"

namespace {

using zrdktest::str;

psaHandle* gPlain = nullptr; // one definition, no prefixes: the text alone is formatted

const psaSeverity kSev[] = {{1, 3, nullptr, 0, 1}};
const psaMsgDef kDef[] = {{PSA_OPT_NO_NEWLINE, 1, 1, 1, nullptr, "x"}};

// Values of mixed kinds in an array of exactly their number, so that a read
// past the last one is caught.
std::unique_ptr<psaValue[]> makeValues(FuzzedDataProvider& in, int n,
                                       std::vector<std::string>& keep) {
    std::unique_ptr<psaValue[]> v(new psaValue[n > 0 ? n : 1]);
    keep.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        switch (in.ConsumeIntegral<uint8_t>() % 5) {
        case 0:
            v[i] = psaValue::of(in.ConsumeIntegral<long long>());
            break;
        case 1:
            v[i] = psaValue::of(in.ConsumeIntegral<unsigned long long>());
            break;
        case 2:
            v[i] = psaValue::of(in.ConsumeFloatingPoint<double>());
            break;
        case 3:
            v[i] = psaValue::of(static_cast<const char*>(nullptr));
            break;
        default:
            keep.push_back(in.ConsumeRandomLengthString(512));
            v[i] = psaValue::of(keep.back().c_str());
            break;
        }
    }
    return v;
}

// Any text, any values: bounded output, always terminated, within the caller's size.
void anyText(FuzzedDataProvider& in) {
    int n = in.ConsumeIntegralInRange<int>(0, 12);
    std::vector<std::string> keep;
    auto values = makeValues(in, n, keep);
    size_t size = in.ConsumeIntegralInRange<size_t>(1, 4000);
    std::string text = in.ConsumeRandomLengthString(4000);
    gPlain->defs[0].text = text.c_str();
    gPlain->defs[0].options = in.ConsumeBool() ? PSA_OPT_NO_NEWLINE : 0;
    std::unique_ptr<char[]> buf(new char[size]);
    std::memset(buf.get(), 'Z', size);
    CHECK(psaNLSGetMessageV(gPlain, 0, buf.get(), size, n, values.get()) == PSA_OK);
    size_t len = strnlen(buf.get(), size);
    CHECK(len < size);
    CHECK(len <= PSA_FORMAT_BUFFER - 1);
    _psaBuf out;
    _psaSubstitute(text.c_str(), n, values.get(), out);
    CHECK(out.len <= PSA_FORMAT_BUFFER - 1);
    CHECK(std::strlen(out.c_str()) <= out.len);
    gPlain->defs[0].text = "x";
}

// Literal pieces, "%%" and "%N$s" conversions: the result is known exactly,
// and a value is never itself taken as a format.
void positional(FuzzedDataProvider& in) {
    int n = in.ConsumeIntegralInRange<int>(0, 10);
    std::vector<std::string> texts;
    std::unique_ptr<psaValue[]> values(new psaValue[n > 0 ? n : 1]);
    texts.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        texts.push_back(in.ConsumeRandomLengthString(300));
        values[i] = psaValue::of(texts.back().c_str());
    }
    std::string text;
    std::string expect;
    int pieces = in.ConsumeIntegralInRange<int>(0, 24);
    for (int i = 0; i < pieces; ++i) {
        switch (in.ConsumeIntegral<uint8_t>() % 3) {
        case 0: {
            std::string lit = in.ConsumeRandomLengthString(40);
            std::string clean;
            for (char c : lit)
                if (c != '%' && c != '\0')
                    clean += c;
            text += clean;
            expect += clean;
            break;
        }
        case 1:
            text += "%%";
            expect += "%";
            break;
        default: {
            int k = in.ConsumeIntegralInRange<int>(1, n + 2);
            std::string conv = "%" + std::to_string(k) + "$s";
            text += conv;
            expect += k <= n ? std::string(texts[k - 1].c_str()) : conv;
            break;
        }
        }
    }
    if (expect.size() > PSA_FORMAT_BUFFER - 1)
        expect.resize(PSA_FORMAT_BUFFER - 1);
    gPlain->defs[0].text = text.c_str();
    gPlain->defs[0].options = PSA_OPT_NO_NEWLINE;
    std::vector<char> buf(PSA_FORMAT_BUFFER + 10);
    CHECK(psaNLSGetMessageV(gPlain, 0, buf.data(), buf.size(), n, values.get()) == PSA_OK);
    if (std::string(buf.data()) != expect) {
        std::fprintf(stderr, "text [%s]\nwant [%s]\ngot  [%s]\n", text.c_str(), expect.c_str(),
                     buf.data());
        std::abort();
    }
    gPlain->defs[0].text = "x";
}

// The product's messages: any id, any replacement data, any catalog text.
void product(FuzzedDataProvider& in) {
    std::string catalog = in.ConsumeRandomLengthString(1500);
    bool useCatalog = in.ConsumeBool();
    std::string id;
    if (in.ConsumeBool())
        id = "KRV" + std::to_string(in.ConsumeIntegralInRange<int>(6990, 9120));
    else
        id = in.ConsumeRandomLengthString(12);
    std::string raw = in.ConsumeRandomLengthString(700);
    int length = in.ConsumeIntegralInRange<int>(-2, static_cast<int>(raw.size()));
    // Exactly the bytes given, on the heap: decoding must stay inside them.
    std::unique_ptr<char[]> data(new char[raw.size() > 0 ? raw.size() : 1]);
    std::memcpy(data.get(), raw.data(), raw.size());

    std::vector<const char*> saved(KRV_MESSAGE_COUNT);
    for (int i = 0; i < KRV_MESSAGE_COUNT; ++i) {
        saved[i] = pMessageTable->defs[i].text;
        if (useCatalog)
            pMessageTable->defs[i].text = catalog.c_str();
    }
    KRVString details[10];
    int row = getMessageDetail(KRVString(id.data(), static_cast<unsigned>(id.size())),
                               raw.empty() ? nullptr : data.get(), length, details);
    CHECK(row >= -1 && row < KRV_MESSAGE_COUNT);
    for (auto& d : details)
        CHECK(d.length() <= 511 + 64);

    KRVString first("old1");
    KRVString second("old2");
    int rc = getMessage(KRVString(id.data(), static_cast<unsigned>(id.size())),
                        raw.empty() ? nullptr : data.get(), length, first, second);
    CHECK(rc == 0 || rc == -1);
    if (rc == 0) {
        std::string f = str(first);
        CHECK(f.empty() || (f[0] != ' ' && f[0] != '\t' && f[0] != '\n'));
        CHECK(f.size() + second.length() < 2048);
    }

    // The same through a message object built parameter by parameter.
    KrvMessage msg{KrvMessageId(id.c_str())};
    int parms = in.ConsumeIntegralInRange<int>(0, 6);
    for (int i = 0; i < parms; ++i) {
        if (in.ConsumeBool()) {
            msg.addParm(in.ConsumeIntegral<int>());
        } else {
            std::string p = in.ConsumeRandomLengthString(300);
            int width = in.ConsumeIntegralInRange<int>(-1, 600);
            int used = msg.usedLength();
            msg.addParm(KRVString(p.data(), static_cast<unsigned>(p.size())), width);
            CHECK(msg.usedLength() == used + (width > 0 ? width : 0));
        }
        CHECK(msg.usedLength() <= msg.capacity());
    }
    KRVString f2;
    KRVString s2;
    int rc2 = msg.getMsg(f2, s2);
    CHECK(rc2 == 0 || rc2 == -1);
    for (int i = 0; i < KRV_MESSAGE_COUNT; ++i)
        pMessageTable->defs[i].text = saved[i];
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    CHECK(psaLogInitialize(&gPlain, kDef, 1, nullptr, nullptr, kSev, 1) == PSA_OK);
    // The message table without a catalog and without logs: texts only.
    CHECK(psaLogInitialize(&pMessageTable, krvMessageTable, KRV_MESSAGE_COUNT, nullptr, nullptr,
                           krvSeverityTable, KRV_SEVERITY_COUNT) == PSA_OK);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 16 * 1024)
        return 0;
    FuzzedDataProvider in(data, size);
    switch (in.ConsumeIntegral<uint8_t>() % 3) {
    case 0:
        anyText(in);
        break;
    case 1:
        positional(in);
        break;
    default:
        product(in);
        break;
    }
    return 0;
}
