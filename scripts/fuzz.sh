#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# and runs each for SECONDS (default 60), or only the targets named after it:
#   scripts/fuzz.sh 600                    # ten minutes a target
#   scripts/fuzz.sh 3600 fuzz_script       # one target for an hour
#   FUZZ_JOBS=4 scripts/fuzz.sh 600        # four targets at a time
# Each target starts from its seeds (fuzz/corpus/<target>) and from what earlier runs found
# (build-fuzz/corpus/<target>, kept); an input that fails is written to build-fuzz/crashes/.
# Prints each target's coverage at the end; the exit status is 1 when any target failed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
jobs=${FUZZ_JOBS:-1}
build="$root/build-fuzz"

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug \
  -DKORVEX_FUZZ=ON -DKORVEX_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for source in "$root"/fuzz/fuzz_*.cpp; do targets+=("$(basename "$source" .cpp)"); done
fi
mkdir -p "$build/crashes" "$build/fuzz-logs"

run() {
  local target=$1 seeds="$root/fuzz/corpus/$1" found="$build/corpus/$1"
  mkdir -p "$found"
  local status=0
  "$build/$target" -max_total_time="$seconds" -max_len=4096 -timeout=10 \
    -artifact_prefix="$build/crashes/$target-" "$found" $( [ -d "$seeds" ] && echo "$seeds" ) \
    >"$build/fuzz-logs/$target.log" 2>&1 || status=$?
  echo "$status" >"$build/fuzz-logs/$target.status"
}

for target in "${targets[@]}"; do
  [ -x "$build/$target" ] || { echo "no fuzz target $target" >&2; exit 2; }
done
for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run "$target" &
done
wait

failed=0
for target in "${targets[@]}"; do
  log="$build/fuzz-logs/$target.log"
  if [ "$(cat "$build/fuzz-logs/$target.status")" = 0 ]; then
    echo "$target: ok, $(grep -E '^#[0-9]+' "$log" | tail -n 1 | grep -oE 'cov: [0-9]+ ft: [0-9]+ corp: [^ ]+')"
  else
    failed=1
    echo "$target: FAILED (log: $log)"
    grep -E 'requirement failed|runtime error|ERROR|Test unit written' "$log" | head -n 6 | sed 's/^/  /'
  fi
done
exit $failed
