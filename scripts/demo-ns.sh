#!/usr/bin/env bash
# Runs a command (the demo's web server) in a private mount namespace in which the
# installed tree ROOT is the installation root /usr/krovane, and /etc/passwd and
# /etc/group are the machine's files plus the demo users and groups of ROOT/etc/demo.
# The set-uid programs look users up in the real databases (nss_wrapper cannot load
# into them), so the demo users exist only inside this namespace; the machine's own
# files are never changed. A daemon started here keeps the namespace alive.
# Usage: demo-ns.sh ROOT COMMAND [ARGS...]   (as root; exit 77 when unshare is refused)
set -euo pipefail
if [ -z "${KRV_DEMO_NS:-}" ]; then
  if ! why=$(unshare --mount --propagation private true 2>&1); then
    echo "no private mount namespace: $why" >&2
    exit 77
  fi
  KRV_DEMO_NS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
unset KRV_DEMO_NS
root=$(cd "$1" && pwd); shift
ns=$root/var/ns
mkdir -p "$ns"
# The machine's entries first; demo names the machine already has are left out.
merge() {   # merge SYSTEM-FILE DEMO-FILE OUT
  awk -F: 'NR == FNR { seen[$1] = 1; print; next } !($1 in seen)' "$1" "$2" >"$3.new"
  chmod 644 "$3.new"
  mv "$3.new" "$3"
}
merge /etc/passwd "$root/etc/demo/passwd" "$ns/passwd"
merge /etc/group "$root/etc/demo/group" "$ns/group"
mount --bind "$ns/passwd" /etc/passwd
mount --bind "$ns/group" /etc/group
# The installation root the set-uid programs use. Without a mount point, /usr gets a
# throw-away overlay here so that none is made on the machine.
if [ ! -d /usr/krovane ]; then
  over=$(mktemp -d "$ns/usr.XXXXXX")
  mkdir "$over/upper" "$over/work"
  mount -t overlay krv-usr -o "lowerdir=/usr,upperdir=$over/upper,workdir=$over/work" /usr
  mkdir /usr/krovane
fi
mount --bind "$root" /usr/krovane
exec "$@"
