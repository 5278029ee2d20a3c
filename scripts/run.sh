#!/usr/bin/env bash
# Builds korvex (installing what building and running it needs, when missing) and runs it with
# the given arguments. A first run on a new machine installs about 30 packages and builds in
# about a minute; later runs start at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh" run
cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_TESTS=OFF -DKORVEX_SERVER=OFF >/dev/null
cmake --build "$root/build" -j"$(nproc)" --target korvex
exec "$root/build/korvex" "$@"
