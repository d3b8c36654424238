#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Refreshes docs/screenshot.png: the main window with the shipped data, on a private X server.
# Usage: scripts/screenshot.sh [PROGRAM_FOLDER]   (default: build/app, made by scripts/build.sh)
set -eu
cd "$(dirname "$0")/.."
app=$(cd "${1:-build/app}" && pwd)
mkdir -p docs
exec sh tests/e2e/run.sh 500 tests/e2e/screenshot.py --exe "$app/qinghe" --out "$PWD/docs/screenshot.png"
