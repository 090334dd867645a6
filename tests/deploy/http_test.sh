#!/usr/bin/env bash
# End to end through the installed tree and a real lighttpd (KRV_SERVER=nginx: nginx
# and fcgiwrap), with curl: Basic
# authentication, every preference page of both languages, the file selection
# lists, error pages with catalog texts, saves in both languages, and HTML
# validity of all of them.
# Usage: http_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$1"
# The server hands the programs a hostile environment naming directories of this test:
# a library that leaves a file when loaded, an empty catalog, conversion modules and an
# empty installation root. The set-uid programs must use none of it.
hostile=$KRV_TMP/hostile
deploy_before_start() {
  mkdir -p "$hostile"/{hit,nls,gconv,root}
  chmod 1777 "$hostile/hit"
  gcc -shared -fPIC -DKRV_MARKER_DIR="\"$hostile/hit\"" -o "$hostile/marker.so" "$here/marker.c"
  cp "$hostile/marker.so" "$hostile/gconv/marker.so"
  printf 'module UCS-4LE// INTERNAL marker 1\nmodule INTERNAL UCS-4LE// marker 1\n' >"$hostile/gconv/gconv-modules"
  : >"$hostile/nls/krvmsg.cat"
  if [ "$KRV_SERVER" = nginx ]; then
    sed -i "s|^\( *\)fastcgi_param AUTH_TYPE Basic;|&\\n\\1fastcgi_param LD_PRELOAD $hostile/marker.so;\\n\\1fastcgi_param GCONV_PATH $hostile/gconv;\\n\\1fastcgi_param NLSPATH $hostile/nls/%N;\\n\\1fastcgi_param KROVANE_ROOT $hostile/root;|" \
      "$KRV_ROOT/etc/nginx.conf"
    grep -q "KROVANE_ROOT $hostile" "$KRV_ROOT/etc/nginx.conf" || fail "hostile parameters not set"
  else
    cat >>"$KRV_ROOT/etc/lighttpd.conf" <<CONF
setenv.add-environment += ("LD_PRELOAD" => "$hostile/marker.so", "GCONV_PATH" => "$hostile/gconv",
  "NLSPATH" => "$hostile/nls/%N", "KROVANE_ROOT" => "$hostile/root")
CONF
  fi
  # A user the machine does not know, without a directory yet.
  echo 'carol:x:1003:1000:Carol Demo:/nonexistent:/usr/sbin/nologin' >>"$KRV_ROOT/etc/demo/passwd"
  KRV_PW[carol]=carol-demo
  htpasswd -bB "$KRV_ROOT/etc/htpasswd" carol carol-demo 2>/dev/null
}
deploy_start
out=$KRV_TMP/out
mkdir -p "$out"
n=0

# request USER PASS PATH [form args...] -> body in $body (file), status in $status
request() {
  local user=$1 pass=$2 path=$3; shift 3
  n=$((n + 1))
  body=$out/page$n.html
  local auth=()
  [ -n "$user" ] && auth=(-u "$user:$pass")
  status=$(curl -s -o "$body" -w '%{http_code}' "${auth[@]}" "$@" "$KRV_URL$path")
}
post_form() { # USER CGI_PATH ADMIN CLIENT SCOPE OBJECT LANG [extra args...]
  local user=$1 path=$2; shift 2
  local args
  mapfile -t args < <(krv_form "$user" "$1" "$2" "$3" "$4" "$5")
  shift 5
  request "$user" "${KRV_PW[$user]}" "$path" "${args[@]}" "$@"
}
utf8() { if [ "$2" = JA_JP ]; then iconv -f EUC-JP -t UTF-8 "$1"; else iconv -f ISO-8859-1 -t UTF-8 "$1"; fi; }
has() { grep -qF -- "$2" "$1"; }

# --- The web server refuses requests without valid credentials.
while IFS='|' read -r method path user pass; do
  args=()
  [ "$method" = POST ] && args=(--data KRV_TAG_CLIENT=KR5250)
  request "$user" "$pass" "$path" "${args[@]}"
  [ "$status" = 401 ] || fail "$method $path as '$user' with a bad or no password: status $status, not 401"
done <<'CASES'
GET|/||
GET|/|alice|wrong
GET|/ja/|root|
POST|/cgi-bin/zrdkmpgt||
POST|/cgi-bin/zrdkmpgt|bob|alice-demo
POST|/cgi-bin/ja/zrdkmpgt|root|krv-admin-not
CASES

