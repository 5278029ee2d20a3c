#!/usr/bin/env bash
# Builds korvex and runs every test: once in a normal build, once more built with
# AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets for a short while.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$root/scripts/install-deps.sh"

cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build" -j"$jobs"
(cd "$root/build" && ctest --output-on-failure -j"$jobs")

cmake -S "$root" -B "$root/build-sanitize" -DCMAKE_BUILD_TYPE=Debug -DKORVEX_SANITIZE=ON >/dev/null
cmake --build "$root/build-sanitize" -j"$jobs"
(cd "$root/build-sanitize" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j"$jobs")

cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DKORVEX_FUZZ=ON -DKORVEX_TESTS=OFF >/dev/null
cmake --build "$root/build-fuzz" -j"$jobs"
for target in "$root"/build-fuzz/fuzz_*; do
  [ -x "$target" ] || continue
  corpus="$root/fuzz/corpus/$(basename "$target")"
  mkdir -p "$root/build-fuzz/corpus-$(basename "$target")"
  "$target" -max_total_time=20 -max_len=4096 "$root/build-fuzz/corpus-$(basename "$target")" \
    $( [ -d "$corpus" ] && echo "$corpus" ) 2>&1 | tail -n 3
done
echo "all tests passed"
