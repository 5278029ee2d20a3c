#!/bin/sh
# Builds the Debian package from the build tree, checks what it holds, installs it with dpkg
# into a scratch root (never into this system) and runs the installed program from an empty
# directory, and the installed korvex-server serves the installed korvex page; then lintian
# must find no error in it.
set -eu
build=$1
program=$2
site=${3:-}
for tool in cpack dpkg dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli systemd-sysusers; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed (scripts/install-deps.sh)"; exit 77; }
done
fail() { echo "$*"; exit 1; }
if [ -n "$site" ] && [ ! -f "$site/korvex.wasm" ]; then
  echo "skipped: the korvex page is not built in $site (the web_site test builds it with Emscripten)"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

grep -q 'set(CPACK_DEBIAN_PACKAGE_MAINTAINER "[^"]' "$build/CPackConfig.cmake" ||
  { echo "skipped: the build has no package maintainer (DEBEMAIL, or git's user.email)"; exit 77; }
version=$("$program" --version | sed -n 's/^korvex //p')
arch=$(dpkg --print-architecture)
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; fail "cpack could not make the package"; }
deb="$scratch/out/korvex_${version}_${arch}.deb"
[ -f "$deb" ] || { ls "$scratch/out"; fail "no package named $(basename "$deb")"; }

# The control fields, and dependencies that dpkg-shlibdeps found in the program's libraries
# (SDL2 is Debian's, so libsdl2-2.0-0 is one of them; nothing is named by hand).
[ "$(dpkg-deb -f "$deb" Package)" = korvex ] || fail "the package is not named korvex"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
[ "$(dpkg-deb -f "$deb" Section)" = education ] || fail "the package is not in the section education"
dpkg-deb -f "$deb" Maintainer | grep -q '^[^<]* <[^>]*@[^>]*>$' || fail "no maintainer with an address"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libstdc++6 libpng16-16 zlib1g libsdl2-2.0-0 libsqlite3-0 libsodium23; do
  echo "$depends" | grep -q "\\(^\\|, \\| | \\)$library\\( \\|,\\|\$\\)" || fail "Depends lacks $library: $depends"
done

dpkg-deb --contents "$deb" | awk '{ print $6 }' | sed 's|^\./|/|' >"$scratch/contents"
n=1
while [ $n -le 35 ]; do echo "/usr/share/korvex/KORVEX$n.KVX"; n=$((n + 1)); done >"$scratch/expected"
cat >>"$scratch/expected" <<'LIST'
/usr/bin/korvex
/usr/bin/korvex-image
/usr/bin/korvex-server
/usr/share/applications/korvex.desktop
/usr/share/icons/hicolor/48x48/apps/korvex.png
/usr/share/icons/hicolor/64x64/apps/korvex.png
/usr/share/icons/hicolor/128x128/apps/korvex.png
/usr/share/icons/hicolor/256x256/apps/korvex.png
/usr/share/man/man6/korvex.6.gz
/usr/share/man/man1/korvex-image.1.gz
/usr/share/man/man8/korvex-server.8.gz
/lib/systemd/system/korvex-server.service
/etc/default/korvex-server
/usr/lib/sysusers.d/korvex-server.conf
/usr/share/metainfo/org.korvex.korvex.metainfo.xml
/usr/share/doc/korvex/copyright
/usr/share/doc/korvex/changelog.gz
LIST
[ -z "$site" ] || for f in index.html korvex-page.js korvex.js korvex.wasm audio-worklet.js pictures/KORVEX1.KVX; do
  echo "/usr/share/korvex/site/$f"
done >>"$scratch/expected"
while read -r path; do
  grep -qx "$path" "$scratch/contents" || fail "the package does not hold $path"
done <"$scratch/expected"

# dpkg -i into a root of its own: its own database, log and files, nothing of this system's.
root="$scratch/root"
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
: >"$root/var/lib/dpkg/status"
: >"$root/var/lib/dpkg/available"
dpkg --root="$root" --log="$scratch/dpkg.log" --force-not-root --force-depends --force-script-chrootless -i "$deb" >"$scratch/dpkg.out" 2>&1 ||
  { cat "$scratch/dpkg.out"; fail "dpkg could not install the package"; }
dpkg-query --admindir="$root/var/lib/dpkg" -W -f='${Status}\n' korvex | grep -qx 'install ok installed' ||
  fail "dpkg does not have korvex installed in the scratch root"

# The installed program, started from an empty directory, finds its pictures beside itself:
# it shows the title screen that the build tree's program shows.
mkdir "$scratch/run" "$scratch/build-run"
printf 'wait 0.1\nshot title.png\nend\n' >"$scratch/title.script"
(cd "$scratch/run" && "$root/usr/bin/korvex" --headless --seed 1 --script ../title.script)
(cd "$scratch/build-run" && "$program" --headless --seed 1 --script ../title.script)
cmp "$scratch/run/title.png" "$scratch/build-run/title.png" ||
  fail "the installed program shows another title screen than the build tree's"
