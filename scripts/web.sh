#!/usr/bin/env bash
# scripts/web.sh [--build-only] [--port N]: builds the browser version of korvex into
# build-web/site/ (what a static web server needs, nothing else) and serves it at
# http://127.0.0.1:8000/ (or port N). A first run installs Emscripten (about 40 packages) and
# builds in about two minutes.
# KORVEX_WEB_BUILD names another build folder; KORVEX_PICTURES_DIR a folder already holding the
# 35 pictures (else a native build in <build>/native draws them); KORVEX_NO_INSTALL=1 installs
# nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_only=0
port=8000
usage() { echo "usage: scripts/web.sh [--build-only] [--port N]" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) build_only=1 ;;
    --port)
      [ $# -ge 2 ] || usage
      port=$2
      shift ;;
    --port=*) port=${1#--port=} ;;
    *) usage ;;
  esac
  shift
done
[[ "$port" =~ ^[0-9]{1,5}$ ]] && [ "$port" -ge 1 ] && [ "$port" -le 65535 ] || usage
[ -n "${KORVEX_NO_INSTALL:-}" ] || "$root/scripts/install-deps.sh" web
out=${KORVEX_WEB_BUILD:-$root/build-web}
mkdir -p "$out"
out=$(cd "$out" && pwd)
pictures=${KORVEX_PICTURES_DIR:-}
if [ -z "$pictures" ]; then
  cmake -S "$root" -B "$out/native" -DCMAKE_BUILD_TYPE=Release -DKORVEX_TESTS=OFF -DKORVEX_BENCH=OFF -DKORVEX_SERVER=OFF >/dev/null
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
echo "serving at http://127.0.0.1:$port/ (Ctrl+C stops)"
cd "$out/site"
exec python3 -m http.server "$port" --bind 127.0.0.1
