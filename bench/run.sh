#!/usr/bin/env bash
# Whole-request benchmarks of zrdkmpgt against a minimal C CGI program.
#
#   bash bench/run.sh [--quick] [--no-micro] [--src DIR]
#
# Builds zrdkmpgt (RelWithDebInfo, in $BENCH_BUILD, default /tmp/build-bench) from
# this tree or from the source tree DIR (another revision, for before/after
# figures; the harness, the baseline and the scenarios always come from here),
# installs it into a temporary directory, builds the scenario trees S1..S4
# (bench/scenarios.py) and prints a table: median wall time and its ratio to
# the baseline, instructions per request (callgrind) and peak resident memory.
#
# As on a site, users come from glibc's files database: each scenario's passwd
# and group are bind-mounted over /etc/passwd and /etc/group inside a private
# mount namespace (unshare -m, needs root). The program and the baseline are
# each started directly by bench/cgirun.c (posix_spawn, body on stdin, stdout a
# pipe it drains, exactly the scenario's CGI environment: no wrapper process, no
# preloaded library). Wall times are paired: every round starts each scenario
# once, ratios are taken within a round and the median over rounds is reported.
# Peak RSS is the child's ru_maxrss. Installs valgrind and Google Benchmark with
# apt-get when they are missing. --quick takes fewer rounds.
# The report is also written to $BENCH_OUT/report.md (default /tmp/zrdk-bench).
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/.." && pwd)
product=$src
build=${BENCH_BUILD:-/tmp/build-bench}
out=${BENCH_OUT:-/tmp/zrdk-bench}
runs=31
micro=1
while [ $# -gt 0 ]; do
    case $1 in
    --quick) runs=11 ;;
    --no-micro) micro=0 ;;
    --src) product=$(cd "$2" && pwd); shift ;;
    *) echo "usage: $0 [--quick] [--no-micro] [--src DIR]" >&2; exit 2 ;;
    esac
    shift
done
[ "$product" = "$src" ] || micro=0

