# Shared steps of the deployment tests: install the build into a fresh root (programs
# set-uid root, group www-data), start lighttpd as www-data on a free loopback port in
# the demo's private mount namespace (scripts/demo-ns.sh), stop it and clean up on exit.
# Usage: source lib.sh BUILD_DIR; deploy_start; ... (KRV_ROOT, KRV_PORT, KRV_URL set)
# KRV_SERVER=nginx: nginx with fcgiwrap instead of lighttpd.
set -euo pipefail

KRV_BUILD=$1
KRV_TMP=$(mktemp -d "${TMPDIR:-/tmp}/krv-deploy.XXXXXX")
KRV_ROOT=$KRV_TMP/root
KRV_PORT=
KRV_URL=
KRV_FAILED=0
declare -A KRV_PW=([root]=krv-admin [alice]=alice-demo [bob]=bob-demo)

fail() { echo "FAIL: $*" >&2; KRV_FAILED=1; }

deploy_stop() {
  deploy_stop_server_only
  # Sanitizer reports of the CGI go to its standard error log.
  local log=$KRV_ROOT/var/log/cgi-stderr.log
  if grep -qE 'AddressSanitizer|LeakSanitizer|runtime error:' "$log" 2>/dev/null; then
    echo "FAIL: sanitizer report in $log:" >&2
    grep -E -A30 'AddressSanitizer|LeakSanitizer|runtime error:' "$log" | head -80 >&2
    KRV_FAILED=1
  fi
  if [ "$KRV_FAILED" = 0 ]; then rm -rf "$KRV_TMP"; else echo "kept: $KRV_TMP" >&2; fi
}

free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

KRV_SCRIPTS=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../scripts" && pwd)
KRV_SERVER=${KRV_SERVER:-lighttpd}
KRV_SERVER_USER=www-data

# The pids of the running server's processes (with fcgiwrap's for nginx), one a line.
deploy_server_pids() {
  local f pid
  for f in lighttpd.pid nginx/nginx.pid fcgiwrap.pid; do
    [ -s "$KRV_ROOT/var/run/$f" ] || continue
    pid=$(cat "$KRV_ROOT/var/run/$f")
    echo "$pid"
    pgrep -P "$pid" || true
  done
}

deploy_start() {
  # Templates are read only from directories no one but root can write; the server's
  # account must reach the tree.
  chmod 711 "$KRV_TMP"
  (umask 022 && cmake --install "$KRV_BUILD" --prefix "$KRV_ROOT" >"$KRV_TMP/install.log")
  for u in root alice bob; do
    htpasswd -bB $([ -f "$KRV_ROOT/etc/htpasswd" ] || echo -c) "$KRV_ROOT/etc/htpasswd" "$u" "${KRV_PW[$u]}" 2>/dev/null
  done
  # A test's own additions to the tree and the server configuration.
  if declare -F deploy_before_start >/dev/null; then deploy_before_start; fi
  chgrp "$KRV_SERVER_USER" "$KRV_ROOT/etc/htpasswd"
  chmod 640 "$KRV_ROOT/etc/htpasswd"
  # The server opens its logs as www-data, its pid file still as root.
  chown "$KRV_SERVER_USER:" "$KRV_ROOT/var/log"
  trap deploy_stop EXIT
  local code=
  for _ in 1 2 3 4 5; do
    KRV_PORT=$(free_port)
    sed -i "s/^server.port = .*/server.port = $KRV_PORT/" "$KRV_ROOT/etc/lighttpd.conf"
    sed -i "s/listen 127.0.0.1:[0-9]*;/listen 127.0.0.1:$KRV_PORT;/" "$KRV_ROOT/etc/nginx.conf"
    local rc=0
    if [ "$KRV_SERVER" = nginx ]; then
      bash "$KRV_SCRIPTS/demo-ns.sh" "$KRV_ROOT" bash "$KRV_SCRIPTS/demo-nginx.sh" "$KRV_ROOT" || rc=$?
    else
      bash "$KRV_SCRIPTS/demo-ns.sh" "$KRV_ROOT" "$(command -v lighttpd || echo /usr/sbin/lighttpd)" \
        -f "$KRV_ROOT/etc/lighttpd.conf" || rc=$?
    fi
    if [ $rc = 77 ]; then echo "SKIP: the demo needs a private mount namespace"; exit 77; fi
    [ $rc = 0 ] || continue
    KRV_URL=http://127.0.0.1:$KRV_PORT
    for _ in $(seq 50); do
      code=$(curl -s -o /dev/null -w '%{http_code}' "$KRV_URL/" || true)
      [ "$code" = 401 ] && return 0
      sleep 0.1
    done
    deploy_stop_server_only
  done
  echo "$KRV_SERVER did not start" >&2
  cat "$KRV_ROOT/var/log/$KRV_SERVER-error.log" >&2 || true
  exit 1
}

deploy_stop_server_only() {
  bash "$KRV_SCRIPTS/stop.sh" "$KRV_ROOT" >/dev/null 2>&1 || true
}

# The hidden variables that the start page gives a signed-on user, as curl form
# arguments: krv_form USER ADMIN CLIENT SCOPE OBJECT LANG
krv_form() {
  local user=$1 admin=$2 client=$3 scope=$4 object=$5 lang=${6:-EN_US}
  local args=(KRV_TAG_KRVUSER="$user" KRV_TAG_KRVIPADDR=127.0.0.1 KRV_TAG_KRVTERM=NO
              KRV_TAG_KEY=WEB KRV_TAG_NLV=/usr/krovane/html/$lang KRV_TAG_LOCALE=$lang
              KRV_TAG_SERVER="127.0.0.1:$KRV_PORT" KRV_TAG_VERIFY=YES KRV_TAG_KRVADMIN="$admin"
              KRV_TAG_CLIENT="$client" KRV_TAG_SCOPE="$scope")
  case $scope in
    USER) args+=(KRV_TAG_USER="$object") ;;
    GROUP) args+=(KRV_TAG_GROUP="$object") ;;
    TERM) args+=(KRV_TAG_TERM="$object") ;;
  esac
  local a
  for a in "${args[@]}"; do printf -- '--data-urlencode\n%s\n' "$a"; done
}

# Checks a page with tidy: no errors and no warnings.
check_html() {
  local file=$1 enc=$2 what=$3 out
  if ! out=$(tidy -q -e "$enc" "$file" 2>&1); then
    fail "$what: not valid HTML:"$'\n'"$out"
  fi
}
