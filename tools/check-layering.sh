#!/usr/bin/env bash
# Game code sees only platform/'s interfaces, never a library header.
set -u
root=${1:-.}
hits=$(grep -rnE '#include *[<"](SDL|SDL2/|box2d/|AL/|sqlite3|utf8proc)' \
  "$root"/state "$root"/run "$root"/loadout "$root"/terminal "$root"/shell "$root"/scenes 2>/dev/null)
if [ -n "$hits" ]; then
  echo "game code includes a library header:"; echo "$hits"; exit 1
fi
echo "layering ok"
