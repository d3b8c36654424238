#!/usr/bin/env bash
# Installs what building and running need on Debian 12, with apt-get, unless present.
# Usage: scripts/setup.sh [run|test]
set -euo pipefail
kind=${1:-run}

run_pkgs=(
  cmake ninja-build g++ pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins qt6-svg-dev
  libsqlite3-dev libsdl2-mixer-dev
  fonts-arphic-ukai fonts-arphic-uming fonts-noto-cjk
  rime-data-wubi rime-data-stroke unicode-data chise-db bzip2 libbz2-dev
  libgtest-dev libgmock-dev libbenchmark-dev
)
test_pkgs=(
  sqlite3 xvfb xauth xdotool at-spi2-core python3-pyatspi dbus dbus-x11
  lame sox libsox-fmt-mp3 clang libclang-rt-14-dev appstream imagemagick
)

pkgs=("${run_pkgs[@]}")
[ "$kind" = test ] && pkgs+=("${test_pkgs[@]}")

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -q
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
