#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the .deb from a build folder, checks it with lintian (any error or
# warning fails) and checks that its copyright file names every input of the
# data, installs it with apt, checks the manual page, starts the installed
# program from /usr/bin/qinghe under Xvfb and checks that it shows the full
# data, then removes the package again. Needs root (or sudo), and the test tools of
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

echo "== lintian"
command -v lintian >/dev/null || { echo "lintian is missing (scripts/setup.sh test)" >&2; exit 1; }
# Errors and warnings fail; informational tags are printed only.
lint=0
lintian --fail-on error,warning "$deb" >"$out/lintian.txt" 2>&1 || lint=$?
grep -v '^running with root privileges' "$out/lintian.txt" || true
[ "$lint" -eq 0 ] || { echo "lintian reports errors or warnings" >&2; exit 1; }
echo "no errors, no warnings"

echo "== copyright"
dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/qinghe/copyright >"$out/copyright"
for input in rime-data-wubi rime-data-stroke chise-db unicode-data fonts-arphic-ukai fonts-arphic-uming \
             fonts-noto-cjk fonts-dejavu-core hanzi-writer-data "License: Arphic-1999" "License: OFL-1.1" "License: Bitstream-Vera" \
             "License: Unicode-DFS-2016" "License: LGPL-3" "License: LGPL-2.1+" "License: GPL-3+"; do
  grep -q -e "$input" "$out/copyright" || { echo "the copyright file lacks $input" >&2; exit 1; }
done
echo "names every input and carries its licence"

# apt resolves every dependency by name, so a wrong package name fails here.
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "$deb"
trap '$SUDO apt-get remove -y -q qinghe >/dev/null; rm -rf "$out"' EXIT

if command -v man >/dev/null; then
  echo "== manual page: $(man -w qinghe)"
  MANWIDTH=80 man qinghe 2>/dev/null | grep -q 'QT_LOGGING_RULES' || { echo "man qinghe shows no manual page" >&2; exit 1; }
fi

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
