#!/usr/bin/env bash
# Installs what is missing, builds the show and plays it.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
source scripts/generator.sh
cmake -S . -B build $(generator_for build) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j"$(nproc)" --target marble_orchestra
# The program finds Data.bin beside itself.
exec build/show/marble_orchestra
