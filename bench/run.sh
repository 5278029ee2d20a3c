#!/usr/bin/env bash
# The desktop benchmark, as the README's table was made:
#   bench/run.sh [BUILD-DIRECTORY [RUNS]]        (default: build, 5 runs)
#   bench/run.sh --compare KORVEX-A KORVEX-B [PAIRS] [BUILD-DIRECTORY]
#                                                (two builds' start-up, in turn: korvex_start_compare)
# Installs GNU Solfege from Debian when it is missing (the peer measured beside korvex), starts
# a private Xvfb (1280x1024, 24 bits) and runs korvex_bench in it, then korvex_audio_bench
# (quiet, then under a load of its own) when it is built. Run as root, it has the programs
# started in an ordinary account, korvex-bench (made when missing), as a pupil starts them.
# The Xvfb stays as it is over all runs (-noreset): by default it resets whenever its last
# client leaves, and each program would then find a server that has just started again (Mesa
# loaded afresh for Solfege's OpenGL, for one), as no desktop session does.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
compare=()
if [ "${1:-}" = "--compare" ]; then
  [ $# -ge 3 ] || { echo "usage: bench/run.sh --compare KORVEX-A KORVEX-B [PAIRS] [BUILD-DIRECTORY]" >&2; exit 2; }
  compare=("$2" "$3" "${4:-30}")
  build=${5:-$here/build}
  bench=$build/korvex_start_compare
else
  build=${1:-$here/build}
  runs=${2:-5}
  bench=$build/korvex_bench
fi
[ -x "$bench" ] || { echo "no $bench: cmake --build $build --target $(basename "$bench")" >&2; exit 2; }

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/install-deps.sh installs it)" >&2; exit 2; }
done
if [ ${#compare[@]} -eq 0 ] && ! command -v solfege >/dev/null; then
  sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq solfege
fi

if [ "$(id -u)" -eq 0 ]; then
  id korvex-bench >/dev/null 2>&1 ||
    useradd --system --user-group --no-create-home --home-dir /nonexistent --shell /usr/sbin/nologin korvex-bench
  export KORVEX_BENCH_USER=korvex-bench
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/korvex-bench-x.XXXXXX")
xvfb_pid=""
bus_pid=""
cleanup() {
  [ -n "$bus_pid" ] && kill "$bus_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log" >&2; echo "Xvfb does not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"
# A session bus of the account, as every desktop session has one: without it the programs'
# D-Bus clients (SDL's input method, GTK's settings) would try to launch one at each start.
if command -v dbus-daemon >/dev/null; then
  as_account=()
  [ -n "${KORVEX_BENCH_USER:-}" ] && as_account=(runuser -u "$KORVEX_BENCH_USER" --)
  bus=$("${as_account[@]}" dbus-daemon --session --fork --print-address=1 --print-pid=1) || bus=""
  if [ -n "$bus" ]; then
    export DBUS_SESSION_BUS_ADDRESS=$(sed -n 1p <<<"$bus")
    bus_pid=$(sed -n 2p <<<"$bus")
  fi
fi
date -u '+%Y-%m-%d %H:%M UTC'
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
if [ ${#compare[@]} -gt 0 ]; then
  echo "$(. /etc/os-release && echo "$PRETTY_NAME"), Xvfb $DISPLAY 1280x1024x24 -noreset, ${bus_pid:+a session bus, }SDL2 $(dpkg-query -W -f='${Version}' libsdl2-2.0-0 2>/dev/null || echo '?')"
  "$bench" "${compare[@]}"
  echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
  exit
fi
echo "$(. /etc/os-release && echo "$PRETTY_NAME"), Xvfb $DISPLAY 1280x1024x24 -noreset, ${bus_pid:+a session bus, }GNU Solfege $(dpkg-query -W -f='${Version}' solfege), SDL2 $(dpkg-query -W -f='${Version}' libsdl2-2.0-0 2>/dev/null || echo '?')"
"$bench" "$build/korvex" "$runs"
echo "load average $(cut -d' ' -f1-3 /proc/loadavg)"
if [ -x "$build/korvex_audio_bench" ]; then
  echo
  "$build/korvex_audio_bench" "$runs"
fi
