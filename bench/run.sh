#!/usr/bin/env bash
# Whole-request benchmarks of zrdkmpgt against a minimal C CGI program.
#
#   bash bench/run.sh [--quick] [--no-micro]
#
# Builds zrdkmpgt, the baseline and the micro-benchmarks (RelWithDebInfo, in
# $BENCH_BUILD, default /tmp/build-bench), installs the product into a temporary
# directory, builds the scenario trees S1..S4 from it (bench/scenarios.py) and
# prints a table: median wall time and its ratio to the baseline (hyperfine, all
# commands in one run, repeated in rounds; the ratios are medians of the rounds'
# ratios), instructions per request (callgrind), peak resident
# memory (/usr/bin/time), the targets, and the top functions of S1 and S2.
# Installs hyperfine, valgrind, time, nss_wrapper and Google Benchmark with
# apt-get when they are missing. --quick takes fewer timed runs.
# The report is also written to $BENCH_OUT/report.md (default /tmp/zrdk-bench).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/.." && pwd)
build=${BENCH_BUILD:-/tmp/build-bench}
out=${BENCH_OUT:-/tmp/zrdk-bench}
runs=10
rounds=3
micro=1
for arg in "$@"; do
    case $arg in
    --quick) runs=5; rounds=1 ;;
    --no-micro) micro=0 ;;
    *) echo "usage: $0 [--quick] [--no-micro]" >&2; exit 2 ;;
    esac
done

