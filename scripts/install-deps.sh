#!/usr/bin/env bash
# scripts/install-deps.sh PURPOSE...: installs the Debian packages that each PURPOSE needs and
# that are missing, through sudo when not root, and says in one line what and why. Nothing else
# of the system is touched: no APT sources, no configuration.
#   run       building and running the desktop program
#   test      every test: the unit tests, the sanitizer and fuzz builds, the window under Xvfb,
#             the browser tests (Chromium, Firefox ESR, their sound through PulseAudio), the
#             package test, the results file in a spreadsheet, the class server on SQLite
#             and on a throwaway PostgreSQL cluster of the tests' own
#   web       the browser version (Emscripten)
#   package   the Debian package and its checks
#   server    building and running the class server (korvex-server) and the page it serves
set -euo pipefail

build=(build-essential cmake pkg-config zlib1g-dev libpng-dev libsdl2-dev)
web=(emscripten nodejs)
package=(dpkg-dev lintian desktop-file-utils appstream systemd)
server=(libcpp-httplib-dev libssl-dev libsqlite3-dev libsodium-dev nlohmann-json3-dev libkainjow-mustache-dev
  libpq-dev)
declare -A why=(
  [run]="to build and run the desktop program"
  [test]="to build korvex and run its tests"
  [web]="to build the browser version"
  [package]="to build and check the Debian package"
  [server]="to build and run the class server"
)

packages=()
for purpose in "$@"; do
  case "$purpose" in
    run) packages+=("${build[@]}") ;;
    test)
      packages+=("${build[@]}" "${web[@]}" "${package[@]}" "${server[@]}"
        libgtest-dev clang libclang-rt-dev clang-format
        xvfb xdotool x11-apps imagemagick sox
        chromium firefox-esr pulseaudio libreoffice-calc-nogui openssl sqlite3 postgresql)
      # The browser tests' driver (puppeteer-core) comes from npm; a Node.js of another
      # origin that has npm already does.
      command -v npm >/dev/null || packages+=(npm) ;;
    web) packages+=("${build[@]}" "${web[@]}") ;;
    package) packages+=("${build[@]}" "${web[@]}" "${package[@]}" "${server[@]}") ;;
    server) packages+=("${build[@]}" "${web[@]}" "${server[@]}") ;;
    *) echo "usage: scripts/install-deps.sh run|test|web|package|server..." >&2; exit 2 ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  [[ " ${missing[*]} " == *" $p "* ]] && continue
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
reasons=()
for purpose in "$@"; do reasons+=("${why[$purpose]}"); done
echo "installing ${missing[*]} ($(IFS=,; echo "${reasons[*]}" | sed 's/,/, /g'))"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
# LibreOffice only opens the results file in the tests: none of what it recommends is needed.
lean=()
for p in "${missing[@]}"; do [[ "$p" == libreoffice-* ]] && lean+=("$p"); done
rest=()
for p in "${missing[@]}"; do [[ "$p" == libreoffice-* ]] || rest+=("$p"); done
[ ${#rest[@]} -eq 0 ] || DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${rest[@]}" >/dev/null
[ ${#lean[@]} -eq 0 ] ||
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${lean[@]}" >/dev/null
