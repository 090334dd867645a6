#!/usr/bin/env bash
# Builds every fuzz target (tests/fuzz/fuzz_*.cpp) with clang, libFuzzer, ASan and UBSan.
# Usage: tests/fuzz/build.sh [build-dir]   (default /tmp/build-fuzz)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
out=${1:-/tmp/build-fuzz}
mkdir -p "$out"
exec make -s -f "$here/fuzz.mk" -j"${FUZZ_JOBS:-2}" ROOT="$root" B="$out"
