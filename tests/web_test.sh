#!/usr/bin/env bash
# tests/web_test.sh build BUILD_DIR KORVEX: builds the browser version into BUILD_DIR (with the
# pictures of the native build beside KORVEX) and installs the browser tests' npm packages
# (npm ci in tests/web) when they are missing or older than their lock file.
# tests/web_test.sh run BUILD_DIR KORVEX BROWSER CASE: runs one case of the browser tests
# (tests/web/browser_test.mjs) on that build in headless BROWSER (chromium or firefox).
# Exits 77 (skipped) when Emscripten, Node.js, npm, the packages or the build are missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
mode=$1 build=$2 korvex=$3
tests=$root/tests/web
for tool in node npm; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
case "$mode" in
  build)
    for tool in em++ emcmake; do
      command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (scripts/install-deps.sh)"; exit 77; }
    done
    if [ ! -f "$tests/node_modules/.package-lock.json" ] || [ "$tests/package-lock.json" -nt "$tests/node_modules/.package-lock.json" ]; then
      (cd "$tests" && npm ci --ignore-scripts --no-audit --no-fund)
    fi
    KORVEX_NO_INSTALL=1 KORVEX_WEB_BUILD="$build" KORVEX_PICTURES_DIR="$(dirname "$korvex")/data" \
      "$root/scripts/web.sh" --build-only
    ;;
  run)
    [ -f "$build/site/korvex.wasm" ] || { echo "skipped: the browser version is not built (the web_site test builds it)"; exit 77; }
    [ -d "$tests/node_modules/puppeteer-core" ] || { echo "skipped: puppeteer-core is not installed (npm ci in tests/web)"; exit 77; }
    exec node "$tests/browser_test.mjs" "$build/site" "$korvex" "$4" "$5"
    ;;
  *) echo "usage: tests/web_test.sh build|run BUILD_DIR KORVEX [BROWSER CASE]" >&2; exit 2 ;;
esac
