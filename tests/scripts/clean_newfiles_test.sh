#!/usr/bin/env bash
# scripts/clean-newfiles.sh on a tree of names it must keep and names it must
# remove: only "pref<seconds>.<pid>.<counter>" below krv/ or SysDef/ of a process
# that no longer runs goes; nothing is reached through a link.
set -euo pipefail
script=$(cd "$(dirname "$0")/../../scripts" && pwd)/clean-newfiles.sh
tmp=$(mktemp -d "${TMPDIR:-/tmp}/krv-clean.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
root=$tmp/root
failed=0
fail() { echo "FAIL: $*" >&2; failed=1; }

# A process that has ended, and one that runs (this shell).
true & dead=$!
wait "$dead"
[ ! -d "/proc/$dead" ] || { echo "pid $dead reused at once" >&2; exit 1; }
live=$$

keep=(
  "krv/users/alice/KR5250/K/v2.0.1"
  "krv/users/alice/KR5250/K/us-layout1.2.3"
  "krv/users/alice/KR5250/C/map1765540000.$dead.1"
  "krv/users/alice/KR5250/pref"
  "krv/users/alice/KR5250/pref1765540000.$live.1"
  "SysDef/KR5250/pref1765540000.$live.4"
  "krv/users/alice/KR5250/xpref1765540000.$dead.1"
  "krv/users/alice/KR5250/pref1765540000.$dead"
  "krv/users/alice/KR5250/pref1765540000.$dead.1x"
  "krv/users/alice/KR5250/prefabc.$dead.1"
  "html/EN_US/pref1765540000.$dead.1"
  "outside/pref1765540000.$dead.1"
)
go=(
  "krv/users/alice/KR5250/pref1765540000.$dead.1"
  "krv/users/alice/KR5250/pref1765540000.$dead.2"
  "krv/groups/staff/VEZOR/pref1.$dead.0"
  "krv/SysDef/ROZ/pref1765540000.$dead.3"
  "SysDef/KR5250/pref1765540000.$dead.2"
)
for f in "${keep[@]}" "${go[@]}"; do
  mkdir -p "$root/$(dirname "$f")"
  echo x >"$root/$f"
done
# A user's directory that is a link out of the tree.
ln -s "$root/outside" "$root/krv/users/alice/lnk"

listed=$(bash "$script" -n "$root")
for f in "${go[@]}"; do
  grep -qxF "$root/$f" <<<"$listed" || fail "-n does not list $f"
done
[ "$(wc -l <<<"$listed")" = "${#go[@]}" ] || fail "-n lists more: $listed"
for f in "${go[@]}"; do [ -e "$root/$f" ] || fail "-n removed $f"; done

bash "$script" "$root" >/dev/null
for f in "${keep[@]}"; do [ -e "$root/$f" ] || fail "removed $f"; done
for f in "${go[@]}"; do [ ! -e "$root/$f" ] || fail "kept $f"; done

# Nothing left: a second run has nothing to do.
out=$(bash "$script" "$root" 2>&1)
grep -q "no stale new files" <<<"$out" || fail "second run: $out"

[ "$failed" = 0 ] && echo "clean-newfiles: all cases pass"
exit "$failed"
