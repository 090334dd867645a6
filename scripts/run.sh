#!/usr/bin/env bash
# Builds the program and tells where it is. (Deployment on a web server comes later.)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
bash "$here/scripts/setup.sh"
cmake -S "$here" -B "$here/build/plain" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$here/build/plain" -j "$(nproc)" --target zrdkmpgt
echo "zrdkmpgt built at $here/build/plain/src/zrdkmpgt"
