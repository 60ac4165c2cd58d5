#!/usr/bin/env bash
# Installs what is missing, builds, makes the data set and starts the game.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build
"$top/scripts/setup.sh" "$build"
# The game runs in a folder of its own: it reads data/ and ScreenMode.ini there
# and writes its log and save/ there.
run=$build/play
mkdir -p "$run"
rm -rf "$run/data"
cp -r "$build/dataset/data" "$run/data"
cd "$run"
exec "$build/tessarandel" "$@"
