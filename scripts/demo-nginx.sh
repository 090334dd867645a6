#!/usr/bin/env bash
# Starts the nginx demo of an installed tree: fcgiwrap and nginx, both as www-data (nginx
# started as that account, so none of its processes is root). Run inside the namespace
# of scripts/demo-ns.sh; stopped by scripts/stop.sh through the two pid files.
# Usage: demo-nginx.sh ROOT [NGINX]
set -euo pipefail
root=$1 nginx=${2:-$(command -v nginx || echo /usr/sbin/nginx)}
as_www=(setpriv --reuid=www-data --regid=www-data --init-groups --)
install -d -o root -m 755 "$root/var/run"
install -d -o www-data -g www-data -m 750 "$root/var/run/fcgiwrap" "$root/var/run/nginx" "$root/var/nginx"
# The socket is named through /usr/krovane, where the namespace mounts ROOT: a
# socket path holds at most 107 bytes, however deep ROOT lies.
sock=/usr/krovane/var/run/fcgiwrap/fcgiwrap.sock
rm -f "$sock"
# fcgiwrap does not detach: it runs in the background with its output (and the
# programs' standard error) in the log, and with an empty environment, which it
# passes on to the programs.
setsid env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "${as_www[@]}" \
  "$(command -v fcgiwrap || echo /usr/sbin/fcgiwrap)" -c 4 \
  -s "unix:$sock" </dev/null >>"$root/var/log/cgi-stderr.log" 2>&1 &
echo $! >"$root/var/run/fcgiwrap.pid"
for _ in $(seq 50); do [ -S "$sock" ] && break; sleep 0.1; done
# nginx runs as www-data from the start: it names the tree by the mount point, which
# www-data reaches even when ROOT lies below a directory closed to it.
"${as_www[@]}" "$nginx" -e /usr/krovane/var/log/nginx-error.log -c /usr/krovane/etc/nginx.conf
