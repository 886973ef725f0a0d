#!/usr/bin/env bash
# The browser ring as CTest runs it (label browser): the program's page (built with `make web`
# when it is missing or older than its sources), or the ring's stand-in page, in headless
# Chromium against the virtual terminal's screens. Skipped, with one line saying why, where
# Node, Chromium, puppeteer-core (npm ci in tests/web) or, for the page, emscripten is missing.
#
#   browser_ring.sh page SOURCE BROWSER_SESSIONS KESTORA
#   browser_ring.sh self-check SOURCE BROWSER_SESSIONS KEY_PROBE
# For the page the key table is read by the key decoder built with em++ here, run on Node, and
# by the page's own (its kestora.keys).
set -euo pipefail
mode=$1 source=$2 sessions=$3 program=$4
skip() { echo "SKIP: $*"; exit 77; }

command -v node >/dev/null || skip "node is missing (Debian: nodejs), so no browser can be driven"
[ -x /usr/bin/chromium ] || skip "/usr/bin/chromium is missing (Debian: chromium), so there is no browser to test in"
[ -d "$source/tests/web/node_modules/puppeteer-core" ] ||
  skip "puppeteer-core is not installed: run npm ci in tests/web"
if [ "$mode" = self-check ]; then
  exec node "$source/tests/web/browser_ring.mjs" --self-check --sessions "$sessions" --key-probe "$program"
fi

command -v em++ >/dev/null || skip "em++ is missing (Debian: emscripten), so the page cannot be built"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
if ! make -C "$source" web >"$scratch/log" 2>&1; then
  tail -n 30 "$scratch/log"
  echo "browser_ring.sh: make web failed"
  exit 1
fi
# Emscripten's linker runs on Node, which finds Debian's modules of emscripten only through NODE_PATH.
if ! NODE_PATH=/usr/share/nodejs em++ -std=c++20 -O2 -I"$source" "$source/tests/web/key_probe.cpp" \
  "$source/terminal/key_decoder.cpp" "$source/runtime/codepage.cpp" -sSINGLE_FILE=1 -sENVIRONMENT=node \
  -o "$scratch/key_probe.js" >"$scratch/log" 2>&1; then
  tail -n 30 "$scratch/log"
  echo "browser_ring.sh: em++ could not build the key probe"
  exit 1
fi
node "$source/tests/web/browser_ring.mjs" --page "$source/build-web/kestora.html" --sessions "$sessions" \
  --kestora "$program" --key-probe "$scratch/key_probe.js"
