#!/usr/bin/env bash
# The programs installed set-uid root and started by an unprivileged account with a
# hostile environment (LD_PRELOAD, GCONV_PATH, NLSPATH, KROVANE_ROOT, TZ naming
# directories this test owns): none of it may be used. A control run of the same
# programs without the set-uid bit shows that each bait is taken when allowed.
# Usage: secure_test.sh PROGRAM_DIR BUILD_TIME_ROOT [sanitize]     Exit 77: skipped.
set -euo pipefail
bin=$1 buildroot=$2
if [ "${3:-}" = sanitize ]; then
  echo "SKIP: an ASan program aborts on a library preloaded before its runtime, so the control run cannot take the bait"; exit 77
fi
if [ "$(id -u)" != 0 ]; then echo "SKIP: needs root to install set-uid programs"; exit 77; fi
for t in setpriv strace gcc; do
  command -v $t >/dev/null || { echo "SKIP: $t missing"; exit 77; }
done
strace -o /dev/null true 2>/dev/null || { echo "SKIP: strace (ptrace) is refused here"; exit 77; }
user=nobody group=nogroup
getent passwd $user >/dev/null && getent group $group >/dev/null ||
  { echo "SKIP: no $user:$group account"; exit 77; }

# Under /tmp, not the build tree: the unprivileged account must reach the programs,
# and a checkout in a home directory (mode 700) is out of its reach.
tmp=$(mktemp -d /tmp/krv-secure.XXXXXX)
failed=0
cleanup() { if [ $failed = 0 ]; then rm -rf "$tmp"; else echo "kept: $tmp" >&2; fi; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; failed=1; }
chmod 755 "$tmp"
hostile=$tmp/hostile
mkdir -p "$hostile"/{root/msg/EN_US,nls,gconv,hit} "$tmp/bin" "$tmp/plain"
chmod 1777 "$hostile/hit"
gcc -shared -fPIC -DKRV_MARKER_DIR="\"$hostile/hit\"" -o "$hostile/marker.so" \
  "$(dirname "$0")/marker.c"
printf 'alias KRVBAIT// UCS-4LE//\nmodule UCS-4LE// INTERNAL marker 1\nmodule INTERNAL UCS-4LE// marker 1\n' \
  >"$hostile/gconv/gconv-modules"
cp "$hostile/marker.so" "$hostile/gconv/marker.so"
: >"$hostile/nls/krvmsg.cat"
: >"$hostile/tz"
for p in zrdkmpgt zrdkmpst; do
  install -m 0755 "$bin/$p" "$tmp/plain/$p"
  install -o root -g $group -m 4750 "$bin/$p" "$tmp/bin/$p"
done

# run DIR PROGRAM TRACE: one POST as the unprivileged account under strace.
run() {
  local dir=$1 prog=$2 trace=$3
  strace -f -o "$trace" -e trace=%file,execve \
    setpriv --reuid=$user --regid=$group --init-groups -- \
    env -i REQUEST_METHOD=POST CONTENT_LENGTH=0 CONTENT_TYPE=application/x-www-form-urlencoded \
      REMOTE_USER=alice AUTH_TYPE=Basic SCRIPT_NAME=/cgi-bin/$prog SERVER_NAME=127.0.0.1 \
      SERVER_PORT=8080 GATEWAY_INTERFACE=CGI/1.1 \
      LD_PRELOAD="$hostile/marker.so" GCONV_PATH="$hostile/gconv" NLSPATH="$hostile/nls/%N" \
      KROVANE_ROOT="$hostile/root" TZ="$hostile/tz" \
      "$dir/$prog" </dev/null >"$trace.out" 2>"$trace.err" || true
}

for p in zrdkmpgt zrdkmpst; do
  # Control: without set-uid the baits are taken (else this test proves nothing).
  rm -f "$hostile/hit"/*
  run "$tmp/plain" $p "$tmp/control-$p"
  ls "$hostile/hit"/* >/dev/null 2>&1 || fail "$p control: LD_PRELOAD bait not loaded"
  for bait in root nls; do
    grep -q "$hostile/$bait" "$tmp/control-$p" || fail "$p control: $bait bait not reached"
  done

  rm -f "$hostile/hit"/*
  run "$tmp/bin" $p "$tmp/secure-$p"
  grep -qE '^[0-9]+ +execve\(.*'"$tmp/bin/$p"'.* = 0' "$tmp/secure-$p" ||
    fail "$p: set-uid program did not start"
  [ -s "$tmp/secure-$p.out" ] || fail "$p: no page written"
  if ls "$hostile/hit"/* >/dev/null 2>&1; then
    fail "$p: LD_PRELOAD library loaded: $(ls "$hostile/hit")"
  fi
  # Nothing under the hostile tree is opened or even looked at (the execve line
  # itself names LD_PRELOAD and the others in its environment only with -v).
  if grep -v execve "$tmp/secure-$p" | grep -F "$hostile"; then
    fail "$p: a file under the caller's directories was used"
  fi
  # The installation root is the build-time one.
  grep -v execve "$tmp/secure-$p" | grep -qF "\"$buildroot/" ||
    fail "$p: the build-time installation root was not used"
done
exit $failed
