#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Configures and builds into build/ (Release with debug info).
#   scripts/build.sh [--run] [--target NAME]... [CMAKE_ARGS]...
# By default everything is built: program, data, tests, benchmarks. --run builds
# only what running needs, the program and its data, with the test and benchmark
# targets off. --target builds just the named targets. Other args go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
suites=ON
targets=()
cmake_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --run) suites=OFF ;;
    --target) targets+=(--target "$2"); shift ;;
    *) cmake_args+=("$1") ;;
  esac
  shift
done
# Both switches are set every time: the cache would otherwise keep what the
# other command chose.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQINGHE_BUILD_TESTS=$suites -DQINGHE_BUILD_BENCH=$suites "${cmake_args[@]}" >/dev/null
cmake --build build --parallel "$(nproc)" "${targets[@]}"