"$root/usr/bin/korvex-image" "$root/usr/share/korvex/KORVEX1.KVX" "$scratch/logo.png" ||
  fail "the installed korvex-image cannot read an installed picture"

[ "$("$root/usr/bin/korvex-server" --version)" = "korvex-server $version" ] ||
  fail "the installed korvex-server is not version $version"

# The class server's service: installed, its options a conffile, and not enabled; its system
# user made by the postinst (in the scratch root's own passwd).
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/default/korvex-server ||
  fail "/etc/default/korvex-server is not a conffile"
[ -z "$(find "$root/etc" -path '*/systemd/system/*.wants/*' 2>/dev/null)" ] ||
  fail "the package enables a service: $(find "$root/etc" -path '*/systemd/system/*.wants/*')"
grep -q '^korvex-server:' "$root/etc/passwd" || fail "the postinst made no user korvex-server"
unit="$root/lib/systemd/system/korvex-server.service"
for setting in User=korvex-server StateDirectory=korvex-server ProtectSystem=strict ProtectHome=yes \
               NoNewPrivileges=yes PrivateTmp=yes PrivateDevices=yes EnvironmentFile=/etc/default/korvex-server \
               'RestrictAddressFamilies=AF_UNIX AF_INET AF_INET6'; do
  grep -qx "$setting" "$unit" || fail "the unit lacks $setting"
done
if command -v systemd-analyze >/dev/null; then
  # Its ExecStart names the installed program, which verify finds at that path; its manual
  # page is the scratch root's, not this system's.
  sed "s|/usr/bin/korvex-server|$root/usr/bin/korvex-server|; s|^EnvironmentFile=|EnvironmentFile=$root|" "$unit" \
    >"$scratch/korvex-server.service"
  systemd-analyze verify --man=no "$scratch/korvex-server.service" >"$scratch/verify.log" 2>&1 ||
    { cat "$scratch/verify.log"; fail "systemd-analyze verify refuses the unit"; }
  ! grep -i korvex-server.service "$scratch/verify.log" || fail "systemd-analyze verify warns about the unit"
fi
# The installed korvex-server, without --site, serves the installed korvex page at / (and its
# files beside it).
if [ -n "$site" ]; then
  python3 - "$root/usr/bin/korvex-server" "$scratch/data" "$root/usr/share/korvex/site" <<'PY' ||
import socket, subprocess, sys, time, urllib.error, urllib.request
binary, data, site = sys.argv[1:]
for attempt in range(20):  # another port when the one found free was taken meanwhile
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    port = probe.getsockname()[1]
    probe.close()
    server = subprocess.Popen([binary, "--data", data, "--listen", f"127.0.0.1:{port}"], stderr=subprocess.PIPE)
    try:
        for _ in range(100):
            if server.poll() is not None:
                break
            try:
                pages = {name: urllib.request.urlopen(f"http://127.0.0.1:{port}/{name}", timeout=5).read()
                         for name in ("", "korvex.wasm")}
            except urllib.error.HTTPError as e:
                sys.exit(f"the installed korvex-server answers {e.code} to /{e.url.rsplit('/', 1)[-1]}")
            except OSError:
                time.sleep(0.05)
                continue
            for name, body in pages.items():
                with open(f"{site}/{name or 'index.html'}", "rb") as f:
                    if body != f.read():
                        sys.exit(f"the installed korvex-server's /{name} is not the installed site's")
            sys.exit(0)
        if server.poll() is None:
            break
    finally:
        server.terminate()
        server.wait()
sys.exit("the installed korvex-server did not serve")
PY
    fail "the installed korvex-server does not serve the installed korvex page"
fi

desktop-file-validate "$root/usr/share/applications/korvex.desktop" || fail "desktop-file-validate failed"
# German, Spanish, Italian and Dutch desktops show the entry's name, kind and description in
# their language, and find it by their words; the AppStream file summarises it in each.
for lang in de es it nl; do
  for key in "Name[$lang]" "GenericName[$lang]" "Comment[$lang]" "Keywords[$lang]"; do
    awk -F= -v key="$key" '$1 == key && $2 != "" { found = 1 } END { exit !found }' \
      "$root/usr/share/applications/korvex.desktop" || fail "the desktop entry has no $key"
  done
  grep -q "<summary xml:lang=\"$lang\">" "$root/usr/share/metainfo/org.korvex.korvex.metainfo.xml" ||
    fail "the AppStream file has no summary in $lang"
done
appstreamcli validate-tree --no-net "$root" || fail "appstreamcli validate-tree failed"
if ! lintian --fail-on error "$deb" >"$scratch/lintian.log" 2>&1; then
  cat "$scratch/lintian.log"
  fail "lintian found errors in the package"
fi
grep -v 'running with root privileges' "$scratch/lintian.log" || true
echo "the package installs, runs and passes lintian"
