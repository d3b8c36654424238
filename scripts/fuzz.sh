#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang into build-fuzz/ and runs each one for
# a bounded time on a copy of its seed corpus (fuzz/corpus/<target>/ is never
# written). Fails on any crash, leak, timeout or out-of-memory.
#
#   FUZZ_SECONDS   time per target (default 25; 7 targets stay under 5 minutes)
#   FUZZ_TARGETS   space-separated subset to run (default: all that were built)
#   FUZZ_KEEP      set to keep the work folders (corpus growth and artifacts)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${FUZZ_SECONDS:-25}
build=build-fuzz

CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQINGHE_FUZZ=ON >/dev/null
cmake --build "$build" --parallel "$(nproc)"

targets=${FUZZ_TARGETS:-$(cat "$build/fuzz_targets.txt")}
work=$(mktemp -d "${TMPDIR:-/tmp}/qinghe-fuzz.XXXXXX")
[ -n "${FUZZ_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:allocator_may_return_null=0:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"
export LSAN_OPTIONS="suppressions=$root/tests/reliability/lsan.supp:print_suppressions=0:${LSAN_OPTIONS:-}"
export QT_QPA_PLATFORM=offscreen

failed=()
for t in $targets; do
  bin="$build/fuzz/$t"
  dir="$work/$t"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  [ -d "fuzz/corpus/$t" ] && cp -r "fuzz/corpus/$t/." "$dir/corpus/"
  echo "== $t: ${seconds}s on $(ls "$dir/corpus" | wc -l) seeds"
  # The seeds run first: a kept crash seed fails at once until its bug is fixed.
  if "$bin" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -malloc_limit_mb=1024 \
       -max_len=16384 -print_final_stats=1 -artifact_prefix="$dir/artifacts/" "$dir/corpus" \
       >"$dir/log" 2>&1; then
    grep -E '^(Done|stat::number_of_executed_units)' "$dir/log" | tail -1
  else
    failed+=("$t")
    echo "!! $t failed; its report:"
    grep -E -B3 -A25 'ERROR:|invariant failed|WARNING: MemorySanitizer|runtime error' "$dir/log" | head -60 || tail -40 "$dir/log"
    for a in "$dir"/artifacts/*; do
      [ -e "$a" ] || continue
      keep="$root/$build/fuzz-artifacts/$t"
      mkdir -p "$keep"
      cp "$a" "$keep/"
      echo "   input kept as $keep/$(basename "$a")"
    done
  fi
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzzing failed: ${failed[*]}"
  exit 1
fi
echo "fuzzing passed: $targets" | tr '\n' ' '; echo
