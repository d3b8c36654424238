#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up time and peak memory of the program, side by side with tipp10, in one
# X session (Xvfb), warm cache.
#
#   scripts/bench-startup.sh [BUILD_DIR]     (default: build)
#
# Environment: RUNS (default 20), HOLD_MS (how long the programs run with music
# before they are closed, default 1500), NO_DBUS=1 (no session bus: the bus
# address points nowhere, so nothing is auto-launched), NO_MUSIC=1 (empty music
# folder).
#
# Per run, in turn:
#   qinghe_startup_bench  the program's own start plus a watcher: process start to
#                         the end of the paint pass that first shows the item with
#                         its diagram; peak RSS to then
#   qinghe                the program: launch to its main window mapped; peak RSS
#                         after HOLD_MS with music playing
#   tipp10                launch to its main window mapped; peak RSS after HOLD_MS
# Peak RSS is "Maximum resident set size" of /usr/bin/time -v.
# Needs: xvfb, time, sox, lame, tipp10 and libqt6sql6-sqlite (apt-get install -y tipp10 libqt6sql6-sqlite).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-20}
hold=${HOLD_MS:-1500}

need() { command -v "$1" >/dev/null 2>&1 || { echo "bench-startup: $1 is missing ($2)" >&2; exit 2; }; }
need Xvfb "apt-get install -y xvfb"
need /usr/bin/time "apt-get install -y time"
need tipp10 "apt-get install -y tipp10 libqt6sql6-sqlite"
[ -n "${NO_MUSIC:-}" ] || { need sox "apt-get install -y sox"; need lame "apt-get install -y lame"; }
for f in app/qinghe bench/qinghe_startup_bench bench/qinghe_window_timer; do
  [ -x "$build/$f" ] || { echo "bench-startup: $build/$f is missing; build first" >&2; exit 2; }
done

work=$(mktemp -d /tmp/qinghe-bench.XXXXXX)
xvfb_pid=""
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

# A copy of the program folder with the start-up executable beside the program
# (both find their data next to themselves) and a short tune in the music folder.
cp -r "$build/app" "$work/app"
cp "$build/bench/qinghe_startup_bench" "$work/app/"
if [ -z "${NO_MUSIC:-}" ]; then
  sox -q -n -r 44100 -c 2 "$work/tone.wav" synth 20 sine 440 vol 0.3
  lame --quiet -b 128 "$work/tone.wav" "$work/app/音乐/tone.mp3"
  rm -f "$work/tone.wav"
fi

# A desktop-like session: own HOME and runtime folder, sound to nowhere.
mkdir -p "$work/home/.config/TIPP10" "$work/runtime"
chmod 700 "$work/runtime"
# tipp10 otherwise opens an introduction dialog before its main window.
printf '[main]\nlanguage_layout=us_qwerty_win\nlanguage_lesson=en_us_qwerty\ncheck_illustration=false\n' \
  >"$work/home/.config/TIPP10/TIPP10.conf"
export HOME="$work/home" XDG_RUNTIME_DIR="$work/runtime"
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null
export QT_QPA_PLATFORM=xcb
unset QT_LINUX_ACCESSIBILITY_ALWAYS_ON DBUS_SESSION_BUS_ADDRESS SESSION_MANAGER

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.05; done
[ -s "$work/display" ] || { echo "bench-startup: Xvfb did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$work/display")"

# The measuring part runs inside a session bus, as on a desktop, unless NO_DBUS is set.
measure() {
  set -euo pipefail
  local app=$work/app timer=$build/bench/qinghe_window_timer out=$work/results
  : >"$out"
  rss() { awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' "$1"; }
  one_round() {
    local line t
    line=$(/usr/bin/time -v -o "$work/t1" "$app/qinghe_startup_bench" 2>"$work/err1") ||
      { echo "bench-startup: qinghe_startup_bench failed:" >&2; cat "$work/err1" >&2; return 1; }
    echo "$line rss=$(rss "$work/t1")" | sed 's/^/startup /' >>"$out"
    t=$("$timer" --hold "$hold" -- /usr/bin/time -v -o "$work/t2" "$app/qinghe" 2>"$work/err2") ||
      { echo "bench-startup: qinghe failed:" >&2; cat "$work/err2" >&2; return 1; }
    echo "qinghe $t rss=$(rss "$work/t2")" >>"$out"
    t=$("$timer" --hold "$hold" -- /usr/bin/time -v -o "$work/t3" tipp10 2>"$work/err3") ||
      { echo "bench-startup: tipp10 failed:" >&2; cat "$work/err3" >&2; return 1; }
    echo "tipp10 $t rss=$(rss "$work/t3")" >>"$out"
  }
  # Two rounds to warm the page cache, font caches and tipp10's first-run files.
  one_round && one_round
  : >"$out"
  for i in $(seq "$runs"); do one_round; printf '.' >&2; done
  echo >&2
}
export -f measure
export work build hold runs
if [ -z "${NO_DBUS:-}" ] && command -v dbus-run-session >/dev/null; then
  dbus-run-session -- bash -c measure 2>"$work/dbus.log" || { cat "$work/dbus.log" >&2; exit 1; }
  session="session bus (dbus-run-session)"
else
  DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent bash -c measure
  session="no session bus"
fi

# min, median, max of one field of the lines of one program
stats() {
  grep "^$1 " "$work/results" | tr ' ' '\n' | sed -n "s/^$2=//p" | sort -g |
    awk '{v[NR] = $1} END {
      if (NR == 0) { print "-", "-", "-"; exit }
      m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf "%.1f %.1f %.1f\n", v[1], m, v[NR] }'
}
row() { read -r lo mid hi <<<"$(stats "$2" "$3")"; printf '  %-48s %8s %8s %8s\n' "$1" "$lo" "$mid" "$hi"; }

music="one MP3 playing"
[ -n "${NO_MUSIC:-}" ] && music="no music"
echo "Start-up, $runs runs after 2 warm-up rounds; Xvfb $DISPLAY, $session, $music, SDL_AUDIODRIVER=disk"
printf '  %-48s %8s %8s %8s\n' "" min median max
row "qinghe_startup_bench: to first item painted, ms" startup startup_ms
row "  libraries loaded, ms" startup libraries_ms
row "  QApplication made, ms" startup application_ms
row "  main window shown, ms" startup shown_ms
row "  main window activated, ms" startup activated_ms
row "  diagram canvas starts painting, ms" startup diagram_ms
row "  peak RSS, MB" startup rss
row "qinghe: to main window mapped, ms" qinghe window_ms
row "  peak RSS after ${hold} ms, MB" qinghe rss
row "tipp10: to main window mapped, ms" tipp10 window_ms
row "  peak RSS after ${hold} ms, MB" tipp10 rss
read -r _ ours _ <<<"$(stats startup startup_ms)"
read -r _ theirs _ <<<"$(stats tipp10 window_ms)"
read -r _ ourmem _ <<<"$(stats qinghe rss)"
read -r _ theirmem _ <<<"$(stats tipp10 rss)"
awk -v a="$ours" -v b="$theirs" -v c="$ourmem" -v d="$theirmem" 'BEGIN {
  printf "Ratios of medians: first item painted / tipp10 window %.2f; RSS qinghe / tipp10 %.2f\n", a / b, c / d }'
