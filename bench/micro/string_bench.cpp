// KRVString editing as the page does it: appends, insertions at a moving point
// (the copies of a repeat block), replacements, searches and comma parsing.
#include <benchmark/benchmark.h>

#include <string>

#include "text/KRVString.h"

namespace {

const KRVString kBlock("<option value=\"ZZZ_KEYMAPPATH_VALUE\">\"ZZZ_KEYMAPPATH_TEXT\"</option>\n");

void BM_Append(benchmark::State& state) {
    for (auto _ : state) {
        KRVString s;
        for (int i = 0; i < state.range(0); ++i)
            s += kBlock;
        benchmark::DoNotOptimize(s.length());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_Append)->RangeMultiplier(10)->Range(100, 10'000)->Complexity();

// A repeat block filled with n entries: each copy goes in before the end marker,
// as the page fills a list of n files into a 40 KB template.
void BM_InsertAtMovingPoint(benchmark::State& state) {
    const std::string head(20'000, 'h');
    const std::string tail(20'000, 't');
    for (auto _ : state) {
        KRVString text((head + "<!--\"KRV_SUB_REND\"-->" + tail).c_str());
        unsigned at = static_cast<unsigned>(head.size());
        for (int i = 0; i < state.range(0); ++i) {
            text.insert(kBlock, at);
            at += kBlock.length();
        }
        benchmark::DoNotOptimize(text.length());
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_InsertAtMovingPoint)->RangeMultiplier(10)->Range(10, 5'000)->Complexity();

void BM_ReplaceToken(benchmark::State& state) {
    const KRVString source(std::string(40'000, 'x').c_str());
    const KRVString value("\"host1.example\"");
    for (auto _ : state) {
        KRVString text = source;
        text.replace(value, 20'000, 20'030);
        benchmark::DoNotOptimize(text.length());
    }
}
BENCHMARK(BM_ReplaceToken);

void BM_IndexOfToken(benchmark::State& state) {
    std::string t;
    while (t.size() < 40'000)
        t += "<tr><td><input type=\"text\" name=\"KR5250*Opt\" "
             "value=\"KRV_SUB_KR5250*Opt\"></td></tr>\n";
    const KRVString text(t.c_str());
    const KRVString prefix("\"KRV_SUB_");
    for (auto _ : state) {
        int n = 0;
        for (unsigned pos = text.indexOf(prefix); pos != 0; pos = text.indexOf(prefix, pos + 1))
            ++n;
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(state.iterations() * text.length());
}
BENCHMARK(BM_IndexOfToken);

// A keymap list value: comma-separated client paths taken from the front.
void BM_ParseList(benchmark::State& state) {
    std::string v;
    for (int i = 0; i < state.range(0); ++i)
        v += "/krovane/userbase/users/krvadmin/KR5250/K/keys" + std::to_string(i) + ".kmp,";
    const KRVString source(v.c_str());
    for (auto _ : state) {
        KRVString rest = source;
        KRVString item;
        int n = 0;
        while (rest.length() > 0) {
            rest.parse(item, ',');
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ParseList)->Arg(3)->Arg(30)->Arg(300)->Complexity();

void BM_SubStringStrip(benchmark::State& state) {
    const KRVString line("  KR5250*HostName  :   host1.example   ");
    for (auto _ : state) {
        unsigned colon = line.indexOf(':');
        KRVString name = line.subString(1, colon - 1);
        KRVString value = line.subString(colon + 1);
        name.strip();
        value.stripLeading();
        benchmark::DoNotOptimize(name.length() + value.length());
    }
}
BENCHMARK(BM_SubStringStrip);

} // namespace
