#!/usr/bin/env bash
# The browser ring as CTest runs it (label browser): the program's page (built with `make web`
# when it is missing or older than its sources), or the ring's stand-in page, in headless
# Chromium against the virtual terminal's screens. Skipped, with one line saying why, where
# Node, Chromium, puppeteer-core (npm ci in tests/web) or, for the page, emscripten is missing.
#
#   browser_ring.sh page SOURCE BROWSER_SESSIONS KESTORA
#   browser_ring.sh self-check SOURCE BROWSER_SESSIONS
set -euo pipefail
mode=$1 source=$2 sessions=$3 kestora=${4:-}
skip() { echo "SKIP: $*"; exit 77; }

command -v node >/dev/null || skip "node is missing (Debian: nodejs), so no browser can be driven"
[ -x /usr/bin/chromium ] || skip "/usr/bin/chromium is missing (Debian: chromium), so there is no browser to test in"
[ -d "$source/tests/web/node_modules/puppeteer-core" ] ||
  skip "puppeteer-core is not installed: run npm ci in tests/web"
if [ "$mode" = self-check ]; then
  exec node "$source/tests/web/browser_ring.mjs" --self-check --sessions "$sessions"
fi

command -v em++ >/dev/null || skip "em++ is missing (Debian: emscripten), so the page cannot be built"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! make -C "$source" web >"$log" 2>&1; then
  tail -n 30 "$log"
  echo "browser_ring.sh: make web failed"
  exit 1
fi
node "$source/tests/web/browser_ring.mjs" --page "$source/build-web/kestora.html" --sessions "$sessions" \
  --kestora "$kestora"
