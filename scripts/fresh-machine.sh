#!/usr/bin/env bash
# Proves the README's commands on a fresh Debian 12 machine: a minimal bookworm
# root (debootstrap, plus git and ca-certificates) in a temporary directory, the
# committed checkout cloned into it at a path of 150 characters, the test command
# run there as root, then the run command, its start page and one preference page
# checked with curl, and the stop command. Everything it made is removed at the
# end, also on failure. Run as root; prints the duration of each phase.
#   ZRDK_MIRROR  Debian mirror (default: the first Debian mirror of this machine's apt sources)
#   ZRDK_KEEP=1  keep the root for inspection (still unmounted)
set -euo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)

# Everything runs in a private mount namespace: whatever happens to this script,
# its mounts never outlive it. The trap below still unmounts in order, so the
# directory can be removed.
if [ -z "${ZRDK_FRESH_NS:-}" ]; then
  exec env ZRDK_FRESH_NS=1 unshare -m --propagation private bash "$0" "$@"
fi

suite=bookworm
sources=(/etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources)
mirror=${ZRDK_MIRROR:-$(grep -hoE 'https?://[^ ]*/debian/?( |$)' "${sources[@]}" 2>/dev/null | head -1 | tr -d ' ' || true)}
mirror=${mirror:-http://deb.debian.org/debian}
work=$(mktemp -d /tmp/zrdk-fresh.XXXXXX)
root=$work/root
mounted=()      # mount points, in the order they were mounted
result=1

phase_start=$SECONDS
phase() {   # ends the running phase: phase NAME
  printf '[fresh] %-34s %5d s\n' "$1" $((SECONDS - phase_start))
  phase_start=$SECONDS
}

in_root() {  # runs a command in the fresh root as root, with a login-like environment
  chroot "$root" /usr/bin/env -i HOME=/root TERM=dumb \
    PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin "$@"
}

mount_in() {  # mount_in ARGS... TARGET: records TARGET for the cleanup
  mount "$@"
  mounted+=("${*: -1}")
}

cleanup() {
  local rc=$? i pid left
  trap - EXIT INT TERM
  # Processes still running in the root (a server left by a failed step) are ours.
  for pid in $(ls /proc | grep -E '^[0-9]+$'); do
    [ "$(readlink "/proc/$pid/root" 2>/dev/null)" = "$root" ] && kill -9 "$pid" 2>/dev/null || true
  done
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount -R "${mounted[i]}" 2>/dev/null || umount -R -l "${mounted[i]}" || true
  done
  left=$(awk -v w="$work" 'index($5, w) == 1 { print $5 }' /proc/self/mountinfo)
  if [ -n "$left" ]; then
    # Never remove a tree that still reaches the machine's /dev or apt cache.
    echo "[fresh] still mounted, $work kept: $left" >&2
  elif [ "${ZRDK_KEEP:-}" = 1 ]; then
    echo "[fresh] kept $root"
  else
    rm -rf --one-file-system "$work"
  fi
  phase "cleaning up"
  if [ "$result" = 0 ] && [ "$rc" = 0 ]; then echo "[fresh] passed"; else echo "[fresh] FAILED" >&2; fi
  exit $((rc ? rc : result))
}
trap cleanup EXIT
trap 'exit 130' INT TERM

[ "$(id -u)" = 0 ] || { echo "run as root" >&2; exit 1; }
command -v debootstrap >/dev/null || {
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
}
if [ -n "$(git -C "$src" status --porcelain --untracked-files=no)" ]; then
  echo "[fresh] note: uncommitted changes are not part of the clone" >&2
fi

# --- A minimal Debian 12 root, its packages from the machine's apt cache where present.
echo "[fresh] debootstrap $suite from $mirror into $root"
debootstrap --variant=minbase --include=git,ca-certificates \
  --cache-dir=/var/cache/apt/archives "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1 || {
  tail -30 "$work/debootstrap.log" >&2
  exit 1
}
phase "debootstrap (minbase, git, ca-certs)"

# --- Make it a machine: its root a mount point, the kernel's file systems, the network
# settings, the machine's CA certificates and apt sources, the shared package cache.
mount_in --bind "$root" "$root"
for fs in proc sys dev; do
  mount_in --rbind "/$fs" "$root/$fs"
  mount --make-rslave "$root/$fs"
