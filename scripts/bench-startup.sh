#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Start-up time, peak memory, keystrokes and exit of the program, side by side
# with tipp10, in one X session (Xvfb), warm cache.
#
#   scripts/bench-startup.sh [BUILD_DIR]     (default: build)
#
# Environment: RUNS (pairs, default 25), PAUSE (seconds between launches,
# default 0.5: a launch right after another X client ends is slower), HOLD_MS
# (how long the programs run after settling before they are closed, default
# 1500), NO_DBUS=1 (no session bus: the bus address points nowhere, so nothing
# is auto-launched), NO_MUSIC=1 (empty music folder), KEY_ROUNDS (words typed
# for the keystroke figures, default 100; 0 leaves them out).
#
# Each pair launches, with a pause before every launch and the order of the
# two programs swapped from pair to pair:
#   qinghe_startup_bench  the program's own start plus a watcher: process start to
#                         the end of the paint pass that first shows the item with
#                         its diagram; peak RSS to then
#   qinghe                launch to its window mapped and to its window settled (last
#                         damage before 300 ms without any), peak RSS after HOLD_MS
#                         with music playing, Esc to the end of the process
#   tipp10                launch to its window mapped and settled, peak RSS after HOLD_MS
# Ratios are taken pair by pair, then their min, median and max are given.
# Peak RSS is "Maximum resident set size" of /usr/bin/time -v (VmHWM).
# Then the keystrokes, in mode 4 on a list of one word (中华人民, code kwwn):
# XTEST key event to the window's first damage (qinghe_keystroke_timer).
# Needs: xvfb, time, sox, lame, tipp10 and libqt6sql6-sqlite (apt-get install -y tipp10 libqt6sql6-sqlite).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${RUNS:-25}
hold=${HOLD_MS:-1500}
pause=${PAUSE:-0.5}
key_rounds=${KEY_ROUNDS:-100}

need() { command -v "$1" >/dev/null 2>&1 || { echo "bench-startup: $1 is missing ($2)" >&2; exit 2; }; }
need Xvfb "apt-get install -y xvfb"
need /usr/bin/time "apt-get install -y time"
need tipp10 "apt-get install -y tipp10 libqt6sql6-sqlite"
[ -n "${NO_MUSIC:-}" ] || { need sox "apt-get install -y sox"; need lame "apt-get install -y lame"; }
for f in app/qinghe bench/qinghe_startup_bench bench/qinghe_keystroke_timer; do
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

# The keystroke figures run on a copy whose four-character list is one word.
cp -r "$work/app" "$work/keys"
word=$(printf '\xd6\xd0\xbb\xaa\xc8\xcb\xc3\xf1')  # 中华人民 in GBK; its code is kwwn
for _ in $(seq 1000); do printf '%s' "$word"; done >"$work/keys/四字词/1.txt"

