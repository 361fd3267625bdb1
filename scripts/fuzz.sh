#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for the
# given number of seconds (default 60; 0 builds them without running). Fails on
# the first crash or leak.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
source scripts/generator.sh

CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz $(generator_for build-fuzz) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMO_BUILD_FUZZ=ON -DMO_BUILD_TESTS=OFF -DMO_BUILD_BENCH=OFF > /dev/null
cmake --build build-fuzz -j"$(nproc)"

if [ "$seconds" -le 0 ]; then
  exit 0
fi

shopt -s nullglob
targets=(build-fuzz/fuzz/*/fuzz_*)
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets"
  exit 0
fi
for t in "${targets[@]}"; do
  [ -x "$t" ] || continue
  name=$(basename "$t")
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/seeds/$name" ] && seeds=("fuzz/seeds/$name")
  echo "fuzzing $name for ${seconds}s"
  log="build-fuzz/$name.log"
  if ! "$t" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix=build-fuzz/ "$corpus" "${seeds[@]}" > "$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz target $name failed"
    exit 1
  fi
  grep -E '^stat::number_of_executed_units|^Done' "$log" || true
done
