#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer (gcc)
# into build-asan/ and runs the unit, widget and reliability tests there, with
# LeakSanitizer on. Suppressions cover leaks inside system libraries only
# (tests/reliability/lsan.supp). Extra args go to ctest (e.g. -R Reliability).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=build-asan

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQINGHE_SANITIZE=ON -DQINGHE_BUILD_DATA=OFF -DQINGHE_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"

export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/tests/reliability/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-disk}

ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --timeout 600 "$@"
