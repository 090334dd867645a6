#!/usr/bin/env bash
# Times building the user lists for 500, 5,000 and 50,000 users (each with a user
# directory) with hyperfine; users come from nss_wrapper. Fails when
# time(50,000) / time(5,000) exceeds 12.
# Usage: bench/userlists/run.sh [build-dir]   (default: build)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
driver=$build/bench/userlists/userlists_bench
nss=/usr/lib/x86_64-linux-gnu/libnss_wrapper.so
[ -x "$driver" ] || { echo "driver missing: $driver (build target userlists_bench)" >&2; exit 1; }
[ -f "$nss" ] || { echo "nss_wrapper missing: $nss" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sizes=(500 5000 50000)
for n in "${sizes[@]}"; do
    "$driver" setup "$work/$n" "$n"
done

for n in "${sizes[@]}"; do
    LD_PRELOAD=$nss NSS_WRAPPER_PASSWD=$work/$n/passwd NSS_WRAPPER_GROUP=$work/$n/group \
        KROVANE_ROOT=$work/$n "$driver" run
    LD_PRELOAD=$nss NSS_WRAPPER_PASSWD=$work/$n/passwd NSS_WRAPPER_GROUP=$work/$n/group \
        KROVANE_ROOT=$work/$n hyperfine --warmup 1 --min-runs 5 --style basic \
        --export-json "$work/$n.json" -n "users=$n" "$driver run"
done

python3 - "$work" <<'PY'
import json, sys
work = sys.argv[1]
mean = {n: json.load(open(f"{work}/{n}.json"))["results"][0]["mean"] for n in (500, 5000, 50000)}
for n, t in mean.items():
    print(f"users={n}: mean {t * 1000:.1f} ms")
ratio = mean[50000] / mean[5000]
print(f"ratio time(50000)/time(5000) = {ratio:.2f} (limit 12)")
sys.exit(0 if ratio <= 12 else 1)
PY
