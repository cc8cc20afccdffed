#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs each for SECONDS (default 600) over its
# seed corpus in fuzz/corpus/NAME. What a run finds new is kept in BUILD/corpus/NAME, a
# crash as BUILD/crash-NAME-*; the seeds in the repo are left as they are.
#   tools/fuzz.sh [SECONDS] [TARGET...]
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-600}
shift || true
build=${FUZZ_BUILD:-build-fuzz}
jobs=${JOBS:-$(nproc)}
CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DARCFLIP_FUZZ=ON \
  -DARCFLIP_TESTS=OFF -DARCFLIP_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" >"$build/build.log" 2>&1 || { tail -n 30 "$build/build.log"; exit 1; }
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for src in fuzz/fuzz_*.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy ALSOFT_DRIVERS=null
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
failed=()
for t in "${targets[@]}"; do
  name=${t#fuzz_}
  seeds=fuzz/corpus/$name
  found=$build/corpus/$name
  mkdir -p "$found"
  maxlen=4096
  [ "$name" = store_load ] && maxlen=16384
  dict=()
  [ -f "fuzz/$name.dict" ] && dict=(-dict="fuzz/$name.dict")
  echo "fuzz: $t for ${seconds}s"
  if ! "$build/fuzz/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len="$maxlen" \
       -print_final_stats=1 -artifact_prefix="$build/crash-$name-" "${dict[@]}" "$found" "$seeds" \
       2>"$build/$name.log"; then
    tail -n 40 "$build/$name.log"
    failed+=("$t")
  fi
  grep -E "^stat::(number_of_executed_units|peak_rss_mb)" "$build/$name.log" | sort -u | sed "s/^/  $name /" || true
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: found crashes in: ${failed[*]} (inputs in $build/crash-*)"
  exit 1
fi
echo "fuzz: no crashes"
