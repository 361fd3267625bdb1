#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test. Then, with
# clang: every test and the whole show under AddressSanitizer +
# UndefinedBehaviorSanitizer, the sound thread's tests under ThreadSanitizer
# (MO_SKIP_SANITIZE=1 leaves them out), and the fuzz targets, each briefly.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)
source scripts/generator.sh
# Prints how long the step just done took.
step_start=$SECONDS
took() {
  echo "== $1: $((SECONDS - step_start)) s"
  step_start=$SECONDS
}

cmake -S . -B build $(generator_for build) -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
took "build"
ctest --test-dir build --output-on-failure -j"$jobs"
took "tests"

if [ "${MO_SKIP_SANITIZE:-0}" != 1 ]; then
  bash scripts/sanitize.sh all
  took "sanitizer builds and runs"
fi

if command -v clang++-14 >/dev/null 2>&1 && [ -d fuzz ] && [ "${MO_SKIP_FUZZ:-0}" != 1 ]; then
  bash scripts/fuzz.sh "${MO_FUZZ_SECONDS:-60}"
  took "fuzz build and runs"
fi
