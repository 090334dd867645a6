#!/usr/bin/env bash
# Runs browser_test.py (Debian's python3-selenium, chromium and chromium-driver)
# against a freshly installed and started deployment (lighttpd; KRV_SERVER=nginx: nginx).
# Usage: browser_test.sh BUILD_DIR SCREENSHOT_DIR [SCENARIO...]
here=$(cd "$(dirname "$0")" && pwd)
source "$here/lib.sh" "$1"
deploy_start
# Debian's python3, whatever python3 comes first in PATH: selenium is Debian's package.
/usr/bin/python3 "$here/browser_test.py" "$KRV_URL" "$2" "${@:3}" || fail "browser test"
exit "$KRV_FAILED"
