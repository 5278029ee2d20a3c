#!/usr/bin/env bash
# tests/web_test.sh BUILD_DIR KORVEX: builds the browser version into BUILD_DIR (with the
# pictures of the native build beside KORVEX) and runs the browser tests on it in headless
# Chromium. Exits 77 (skipped) when Emscripten, Chromium, its driver or Selenium is missing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$1 korvex=$2
for tool in em++ emcmake chromium chromedriver; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (scripts/install-deps.sh)"; exit 77; }
done
/usr/bin/python3 -c "import selenium" 2>/dev/null || { echo "skipped: python3-selenium is not installed"; exit 77; }
KORVEX_NO_INSTALL=1 KORVEX_WEB_BUILD="$build" KORVEX_PICTURES_DIR="$(dirname "$korvex")/data" \
  "$root/scripts/web.sh" --build-only
exec /usr/bin/python3 "$root/tests/web/browser_test.py" "$build/site" "$korvex"
