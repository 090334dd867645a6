#!/usr/bin/env bash
# Removes stale new files: "<file><seconds>.<pid>.<counter>" files that a
# zrdkmpgt or zrdkmpst process created next to a preference file and could not remove
# because it was killed. A file whose process still runs is kept.
# Usage: clean-newfiles.sh [-n] [ROOT]   (ROOT: $KROVANE_ROOT or /usr/krovane; -n lists only)
set -euo pipefail
dry=0
if [ "${1:-}" = -n ]; then dry=1; shift; fi
root=${1:-${KROVANE_ROOT:-/usr/krovane}}
[ -d "$root/krv" ] || { echo "no preference tree under $root" >&2; exit 1; }
found=0
while IFS= read -r -d '' f; do
  name=${f##*/}
  [[ $name =~ ^(.*[^0-9])?[0-9]+\.([0-9]+)\.[0-9]+$ ]] || continue
  pid=${BASH_REMATCH[2]}
  # Still being written by a live page or save program: leave it.
  if [ -d "/proc/$pid" ]; then
    case "$(cat "/proc/$pid/comm" 2>/dev/null)" in zrdkmpgt | zrdkmpst) continue ;; esac
  fi
  found=$((found + 1))
  if [ "$dry" = 1 ]; then echo "$f"; else rm -f -- "$f" && echo "removed $f"; fi
done < <(find "$root/krv" "$root/SysDef" -type f -regextype posix-extended \
           -regex '.*/[^/]*[0-9]+\.[0-9]+\.[0-9]+' -print0 2>/dev/null)
[ "$found" = 0 ] && echo "no stale new files under $root" >&2
exit 0
