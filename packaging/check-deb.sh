#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the .deb from a build folder, installs it with apt, starts the installed
# program from /usr/bin/qinghe under Xvfb and checks that it shows the full data,
# then removes the package again. Needs root (or sudo), and the test tools of
# scripts/setup.sh test. Usage: packaging/check-deb.sh [BUILD_DIR]   (default: build)
set -eu
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo

if dpkg-query -W -f='${Status}' qinghe 2>/dev/null | grep -q 'install ok installed'; then
  echo "qinghe is already installed; remove it first" >&2
  exit 1
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
(cd "$build" && cpack -G DEB -B "$out" >/dev/null)
deb=$(ls "$out"/qinghe_*.deb)
echo "== $(basename "$deb")"
dpkg-deb --field "$deb" Package Version Architecture Depends Recommends

# apt resolves every dependency by name, so a wrong package name fails here.
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "$deb"
trap '$SUDO apt-get remove -y -q qinghe >/dev/null; rm -rf "$out"' EXIT

echo "== installed files"
dpkg -L qinghe | grep -v -e '/vorel/.' | head -40
status=0
sh tests/e2e/run.sh 400 tests/e2e/install_check.py --prefix /usr || status=$?
$SUDO apt-get remove -y -q qinghe
trap 'rm -rf "$out"' EXIT
if dpkg-query -W -f='${Status}' qinghe 2>/dev/null | grep -q 'install ok installed'; then
  echo "the package is still installed" >&2
  exit 1
fi
[ ! -e /usr/bin/qinghe ] && [ ! -e /usr/lib/qinghe ] || { echo "files left after the removal" >&2; exit 1; }
echo "== removed again"
exit "$status"
