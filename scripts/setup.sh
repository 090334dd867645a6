#!/usr/bin/env bash
# Installs the build and test prerequisites on a fresh Debian machine (idempotent).
set -euo pipefail

pkgs=(build-essential cmake googletest libgtest-dev libbenchmark-dev clang libclang-rt-dev
      libnss-wrapper locales libc-bin hyperfine valgrind apache2 chromium chromium-driver
      python3 curl lighttpd apache2-utils tidy libxml2-utils fonts-ipafont-gothic strace)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Node.js and npm drive the browser tests (playwright-core); keep an existing Node.js.
if ! command -v npm >/dev/null 2>&1; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends nodejs npm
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
