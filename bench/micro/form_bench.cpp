// POST decoding: a request body of the hidden variables plus n escaped form
// fields split into pairs and %XX-decoded.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

#include "form/CPOSTDataBase.h"
#include "text/KRVString.h"

namespace {

// The body comes from memory instead of standard input.
class MemoryPOSTData : public CPOSTDataBase {
public:
    // Stores the body that every ReadPOSTIn call hands back, so GetPOSTData decodes text from
    // memory rather than from the request's standard input.
    explicit MemoryPOSTData(const KRVString& body) : body(body) {}
    // Overrides the base's body read: it fills data with the stored body and reports 0 every time,
    // however often it is called.
    int ReadPOSTIn(KRVString& data) override {
        data = body;
        return 0;
    }
    // Supplies a null converter, so the timing covers only splitting into pairs and %XX decoding.
    int SetConverter(Converter*& converter) override {
        converter = nullptr;
        return 0;
    }

private:
    KRVString body;
};

// Twelve hidden KRV_TAG_ pairs come first, then `fields` form fields. Each field's value mixes '+'
// and %XX escapes, so every field needs decoding. For fields = 1 the single addition is
// "&KR5250*Option0=value+%280%29+%26+more".
KRVString makeBody(int fields) {
    std::string b = "KRV_TAG_KRVUSER=krvadmin&KRV_TAG_KRVIPADDR=10.1.2.3&KRV_TAG_KRVTERM=NO"
                    "&KRV_TAG_KRVADMIN=YES&KRV_TAG_KEY=K42&KRV_TAG_NLV=%2Fusr%2Fkrovane%2Fhtml"
                    "%2FEN_US&KRV_TAG_LOCALE=EN_US&KRV_TAG_SERVER=krv.example"
                    "&KRV_TAG_SCOPE=USER&KRV_TAG_CLIENT=KR5250&KRV_TAG_USER=user0001"
                    "&KRV_TAG_VERIFY=NO";
    for (int i = 0; i < fields; ++i)
        b += "&KR5250*Option" + std::to_string(i) + "=value+%28" + std::to_string(i) +
             "%29+%26+more";
    return KRVString(b.c_str());
}

void BM_GetPOSTData(benchmark::State& state) {
    // Set before decoding, as for a real POST request; the overwrite flag 1 replaces any value
    // already in the environment.
    setenv("REQUEST_METHOD", "POST", 1);
    // Built once, outside the timed loop, so building the body is not measured.
    const KRVString body = makeBody(static_cast<int>(state.range(0)));
    const KRVString name("KRV_TAG_USER");
    for (auto _ : state) {
        // A new object on each iteration, so every GetPOSTData starts from an undecoded form.
        MemoryPOSTData form(body);
        benchmark::DoNotOptimize(form.GetPOSTData());
        benchmark::DoNotOptimize(form.ValueOf(name).length());
    }
    // Throughput is the body length times the iteration count.
    state.SetBytesProcessed(state.iterations() * body.length());
    // Complexity is fitted against the field count, which is 1, 120 or 1000.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_GetPOSTData)->Arg(1)->Arg(120)->Arg(1'000)->Complexity();

// Looking up every hidden variable, as the page base does once per request.
void BM_ValueOf(benchmark::State& state) {
    setenv("REQUEST_METHOD", "POST", 1);
    MemoryPOSTData form(makeBody(120));
    // Decoded once before the loop, so only the lookups are timed.
    form.GetPOSTData();
    const char* names[] = {"KRV_TAG_KRVUSER",  "KRV_TAG_KRVIPADDR", "KRV_TAG_KRVTERM",
                           "KRV_TAG_KRVADMIN", "KRV_TAG_KEY",       "KRV_TAG_NLV",
                           "KRV_TAG_LOCALE",   "KRV_TAG_SERVER",    "KRV_TAG_SCOPE",
                           "KRV_TAG_CLIENT",   "KRV_TAG_USER",      "KRV_TAG_VERIFY"};
    // Twelve lookups per iteration; each name is turned into a KRVString inside the loop, so that
    // construction counts as well.
    for (auto _ : state)
        for (const char* n : names)
            benchmark::DoNotOptimize(form.ValueOf(KRVString(n)).length());
}
BENCHMARK(BM_ValueOf);

void BM_ConvertEscapeChars(benchmark::State& state) {
    // The empty body is never read; the object is only a receiver for ConvertEscapeChars.
    MemoryPOSTData form(KRVString(""));
    const KRVString source("%2Fusr%2Fkrovane%2Fhtml%2FEN_US%20a%26b%3Dc%25d+e+f");
    for (auto _ : state) {
        // Restored from source on each pass, since ConvertEscapeChars edits its argument in place.
        KRVString text = source;
        form.ConvertEscapeChars(text);
        benchmark::DoNotOptimize(text.length());
    }
}
BENCHMARK(BM_ConvertEscapeChars);

} // namespace
