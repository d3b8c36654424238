#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets everything up on Debian 12 and runs the whole test suite:
#   0. the licence line of every source and the layout of every C and C++ file,
#   1. the sanitizer build (ASan + UBSan, LeakSanitizer on) of all tests,
#   2. a short run of every fuzz target on its seed corpus,
#   3. the normal build's tests, end-to-end ones included (they start Xvfb).
# The normal build's results come last, so its summary closes the output.
set -euo pipefail
cd "$(dirname "$0")/.."

# Every source, script and CMake file we wrote carries the licence line near its
# top; generated files live under build/ and are not tracked.
missing=$(git ls-files -- '*.cpp' '*.h' '*.c' '*.py' '*.sh' '*CMakeLists.txt' |
  while IFS= read -r f; do
    [ -f "$f" ] && ! head -n 3 -- "$f" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' && echo "$f"
  done || true)
if [ -n "$missing" ]; then
  echo "no SPDX-License-Identifier: GPL-3.0-or-later line at the top of:" >&2
  echo "$missing" >&2
  exit 1
fi

scripts/setup.sh test

echo "== formatting"
scripts/check-format.sh

scripts/build.sh

echo "== sanitizer build and tests"
scripts/sanitize.sh >build/sanitize.log 2>&1 || { tail -n 200 build/sanitize.log; echo "sanitizer run failed (build/sanitize.log)"; exit 1; }
grep -E '^(100%|[0-9]+% tests passed)' build/sanitize.log || true

echo "== fuzzing"
scripts/fuzz.sh

echo "== tests"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)" --timeout 300
