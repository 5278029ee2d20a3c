#!/usr/bin/env bash
# Smoke test of the desktop front end under Xvfb, with SDL's disk audio driver:
#   desktop_smoke.sh KORVEX CLOSE-HELPER FORK-WATCH
# Starts korvex in a window, checks that the window shows the title screen exactly as the
# headless front end draws it, that no OpenGL library is loaded, opens and leaves the hidden screen with Alt+F10 and a key,
# presses Enter and checks that the screen changed or the program ended with status 0, and
# checks that closing the window and SIGTERM end the program with status 0. Then, with the
# mouse: a click made while a rhythm plays is not taken as the answer (a click after it is),
# SIGHUP while the rhythm plays ends the program at once with status 0 (the rhythms sounded in
# the soft voice that --voice asked for), and SIGTERM in the test
# editor with unsaved changes ends it at once with status 0, the plan kept in T1.MAS.save.
# Without a sound card it says so in one line; and what the libraries under SDL fork while the
# window opens is forked before the program starts a thread of its own.
# Exits 77 (skipped) only when Xvfb is not installed or does not start.
set -uo pipefail

korvex=${1:?usage: desktop_smoke.sh KORVEX CLOSE-HELPER FORK-WATCH}
close_window=${2:?usage: desktop_smoke.sh KORVEX CLOSE-HELPER FORK-WATCH}
fork_watch=${3:?usage: desktop_smoke.sh KORVEX CLOSE-HELPER FORK-WATCH}
korvex=$(realpath "$korvex")
close_window=$(realpath "$close_window")
fork_watch=$(realpath "$fork_watch")

skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "-- $*"; }

command -v Xvfb >/dev/null || skip "Xvfb is not installed"
for tool in xdotool xwd convert compare; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/install-deps.sh installs it)"
done

