#!/usr/bin/env bash
# Builds the program and starts it in a working folder of its own. The first
# time, the folder is made and seeded with example parameter files, so that
# "OK" draws curves at once; after that it is left as the user keeps it.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
bash "$repo/scripts/deps.sh" build
cmake -S "$repo" -B "$repo/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$repo/build" -j "$(nproc)" --target pidcompare

workdir="${XDG_DATA_HOME:-$HOME/.local/share}/pidcompare"
if [ ! -d "$workdir" ]; then
  mkdir -p "$workdir"
  # The values are parsed with the user's decimal separator.
  separator=$(locale decimal_point 2>/dev/null || true)
  for f in "$repo"/data/examples/memo*.txt; do
    if [ "$separator" = "," ]; then
      sed 's/\./,/g' "$f" >"$workdir/$(basename "$f")"
    else
      cp "$f" "$workdir/"
    fi
  done
  echo "Made $workdir with example parameter files."
fi
cd "$workdir"
exec "$repo/build/app/pidcompare"