# The measuring part runs inside a session bus, as on a desktop, unless NO_DBUS is set.
measure() {
  set -euo pipefail
  local app=$work/app timer=$build/bench/qinghe_keystroke_timer out=$work/results
  : >"$out"
  rss() { awk -F': ' '/Maximum resident set size/ {printf "%.1f", $2 / 1024}' "$1"; }
  field() { tr ' ' '\n' <<<"$1" | sed -n "s/^$2=//p"; }
  ours_first() {
    local line
    sleep "$pause"
    line=$(/usr/bin/time -v -o "$work/t1" "$app/qinghe_startup_bench" 2>"$work/err1") ||
      { echo "bench-startup: qinghe_startup_bench failed:" >&2; cat "$work/err1" >&2; return 1; }
    echo "$line rss=$(rss "$work/t1")" | sed 's/^/startup /' >"$work/p1"
    sleep "$pause"
    line=$("$timer" --rounds 0 --hold "$hold" -- /usr/bin/time -v -o "$work/t2" "$app/qinghe" 2>"$work/err2" | tr '\n' ' ') ||
      { echo "bench-startup: qinghe failed:" >&2; cat "$work/err2" >&2; return 1; }
    echo "qinghe window_ms=$(field "$line" window_ms) settled_ms=$(field "$line" settled_ms) exit_ms=$(field "$line" exit_ms) rss=$(rss "$work/t2")" >"$work/p2"
  }
  theirs() {
    local line
    sleep "$pause"
    line=$("$timer" --rounds 0 --hold "$hold" --close -- /usr/bin/time -v -o "$work/t3" tipp10 2>"$work/err3" | tr '\n' ' ') ||
      { echo "bench-startup: tipp10 failed:" >&2; cat "$work/err3" >&2; return 1; }
    echo "tipp10 window_ms=$(field "$line" window_ms) settled_ms=$(field "$line" settled_ms) rss=$(rss "$work/t3")" >"$work/p3"
  }
  one_pair() {
    if [ $(($1 % 2)) -eq 1 ]; then ours_first && theirs; else theirs && ours_first; fi
    cat "$work/p1" "$work/p2" "$work/p3" >>"$out"
    # pair by pair: our first item / their window, our settled / theirs, RSS ours / theirs
    awk -v pair="$1" '
      { for (i = 2; i <= NF; ++i) { split($i, kv, "="); v[$1 "." kv[1]] = kv[2] } }
      END { printf "pair n=%d first_ratio=%.4f settled_ratio=%.4f window_ratio=%.4f rss_ratio=%.4f startup_rss_ratio=%.4f\n", pair,
              v["startup.startup_ms"] / v["tipp10.window_ms"], v["qinghe.settled_ms"] / v["tipp10.settled_ms"],
              v["qinghe.window_ms"] / v["tipp10.window_ms"], v["qinghe.rss"] / v["tipp10.rss"],
              v["startup.rss"] / v["tipp10.rss"] }' "$work/p1" "$work/p2" "$work/p3" >>"$out"
  }
  # Two pairs to warm the page cache, font caches and tipp10's first-run files.
  one_pair 1 && one_pair 2
  : >"$out"
  for i in $(seq "$runs"); do one_pair "$i"; printf '.' >&2; done
  echo >&2
  if [ "$key_rounds" -gt 0 ]; then
    sleep "$pause"
    "$timer" --click 718,126 --code kwwn --rounds "$key_rounds" -- "$work/keys/qinghe" 2>"$work/err4" |
      tr ' ' '\n' | grep -v '^$' | sed 's/^/keys /' >>"$out" ||
      { echo "bench-startup: the keystroke run failed:" >&2; cat "$work/err4" >&2; return 1; }
  fi
}
export -f measure
export work build hold runs pause key_rounds
if [ -z "${NO_DBUS:-}" ] && command -v dbus-run-session >/dev/null; then
  dbus-run-session -- bash -c measure 2>"$work/dbus.log" || { cat "$work/dbus.log" >&2; exit 1; }
  session="session bus (dbus-run-session)"
else
  DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent bash -c measure
  session="no session bus"
fi

# min, median, max of one field of the lines of one kind (FORMAT: printf of one value)
stats() {
  grep "^$1 " "$work/results" | tr ' ' '\n' | sed -n "s/^$2=//p" | sort -g |
    awk -v f="${3:-%.1f}" '{v[NR] = $1} END {
      if (NR == 0) { print "-", "-", "-"; exit }
      m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      printf f " " f " " f "\n", v[1], m, v[NR] }'
}
row() { read -r lo mid hi <<<"$(stats "$2" "$3" "${4:-}")"; printf '  %-48s %8s %8s %8s\n' "$1" "$lo" "$mid" "$hi"; }

music="one MP3 playing"
[ -n "${NO_MUSIC:-}" ] && music="no music"
echo "Start-up, $runs pairs after 2 warm-up pairs, ${pause} s between launches; Xvfb $DISPLAY, $session, $music, SDL_AUDIODRIVER=disk"
printf '  %-48s %8s %8s %8s\n' "" min median max
row "qinghe_startup_bench: to first item painted, ms" startup startup_ms
row "  libraries loaded, ms" startup libraries_ms
row "  QApplication made, ms" startup application_ms
row "  main window shown, ms" startup shown_ms
row "  main window activated, ms" startup activated_ms
row "  diagram canvas starts painting, ms" startup diagram_ms
row "  peak RSS to first item, MB" startup rss
row "qinghe: to window mapped, ms" qinghe window_ms
row "qinghe: to window settled, ms" qinghe settled_ms
row "qinghe: peak RSS after settling + ${hold} ms, MB" qinghe rss
row "qinghe: Esc to process end, ms" qinghe exit_ms
row "tipp10: to window mapped, ms" tipp10 window_ms
row "tipp10: to window settled, ms" tipp10 settled_ms
row "tipp10: peak RSS after settling + ${hold} ms, MB" tipp10 rss
echo "Pair-by-pair ratios (qinghe / tipp10)"
printf '  %-48s %8s %8s %8s\n' "" min median max
row "first item painted / their window mapped" pair first_ratio %.3f
row "window settled / their window settled" pair settled_ratio %.3f
row "window mapped / their window mapped" pair window_ratio %.3f
row "peak RSS with music / theirs" pair rss_ratio %.3f
row "peak RSS to first item / theirs" pair startup_rss_ratio %.3f
if grep -q '^keys ' "$work/results"; then
  echo "Keystrokes, mode 4, XTEST key event to the window's first damage (ms):"
  grep '^keys ' "$work/results" | sed 's/^keys //' | paste -d' ' - - - - | sed 's/^/  /'
fi
