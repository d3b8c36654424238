#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and running need on Debian 12, with apt-get, unless present.
# Usage: scripts/setup.sh [run|test]
set -euo pipefail
kind=${1:-run}

run_pkgs=(
  cmake ninja-build g++ pkg-config fonts-dejavu-core
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev
  libsqlite3-dev libsdl2-dev libmpg123-dev zlib1g-dev
  fonts-arphic-ukai fonts-arphic-uming fonts-noto-cjk
  rime-data-wubi rime-data-stroke unicode-data chise-db bzip2 libbz2-dev ca-certificates
)
# The test and benchmark libraries and the checking tools: only the test command needs them.
test_pkgs=(
  libgtest-dev libgmock-dev libbenchmark-dev lintian
  sqlite3 xvfb xauth xdotool at-spi2-core python3-pyatspi dbus dbus-x11
  lame sox libsox-fmt-mp3 clang libclang-rt-14-dev appstream imagemagick
  fcitx5 fcitx5-frontend-qt6 fcitx5-chinese-addons ibus ibus-table-wubi
  clang-format clang-tidy libxtst-dev libxdamage-dev
)

pkgs=("${run_pkgs[@]}")
[ "$kind" = test ] && pkgs+=("${test_pkgs[@]}")

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO=sudo
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Stroke outlines for the pictures (Arphic Public License): the npm package
# hanzi-writer-data, fetched with npm itself into a temporary folder and checked
# against the published checksum before anything is unpacked. Without them the
# pictures show the roots but do not colour the strokes.
outlines=/usr/local/share/qinghe/hanzi-writer-data
outlines_package=hanzi-writer-data@2.0.1
outlines_sha512=9db43033e31aaf21a8abba4130864b09dde516ad379d7b89bb092ed7ee946e32f9f2e53ef4e50b55c324a0dbcdb894a8215edfd5b6cf45f0f80ff2d06b94bbaa
if [ ! -f "$outlines/package.json" ]; then
  if ! command -v npm >/dev/null 2>&1; then
    echo "Installing: npm"
    $SUDO apt-get update -q
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends npm
  fi
  tmp=$(mktemp -d)
  # Its own cache, no update check, no scripts: nothing of npm's stays behind.
  if tarball=$(cd "$tmp" && NPM_CONFIG_UPDATE_NOTIFIER=false npm pack --silent --ignore-scripts \
                 --cache "$tmp/cache" "$outlines_package") &&
     tarball="$tmp/$(basename "$tarball")" && [ -f "$tarball" ] &&
     echo "$outlines_sha512  $tarball" | sha512sum -c --quiet - &&
     mkdir -p "$tmp/x" && tar -xzf "$tarball" -C "$tmp/x" --strip-components=1 --no-same-owner &&
     [ -f "$tmp/x/package.json" ]; then
    $SUDO mkdir -p "$(dirname "$outlines")"
    $SUDO rm -rf "$outlines"
    $SUDO cp -r "$tmp/x" "$outlines"
    echo "Stroke outlines: $outlines_package in $outlines"
  else
    echo "setup: the stroke outlines could not be fetched; the pictures will not colour strokes by root" >&2
  fi
  rm -rf "$tmp"
fi
