#!/usr/bin/env bash
# The installed production examples are configurations the servers accept: lighttpd's
# (without its TLS lines: lighttpd-mod-openssl is not part of the test machine) and
# nginx's as a site, with a throw-away certificate.
# Usage: production_test.sh BUILD_DIR
set -euo pipefail
tmp=$(mktemp -d "${TMPDIR:-/tmp}/krv-production.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
cmake --install "$1" --prefix "$tmp/root" >/dev/null
etc=$tmp/root/etc
failed=0
sed -e 's/"mod_openssl", //' -e '/^ssl\./d' "$etc/lighttpd-production.conf.example" >"$tmp/lighttpd.conf"
grep -q '^server.username = "www-data"' "$tmp/lighttpd.conf" || { echo "FAIL: lighttpd not as www-data" >&2; failed=1; }
lighttpd -tt -f "$tmp/lighttpd.conf" || { echo "FAIL: lighttpd refuses its production configuration" >&2; failed=1; }
openssl req -x509 -newkey rsa:2048 -nodes -subj /CN=localhost -days 1 \
  -keyout "$tmp/key.pem" -out "$tmp/cert.pem" 2>/dev/null
sed -e "s|/etc/ssl/certs/krovane.pem|$tmp/cert.pem|" -e "s|/etc/ssl/private/krovane.key|$tmp/key.pem|" \
  "$etc/nginx-production.conf.example" >"$tmp/site.conf"
printf 'pid %s/nginx.pid;\nerror_log stderr;\nevents {}\nhttp { include /etc/nginx/mime.types; include %s/site.conf; }\n' \
  "$tmp" "$tmp" >"$tmp/nginx.conf"
nginx -q -t -e stderr -c "$tmp/nginx.conf" || { echo "FAIL: nginx refuses its production configuration" >&2; failed=1; }
exit $failed
