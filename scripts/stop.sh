#!/usr/bin/env bash
# Stops the demo started by scripts/run.sh, lighttpd or nginx with fcgiwrap (or the one
# of the root given as $1).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
root=${1:-$here/build/deploy/root}
stopped=0
# stop PIDFILE NAME [group]: ends the process of the pid file if it is still NAME; with
# "group" its whole process group (fcgiwrap leads the group of its workers).
stop() {
  local pidfile=$1 name=$2 pid
  [ -s "$pidfile" ] || return 0
  pid=$(cat "$pidfile")
  if [ -r "/proc/$pid/comm" ] && [ "$(cat "/proc/$pid/comm")" = "$name" ]; then
    if [ "${3:-}" = group ]; then kill -- "-$pid"; else kill "$pid"; fi
    for _ in $(seq 50); do [ -d "/proc/$pid" ] || break; sleep 0.1; done
    echo "stopped $name (pid $pid)"
    stopped=1
  fi
  rm -f "$pidfile"
}
stop "$root/var/run/lighttpd.pid" lighttpd
stop "$root/var/run/nginx/nginx.pid" nginx
stop "$root/var/run/fcgiwrap.pid" fcgiwrap group
[ $stopped = 1 ] || echo "not running (no live pid file below $root/var/run)"
