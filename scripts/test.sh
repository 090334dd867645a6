#!/usr/bin/env bash
# Installs what the tests need, then builds and runs the whole suite twice: a plain
# build, and a Debug build under AddressSanitizer and UndefinedBehaviorSanitizer.
# Both builds always run; one line per phase, the logs go to build/logs/, and the
# script fails at the end with the failing tests of each build.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
logs=$here/build/logs
mkdir -p "$logs"
jobs=$(nproc)
export ASAN_OPTIONS=halt_on_error=1:abort_on_error=1:detect_leaks=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

summary=()
phase() {   # phase NAME LOG COMMAND...: runs COMMAND with its output in LOG, prints one line
  local name=$1 log=$2 start rc; shift 2
  start=$SECONDS
  "$@" >"$log" 2>&1
  rc=$?
  printf '%-28s %-7s %5d s\n' "$name" "$([ $rc = 0 ] && echo ok || echo FAILED)" $((SECONDS - start))
  return $rc
}

phase "installing" "$logs/setup.log" bash "$here/scripts/setup.sh" || {
  cat "$logs/setup.log" >&2
  exit 1
}

suite() {   # suite LABEL DIR CMAKE-ARGS...   (logs named after DIR)
  local label=$1 dir=$2 failed name=${2##*/}; shift 2
  if ! phase "building $label" "$logs/build-$name.log" \
       bash -c 'cmake -S "$1" -B "$2" "${@:4}" && cmake --build "$2" -j "$3"' _ "$here" "$dir" "$jobs" "$@"; then
    grep -E -B2 -A12 'error|Error' "$logs/build-$name.log" | head -60 >&2
    summary+=("$label: build failed (log: $logs/build-$name.log)")
    return
  fi
  rm -f "$dir/Testing/Temporary/LastTestsFailed.log"
  if phase "testing $label" "$logs/test-$name.log" \
       bash -c 'cd "$1" && ctest --output-on-failure -j "$2" --timeout 900' _ "$dir" "$jobs"; then
    return
  fi
  sed -n '/tests passed, /,$p' "$logs/test-$name.log" >&2
  failed=$(sed 's/^[0-9]*://' "$dir/Testing/Temporary/LastTestsFailed.log" 2>/dev/null | tr '\n' ' ')
  summary+=("$label: failed: ${failed:-see the log} (log: $logs/test-$name.log)")
}

suite plain "$here/build/plain" -DCMAKE_BUILD_TYPE=RelWithDebInfo
suite "with sanitizers" "$here/build/sanitize" -DCMAKE_BUILD_TYPE=Debug -DZRDK_SANITIZE=ON

if ((${#summary[@]})); then
  echo "== tests failed ==" >&2
  printf '  %s\n' "${summary[@]}" >&2
  exit 1
fi
echo "all tests passed (plain and with sanitizers)"
