#!/usr/bin/env bash
# Stops the lighttpd started by scripts/run.sh (or the one of the root given as $1).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-$here/build/deploy/root}
pidfile=$root/var/run/lighttpd.pid
if [ ! -s "$pidfile" ]; then
  echo "not running (no $pidfile)"
  exit 0
fi
pid=$(cat "$pidfile")
if [ -r "/proc/$pid/comm" ] && [ "$(cat "/proc/$pid/comm")" = lighttpd ]; then
  kill "$pid"
  for _ in $(seq 50); do [ -d "/proc/$pid" ] || break; sleep 0.1; done
  echo "stopped lighttpd (pid $pid)"
else
  echo "not running (stale $pidfile)"
fi
rm -f "$pidfile"
