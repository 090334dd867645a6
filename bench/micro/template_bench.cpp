// Template substitution: a page's token table filled in one pass over a
// page-sized template, the per-token in-place replacement it avoids, and the
// streaming template buffer.
#include <benchmark/benchmark.h>

#include <string>

#include "cgi/KRTemplate.h"
#include "cgi/KRTokenScanner.h"
#include "cgi/KRTokenTable.h"
#include "cgi/KRVBuffer.h"
#include "text/KRVString.h"

namespace {

// A template of about `chars` characters with one resource token per table row.
KRVString makeTemplate(int chars, int& tokens) {
    std::string t = "<html><body><form>\n<!--\"KRV_SUB_HIDDEN\"-->\n<table>\n";
    tokens = 1;
    for (int i = 0; static_cast<int>(t.size()) < chars; ++i, ++tokens)
        t += "<tr><th><label for=\"r" + std::to_string(i) + "\">Option " + std::to_string(i) +
             "</label></th><td><input type=\"text\" name=\"KR5250*Opt" + std::to_string(i) +
             "\" value=\"KRV_SUB_KR5250*Opt" + std::to_string(i) + "\"></td></tr>\n";
    t += "</table></form></body></html>\n";
    return KRVString(t.c_str());
}

const KRVString kPrefix("\"KRV_SUB_");

void BM_SubstituteOnePass(benchmark::State& state) {
    int tokens = 0;
    const KRVString source = makeTemplate(static_cast<int>(state.range(0)), tokens);
    KRTokenTable table;
    table.otherwise([](KRTokenFill& f) {
        f.put(KRVString(f.token.name.size() > 20 ? "\"a value\"" : "<input type=hidden>"));
    });
    const KRTokenScanner scanner;
    for (auto _ : state) {
        KRVString text = source;
        benchmark::DoNotOptimize(table.fill(text, scanner));
    }
    state.SetBytesProcessed(state.iterations() * source.length());
    state.counters["tokens"] = tokens;
}
BENCHMARK(BM_SubstituteOnePass)->Arg(10'000)->Arg(40'000)->Arg(160'000);

// Token by token with replaceVariable: every replacement moves the rest of the text.
void BM_ReplaceEachToken(benchmark::State& state) {
    int tokens = 0;
    const KRVString source = makeTemplate(static_cast<int>(state.range(0)), tokens);
    const KRVString value("\"a value\"");
    for (auto _ : state) {
        KRVString text = source;
        for (unsigned pos = text.indexOf(kPrefix); pos != 0; pos = text.indexOf(kPrefix, pos + 1))
            KRTemplateTokens::replaceVariable(text, value, static_cast<int>(pos) + 1);
        benchmark::DoNotOptimize(text.length());
    }
    state.SetBytesProcessed(state.iterations() * source.length());
}
BENCHMARK(BM_ReplaceEachToken)->Arg(10'000)->Arg(40'000)->Arg(160'000);

// The streaming buffer: copy up to each token and replace it.
void BM_BufferStream(benchmark::State& state) {
    int tokens = 0;
    const KRVString source = makeTemplate(static_cast<int>(state.range(0)), tokens);
    const KRVString value("\"a value\"");
    for (auto _ : state) {
        KRVBuffer buffer;
        buffer.init(source, static_cast<int>(source.length()) * 2, nullptr);
        for (unsigned pos = source.indexOf(kPrefix, buffer.getInPos()); pos != 0;
             pos = source.indexOf(kPrefix, buffer.getInPos())) {
            int start = static_cast<int>(pos);
            int end = 0;
            benchmark::DoNotOptimize(KRTemplateTokens::getVariable(buffer, start, end));
            KRTemplateTokens::replaceVariable(buffer, value, start, end);
        }
        buffer.copy(buffer.getInputLen() + 1);
        benchmark::DoNotOptimize(buffer.getOutPos());
    }
    state.SetBytesProcessed(state.iterations() * source.length());
}
BENCHMARK(BM_BufferStream)->Arg(10'000)->Arg(40'000)->Arg(160'000);

// Attribute escaping of one value, done once per token.
void BM_ProcessReplText(benchmark::State& state) {
    const KRVString source("  /krovane/userbase/users/krvadmin/KR5250/C/map05.advanced & <x>  ");
    for (auto _ : state) {
        KRVString text = source;
        KRTemplateTokens::processReplText(text, 1);
        benchmark::DoNotOptimize(text.length());
    }
}
BENCHMARK(BM_ProcessReplText);

} // namespace
