#!/usr/bin/env bash
# Installs the Debian packages korvex needs to build, run and test, when any is missing.
set -euo pipefail
packages=(
  build-essential cmake pkg-config
  zlib1g-dev libpng-dev libsdl2-dev libx11-dev libgtest-dev
  clang libclang-rt-dev
  xvfb xdotool x11-apps imagemagick sox
  dpkg-dev lintian desktop-file-utils appstream
  emscripten chromium chromium-driver python3-selenium
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}"
