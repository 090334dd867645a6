#!/usr/bin/env bash
# 2,000 requests, 32 at a time, through lighttpd on loopback against the installed
# tree: every response right for its request, no new-file litter, preference
# files unchanged. Then a run where CGI processes are SIGKILLed at random: files
# stay whole, and scripts/clean-newfiles.sh removes every new file left behind.
# Usage: load_test.sh BUILD_DIR
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../deploy/lib.sh" "$1"
deploy_start
python3 "$here/load.py" "$KRV_URL" "$KRV_ROOT" 2000 32 || fail "load run"

python3 "$here/load.py" "$KRV_URL" "$KRV_ROOT" 600 32 --kill 150 || fail "run with SIGKILLed processes"
left=$(find "$KRV_ROOT/krv" "$KRV_ROOT/SysDef" -type f -regextype posix-extended -regex '.*[0-9]+\.[0-9]+\.[0-9]+' | wc -l)
echo "new files left by killed processes: $left"
bash "$here/../../scripts/clean-newfiles.sh" "$KRV_ROOT" >/dev/null
left=$(find "$KRV_ROOT/krv" "$KRV_ROOT/SysDef" -type f -regextype posix-extended -regex '.*[0-9]+\.[0-9]+\.[0-9]+' | wc -l)
[ "$left" = 0 ] || fail "clean-newfiles.sh left $left new files"
exit "$KRV_FAILED"