work=$(mktemp -d "${TMPDIR:-/tmp}/korvex-smoke.XXXXXX")
xvfb_pid=""
korvex_pid=""
cleanup() {
  for pid in $korvex_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null && { sleep 0.2; kill -9 "$pid" 2>/dev/null; }
    wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Xvfb chooses a free display itself and writes its number once it is ready. It keeps running
# as it is when its last client leaves (-noreset): by default it would reset then, and a client
# connecting during the reset (korvex starting while xdotool has just looked for its window, or
# just after the previous korvex ended) is turned away, so korvex would find no display.
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
  [ -s "$work/display" ] && break
  kill -0 "$xvfb_pid" 2>/dev/null || break
  sleep 0.1
done
[ -s "$work/display" ] || { cat "$work/xvfb.log"; skip "Xvfb does not start"; }
export DISPLAY=":$(head -n1 "$work/display")"
note "Xvfb on $DISPLAY"

mkdir -p "$work/run" "$work/shots"

# In a sanitizer build: the window system's libraries (X11 loaded and unloaded by SDL, D-Bus)
# keep a few allocations to the end, which the leak checker would report as the program's.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# What the screens must look like: the headless front end draws the same pages.
printf 'wait 0.5\nshot title.png\nkey Alt+F10\nwait 0.5\nshot hidden.png\n' >"$work/reference.script"
(cd "$work/run" && "$korvex" --headless --script "$work/reference.script" --shots "$work/shots") ||
  fail "the headless reference run failed"
# The rhythm exercise at level 0 (four boxes at x 400..600, START at 105..198 x 303..325): its
# prompt, the rhythm (3 beats, 1.5 s) playing, and the wait for an answer once it has played.
printf '%s\n' 'wait 0.5' 'click 100 300' 'wait 0.5' 'shot menu.png' 'click 212 20' 'wait 0.5' 'shot prompt.png' \
  'click 150 314' 'wait 0.5' 'shot playing.png' 'wait 2.5' 'shot answering.png' >"$work/rhythm.script"
(cd "$work/run" && "$korvex" --headless --script "$work/rhythm.script" --shots "$work/shots") ||
  fail "the headless reference run of the rhythm failed"
# The test editor of T1.MAS, and the same after a click on exercise A of row 1.
printf '%s\n' 'wait 0.5' 'click 100 300' 'wait 0.5' 'shot editor.png' 'click 18 76' 'wait 0.5' 'shot edited.png' \
  >"$work/editor.script"
(cd "$work/run" && "$korvex" --headless --script "$work/editor.script" --shots "$work/shots" T1) ||
  fail "the headless reference run of the test editor failed"
[ -e "$work/run/T1.MAS" ] && fail "the headless reference run wrote T1.MAS"

# Pixels lit in a reference page (not black).
lit_pixels() { convert "$1" -colorspace gray -threshold 0 -format '%[fx:round(mean*w*h)]' info:; }

# Takes a screenshot of the window, cut to where the picture stands (the largest 4:3 area,
# centred) and brought back to 640x350; fails when the window cannot be read.
shoot() {
  local out=$1 geometry w h pw ph
  xwd -silent -id "$wid" >"$work/shot.xwd" 2>/dev/null || return 1
  geometry=$(convert "$work/shot.xwd" -format '%w %h' info: 2>/dev/null) || return 1
  read -r w h <<<"$geometry"
  if [ $((w * 3)) -ge $((h * 4)) ]; then ph=$h; pw=$(((h * 4 + 1) / 3)); else pw=$w; ph=$(((w * 3 + 2) / 4)); fi
  convert "$work/shot.xwd" -crop "${pw}x${ph}+$(((w - pw) / 2))+$(((h - ph) / 2))" +repage \
    -filter Box -resize '640x350!' -depth 8 "$out" 2>/dev/null
}

# Pixels that differ clearly between two 640x350 pictures, or within the part WxH+X+Y of them.
differing_pixels() { compare -metric AE -fuzz 30% "$1" "$2" null: 2>&1 | cut -d' ' -f1; }
differing_in() {
  convert "$1" -crop "$3" +repage "$work/part-a.png" && convert "$2" -crop "$3" +repage "$work/part-b.png" &&
    differing_pixels "$work/part-a.png" "$work/part-b.png"
}

# Waits up to 10 s for the window to show the reference page (fewer than a tenth of its lit
# pixels wrong).
expect_screen() {
  local reference=$1 what=$2 lit wrong=""
  lit=$(lit_pixels "$reference")
  [ "$lit" -gt 100 ] || fail "the reference $what is nearly black ($lit lit pixels)"
  for _ in $(seq 50); do
    if shoot "$work/now.png"; then
      wrong=$(differing_pixels "$work/now.png" "$reference")
      [ "${wrong%.*}" -le $((lit / 10)) ] 2>/dev/null && { note "$what shown ($wrong of $lit pixels off)"; return 0; }
    fi
    sleep 0.2
  done
  cp "$work/now.png" "${KORVEX_SMOKE_KEEP:-$work}/failed-$what.png" 2>/dev/null
  fail "the window does not show the $what ($wrong of $lit lit pixels differ)"
}

# Waits up to 10 s for the parts of the window named (WxH+X+Y=MOST: at most MOST pixels off
# there) to show the reference page.
expect_parts() {
  local reference=$1 what=$2 part wrong all
  shift 2
  for _ in $(seq 50); do
    all=yes
    if shoot "$work/now.png"; then
      for part in "$@"; do
        wrong=$(differing_in "$work/now.png" "$reference" "${part%=*}")
        [ "${wrong%.*}" -le "${part#*=}" ] 2>/dev/null || { all=no; break; }
      done
      [ "$all" = yes ] && { note "$what shown"; return 0; }
    fi
    sleep 0.2
  done
  cp "$work/now.png" "${KORVEX_SMOKE_KEEP:-$work}/failed-$what.png" 2>/dev/null
  fail "the window does not show the $what ($wrong pixels differ in $part)"
}

# Moves the pointer to page pixel (X, Y) of the window's picture (the 4:3 letterbox, the
# middle of the pixel), then does what xdotool's further arguments say there.
at_page() {
  local x=$1 y=$2 w h pw ph
  shift 2
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  w=$WIDTH h=$HEIGHT
  if [ $((w * 3)) -ge $((h * 4)) ]; then ph=$h; pw=$(((h * 4 + 1) / 3)); else pw=$w; ph=$(((w * 3 + 2) / 4)); fi
  xdotool mousemove --window "$wid" $(((w - pw) / 2 + (2 * x + 1) * pw / 1280)) $(((h - ph) / 2 + (2 * y + 1) * ph / 700)) "$@"
}

# Clicks the left button at page pixel (X, Y) of the window's picture.
click_page() {
  at_page "$1" "$2" click 1
}

# Presses the left button at page pixel (X, Y) and lets it go 0.3 s later, as a hand does: the
# press is seen even when it begins during the mascot's 0.2 s blink, while the program reads no
# buttons (an instant click then would be dropped, as it should).
press_page() {
  at_page "$1" "$2" mousedown 1 sleep 0.3 mouseup 1
}

# Starts korvex with the disk audio driver (or the settings in audio_env) and finds its window:
# start_korvex NAME [ARGUMENT...].
start_korvex() {
  local name=$1
  shift
  run=$name
  local audio=${audio_env:-SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/$name.raw}
  # shellcheck disable=SC2086 # the audio settings are words of their own
  (cd "$work/run" && exec env $audio "$korvex" "$@") \
    >"$work/$name.out" 2>"$work/$name.err" &
  korvex_pid=$!
  wid=""
  for _ in $(seq 100); do
    wid=$(xdotool search --onlyvisible --name '^korvex$' 2>/dev/null | head -n1)
    [ -n "$wid" ] && break
    kill -0 "$korvex_pid" 2>/dev/null || { cat "$work/$name.err"; fail "korvex ended at start"; }
    sleep 0.1
  done
  [ -n "$wid" ] || { cat "$work/$name.err" >&2; fail "no window titled korvex within 10 s"; }
  xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
  note "$name: korvex $korvex_pid, window $wid"
}

# Waits up to 10 s (or the tenths of a second given) for korvex to end and checks its exit status.
expect_exit_0() {
  local what=$1 tenths=${2:-100} status
  for _ in $(seq "$tenths"); do
    kill -0 "$korvex_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill -0 "$korvex_pid" 2>/dev/null && fail "korvex still runs $((tenths / 10)) s after $what"
  wait "$korvex_pid"
  status=$?
  korvex_pid=""
  [ "$status" -eq 0 ] || { cat "$work/$run.err" >&2; fail "korvex ended with status $status after $what"; }
  note "korvex ended with status 0 after $what"
}

press() { xdotool key --clearmodifiers "$1"; }

# 1. The title screen, the hidden screen and back, then Enter.
start_korvex first
expect_screen "$work/shots/title.png" "title screen"
shoot "$work/title-window.png" || fail "cannot read the window"
# Drawn without a GPU stack: no OpenGL library is loaded, and no renderer's threads run.
grep -qE 'libGL|libEGL|/dri/|libgallium|libLLVM' "/proc/$korvex_pid/maps" &&
  fail "korvex loaded OpenGL: $(grep -oE '[^ ]*(libGL|libEGL|/dri/|libgallium|libLLVM)[^ ]*' "/proc/$korvex_pid/maps" | sort -u | head -n3)"
threads=$(ls "/proc/$korvex_pid/task" | wc -l)
[ "$threads" -le 4 ] || fail "korvex runs $threads threads while it waits"
note "no OpenGL, $threads threads"
press alt+F10
expect_screen "$work/shots/hidden.png" "hidden screen"
press x
expect_screen "$work/shots/title.png" "title screen again"
press Return
changed=no
for _ in $(seq 50); do
  kill -0 "$korvex_pid" 2>/dev/null || break
  if shoot "$work/after.png" && [ "$(differing_pixels "$work/after.png" "$work/title-window.png")" -gt 200 ]; then
    changed=yes
    break
  fi
  sleep 0.2
done
if kill -0 "$korvex_pid" 2>/dev/null; then
  [ "$changed" = yes ] || fail "Enter on the title screen changed nothing"
  note "Enter left the title screen"
  "$close_window" "$wid" || fail "cannot ask the window to close"
  expect_exit_0 "closing the window"
else
  expect_exit_0 "Enter on the title screen"
fi
[ -s "$work/first.raw" ] || fail "the disk audio driver wrote no sound file"
grep -q "without sound" "$work/first.err" && fail "korvex ran without sound: $(cat "$work/first.err")"

# 2. Closing the window on the title screen.
start_korvex second
expect_screen "$work/shots/title.png" "title screen"
"$close_window" "$wid" || fail "cannot ask the window to close"
expect_exit_0 "closing the window"

# 3. SIGTERM.
start_korvex third
expect_screen "$work/shots/title.png" "title screen"
kill -TERM "$korvex_pid"
expect_exit_0 "SIGTERM"

# 4. A click while the rhythm plays is no answer. Compared: the four boxes and the score, and
# START's label, which reads " ?BIS?? " once the rhythm has played (the pointer stands over box
# 2, where the mouse clicked; an inverted box would be 7437 pixels off).
boxes=220x170+390+0=1200 label=80x20+114+305=30 score=100x16+0+335=30
start_korvex fourth --voice soft
expect_screen "$work/shots/title.png" "title screen"
click_page 100 300
expect_screen "$work/shots/menu.png" "menu"
click_page 212 20
expect_parts "$work/shots/prompt.png" "rhythm prompt" "$boxes" "$label" "$score"
click_page 150 314
# The click on a box is made once the window shows the rhythm playing (START reads " ECOUTE "),
# not after a guessed delay: made earlier, it could reach the program together with the click on
# START, before the rhythm began.
expect_parts "$work/shots/playing.png" "rhythm playing" "$label"
click_page 500 65
expect_parts "$work/shots/answering.png" "rhythm played, no answer taken" "$boxes" "$label" "$score"
# (A wrong answer's sound would keep that screen for 0.44 s before the score and the inverted box.)
sleep 1.5
expect_parts "$work/shots/answering.png" "rhythm still waiting for an answer" "$boxes" "$label" "$score"
# A click now is the answer: the right box is shown inverted and START reads " DEPART " again.
# (It comes about 2 s after the rhythm ended, when the first blink is due.)
press_page 500 105
expect_parts "$work/shots/prompt.png" "prompt after the answer" "$label"
shoot "$work/now.png" || fail "cannot read the window"
judged=$(differing_in "$work/now.png" "$work/shots/answering.png" "${boxes%=*}")
[ "${judged%.*}" -ge 5000 ] || fail "the answer is not shown inverted ($judged pixels changed)"
# 5. SIGHUP while the rhythm plays.
click_page 150 314
expect_parts "$work/shots/playing.png" "rhythm playing again" "$label"
kill -HUP "$korvex_pid"
expect_exit_0 "SIGHUP while a rhythm plays" 30
# The rhythms sounded in the voice asked for, --voice soft: a triangle stands above three
# quarters of its crest for a quarter of its sounding samples (a square for nearly all).
python3 - "$work/fourth.raw" <<'EOF' || fail "the rhythm did not sound in the soft voice"
import array, sys
samples = array.array("h")
with open(sys.argv[1], "rb") as f:
    samples.frombytes(f.read())
sounding = [abs(v) for v in samples if v]
crest = max(sounding, default=0)
share = sum(v >= 0.75 * crest for v in sounding) / max(1, len(sounding))
print(f"-- soft voice: {len(sounding)} sounding samples, {share:.2f} of them above 3/4 of the crest")
sys.exit(0 if len(sounding) > 1000 and share < 0.35 else 1)
EOF

# 6. SIGTERM in the test editor with unsaved changes: no quit question, the plan kept aside.
start_korvex fifth T1
expect_screen "$work/shots/title.png" "title screen"
click_page 100 300
expect_screen "$work/shots/editor.png" "test editor"
click_page 18 76
expect_parts "$work/shots/edited.png" "test editor with exercise A in row 1" 16x14+1+62=20
kill -TERM "$korvex_pid"
expect_exit_0 "SIGTERM with unsaved changes" 30
[ -e "$work/run/T1.MAS" ] && fail "SIGTERM saved the plan over T1.MAS"
[ -s "$work/run/T1.MAS.save" ] || fail "SIGTERM left no T1.MAS.save: $(cat "$work/fifth.err")"
[ "$(head -c 3 "$work/run/T1.MAS.save")" = KVX ] || fail "T1.MAS.save is no test file"
# (SDL's disk audio driver says on stderr that it is used.)
said=$(grep '^korvex:' "$work/fifth.err")
[ "$(grep -c '^korvex:' "$work/fifth.err")" -eq 1 ] && grep -q 'T1\.MAS\.save' <<<"$said" ||
  fail "korvex did not say in one line where the plan went: $(cat "$work/fifth.err")"
note "$said"

# 7. No sound card: the program says in one line that it runs without sound, and the sound
# library's own messages (ALSA's look-ups of the missing card) stay out of what the user sees.
audio_env="SDL_AUDIODRIVER=alsa ALSA_CARD=korvex-no-such-card" start_korvex sixth
expect_screen "$work/shots/title.png" "title screen without a sound card"
"$close_window" "$wid" || fail "cannot ask the window to close"
expect_exit_0 "closing the window without a sound card"
grep -q "running without sound" "$work/sixth.err" || fail "korvex did not say it runs without sound: $(cat "$work/sixth.err")"
grep -q "ALSA lib" "$work/sixth.err" && fail "ALSA's own messages reached stderr: $(head -n3 "$work/sixth.err")"
note "without a sound card: $(cat "$work/sixth.err")"

# 8. Forks while the window opens. With no session bus (none here; its address is taken away for
# this start), D-Bus under SDL forks to start one. A child forked while another thread holds a
# lock (the allocator's) and takes it before it execs waits for ever, and its parent with it: the
# window never opened. So the program starts no thread of its own before SDL has connected
# (the title page's, the watcher of the stop signals); single-threaded, the C library also
# reads the compose table there without locking the file at each character.
audio_env="-u DBUS_SESSION_BUS_ADDRESS -u XDG_RUNTIME_DIR SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/seventh.raw
  LD_PRELOAD=$fork_watch KORVEX_FORK_LOG=$work/forks ASAN_OPTIONS=${ASAN_OPTIONS}:verify_asan_link_order=0" \
  start_korvex seventh
expect_screen "$work/shots/title.png" "title screen with a fork watched"
"$close_window" "$wid" || fail "cannot ask the window to close"
expect_exit_0 "closing the window with a fork watched"
if [ -s "$work/forks" ]; then
  grep -qv '^fork after 0 threads started$' "$work/forks" &&
    fail "korvex forked while threads of its own ran: $(sort "$work/forks" | uniq -c | tr '\n' ' ')"
  note "forks while the window opened: $(sort "$work/forks" | uniq -c | tr -s ' ' | tr '\n' ' ')"
else
  note "nothing forked while the window opened"
fi

echo "desktop smoke test passed"
