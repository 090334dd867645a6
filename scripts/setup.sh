#!/usr/bin/env bash
# Installs the Debian 12 packages of the test command (default) or of the demo
# (--demo: build and server only). Idempotent; apt's output goes to a log that is
# shown only when apt fails. bench/run.sh installs the benchmark tools itself.
set -euo pipefail

build=(build-essential cmake libgtest-dev   # the program, its data and the unit tests
       libc-bin locales python3)            # gencat and the catalogs' locales; page generation
server=(lighttpd nginx fcgiwrap apache2-utils curl)  # both demo servers, htpasswd
tests=(clang libclang-rt-dev                # libFuzzer targets of the fuzz smoke pass
       libnss-wrapper                       # users and groups of the program runs
       tidy strace                          # page structure; files the program opens
       chromium chromium-driver python3-selenium fonts-ipafont-gothic)  # the browser test
case ${1:-} in
  --demo) pkgs=("${build[@]}" "${server[@]}") ;;
  "") pkgs=("${build[@]}" "${server[@]}" "${tests[@]}") ;;
  *) echo "usage: $0 [--demo]" >&2; exit 2 ;;
esac

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  log=$(mktemp "${TMPDIR:-/tmp}/zrdk-apt.XXXXXX")
  if ! { apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}"; } >"$log" 2>&1; then
    cat "$log" >&2
    echo "apt-get failed installing: ${missing[*]}" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
fi

# Locales the tests and the shipped languages use: single-byte, UTF-8 and EUC (double-byte).
want=("en_US.UTF-8 UTF-8" "en_US ISO-8859-1" "de_DE ISO-8859-1" "ja_JP.UTF-8 UTF-8" "ja_JP.EUC-JP EUC-JP")
regen=0
for l in "${want[@]}"; do
  name=${l%% *}
  norm=$(echo "$name" | tr 'A-Z' 'a-z' | sed 's/-//g')
  if ! locale -a | tr 'A-Z' 'a-z' | sed 's/-//g' | grep -qx "$norm"; then
    grep -qxF "$l" /etc/locale.gen 2>/dev/null || echo "$l" >>/etc/locale.gen
    regen=1
  fi
done
if ((regen)); then locale-gen >/dev/null; fi
