#!/usr/bin/env bash
# Builds the program and starts it in a working folder of its own.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
bash "$repo/scripts/deps.sh" build
cmake -S "$repo" -B "$repo/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$repo/build" -j "$(nproc)" --target pidcompare

workdir="${XDG_DATA_HOME:-$HOME/.local/share}/pidcompare"
mkdir -p "$workdir"
cd "$workdir"
exec "$repo/build/app/pidcompare"
