#!/usr/bin/env bash
# scripts/web.sh [--build-only]: builds the browser version of korvex into build-web/site/ (what
# a static web server needs, nothing else) and serves it at http://127.0.0.1:8000/.
# KORVEX_WEB_BUILD names another build folder; KORVEX_PICTURES_DIR a folder already holding the
# 29 pictures (else a native build in <build>/native draws them).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_only=0
for arg in "$@"; do
  case "$arg" in
    --build-only) build_only=1 ;;
    *) echo "usage: scripts/web.sh [--build-only]" >&2; exit 2 ;;
  esac
done
[ -n "${KORVEX_NO_INSTALL:-}" ] || "$root/scripts/install-deps.sh"
out=${KORVEX_WEB_BUILD:-$root/build-web}
mkdir -p "$out"
out=$(cd "$out" && pwd)
pictures=${KORVEX_PICTURES_DIR:-}
if [ -z "$pictures" ]; then
  cmake -S "$root" -B "$out/native" -DCMAKE_BUILD_TYPE=Release -DKORVEX_TESTS=OFF >/dev/null
  cmake --build "$out/native" -j"$(nproc)" --target korvex-picture-files >/dev/null
  pictures=$out/native/data
fi
# Debian's Emscripten needs Node.js to find its modules there.
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
emcmake cmake -S "$root" -B "$out/wasm" -DCMAKE_BUILD_TYPE=Release -DKORVEX_PICTURES_DIR="$pictures" \
  -DKORVEX_SITE_DIR="$out/site" >/dev/null
cmake --build "$out/wasm" -j"$(nproc)"
echo "korvex for the browser: $out/site ($(du -sk "$out/site" | cut -f1) KB)"
[ "$build_only" -eq 1 ] && exit 0
echo "serving at http://127.0.0.1:8000/ (Ctrl+C stops)"
cd "$out/site"
exec python3 -m http.server 8000 --bind 127.0.0.1
