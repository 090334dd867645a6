#!/usr/bin/env bash
# Runs browser_test.mjs against a freshly installed and started deployment.
# Usage: browser_test.sh BUILD_DIR NODE_DIR SCREENSHOT_DIR
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$1"
deploy_start
NODE_PATH=$2/node_modules node "$2/browser_test.mjs" "$KRV_URL" "$3" || fail "browser test"
exit "$KRV_FAILED"
