#!/usr/bin/env bash
# Runs the benchmarks; the summary lines come last. The game code is single-threaded, so
# nothing is pinned: only the software GL under Xvfb spreads over cores. The frame
# benchmark draws through a real window: the session's display, or a private Xvfb.
set -eu
build=${1:-build}
export SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
xvfb_pid=""
if [ -z "${DISPLAY:-}" ] && command -v Xvfb >/dev/null; then
  for n in $(seq 90 120); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x720x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$n" ] && break; sleep 0.1; done
    break
  done
fi
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true' EXIT
[ -n "${DISPLAY:-}" ] || export SDL_VIDEODRIVER=dummy
"$build/bench/arcflip_bench" --benchmark_min_time=0.2 '--benchmark_filter=-BM_Churn/|BM_BytesPerBomb'
# The churn figure is a ratio of two runs: each is repeated and its median taken, and the
# repetitions of both sizes are shuffled together, so that a change in the machine's load
# falls on both sizes alike rather than on whichever ran second.
"$build/bench/arcflip_bench" --benchmark_min_time=0.2 --benchmark_filter=BM_Churn/ --benchmark_repetitions=9 \
  --benchmark_enable_random_interleaving=true |
  sed -n '/^summary$/,$p' | grep -v '^summary$'
# A bomb's memory in a process of its own: what earlier benchmarks left on the pool's
# free lists would be taken first and not counted.
"$build/bench/arcflip_bench" --benchmark_filter=BM_BytesPerBomb | sed -n '/^summary$/,$p' | grep -v '^summary$'
# The headless soak's peak memory: an hour of game time through every scene.
python3 "$(dirname "$0")/soak.py" "$build/arcflip" --minutes 60 --seed 1 --summary-only | grep '^peak_rss_mb:' | sed 's/$/ MB/'
