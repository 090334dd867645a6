#!/usr/bin/env bash
# `cmake --install` as root: both programs root:GROUP, mode 4750 (set-uid root, run by
# the web server's group only), and the default prefix is the installation root.
# Usage: install_test.sh BUILD_DIR GROUP ROOT      Exit 77: skipped.
set -euo pipefail
build=$1 group=$2 root=$3
[ "$(id -u)" = 0 ] || { echo "SKIP: installing set-uid programs needs root"; exit 77; }
getent group "$group" >/dev/null || { echo "SKIP: no group $group"; exit 77; }
failed=0
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
[ "$prefix" = "$root" ] || { echo "FAIL: default install prefix $prefix, not $root" >&2; failed=1; }
tmp=$(mktemp -d "${TMPDIR:-/tmp}/krv-install.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
(umask 077 && cmake --install "$build" --prefix "$tmp/root" >"$tmp/install.log")
for p in zrdkmpgt zrdkmpst; do
  got=$(stat -c '%U:%G %a' "$tmp/root/cgi-bin/$p")
  if [ "$got" != "root:$group 4750" ]; then
    echo "FAIL: $p installed as $got, want root:$group 4750" >&2; failed=1
  fi
done
exit $failed
