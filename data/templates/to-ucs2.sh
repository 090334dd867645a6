#!/bin/sh
# Converts a UTF-8 text file to UCS-2 big-endian behind the byte-order mark FE FF.
# Usage: to-ucs2.sh INPUT OUTPUT
set -e
mkdir -p "$(dirname "$2")"
printf '\376\377' >"$2.tmp"
iconv -f UTF-8 -t UCS-2BE "$1" >>"$2.tmp"
mv "$2.tmp" "$2"
