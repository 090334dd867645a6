#!/usr/bin/env bash
# Bounded work: CPU time and peak RSS of whole requests against the size of a
# user's preference file, a template and the form body (see bench/bounded.py).
# Not part of the test command; bench/run.sh calls it last.
# Usage: bench/bounded.sh [BUILD_DIR] [OUT_DIR]   (defaults: build/plain, /tmp/zrdk-bounded)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/.." && pwd)
build=${1:-$src/build/plain}
out=${2:-/tmp/zrdk-bounded}
need=()
[ -f /usr/lib/x86_64-linux-gnu/libnss_wrapper.so ] || need+=(libnss-wrapper)
[ -x /usr/bin/time ] || need+=(time)
command -v valgrind >/dev/null || need+=(valgrind)
[ "${#need[@]}" = 0 ] || { apt-get update -qq && apt-get install -y -qq "${need[@]}" >/dev/null; }
cmake --build "$build" --target zrdkmpgt zrdk_templates zrdk_prefs_data zrdk_krvmsg_cat -j2 >/dev/null
rm -rf "$out/install"
mkdir -p "$out"
# Templates are read only from directories no one but root can write.
(umask 022 && cmake --install "$build" --prefix "$out/install" >/dev/null)
python3 "$here/bounded.py" "$out/install/cgi-bin/zrdkmpgt" "$out/install" "$out" "${RUNS:-5}" |
  tee "$out/report.md"
