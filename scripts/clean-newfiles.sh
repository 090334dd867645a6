#!/usr/bin/env bash
# Removes stale new files: "pref<seconds>.<pid>.<counter>" files that a zrdkmpgt or
# zrdkmpst process made next to a preference file below krv/ or SysDef/ and could not
# remove because it was killed. Any other name (a user's "K/v2.0.1", a colour map
# "C/map1765540000.4242.1") is never touched, nor a file whose process still runs.
# find does the removal itself, relative to the directories it opened, and
# follows no link: a directory a user swaps for a link sends nothing astray.
# Usage: clean-newfiles.sh [-n] [ROOT]   (ROOT: $KROVANE_ROOT or /usr/krovane; -n lists only)
set -euo pipefail
dry=0
if [ "${1:-}" = -n ]; then dry=1; shift; fi
root=${1:-${KROVANE_ROOT:-/usr/krovane}}
[ -d "$root/krv" ] || { echo "no preference tree under $root" >&2; exit 1; }
tops=()
for t in "$root/krv" "$root/SysDef"; do [ -d "$t" ] && [ ! -L "$t" ] && tops+=("$t"); done
shape='pref[0-9]+\.([0-9]+)\.[0-9]+'
# Processes named in new-file names that no longer run.
declare -A dead=()
while IFS= read -r -d '' name; do
  [[ $name =~ ^$shape$ ]] || continue
  pid=${BASH_REMATCH[1]}
  [ -d "/proc/$pid" ] || dead[$pid]=1
done < <(find -P "${tops[@]}" -type f -regextype posix-extended -regex ".*/$shape" -printf '%f\0' 2>/dev/null)
if [ "${#dead[@]}" = 0 ]; then
  echo "no stale new files under $root" >&2
  exit 0
fi
# One find per batch of processes, so the pattern stays short.
pids=("${!dead[@]}")
for ((i = 0; i < ${#pids[@]}; i += 200)); do
  batch=$(IFS='|'; echo "${pids[*]:i:200}")
  regex=".*/pref[0-9]+\.($batch)\.[0-9]+"
  if [ "$dry" = 1 ]; then
    find -P "${tops[@]}" -type f -regextype posix-extended -regex "$regex" -print
  else
    find -P "${tops[@]}" -type f -regextype posix-extended -regex "$regex" -printf 'removed %p\n' -delete
  fi
done
exit 0
