#!/usr/bin/env bash
# scripts/check-layers.py passes the real tree and fails each kind of upward
# dependency planted in a small copy of it.
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
check=$top/scripts/check-layers.py
tmp=$(mktemp -d "${TMPDIR:-/tmp}/krv-layers.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
failed=0

python3 "$check" "$top" || { echo "FAIL: the source tree breaks its layers" >&2; failed=1; }

# A two-layer tree: text below diag.
fixture() {
  rm -rf "$tmp/t" && mkdir -p "$tmp/t/src/text" "$tmp/t/src/diag"
  cat >"$tmp/t/src/CMakeLists.txt" <<'CM'
set(ZRDK_LAYERS text diag)
zrdk_subsystem(text)
zrdk_subsystem(diag zrdk_text)
CM
  printf '#pragma once\n' >"$tmp/t/src/text/A.h"
  printf '#pragma once\n#include "text/A.h"\n' >"$tmp/t/src/diag/B.h"
}

# name | change to the fixture that must make the check fail
cases=(
  'upward include|printf "#include \"diag/B.h\"\n" >>"$tmp/t/src/text/A.h"'
  'include without its layer|printf "#include \"A.h\"\n" >>"$tmp/t/src/diag/B.h"'
  'include of a missing header|printf "#include \"text/Gone.h\"\n" >>"$tmp/t/src/diag/B.h"'
  'upward link|sed -i "s/^zrdk_subsystem(text)/zrdk_subsystem(text zrdk_diag)/" "$tmp/t/src/CMakeLists.txt"'
  'link to itself|sed -i "s/^zrdk_subsystem(diag zrdk_text)/zrdk_subsystem(diag zrdk_diag)/" "$tmp/t/src/CMakeLists.txt"'
  'link beside the list|echo "target_link_libraries(zrdk_text PUBLIC zrdk_diag)" >>"$tmp/t/src/CMakeLists.txt"'
  'directory outside the layers|mkdir "$tmp/t/src/extra"'
)

fixture
python3 "$check" "$tmp/t" >/dev/null || { echo "FAIL: clean fixture rejected" >&2; failed=1; }
for c in "${cases[@]}"; do
  fixture
  eval "${c#*|}"
  if python3 "$check" "$tmp/t" >/dev/null; then
    echo "FAIL: not caught: ${c%%|*}" >&2
    failed=1
  fi
done
exit $failed