# --- The start page carries the signed-on user from the server.
while IFS='|' read -r user path admin lang; do
  request "$user" "${KRV_PW[$user]}" "$path"
  [ "$status" = 200 ] || fail "start page $path for $user: status $status"
  has "$body" "name=\"KRV_TAG_KRVUSER\" value=\"$user\"" || fail "start page $path: KRV_TAG_KRVUSER is not $user"
  has "$body" "name=\"KRV_TAG_KRVADMIN\" value=\"$admin\"" || fail "start page $path: KRV_TAG_KRVADMIN is not $admin for $user"
  has "$body" "value=\"/usr/krovane/html/$lang\"" || fail "start page $path: language directory is not $lang"
  check_html "$body" -utf8 "start page $path for $user"
done <<'CASES'
root|/|YES|EN_US
alice|/|NO|EN_US
bob|/ja/|NO|JA_JP
CASES

# --- The icon every browser asks for.
request alice alice-demo /favicon.ico -D "$out/favicon.head"
[ "$status" = 200 ] || fail "/favicon.ico: status $status"
grep -qi '^content-type: image/vnd.microsoft.icon' "$out/favicon.head" || fail "/favicon.ico: not served as an icon"
[ "$(head -c 4 "$body" | od -An -tx1 | tr -d ' ')" = 00000100 ] || fail "/favicon.ico: not an icon file"

