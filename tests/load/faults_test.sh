#!/usr/bin/env bash
# Faults through lighttpd, run in a private mount namespace (unshare -m): the
# installation root is a small tmpfs. Unreadable control files (the server and
# its CGI run without the capability to override file permissions), a directory
# where a preference file should be, and a full file system each give their
# error page, a full file system does not keep a page (which only reads) from
# showing, and nothing already stored changes.
# Usage: faults_test.sh BUILD_DIR (enters the namespace itself; exit 77: skipped)
here=$(cd "$(dirname "$0")" && pwd)
if [ -z "${KRV_PRIVATE_MOUNTS:-}" ]; then
  # unshare is refused in a container, and "/" cannot be made private in a chroot.
  if ! why=$(unshare --mount --propagation private true 2>&1); then
    echo "SKIP: no private mount namespace: $why"
    exit 77
  fi
  KRV_PRIVATE_MOUNTS=1 exec unshare --mount --propagation private bash "$0" "$@"
fi
source "$here/../deploy/lib.sh" "$1"
mkdir -p "$KRV_ROOT"
# mode 0755: templates are read only below a root no one else can write.
mount -t tmpfs -o size=256m,mode=0755 krv-faults "$KRV_ROOT"
# Root without CAP_DAC_OVERRIDE: mode 000 files are unreadable for the CGI too.
mkdir -p "$KRV_TMP/bin"
printf '#!/bin/sh\nexec setpriv --bounding-set -dac_override,-dac_read_search /usr/sbin/lighttpd "$@"\n' >"$KRV_TMP/bin/lighttpd"
chmod +x "$KRV_TMP/bin/lighttpd"
PATH=$KRV_TMP/bin:$PATH
deploy_start
trap 'deploy_stop_server_only; sleep 0.2; umount -l "$KRV_ROOT" 2>/dev/null; deploy_stop' EXIT

sums() { (cd "$KRV_ROOT" && find krv SysDef -type f ! -perm 000 -print0 | sort -z | xargs -0 sha256sum); }
# check LABEL USER ADMIN CLIENT SCOPE OBJECT EXPECTED-TEXT
check() {
  local label=$1 user=$2; shift 2
  local args
  mapfile -t args < <(krv_form "$user" "$1" "$2" "$3" "$4")
  local body=$KRV_TMP/$RANDOM.html
  code=$(curl -s -o "$body" -w '%{http_code}' -u "$user:${KRV_PW[$user]}" "${args[@]}" "$KRV_URL/cgi-bin/zrdkmpgt")
  [ "$code" = 200 ] || fail "$label: status $code"
  grep -qF -- "$5" "$body" || fail "$label: '$5' missing: $(head -c 600 "$body" | tr '\n' ' ')"
  grep -q '</html>' "$body" || fail "$label: page incomplete"
}

before=$(sums)
# A control file nobody may read.
chmod 000 "$KRV_ROOT/SysDef/KR5250/pref"
check "unreadable control file" alice NO KR5250 USER alice "KRV7006"
chmod 644 "$KRV_ROOT/SysDef/KR5250/pref"
# Directories where preference files should be.
mv "$KRV_ROOT/krv/users/alice/KR3270/pref" "$KRV_TMP/alice3270"
mkdir "$KRV_ROOT/krv/users/alice/KR3270/pref"
check "user file is a directory" alice NO KR3270 USER alice "KRV7008"
rmdir "$KRV_ROOT/krv/users/alice/KR3270/pref"
mv "$KRV_TMP/alice3270" "$KRV_ROOT/krv/users/alice/KR3270/pref"
mv "$KRV_ROOT/SysDef/ROZ/pref" "$KRV_TMP/rozctl"
mkdir "$KRV_ROOT/SysDef/ROZ/pref"
check "control file is a directory" alice NO ROZ USER alice "KRV7006"
rmdir "$KRV_ROOT/SysDef/ROZ/pref"
mv "$KRV_TMP/rozctl" "$KRV_ROOT/SysDef/ROZ/pref"
check "whole again" alice NO ROZ USER alice 'Set your own PXA Krovane Browser preferences:'

# A full file system: no room for a new file, and a page needs none.
dd if=/dev/zero of="$KRV_ROOT/filler" bs=1M 2>/dev/null || true
check "full file system" alice NO KR5250 USER alice 'Set your own 5250 preferences:'
check "full file system, administrator" root YES VEZOR GROUP sales 'Set Standard Desktop defaults for this group:'
rm -f "$KRV_ROOT/filler"
check "space again" alice NO KR5250 USER alice 'Set your own 5250 preferences:'

after=$(sums)
[ "$before" = "$after" ] || fail "stored files changed: $(diff <(echo "$before") <(echo "$after") | head -5)"
left=$(find "$KRV_ROOT/krv" "$KRV_ROOT/SysDef" -type f -regextype posix-extended -regex '.*[0-9]+\.[0-9]+\.[0-9]+' | wc -l)
[ "$left" = 0 ] || fail "$left new files left behind"
exit "$KRV_FAILED"
