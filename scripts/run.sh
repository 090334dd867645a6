#!/usr/bin/env bash
# Local deployment: installs the build and server packages, builds, installs the product into
# build/deploy/root, creates the demo sign-ons and starts lighttpd on 127.0.0.1:8080
# (`run.sh nginx`: nginx with fcgiwrap on the same port instead). The server (and
# fcgiwrap) runs as www-data; only the two set-uid programs run as root. Server and programs
# live in a private mount namespace (scripts/demo-ns.sh) where the tree is /usr/krovane
# and the demo users exist. Stop it with: bash scripts/stop.sh
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZRDK_BUILD_DIR:-$here/build/plain}
root=$here/build/deploy/root
port=8080
server=${1:-lighttpd}
case $server in
  lighttpd | nginx) ;;
  *) echo "usage: bash scripts/run.sh [lighttpd|nginx]" >&2; exit 2 ;;
esac

bash "$here/scripts/setup.sh" --demo
cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j 2 --target zrdkmpgt zrdkmpst zrdk_templates zrdk_prefs_data zrdk_krvmsg_cat
bash "$here/scripts/stop.sh" >/dev/null 2>&1 || true
cmake --install "$build" --prefix "$root" >/dev/null

# Demo sign-ons: the administrator root and two users. The demo users and groups
# themselves (etc/demo) exist only inside the server's mount namespace.
declare -A pw=([root]=krv-admin [alice]=alice-demo [bob]=bob-demo)
rm -f "$root/etc/htpasswd"
for u in root alice bob; do
  htpasswd -bB $([ -f "$root/etc/htpasswd" ] || echo -c) "$root/etc/htpasswd" "$u" "${pw[$u]}" 2>/dev/null
done
chgrp www-data "$root/etc/htpasswd"
chmod 640 "$root/etc/htpasswd"
# The server opens its logs as www-data.
chown www-data: "$root/var/log"

if (exec 3<>/dev/tcp/127.0.0.1/$port) 2>/dev/null; then
  echo "Port $port on 127.0.0.1 is already in use; stop what listens there first." >&2
  exit 1
fi
if [ "$server" = nginx ]; then
  bash "$here/scripts/demo-ns.sh" "$root" bash "$here/scripts/demo-nginx.sh" "$root"
  log=$root/var/log/nginx-error.log pidfile=$root/var/run/nginx/nginx.pid
else
  bash "$here/scripts/demo-ns.sh" "$root" "$(command -v lighttpd || echo /usr/sbin/lighttpd)" \
    -f "$root/etc/lighttpd.conf"
  log=$root/var/log/lighttpd-error.log pidfile=$root/var/run/lighttpd.pid
fi
for _ in $(seq 50); do
  code=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port/" || true)
  [ "$code" = 401 ] && break
  sleep 0.1
done
if [ "${code:-}" != 401 ]; then
  echo "$server did not come up; see $log" >&2
  exit 1
fi

cat <<MSG

PXA Krovane Manager is running ($server as www-data, pid $(cat "$pidfile")).
  Start page:  http://127.0.0.1:$port/        (Japanese: http://127.0.0.1:$port/ja/)
  Sign on as:  root  / ${pw[root]}   (administrator: system, group, user and terminal defaults)
               alice / ${pw[alice]}  (own preferences)
               bob   / ${pw[bob]}    (own preferences)
  Installed:   $root
  Server log:  $log
  Stop with:   bash scripts/stop.sh
MSG
