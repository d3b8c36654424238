#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what building and running need on Debian 12, with apt-get, unless present.
# Usage: scripts/setup.sh [run|test]
set -euo pipefail
kind=${1:-run}

run_pkgs=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev
  libsqlite3-dev libsdl2-dev libmpg123-dev
  fonts-arphic-ukai fonts-arphic-uming fonts-noto-cjk
  rime-data-wubi rime-data-stroke unicode-data chise-db bzip2 libbz2-dev curl ca-certificates
  libgtest-dev libgmock-dev libbenchmark-dev
)
test_pkgs=(
  sqlite3 xvfb xauth xdotool at-spi2-core python3-pyatspi dbus dbus-x11
  lame sox libsox-fmt-mp3 clang libclang-rt-14-dev appstream imagemagick
  libxtst-dev libxdamage-dev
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

# Stroke outlines for the pictures (Arphic Public License), from the npm
# registry, checked against the published checksum before anything is unpacked.
# Without them the pictures show the roots but do not colour the strokes.
outlines=/usr/local/share/qinghe/hanzi-writer-data
outlines_url=https://registry.npmjs.org/hanzi-writer-data/-/hanzi-writer-data-2.0.1.tgz
outlines_sha512=9db43033e31aaf21a8abba4130864b09dde516ad379d7b89bb092ed7ee946e32f9f2e53ef4e50b55c324a0dbcdb894a8215edfd5b6cf45f0f80ff2d06b94bbaa
if [ ! -f "$outlines/package.json" ]; then
  tmp=$(mktemp -d)
  if curl -fsSL --retry 3 --max-time 300 -o "$tmp/outlines.tgz" "$outlines_url" &&
     echo "$outlines_sha512  $tmp/outlines.tgz" | sha512sum -c --quiet - &&
     mkdir -p "$tmp/x" && tar -xzf "$tmp/outlines.tgz" -C "$tmp/x" --strip-components=1 --no-same-owner &&
     [ -f "$tmp/x/package.json" ]; then
    $SUDO mkdir -p "$(dirname "$outlines")"
    $SUDO rm -rf "$outlines"
    $SUDO cp -r "$tmp/x" "$outlines"
  else
    echo "setup: the stroke outlines could not be fetched; the pictures will not colour strokes by root" >&2
  fi
  rm -rf "$tmp"
fi
