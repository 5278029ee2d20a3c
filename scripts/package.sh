#!/usr/bin/env bash
# Builds the Debian package build-package/korvex_<version>_<arch>.deb (installing what is
# missing first) with Debian's compiler flags, and checks it with lintian.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build="$root/build-package"
"$root/scripts/install-deps.sh" package

# The korvex page that the package installs for korvex-server: the browser build (Emscripten),
# made in the package's build folder.
KORVEX_WEB_BUILD="$build/web" "$root/scripts/web.sh" --build-only

# As a Debian package build does: the flags of dpkg-buildflags alone (build type None), every
# hardening feature on, no tests.
cd "$root"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=None -DKORVEX_TESTS=OFF -DKORVEX_BENCH=OFF \
  -DKORVEX_PACKAGE_SITE_DIR="$build/web/site" \
  -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" -j"$(nproc)"
(cd "$build" && cpack -G DEB -B "$build")
deb="$build/korvex_$("$build/korvex" --version | sed -n 's/^korvex //p')_$(dpkg --print-architecture).deb"
lintian --fail-on error "$deb"
echo "package: $deb"
