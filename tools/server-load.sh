#!/usr/bin/env bash
# `make server-load`: see tools/server-load.py.
set -eu
exec python3 "$(dirname "$0")/server-load.py" "${1:-build}"
