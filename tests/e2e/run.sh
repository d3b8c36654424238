#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one end-to-end scenario on a private X server, with its own D-Bus session
# (and so its own accessibility bus).
# Usage: run.sh FIRST_DISPLAY SCENARIO.py [ARGS...]
# FIRST_DISPLAY is where the search for a free display starts; scenarios run in
# parallel start at different numbers. Exit 77 means skipped: a tool is missing.
first=$1
shift

for tool in xvfb-run Xvfb xauth dbus-run-session xdotool lame import; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is missing (scripts/setup.sh test installs it)"
    exit 77
  fi
done
# The system interpreter: it has the gi bindings that pyatspi needs.
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  echo "SKIP: /usr/bin/python3 cannot import pyatspi (python3-pyatspi)"
  exit 77
fi

export PYTHONDONTWRITEBYTECODE=1  # nothing written into the source tree
log=$(mktemp)
xlog=$(mktemp)
trap 'rm -f "$log" "$xlog"' EXIT
attempt=1
while :; do
  xvfb-run -a -n "$first" -e "$xlog" -s "-screen 0 1280x1024x24 -nolisten tcp -noreset" \
    dbus-run-session -- /usr/bin/python3 -u "$@" >"$log" 2>&1
  status=$?
  # Two servers racing for one display number: try again further on.
  if [ "$status" -ne 0 ] && grep -q "Xvfb failed to start" "$log" && [ "$attempt" -lt 4 ]; then
    attempt=$((attempt + 1))
    first=$((first + 50))
    continue
  fi
  # The bus daemons chat; keep everything else.
  grep -v -e '^dbus-daemon\[' -e 'SpiRegistry daemon is running' "$log"
  if [ "$status" -ne 0 ] && [ "$status" -ne 77 ] && [ -s "$xlog" ]; then
    echo "--- X server log ---" >&2
    cat "$xlog" >&2
  fi
  exit "$status"
done
