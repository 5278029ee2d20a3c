#!/usr/bin/env bash
# scripts/server.sh [--port N]: builds the korvex web page (scripts/web.sh) and the class server,
# and serves both at http://127.0.0.1:8080/ (or port N) with the server's data in
# build-server/data. On a first start it makes the teacher "teacher" with a random password,
# printed this once. Ctrl-C stops it.
# KORVEX_SERVER_BUILD names another build folder (its data/ holds the database); KORVEX_WEB_BUILD
# is scripts/web.sh's; KORVEX_NO_INSTALL=1 installs nothing.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
port=8080
usage() { echo "usage: scripts/server.sh [--port N]" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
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
[ -n "${KORVEX_NO_INSTALL:-}" ] || "$root/scripts/install-deps.sh" run
"$root/scripts/web.sh" --build-only
site=${KORVEX_WEB_BUILD:-$root/build-web}/site
build=${KORVEX_SERVER_BUILD:-$root/build-server}
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKORVEX_TESTS=OFF -DKORVEX_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target korvex-server >/dev/null
server=$build/korvex-server
data=$build/data
if [ -z "$("$server" --data "$data" list-teachers)" ]; then
  password=$(od -An -N12 -tx1 /dev/urandom | tr -d ' \n')
  printf '%s\n' "$password" | "$server" --data "$data" add-teacher teacher
  echo "First start: the teacher 'teacher' signs in at http://127.0.0.1:$port/teacher with the password"
  echo "  $password"
  echo "(shown this once; '$server --data $data passwd teacher' changes it)."
fi
exec "$server" --data "$data" --listen "127.0.0.1:$port" --site "$site"
