#!/usr/bin/env bash
# `make server-test`: a fresh primary and standby in BUILD/server-test, two servers over them
# (recordings verified by the tests' stand-in for the game where they choose the scores),
# the integration tests, then everything stopped.
set -eu
build=$(realpath "${1:-build}")
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$build/server-test
"$root/tools/server.sh" stop "$dir" --remove 2>/dev/null || true
rm -rf "$dir"
trap '"$root/tools/server.sh" stop "$dir" --remove' EXIT
ARCFLIP_SERVER_GAME=$root/server/tests/stand_in_game.py ARCFLIP_REAL_GAME=$build/arcflip \
ARCFLIP_SERVER_ARGS="--kept-recordings 3 --max-body 65536 --rate 1000 --burst 2000" \
  "$root/tools/server.sh" start "$dir" "$build" 2 >/dev/null
ARCFLIP_SERVER_DIR=$dir ARCFLIP_BUILD=$build python3 "$root/server/tests/integration_test.py"