done
mount_in --bind /var/cache/apt/archives "$root/var/cache/apt/archives"
cp -L /etc/resolv.conf "$root/etc/resolv.conf"
# The installer writes these; debootstrap does not.
[ -e "$root/etc/hosts" ] || printf '127.0.0.1\tlocalhost\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' >"$root/etc/hosts"
echo fresh >"$root/etc/hostname"
if compgen -G "/usr/local/share/ca-certificates/*" >/dev/null; then
  cp -r /usr/local/share/ca-certificates/. "$root/usr/local/share/ca-certificates/"
fi
cp -L /etc/ssl/certs/ca-certificates.crt "$root/etc/ssl/certs/ca-certificates.crt"
rm -f "$root/etc/apt/sources.list"
for f in "${sources[@]}"; do
  [ -f "$f" ] || continue
  cp "$f" "$root$f"
  # Keyrings named by Signed-By that the fresh root does not have.
  for k in $(grep -hoE '(Signed-By:|signed-by=)[[:space:]]*/[^] ]+' "$f" | sed -E 's/^[^/]*//' || true); do
    [ -e "$root$k" ] || { [ -f "$k" ] && mkdir -p "$(dirname "$root$k")" && cp "$k" "$root$k"; }
  done
done

# --- The checkout, cloned at a path of exactly 150 characters.
path=/root/src
while [ ${#path} -lt 150 ]; do path=$path/a-rather-deep-checkout-directory; done
path=${path:0:150}
[ "${path: -1}" != / ] || path=${path%/}x
mkdir -p "$root$(dirname "$path")"
git clone -q "$src" "$root$path"
echo "[fresh] checkout $(git -C "$root$path" log -1 --format='%h %s') at $path (${#path} characters)"
phase "preparing the root and the clone"

# --- The README's test command, as root. The demo is checked whatever its result.
tests_ok=0
if in_root bash -c 'cd "$1" && bash scripts/test.sh' _ "$path"; then
  phase "test command"
else
  tests_ok=1
  phase "test command (FAILED)"
fi

# --- The README's run command, its pages, the stop command. In a network namespace of
# its own, so that port 8080 of this machine may be in use.
check_demo() {
  ip link set lo up
  in_root bash -c 'cd "$1" && bash scripts/run.sh' _ "$path" >"$work/run.log" 2>&1 || {
    cat "$work/run.log" >&2
    return 1
  }
  local ok=0 page=$work/page.html
  code=$(curl -s -o "$page" -w '%{http_code}' -u alice:alice-demo http://127.0.0.1:8080/)
  if [ "$code" = 200 ] && grep -q 'Signed on as <strong id="krv-user">alice</strong>' "$page"; then
    echo "[fresh] start page: ok"
  else
    echo "[fresh] start page: status $code" >&2; head -c 600 "$page" >&2; ok=1
  fi
  code=$(curl -s -o "$page" -w '%{http_code}' -u alice:alice-demo \
    -d KRV_TAG_KRVUSER=alice -d KRV_TAG_KRVIPADDR=127.0.0.1 -d KRV_TAG_SERVER=127.0.0.1:8080 \
    -d KRV_TAG_KRVTERM=NO -d KRV_TAG_KEY=WEB -d KRV_TAG_NLV=/usr/krovane/html/EN_US \
    -d KRV_TAG_LOCALE=EN_US -d KRV_TAG_VERIFY=YES -d KRV_TAG_KRVADMIN=NO \
    -d KRV_TAG_CLIENT=KR5250 -d KRV_TAG_SCOPE=USER -d KRV_TAG_USER=alice \
    http://127.0.0.1:8080/cgi-bin/zrdkmpgt)
  if [ "$code" = 200 ] && grep -q '<h1>5250 Defaults</h1>' "$page" &&
     grep -q '/krovane/userbase/users/alice/KR5250/K/us101.kmp' "$page"; then
    echo "[fresh] preference page (alice, 5250): ok"
  else
    echo "[fresh] preference page: status $code" >&2; head -c 600 "$page" >&2; ok=1
  fi
  in_root bash -c 'cd "$1" && bash scripts/stop.sh' _ "$path" || ok=1
  return $ok
}
export -f check_demo in_root
export root path work
if ! unshare -n bash -c check_demo; then
  phase "run command, two pages, stop (FAILED)"
  exit 1
fi
phase "run command, two pages, stop"
result=$tests_ok
