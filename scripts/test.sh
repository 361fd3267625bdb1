#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test.
# Then, when clang is present, builds the fuzz targets and runs each briefly.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
jobs=$(nproc)
source scripts/generator.sh

cmake -S . -B build $(generator_for build) -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

if command -v clang++-14 >/dev/null 2>&1 && [ -d fuzz ] && [ "${MO_SKIP_FUZZ:-0}" != 1 ]; then
  bash scripts/fuzz.sh "${MO_FUZZ_SECONDS:-60}"
fi
