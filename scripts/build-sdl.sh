#!/usr/bin/env bash
# Builds the SDL2 that korvex links: Debian's own source of the libsdl2 installed (its patches
# applied), as a static library whose window-system and sound libraries are loaded only when
# they are used, into .deps/sdl2/ (built once per SDL version; the build picks it up by itself).
#
# Debian's libSDL2 links some fifty libraries directly (PulseAudio with its sound-file codecs,
# Wayland, libdecor, gbm, ...): loading them took 5 ms of the window's first frame, on every
# start. This one loads libX11 and its extensions when the window opens and the sound library
# when the sound device does, and nothing it is not used for. Its video drivers are X11 and
# Wayland (and the offscreen and dummy ones), its sound drivers ALSA, PulseAudio, the disk and
# dummy ones; no joystick, haptic or sensor support, which korvex never uses.
#
#   scripts/build-sdl.sh            (scripts/install-deps.sh first)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
deps="$root/.deps"
version=$(dpkg-query -W -f='${source:Version}' libsdl2-dev)
prefix="$deps/sdl2-$version"
if [ -f "$prefix/lib/libSDL2.a" ] && [ -f "$prefix/lib/cmake/SDL2/SDL2Config.cmake" ]; then
  ln -sfn "sdl2-$version" "$deps/sdl2"
  exit 0
fi

sudo=""
fetch=(apt-get source --download-only)
if [ "$(id -u)" -ne 0 ]; then
  sudo="sudo"
else
  fetch+=(-o APT::Sandbox::User=root)  # the download goes into a directory of root's
fi
mkdir -p "$deps/source"
cd "$deps/source"
if ! "${fetch[@]}" "libsdl2=$version" >/dev/null 2>&1; then
  # The source packages' index, from the mirror the system's packages come from.
  if ! grep -rqs "deb-src" /etc/apt/sources.list /etc/apt/sources.list.d/; then
    mirror=$(grep -rhs "^URIs:" /etc/apt/sources.list.d/*.sources | awk '{print $2}' | grep -m1 "debian$" || true)
    [ -n "$mirror" ] || mirror=http://deb.debian.org/debian
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    printf 'Types: deb-src\nURIs: %s\nSuites: %s %s-updates\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' \
      "$mirror" "$suite" "$suite" | $sudo tee /etc/apt/sources.list.d/korvex-deb-src.sources >/dev/null
  fi
  $sudo apt-get update -qq
  "${fetch[@]}" "libsdl2=$version" >/dev/null
fi
rm -rf "$deps/source/sdl2"
dpkg-source --no-check -x libsdl2_"${version#*:}".dsc "$deps/source/sdl2" >/dev/null

build="$deps/source/build"
rm -rf "$build"
cmake -S "$deps/source/sdl2" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_STATIC_PIC=ON -DSDL_TEST=OFF -DSDL_RPATH=OFF \
  -DSDL_X11=ON -DSDL_X11_SHARED=ON \
  -DSDL_WAYLAND=ON -DSDL_WAYLAND_SHARED=ON -DSDL_WAYLAND_LIBDECOR=ON -DSDL_WAYLAND_LIBDECOR_SHARED=ON \
  -DSDL_KMSDRM=OFF -DSDL_OPENGL=ON -DSDL_OPENGLES=ON -DSDL_VULKAN=OFF \
  -DSDL_ALSA=ON -DSDL_ALSA_SHARED=ON -DSDL_PULSEAUDIO=ON -DSDL_PULSEAUDIO_SHARED=ON \
  -DSDL_PIPEWIRE=OFF -DSDL_JACK=OFF -DSDL_SNDIO=OFF -DSDL_LIBSAMPLERATE=OFF \
  -DSDL_DISKAUDIO=ON -DSDL_DUMMYAUDIO=ON \
  -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF -DSDL_POWER=OFF \
  -DSDL_IBUS=OFF -DSDL_LIBUDEV=OFF >"$deps/source/configure.log" 2>&1 ||
  { tail -20 "$deps/source/configure.log" >&2; exit 1; }
cmake --build "$build" -j"$(nproc)" >"$deps/source/build.log" 2>&1 || { tail -20 "$deps/source/build.log" >&2; exit 1; }
cmake --install "$build" >/dev/null
install -m 644 "$deps/source/sdl2/LICENSE.txt" "$prefix/LICENSE.txt"
install -m 644 "$deps/source/sdl2/debian/copyright" "$prefix/copyright"
rm -rf "$build" "$deps/source/sdl2"
ln -sfn "sdl2-$version" "$deps/sdl2"
echo "SDL2 $version built into $prefix"
