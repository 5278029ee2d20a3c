#!/usr/bin/env bash
# scripts/check-layers.sh: fails when an #include of src/ climbs against the program's layers,
# printing file:line of each. A folder of src/ includes its own headers and those of the folders
# it stands on (the libraries of CMakeLists.txt name the same ones); an outside library's
# headers are included only by the folder that uses that library.
set -euo pipefail
cd "$(dirname "$0")/.."

# What each folder of src/ stands on, from the bottom up.
declare -A below=(
  [platform]=""
  [exercises]="platform"
  [teacher]="exercises platform"
  [shell]="teacher exercises platform"
  [frontend]="platform"
  [headless]="shell teacher exercises frontend platform"
  [desktop]="shell teacher exercises frontend platform"
  [web]="shell teacher exercises frontend platform"
  [app]="headless desktop web shell teacher exercises frontend platform"
  [server]="teacher exercises platform"
)
# The outside libraries that one folder alone uses.
declare -A owner=(
  [SDL.h]=desktop [emscripten.h]=web [zlib.h]=headless [httplib.h]=server [sqlite3.h]=server
  [sodium.h]=server [nlohmann]=server [kainjow]=server
)

failed=0
climb() {
  echo "$1: $2" >&2
  failed=1
}
while IFS=: read -r file line text; do
  folder=${file#src/}
  folder=${folder%%/*}
  if [ -z "${below[$folder]+set}" ]; then
    climb "$file:$line" "src/$folder is in no layer (scripts/check-layers.sh lists them)"
    continue
  fi
  if [[ "$text" =~ \#[[:space:]]*include[[:space:]]*\"([^\"]*)\" ]]; then
    header=${BASH_REMATCH[1]}
    if [[ "$header" != */* ]]; then
      [ -f "$(dirname "$file")/$header" ] || climb "$file:$line" "\"$header\" is not a file of src/$folder"
      continue
    fi
    used=${header%%/*}
    if [ "$used" != "$folder" ] && [[ " ${below[$folder]} " != *" $used "* ]]; then
      climb "$file:$line" "src/$folder includes $header, but stands only on: ${below[$folder]:-nothing}"
    fi
  elif [[ "$text" =~ \#[[:space:]]*include[[:space:]]*\<([^/\>]*) ]]; then
    library=${BASH_REMATCH[1]}
    if [ -n "${owner[$library]+set}" ] && [ "${owner[$library]}" != "$folder" ]; then
      climb "$file:$line" "<$library> is src/${owner[$library]}'s alone"
    fi
  fi
done < <(grep -rnE '^[[:space:]]*#[[:space:]]*include' src --include='*.h' --include='*.cpp' --include='*.inc')

if [ "$failed" -ne 0 ]; then
  echo "check-layers: includes climb against the layers (see above)" >&2
  exit 1
fi
echo "check-layers: every include of src/ keeps to the layers"
