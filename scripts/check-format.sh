#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a tracked C or C++ source differs from what clang-format makes of it
# with the project's .clang-format. Lists the files that differ; `clang-format -i
# FILE` rewrites one. The layout is that of clang-format 14 (Debian 12).
#
#   scripts/check-format.sh [PATHSPEC...]     (default: the whole tree)
set -euo pipefail
cd "$(dirname "$0")/.."

command -v clang-format >/dev/null 2>&1 ||
  { echo "check-format: clang-format is missing (apt-get install -y clang-format)" >&2; exit 2; }

[ $# -gt 0 ] || set -- .
mapfile -d '' files < <(git ls-files -z -- "$@" | grep -zE '\.(c|cc|cpp|h|hpp)$' || true)
[ ${#files[@]} -gt 0 ] || { echo "check-format: no sources in $*"; exit 0; }

# One line per file that differs; "!FILE" when clang-format fails on it (a bad
# .clang-format, an unreadable file).
check_files() {
  set -o pipefail
  for f; do
    if ! formatted=$(clang-format --style=file "$f" | sha256sum); then echo "!$f"; continue; fi
    [ "$formatted" = "$(sha256sum <"$f")" ] || echo "$f"
  done
}
export -f check_files
mapfile -t result < <(printf '%s\0' "${files[@]}" | xargs -0 -n 16 -P "$(nproc)" bash -c 'check_files "$@"' _ | sort)

failed=() differ=()
for r in "${result[@]}"; do
  if [[ $r == !* ]]; then failed+=("${r#!}"); else differ+=("$r"); fi
done
if [ ${#failed[@]} -gt 0 ]; then
  printf '  %s\n' "${failed[@]}" >&2
  echo "check-format: clang-format failed on ${#failed[@]} files" >&2
  exit 2
fi
if [ ${#differ[@]} -gt 0 ]; then
  printf '  %s\n' "${differ[@]}"
  echo "check-format: ${#differ[@]} of ${#files[@]} files differ from .clang-format (clang-format -i FILE rewrites one)"
  exit 1
fi
echo "check-format: ${#files[@]} files match .clang-format"
