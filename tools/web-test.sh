#!/usr/bin/env bash
# make web-test: the browser build played in headless Chromium through puppeteer-core.
# Screenshots, the saves it read and figures.json go to WEB_DIR/../web-test/.
set -euo pipefail
web=$(cd "${1:?usage: web-test.sh WEB_DIR}" && pwd)
here=$(cd "$(dirname "$0")/.." && pwd)
out=$(dirname "$web")/web-test
test=$here/web/test
# The locked versions only, installed once.
if [ ! -d "$test/node_modules/puppeteer-core" ] || [ "$test/package-lock.json" -nt "$test/node_modules/.package-lock.json" ]; then
  (cd "$test" && npm ci --no-audit --no-fund --loglevel=error)
fi
rm -rf "$out"
exec node "$test/web-test.js" "$web" "$out"
