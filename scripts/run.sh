#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets everything up on Debian 12 and starts the program. Builds only the
# program and its data; scripts/test.sh builds and runs the rest. One line per
# step here, the details in build/run.log.
set -euo pipefail
cd "$(dirname "$0")/.."
mkdir -p build
log=build/run.log
: >"$log"

step() {
  local what=$1
  shift
  echo "$what"
  echo "== $what" >>"$log"
  if ! "$@" >>"$log" 2>&1; then
    tail -n 30 "$log" >&2
    echo "failed: $what (full log: $log)" >&2
    exit 1
  fi
}

echo "青禾码坊: setting up and building (log: $log)"
step "Installing the packages it needs (if missing)..." scripts/setup.sh run
step "Building the program..." scripts/build.sh --run --target qinghe
step "Generating the data..." scripts/build.sh --run
echo "Starting build/app/qinghe"
exec build/app/qinghe