# --- Every preference page: user|admin|client|scope|object|language|page text|value shown
while IFS='|' read -r user admin client scope object lang text value; do
  path=/cgi-bin/zrdkmpgt
  [ "$lang" = JA_JP ] && path=/cgi-bin/ja/zrdkmpgt
  post_form "$user" "$path" "$admin" "$client" "$scope" "$object" "$lang"
  what="$client $scope $object as $user ($lang)"
  page=$body.utf8
  utf8 "$body" "$lang" >"$page" || { fail "$what: page not in the code set of $lang"; continue; }
  [ "$status" = 200 ] || fail "$what: status $status"
  has "$page" "$text" || { fail "$what: page text '$text' missing"; head -c 2000 "$page" >&2; continue; }
  has "$page" "$value" || fail "$what: value '$value' missing"
  has "$page" "<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_KRVUSER\" VALUE=\"$user\">" || fail "$what: hidden KRV_TAG_KRVUSER missing"
  has "$page" "<INPUT TYPE=\"HIDDEN\" NAME=\"KRV_TAG_CLIENT\" VALUE=\"$client\">" || fail "$what: hidden KRV_TAG_CLIENT missing"
  has "$page" "127.0.0.1:$KRV_PORT</p>" || fail "$what: server text missing"
  if grep -o '"KRV_SUB_[^"]*"' "$page" | grep -vqE '"KRV_SUB_(RBEGIN|REND)"'; then
    fail "$what: tokens left: $(grep -o '"KRV_SUB_[^"]*"' "$page" | grep -vE 'RBEGIN|REND' | sort -u | tr '\n' ' ')"
  fi
  if grep -q 'ZZZ_' "$page"; then fail "$what: list variables left"; fi
  enc=-latin1; [ "$lang" = JA_JP ] && enc=-raw
  check_html "$body" "$enc" "$what"
done <<'CASES'
root|YES|KR5250|SYSTEM||EN_US|Set 5250 defaults for all users|name="KR5250*HostName" value="as400.example"
root|YES|KR5250|GROUP|sales|EN_US|Set 5250 defaults for this group:|name="KR5250*HostName" value="sales400.example"
root|YES|KR5250|USER|alice|EN_US|Set 5250 defaults for this user or terminal:|name="KR5250*FontSize" value="16"
alice|NO|KR5250|USER|alice|EN_US|Set your own 5250 preferences:|name="KR5250*HostName" value="DEFAULT"
root|YES|KR3270|SYSTEM||EN_US|Set 3270 defaults for all users|name="KR3270*ScreenModel" value="4"
root|YES|KR3270|GROUP|engineering|EN_US|Set 3270 defaults for this group:|name="KR3270*LUName" value="ENGLU01"
root|YES|KR3270|USER|alice|EN_US|Set 3270 defaults for this user or terminal:|name="KR3270*ScreenModel" value="5"
alice|NO|KR3270|USER|alice|EN_US|Set your own 3270 preferences:|name="KR3270*ScreenModel" value="5"
root|YES|VEZOR|SYSTEM||EN_US|Set Standard Desktop defaults for all users|name="VEZor*ScreenSaverTimeout" value="15"
root|YES|VEZOR|GROUP|sales|EN_US|Set Standard Desktop defaults for this group:|name="VEZor*DesktopBackground" value="#603020"
root|YES|VEZOR|TERM|0004AC1E2F01|EN_US|Set Standard Desktop defaults for this user or terminal:|name="VEZor*ScreenSaverTimeout" value="15"
bob|NO|VEZOR|USER|bob|EN_US|Set your own Standard Desktop preferences:|name="VEZor*FocusPolicy" value="pointer"
root|YES|ROZ|SYSTEM||EN_US|Set PXA Krovane Browser defaults for all users|name="ROZ*ProxyHost" value="proxy.example"
root|YES|ROZ|GROUP|engineering|EN_US|Set PXA Krovane Browser defaults for this group:|name="ROZ*HomePage" value="http://wiki.example/"
root|YES|ROZ|USER|alice|EN_US|Set PXA Krovane Browser defaults for this user or terminal:|name="ROZ*FontSize" value="14"
alice|NO|ROZ|USER|alice|EN_US|Set your own PXA Krovane Browser preferences:|name="ROZ*HomePage" value="http://sales.example/"
alice|NO|KR5250|USER|alice|JA_JP|自分の 5250 設定:|name="KR5250*FontSize" value="16"
root|YES|KR3270|SYSTEM||JA_JP|全ユーザーの 3270 デフォルトを設定|name="KR3270*HostName" value="mvs.example"
root|YES|VEZOR|GROUP|sales|JA_JP|このグループの 標準デスクトップ デフォルトを設定:|name="VEZor*DesktopBackground" value="#603020"
root|YES|ROZ|USER|alice|JA_JP|このユーザーまたは端末の PXA Krovane ブラウザー デフォルトを設定:|name="ROZ*FontSize" value="14"
CASES

# --- Selection lists: files of the signed-on user, the ones in use selected.
# user|client|expected fragment
u=/krovane/userbase/users
while IFS='|' read -r user client fragment; do
  post_form "$user" /cgi-bin/zrdkmpgt NO "$client" USER "$user" EN_US
  has "$body" "$fragment" || fail "$client lists of $user: '$fragment' missing"
done <<CASES
alice|KR5250|<option value="$u/alice/KR5250/C/ocean.advanced" SELECTED>ocean.advanced (alice)</option>
alice|KR5250|<option value="$u/alice/KR5250/C/green.advanced">green.advanced (alice)</option>
alice|KR5250|<option value="$u/alice/KR5250/C/classic.advanced" SELECTED>classic.advanced (alice)</option>
alice|KR5250|<option value="$u/alice/KR5250/K/us101.kmp" SELECTED>us101.kmp (alice)</option>
alice|KR5250|<option value="$u/alice/KR5250/K/editor.kmp" SELECTED>editor.kmp (alice)</option>
alice|KR5250|<option value="$u/alice/KR5250/K/numpad.kmp">numpad.kmp (alice)</option>
alice|KR5250|<option value="$u/alice/KR5250/P/signon.pbk" SELECTED>signon.pbk (alice)</option>
alice|KR5250|data-selection=NOSELECTION
alice|KR3270|<option value="$u/alice/KR3270/C/amber.advanced" SELECTED>amber.advanced (alice)</option>
alice|KR3270|name="KR3270*PlayBackPath" data-selection=NONE
alice|KR3270|name="KR3270*DefaultColorMapPath" data-selection=DEFAULT
bob|KR5250|name="KR5250*ColorMapPath" data-selection=NONE
bob|KR5250|<option value="$u/bob/KR5250/K/dvorak.kmp" SELECTED>dvorak.kmp (bob)</option>
CASES

# --- Error pages: catalog texts, not the built-in defaults.
# user|cgi path|language|admin|client|scope|object|forged KRV_TAG_KRVUSER|expected texts (;-separated)
while IFS='|' read -r user path lang admin client scope object forged texts; do
  args=()
  mapfile -t args < <(krv_form "$user" "$admin" "$client" "$scope" "$object" "$lang")
  [ -n "$forged" ] && args=("${args[@]/#KRV_TAG_KRVUSER=$user/KRV_TAG_KRVUSER=$forged}")
  request "$user" "${KRV_PW[$user]}" "$path" "${args[@]}"
  page=$body.utf8
  utf8 "$body" "$lang" >"$page" || fail "error page in $lang not in its code set"
  what="error case $user/$admin/$client/$scope/$object forged=$forged ($lang)"
  IFS=';' read -ra want <<<"$texts"
  for t in "${want[@]}"; do has "$page" "$t" || fail "$what: '$t' missing"; done
  has "$page" "Retrieval failed for the message" && fail "$what: built-in default text instead of the catalog"
  enc=-latin1; [ "$lang" = JA_JP ] && enc=-raw
  check_html "$body" "$enc" "$what"
done <<'CASES'
alice|/cgi-bin/zrdkmpgt|EN_US|NO|KR5250|USER|alice|root|KRV7005;Error during authentication for user root
bob|/cgi-bin/zrdkmpgt|EN_US|YES|KR5250|USER|bob||KRV7020;does not have the proper permissions
root|/cgi-bin/zrdkmpgt|EN_US|YES|KR5250|USER|nosuchuser||KRV7034;User nosuchuser not found
root|/cgi-bin/zrdkmpgt|EN_US|YES|KR5250|GROUP|nosuchgroup||KRV7039;Group nosuchgroup not found
alice|/cgi-bin/ja/zrdkmpgt|JA_JP|NO|ROZ|USER|alice|bob|KRV7005;ユーザー bob の認証中にエラーが発生しました
CASES

# --- Saves through the server, in both languages: without an origin the save is
# refused; with the server's origin it is confirmed and the next page shows it.
# user|admin|client|scope|object|language|resource|value|confirmation
version_of() { sed -n 's/.*name="KRV_TAG_VERSION" value="\([^"]*\)".*/\1/p' "$1" | head -1; }
while IFS='|' read -r user admin client scope object lang res value confirm; do
  base=/cgi-bin; [ "$lang" = JA_JP ] && base=/cgi-bin/ja
  what="save of $client $scope $object as $user ($lang)"
  enc=-latin1; [ "$lang" = JA_JP ] && enc=-raw
  post_form "$user" "$base/zrdkmpgt" "$admin" "$client" "$scope" "$object" "$lang"
  ver=$(version_of "$body")
  [ -n "$ver" ] || { fail "$what: page without a version"; continue; }
  save=(--data-urlencode "KRV_TAG_VERSION=$ver" --data-urlencode "$res=$value")
  post_form "$user" "$base/zrdkmpst" "$admin" "$client" "$scope" "$object" "$lang" "${save[@]}"
  has "$body" KRV7057 || fail "$what: a request without origin was not refused"
  post_form "$user" "$base/zrdkmpst" "$admin" "$client" "$scope" "$object" "$lang" "${save[@]}" \
    -H "Origin: $KRV_URL"
  page=$body.utf8
  utf8 "$body" "$lang" >"$page" || fail "$what: page not in the code set of $lang"
  [ "$status" = 200 ] || fail "$what: status $status"
  has "$page" "$confirm" || { fail "$what: no confirmation"; head -c 1500 "$page" >&2; }
  has "$page" "name=\"$res\" value=\"$value\"" || fail "$what: saved value not shown"
  check_html "$body" "$enc" "$what"
  post_form "$user" "$base/zrdkmpgt" "$admin" "$client" "$scope" "$object" "$lang"
  has "$body" "name=\"$res\" value=\"$value\"" || fail "$what: the next page lacks the value"
done <<'CASES'
alice|NO|KR5250|USER|alice|EN_US|KR5250*HostName|as400.saved.example|Preferences saved. Settings changed: 1
root|YES|KR3270|SYSTEM||JA_JP|KR3270*HostName|mvs2.example|設定を保存しました。変更された設定項目の数: 1
CASES

# --- A new user's first save creates his directories and gives them to him.
post_form carol /cgi-bin/zrdkmpgt NO KR5250 USER carol EN_US
ver=$(version_of "$body")
post_form carol /cgi-bin/zrdkmpst NO KR5250 USER carol EN_US --data-urlencode "KRV_TAG_VERSION=$ver" \
  --data-urlencode "KR5250*HostName=carol400.example" -H "Origin: $KRV_URL"
has "$body" "Preferences saved." || { fail "first save of carol: not confirmed"; head -c 1500 "$body" >&2; }
owners=$(find "$KRV_ROOT/krv/users/carol" -printf '%U:%G %p\n' 2>/dev/null | awk '{print $1}' | sort -u)
[ -n "$owners" ] || fail "carol's directories were not created"
[ "$owners" = "1003:1000" ] || fail "carol's files are owned by $owners, not 1003:1000"

# --- No process parsing HTTP runs as root; the hostile environment was not used.
w=$(id -u "$KRV_SERVER_USER")
pids=$(deploy_server_pids)
[ -n "$pids" ] || fail "no server process found"
for pid in $pids; do
  uid=$(awk '/^Uid:/ {print $2 "," $3 "," $4 "," $5}' "/proc/$pid/status")
  [ "$uid" = "$w,$w,$w,$w" ] || fail "$(cat "/proc/$pid/comm") ($pid) runs with uids $uid, not $KRV_SERVER_USER's"
done
if ls "$hostile/hit"/* >/dev/null 2>&1; then fail "the LD_PRELOAD library was loaded: $(ls "$hostile/hit")"; fi
[ -z "$(ls -A "$hostile/root")" ] || fail "files were made below KROVANE_ROOT: $(ls -A "$hostile/root")"

exit "$KRV_FAILED"