nss=/usr/lib/x86_64-linux-gnu/libnss_wrapper.so
need=()
command -v hyperfine >/dev/null || need+=(hyperfine)
command -v valgrind >/dev/null || need+=(valgrind)
command -v callgrind_annotate >/dev/null || need+=(valgrind)
[ -x /usr/bin/time ] || need+=(time)
[ -f "$nss" ] || need+=(libnss-wrapper)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
command -v cmake >/dev/null || need+=(cmake)
command -v python3 >/dev/null || need+=(python3)
if [ ${#need[@]} -gt 0 ]; then
    echo "== installing ${need[*]} =="
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi

echo "== building in $build [$(date +%T)] =="
cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZRDK_TESTS=OFF \
    -DZRDK_INSTALL_DEMO=OFF >/dev/null
targets=(zrdkmpgt zrdk_baseline zrdk_cgirun)
[ "$micro" = 1 ] && targets+=(zrdk_micro)
cmake --build "$build" -j2 --target "${targets[@]}" >/dev/null
# The data targets (templates, catalogs, preference files) are part of "all".
cmake --build "$build" -j2 >/dev/null

rm -rf "$out"
mkdir -p "$out"
cmake --install "$build" --prefix "$out/install" >/dev/null
echo "== building scenario trees in $out [$(date +%T)] =="
python3 "$here/scenarios.py" "$out/install" "$out"

prog=$out/install/cgi-bin/zrdkmpgt
base=$build/bench/zrdk_baseline
scenarios=(S1 S2 S3_500 S3_5000 S4)

# One request by hand each: the pages must be right before they are timed.
for s in "${scenarios[@]}"; do
    set +e
    (cd "$out/$s" && . ./env && exec "$prog" <body >page 2>stderr)
    rc=$?
    set -e
    echo "$rc" >"$out/$s/status"
    if [ "$s" = S4 ]; then
        [ "$rc" = 255 ] && grep -q KRV7002 "$out/$s/page" ||
            { echo "S4: expected error page KRV7002, exit 255 (got $rc)" >&2; exit 1; }
    else
        [ "$rc" = 0 ] && grep -q SELECTED "$out/$s/page" && ! grep -q 'Error KRV' "$out/$s/page" ||
            { echo "$s: request failed (exit $rc), see $out/$s/page" >&2; exit 1; }
    fi
done
size=$(($(wc -c <"$out/S1/page") - $(printf 'PRAGMA: NO-CACHE\nCONTENT-TYPE:TEXT/HTML\n\n' | wc -c)))
mkdir -p "$out/baseline"
cp "$out/S1/env" "$out/S1/body" "$out/baseline/"

runner=$build/bench/zrdk_cgirun
cmd() { # scenario program args...: one request, started without a shell
    local s=$1; shift
    echo "$runner $out/$s/env $out/$s/body $*"
}

# Every request runs with exactly the scenario's CGI variables, as under a web
# server (the runner replaces the environment; callgrind and time start clean).
clean=(env -i PATH=/usr/bin:/bin HOME=/tmp)

echo "== wall time [$(date +%T)] (hyperfine, $rounds rounds of $runs runs each) =="
for r in $(seq 1 "$rounds"); do
    hyperfine -N --warmup 2 --runs "$runs" -i --style basic \
        --export-json "$out/hyperfine-$r.json" \
        -n baseline "$(cmd baseline "$base" "$size")" \
        -n S1 "$(cmd S1 "$prog")" -n S2 "$(cmd S2 "$prog")" \
        -n S3_500 "$(cmd S3_500 "$prog")" -n S3_5000 "$(cmd S3_5000 "$prog")" \
        -n S4 "$(cmd S4 "$prog")" >"$out/hyperfine-$r.txt" 2>&1
done

echo "== instructions (callgrind) and peak RSS [$(date +%T)] =="
for s in baseline "${scenarios[@]}"; do
    if [ "$s" = baseline ]; then set -- "$base" "$size"; else set -- "$prog"; fi
    (cd "$out/$s" && "${clean[@]}" sh -c '. ./env; exec "$@"' sh \
        valgrind --tool=callgrind --callgrind-out-file="$out/$s/callgrind.out" "$@" \
            <body >/dev/null 2>"$out/$s/callgrind.log" || true)
    (cd "$out/$s" && "${clean[@]}" sh -c '. ./env; exec "$@"' sh \
        /usr/bin/time -f %M -o "$out/$s/rss" "$@" <body >/dev/null 2>&1 || true)
    callgrind_annotate --threshold=100 "$out/$s/callgrind.out" >"$out/$s/annotate.txt" 2>/dev/null
    callgrind_annotate --inclusive=yes --threshold=100 "$out/$s/callgrind.out" \
        >"$out/$s/annotate-inclusive.txt" 2>/dev/null
done

python3 - "$out" "$size" <<'PY' | tee "$out/report.md"
import json, os, re, sys
out, size = sys.argv[1], int(sys.argv[2])
names = ["baseline", "S1", "S2", "S3_500", "S3_5000", "S4"]
import glob, statistics
rounds = []
for f in sorted(glob.glob(f"{out}/hyperfine-*.json")):
    rounds.append({r["command"]: r for r in json.load(open(f))["results"]})
med = {n: statistics.median(r[n]["median"] for r in rounds) for n in names}
cpu = {n: statistics.median(r[n]["user"] + r[n]["system"] for r in rounds) for n in names}
# Ratios are taken inside each round (same load), then the median over rounds.
def ratio(a, b):
    return statistics.median(r[a]["median"] / r[b]["median"] for r in rounds)

def instr(n):
    for line in open(f"{out}/{n}/callgrind.out"):
        if line.startswith(("summary:", "totals:")):
            return int(line.split()[1])
    return 0

ins = {n: instr(n) for n in names}
rss = {n: int(open(f"{out}/{n}/rss").read().split()[-1]) for n in names}
desc = {"baseline": f"minimal C CGI, {size} B page", "S1": "typical page",
        "S2": "50,000 users", "S3_500": "500 keymaps", "S3_5000": "5,000 keymaps",
        "S4": "error page"}
print(f"Wall time: median of {len(rounds)} hyperfine rounds; CPU = user + system (mean).")
print()
print("| scenario | what | median ms | × baseline | CPU ms | instructions | × baseline | peak RSS KiB |")
print("|---|---|---:|---:|---:|---:|---:|---:|")
for n in names:
    print(f"| {n} | {desc[n]} | {med[n] * 1000:.2f} | {ratio(n, 'baseline'):.2f} "
          f"| {cpu[n] * 1000:.2f} | {ins[n]:,} | {ins[n] / ins['baseline']:.1f} | {rss[n]:,} |")
print()
checks = [
    ("S1 ≤ 2.5 × baseline (median wall)", ratio("S1", "baseline"), 2.5),
    ("S2 ≤ 3 × S1 (median wall)", ratio("S2", "S1"), 3.0),
    ("S3 instructions 5,000 / 500 ≤ 12", ins["S3_5000"] / ins["S3_500"], 12.0),
    ("S4 ≤ 2 × baseline (median wall)", ratio("S4", "baseline"), 2.0),
    ("S1 peak RSS < 16 MiB", rss["S1"] / 1024, 16.0),
]
print("| target | measured | result |")
print("|---|---:|---|")
for what, got, limit in checks:
    ok = got < limit if "RSS" in what else got <= limit
    unit = " MiB" if "RSS" in what else ""
    print(f"| {what} | {got:.2f}{unit} | {'met' if ok else 'MISSED'} |")

def top(n, k=10):
    rows = []
    for line in open(f"{out}/{n}/annotate.txt"):
        m = re.match(r"\s*([\d,]+)\s+\(\s*([\d.]+)%\)\s+(\S.*)$", line)
        if m and not line.strip().startswith(("Ir", "--")) and "PROGRAM TOTALS" not in line:
            fn = m.group(3)
            fn = re.sub(r"^[^:]*:", "", fn, count=1) if ":" in fn.split("(")[0] else fn
            fn = re.sub(r"\s*\[[^\]]*\]$", "", fn)
            rows.append((m.group(2), m.group(1), fn[:110]))
    return rows[:k]

for n in ("S1", "S2"):
    print()
    print(f"Top functions of {n} by own instructions (callgrind):")
    print()
    print("| share | instructions | function |")
    print("|---:|---:|---|")
    for share, count, fn in top(n):
        print(f"| {share}% | {count} | `{fn}` |")
PY

if [ "$micro" = 1 ]; then
    echo
    echo "== micro-benchmarks (Google Benchmark) =="
    "$build/bench/micro/zrdk_micro" --benchmark_min_time=0.2 | tee "$out/micro.txt"
fi
echo
echo "Files: $out (report.md, hyperfine-*.txt, */annotate*.txt, */callgrind.out)"
echo
echo "== bounded work (bench/bounded.sh) =="
bash "$here/bounded.sh" "$build" "$out/bounded"
