#!/usr/bin/env bash
# Installs the Debian packages the game needs (only those missing) and builds it.
# Usage: scripts/setup.sh [build-dir] [extra cmake args...]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$top/build}
shift || true

packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-mixer-dev libtinyxml-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  fonts-liberation  # the metric-compatible face that "Arial" resolves to
  libassimp-dev libgl-dev libgl1-mesa-dri libglx-mesa0 libegl1 libegl-mesa0
  libgtest-dev libgmock-dev libbenchmark-dev libboost-graph-dev zlib1g-dev
  # the data tool encodes the music as Ogg Vorbis
  libvorbis-dev
  # the fuzz build: clang with its sanitizers and libFuzzer
  clang libclang-rt-14-dev
  # a test runs the game on a virtual X display and clicks its main menu
  xvfb xfonts-base xdotool
)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake -S "$top" -B "$build" -G Ninja "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
