#!/usr/bin/env bash
# A save request (zrdkmpst) against a page request (zrdkmpgt) of the same page:
# alice's 5250 page from the shipped templates and demo tree, the whole form
# posted back with two values changed, so that every timed save compares the
# version, rewrites the level file and renders the page again. The level file
# is put back before every run of either program (hyperfine --prepare, not
# timed). Prints the median wall times, CPU times, instructions per request
# (callgrind) and their ratios; the goal is a save at most 1.5 times the page,
# judged on instructions (the repeatable figure on a shared machine). The wall
# time of a save also waits for fsync of the new file and its directory.
#
#   bash bench/save.sh [runs]      (default 60; BENCH_BUILD, default /tmp/build-bench-save)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
src=$(cd "$here/.." && pwd)
build=${BENCH_BUILD:-/tmp/build-bench-save}
runs=${1:-60}
nss=/usr/lib/x86_64-linux-gnu/libnss_wrapper.so
for tool in hyperfine valgrind python3; do
    command -v "$tool" >/dev/null || { echo "missing $tool (see bench/run.sh)" >&2; exit 2; }
done
[ -f "$nss" ] || { echo "missing libnss-wrapper" >&2; exit 2; }

cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j2 --target zrdkmpgt zrdkmpst zrdk_cgirun zrdk_templates \
    zrdk_prefs_data zrdk_krvmsg_cat >/dev/null
work=$(mktemp -d "${TMPDIR:-/tmp}/zrdk-save-bench.XXXXXX")
[ -n "${BENCH_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
echo "work directory: $work"
cmake --install "$build" --prefix "$work/root" >/dev/null
root=$work/root
pref=$root/krv/users/alice/KR5250/pref
mkdir -p "$(dirname "$pref")"
[ -f "$pref" ] || printf '\xfe\xff' >"$pref"
cp -p "$pref" "$work/pref.orig"

printf 'root:x:0:0::/root:/bin/sh\nalice:x:1001:1000::/:/bin/sh\n' >"$work/passwd"
printf 'root:x:0:\nkrvusers:x:1000:alice\n' >"$work/group"
env_file() { # $1: body file
    cat <<ENV
export REQUEST_METHOD='POST'
export AUTH_TYPE='Basic'
export REMOTE_USER='alice'
export SERVER_NAME='127.0.0.1'
export SERVER_PORT='80'
export HTTP_HOST='127.0.0.1'
export HTTP_ORIGIN='http://127.0.0.1'
export KROVANE_ROOT='$root'
export NLSPATH='$root/msg/EN_US/%N'
export LD_PRELOAD='$nss'
export NSS_WRAPPER_PASSWD='$work/passwd'
export NSS_WRAPPER_GROUP='$work/group'
export CONTENT_LENGTH='$(stat -c %s "$1")'
ENV
}

hidden='KRV_TAG_KRVUSER=alice&KRV_TAG_KRVIPADDR=127.0.0.1&KRV_TAG_KRVTERM=NO&KRV_TAG_KEY=WEB'
hidden+='&KRV_TAG_NLV=%2Fusr%2Fkrovane%2Fhtml%2FEN_US&KRV_TAG_LOCALE=EN_US'
hidden+='&KRV_TAG_SERVER=127.0.0.1&KRV_TAG_VERIFY=YES&KRV_TAG_KRVADMIN=NO&KRV_TAG_CLIENT=KR5250'
hidden+='&KRV_TAG_SCOPE=USER&KRV_TAG_USER=alice'
printf '%s' "$hidden" >"$work/page.body"
env_file "$work/page.body" >"$work/page.env"
run="$build/bench/zrdk_cgirun"
"$run" "$work/page.env" "$work/page.body" "$build/src/zrdkmpgt" >"$work/page.html"

# The form as a browser posts it: every input and the selections' DEFAULT.
python3 - "$work/page.html" "$work/save.body" <<'PY'
import html, re, sys, urllib.parse
page = open(sys.argv[1], encoding='latin-1').read()
form = page[page.index('<form'):page.index('</form>')]
fields = []
for tag in re.findall(r'<input[^>]*>', form, re.I):
    a = dict((k.lower(), html.unescape(v)) for k, v in re.findall(r'(\w[\w-]*)="([^"]*)"', tag))
    if a.get('type', '').lower() in ('submit', 'button') or 'name' not in a:
        continue
    fields.append((a['name'], a.get('value', '')))
for name in re.findall(r'<select[^>]*name="([^"]*)"', form, re.I):
    fields.append((name, 'DEFAULT'))
fields = [(n, 'as400.bench.example' if n == 'KR5250*HostName' else
           '992' if n == 'KR5250*HostPort' else v) for n, v in fields]
open(sys.argv[2], 'w', encoding='latin-1').write(
    urllib.parse.urlencode(fields, safe='*', encoding='latin-1'))
PY
env_file "$work/save.body" >"$work/save.env"
"$run" "$work/save.env" "$work/save.body" "$build/src/zrdkmpst" >"$work/save.html"
grep -q 'Settings changed: [1-9]' "$work/save.html" || {
    echo "the save did not save:" >&2; grep -o 'KRV7[0-9]*\|Settings changed: [0-9]*' "$work/save.html" >&2
    exit 1; }

restore="cp -p $work/pref.orig $pref"
hyperfine -N --runs "$runs" --warmup 5 --prepare "$restore" \
    --export-json "$work/times.json" \
    -n page "$run $work/page.env $work/page.body $build/src/zrdkmpgt" \
    -n save "$run $work/save.env $work/save.body $build/src/zrdkmpst" >/dev/null
instr() { # $1: env, $2: body, $3: program
    $restore
    valgrind --tool=callgrind --callgrind-out-file="$work/cg.out" --trace-children=yes \
        "$run" "$1" "$2" "$3" >/dev/null 2>&1
    callgrind_annotate "$work/cg.out" 2>/dev/null | awk '/PROGRAM TOTALS/ {gsub(",", "", $1); print $1}'
}
ip=$(instr "$work/page.env" "$work/page.body" "$build/src/zrdkmpgt")
is=$(instr "$work/save.env" "$work/save.body" "$build/src/zrdkmpst")
python3 - "$work/times.json" "$ip" "$is" <<'PY'
import json, sys
r = {x['command']: x for x in json.load(open(sys.argv[1]))['results']}
p, s = r['page']['median'] * 1e3, r['save']['median'] * 1e3
cp = (r['page']['user'] + r['page']['system']) * 1e3
cs = (r['save']['user'] + r['save']['system']) * 1e3
ip, i_s = int(sys.argv[2]), int(sys.argv[3])
print(f"page request: median {p:.2f} ms, CPU {cp:.2f} ms, {ip:,} instructions")
print(f"save request: median {s:.2f} ms, CPU {cs:.2f} ms, {i_s:,} instructions")
print(f"save / page: instructions {i_s / ip:.2f}x, CPU {cs / cp:.2f}x, wall {s / p:.2f}x "
      "(goal: at most 1.5x; the wall time includes the save's two fsync calls)")
PY
