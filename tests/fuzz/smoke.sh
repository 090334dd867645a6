#!/usr/bin/env bash
# Builds the fuzz targets and runs each for a bounded number of inputs from its
# seed corpus and dictionary. Usage: tests/fuzz/smoke.sh [build-dir] [runs]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=${1:-/tmp/build-fuzz}
runs=${2:-2000}
"$here/build.sh" "$out"
fail=0
for src in "$here"/fuzz_*.cpp; do
  t=$(basename "$src" .cpp)
  work=$(mktemp -d "${TMPDIR:-/tmp}/$t.XXXXXX")
  # New inputs go to the scratch directory, never into the seed corpus.
  if "$out/$t" "$work" "$here/corpus/$t" -dict="$here/$t.dict" -runs="$runs" \
       -seed=1 -max_len=4096 -artifact_prefix="$work/" >"$work/log" 2>&1; then
    echo "$t: ok ($(grep -o 'cov: [0-9]* ft: [0-9]*' "$work/log" | tail -1))"
    rm -rf "$work"
  else
    echo "$t: FAILED, log and inputs in $work"
    tail -40 "$work/log"
    fail=1
  fi
done
exit $fail
