#!/usr/bin/env bash
# Installs what playing needs (only what is missing), builds the game and
# makes the data set, then starts the game. The tests stay with scripts/test.sh.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$top/build/play-build
"$top/scripts/setup.sh" --play "$build"
# The game runs in a folder of its own: it reads data/ and ScreenMode.ini there
# (the screen-mode dialog stores its choice there) and writes its log and save/ there.
run=$top/build/play
mkdir -p "$run"
rm -rf "$run/data"
cp -r "$build/dataset/data" "$run/data"
cd "$run"
exec "$build/tessarandel" "$@"
