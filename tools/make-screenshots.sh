#!/usr/bin/env bash
# Makes the metainfo's screenshots with the game itself, headless: dist/screenshots.play
# runs in dist/screenshots/, where the files it names land. Argument: the game's binary.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(realpath "${1:-$root/build/arcflip}")
cd "$root/dist/screenshots"
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null \
  "$bin" --headless --store :memory: --seed 4 --script "$root/dist/screenshots.play"
