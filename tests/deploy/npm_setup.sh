#!/usr/bin/env bash
# Installs the browser test's npm packages (locked) into a directory of the build tree.
# Usage: npm_setup.sh NODE_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$1"
cp "$here/package.json" "$here/package-lock.json" "$here/browser_test.mjs" "$1/"
cd "$1"
npm ci --no-audit --no-fund --loglevel=error
