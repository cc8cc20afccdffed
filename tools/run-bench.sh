#!/usr/bin/env bash
# Builds and runs the benchmarks; the summary lines come last.
set -eu
build=${1:-build}
export SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-dummy} SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
exec taskset -c 0 "$build/bench/arcflip_bench" --benchmark_min_time=0.2
