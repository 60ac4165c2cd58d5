#!/usr/bin/env bash
# Installs the Debian packages that are missing and builds.
# Usage: scripts/setup.sh [--play] [build-dir] [extra cmake args...]
#   --play: only what playing needs, the game and the data set: no tests,
#   benchmarks or fuzz targets, and none of their packages.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
play=false
if [ "${1:-}" = "--play" ]; then
  play=true
  shift
fi
build=${1:-$top/build}
shift || true

# The game, the data tool and the data set.
play_packages=(
  cmake ninja-build g++ pkg-config
  libsdl2-dev libsdl2-mixer-dev libtinyxml-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  fonts-liberation  # the metric-compatible face that "Arial" resolves to
  libassimp-dev libgl-dev libgl1-mesa-dri libglx-mesa0 libegl1 libegl-mesa0
  zlib1g-dev  # compressed .X meshes
  # the data tool encodes the music as Ogg Vorbis
  libvorbis-dev
)
# The tests, the benchmarks and the fuzz build.
test_packages=(
  libgtest-dev libgmock-dev libbenchmark-dev libboost-graph-dev
  # the fuzz build: clang with its sanitizers and libFuzzer
  clang libclang-rt-14-dev
  # tests run the game on a virtual X display and drive it with keys and clicks
  xvfb xfonts-base xdotool
)
packages=("${play_packages[@]}")
$play || packages+=("${test_packages[@]}")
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

if $play; then
  cmake -S "$top" -B "$build" -G Ninja -DTESS_BUILD_TESTS=OFF -DTESS_BUILD_BENCH=OFF -DTESS_BUILD_TOOLS=ON \
    "$@" >/dev/null
  cmake --build "$build" --parallel "$(nproc)" --target tessarandel dataset
else
  cmake -S "$top" -B "$build" -G Ninja "$@" >/dev/null
  cmake --build "$build" --parallel "$(nproc)"
fi
