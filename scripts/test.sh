#!/usr/bin/env bash
# Builds korvex and runs every test: once in a normal build, once more built with
# AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets for a short while.
# On a new machine it first installs about 600 packages (Emscripten, Chromium, Firefox ESR,
# LibreOffice, lintian, ...: some 2 GB); the whole run then takes about 7 minutes on 15 cores.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
# The class server's tests run on SQLite and on a PostgreSQL cluster they start themselves;
# here a PostgreSQL test that cannot run fails instead of being skipped.
export KORVEX_REQUIRE_POSTGRESQL=1
"$root/scripts/install-deps.sh" test

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_TESTS=ON -DKORVEX_WERROR=ON >/dev/null
cmake --build "$root/build" -j"$jobs"
(cd "$root/build" && ctest --output-on-failure -j"$jobs")

cmake -S "$root" -B "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DKORVEX_SANITIZE=ON -DKORVEX_WERROR=ON >/dev/null
cmake --build "$root/build-sanitize" -j"$jobs"
(cd "$root/build-sanitize" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs")

# Every fuzz target for 15 s, side by side (scripts/fuzz.sh runs them longer).
FUZZ_JOBS=${FUZZ_JOBS:-$jobs} "$root/scripts/fuzz.sh" 15
echo "all tests passed"