need=()
command -v valgrind >/dev/null || need+=(valgrind)
command -v callgrind_annotate >/dev/null || need+=(valgrind)
command -v unshare >/dev/null || need+=(util-linux)
[ -f /usr/include/benchmark/benchmark.h ] || need+=(libbenchmark-dev)
command -v cmake >/dev/null || need+=(cmake)
command -v python3 >/dev/null || need+=(python3)
if [ ${#need[@]} -gt 0 ]; then
    echo "== installing ${need[*]} =="
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}" >/dev/null
fi
unshare -m true 2>/dev/null ||
    { echo "bench/run.sh: needs a private mount namespace (run as root; unshare -m refused)" >&2; exit 1; }

echo "== building $product in $build [$(date +%T)] =="
cmake -S "$product" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZRDK_TESTS=OFF \
    -DZRDK_INSTALL_DEMO=OFF >/dev/null
targets=(zrdkmpgt)
[ "$micro" = 1 ] && targets+=(zrdk_micro)
cmake --build "$build" -j2 --target "${targets[@]}" >/dev/null
# The data targets (templates, catalogs, preference files) are part of "all".
cmake --build "$build" -j2 >/dev/null

rm -rf "$out"
mkdir -p "$out/bin"
cc -O2 -g -Wall -Wextra -Werror -o "$out/bin/cgirun" "$here/cgirun.c"
cc -O2 -g -Wall -Wextra -Werror -o "$out/bin/baseline" "$here/baseline.c"
cmake --install "$build" --prefix "$out/install" >/dev/null
echo "== building scenario trees in $out [$(date +%T)] =="
python3 "$here/scenarios.py" "$out/install" "$out"

prog=$out/install/cgi-bin/zrdkmpgt
base=$out/bin/baseline
runner=$out/bin/cgirun
scenarios=(S1 S2 S3_500 S3_5000 S4)

# The baseline writes as many bytes as S1's page (header excluded).
(cd "$out" && unshare -m "$runner" time 1 0 "$out/check.txt" S1="$out/S1=$prog")
size=$(($(wc -c <"$out/S1/page") - $(printf 'PRAGMA: NO-CACHE\nCONTENT-TYPE:TEXT/HTML\n\n' | wc -c)))
mkdir -p "$out/baseline"
cp "$out/S1/env" "$out/S1/body" "$out/baseline/"

specs=("baseline=$out/baseline=$base=$size")
for s in "${scenarios[@]}"; do specs+=("$s=$out/$s=$prog"); done

# One request each first (its page is kept): the pages must be right before they are timed.
unshare -m "$runner" time 1 0 "$out/check.txt" "${specs[@]}"
while read -r name _ _ _ status; do
    [ "$name" = baseline ] && continue
    page=$out/$name/page
    if [ "$name" = S4 ]; then
        [ "$status" = 255 ] && grep -q KRV7002 "$page" ||
            { echo "S4: expected error page KRV7002, exit 255 (got $status)" >&2; exit 1; }
    else
        [ "$status" = 0 ] && grep -q SELECTED "$page" && ! grep -q 'Error KRV' "$page" ||
            { echo "$name: request failed (exit $status), see $page" >&2; exit 1; }
    fi
done <"$out/check.txt"

echo "== wall time and peak RSS [$(date +%T)] ($runs paired rounds) =="
unshare -m "$runner" time "$runs" 3 "$out/times.txt" "${specs[@]}"

echo "== instructions (callgrind) [$(date +%T)] =="
for s in baseline "${scenarios[@]}"; do
    if [ "$s" = baseline ]; then set -- "$base" "$size"; else set -- "$prog"; fi
    unshare -m "$runner" exec "$out/$s" /usr/bin/valgrind --tool=callgrind \
        --callgrind-out-file="$out/$s/callgrind.out" "$@" >/dev/null 2>"$out/$s/callgrind.log" || true
    callgrind_annotate --threshold=100 "$out/$s/callgrind.out" >"$out/$s/annotate.txt" 2>/dev/null
    callgrind_annotate --inclusive=yes --threshold=100 "$out/$s/callgrind.out" \
        >"$out/$s/annotate-inclusive.txt" 2>/dev/null
done

python3 - "$out" "$size" <<'PY' | tee "$out/report.md"
import collections, re, statistics, sys
out, size = sys.argv[1], int(sys.argv[2])
names = ["baseline", "S1", "S2", "S3_500", "S3_5000", "S4"]
wall = collections.defaultdict(dict)  # name -> round -> ns
rss = collections.defaultdict(list)
for line in open(f"{out}/times.txt"):
    name, rnd, ns, maxrss, _ = line.split()
    wall[name][int(rnd)] = int(ns)
    rss[name].append(int(maxrss))
rounds = sorted(wall["baseline"])
med = {n: statistics.median(wall[n].values()) / 1e6 for n in names}
peak = {n: int(statistics.median(rss[n])) for n in names}
# Ratios inside each round (same load), then the median over the rounds.
def ratio(a, b):
    return statistics.median(wall[a][r] / wall[b][r] for r in rounds)

def instr(n):
    for line in open(f"{out}/{n}/callgrind.out"):
        if line.startswith(("summary:", "totals:")):
            return int(line.split()[1])
    return 0

ins = {n: instr(n) for n in names}
desc = {"baseline": f"minimal C CGI, {size} B page", "S1": "typical page",
        "S2": "50,000 users", "S3_500": "500 keymaps", "S3_5000": "5,000 keymaps",
        "S4": "error page"}
print(f"Wall time: median of {len(rounds)} paired rounds; ratios within each round.")
print()
print("| scenario | what | median ms | × baseline | instructions | × baseline | peak RSS KiB |")
print("|---|---|---:|---:|---:|---:|---:|")
for n in names:
    print(f"| {n} | {desc[n]} | {med[n]:.2f} | {ratio(n, 'baseline'):.2f} "
          f"| {ins[n]:,} | {ins[n] / ins['baseline']:.1f} | {peak[n]:,} |")
print()
checks = [
    ("S1 ≤ 2.0 × baseline (median wall; stretch 1.5)", ratio("S1", "baseline"), 2.0, ""),
    ("S2 ≤ 1.3 × S1 (median wall)", ratio("S2", "S1"), 1.3, ""),
    ("S2 ≤ 1.3 × S1 (instructions)", ins["S2"] / ins["S1"], 1.3, ""),
    ("S1 instructions ≤ 4.3 M (half of 8.6 M)", ins["S1"] / 1e6, 4.3, " M"),
    ("S3 instructions 5,000 / 500 ≤ 12", ins["S3_5000"] / ins["S3_500"], 12.0, ""),
    ("S4 ≤ 2 × baseline (median wall)", ratio("S4", "baseline"), 2.0, ""),
    ("S1 peak RSS < 8 MiB", peak["S1"] / 1024, 8.0, " MiB"),
]
print("| target | measured | result |")
print("|---|---:|---|")
for what, got, limit, unit in checks:
    ok = got < limit if "RSS" in what else got <= limit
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
echo "Files: $out (report.md, times.txt, */page, */annotate*.txt, */callgrind.out)"
echo
echo "== bounded work (bench/bounded.sh) =="
bash "$here/bounded.sh" "$build" "$out/bounded"
