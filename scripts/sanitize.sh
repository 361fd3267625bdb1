#!/usr/bin/env bash
# Sanitizer builds, with clang-14:
#   asan  AddressSanitizer + UndefinedBehaviorSanitizer: every test, then the
#         whole show's deterministic run (build-asan/)
#   tsan  ThreadSanitizer: the tests of the sound thread's paths: the sound
#         layer, the music player, the window layer, and the show with its
#         music on the sound thread (build-tsan/)
# Usage: scripts/sanitize.sh [asan|tsan|all]   (default: all). Fails on the
# first report.
set -euo pipefail
cd "$(dirname "$0")/.."
what=${1:-all}
jobs=$(nproc)
source scripts/generator.sh
root=$PWD

# Mesa's driver and its EGL vendor library stay loaded to the end of every
# process: unloaded at exit, their globals would be reported as leaks without
# a stack, and ThreadSanitizer stops on a suppressed library that goes away.
mesa_libraries=()
for lib in /usr/lib/x86_64-linux-gnu/dri/swrast_dri.so /usr/lib/x86_64-linux-gnu/libEGL_mesa.so.0; do
  [ -f "$lib" ] && mesa_libraries+=("$lib")
done
preload="${mesa_libraries[*]}"

configure() {  # folder sanitizers extra-options...
  local folder=$1 sanitizers=$2
  shift 2
  CC=clang-14 CXX=clang++-14 cmake -S . -B "$folder" $(generator_for "$folder") -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DMO_SANITIZE="$sanitizers" "$@" > /dev/null
}

run_asan() {
  export ASAN_OPTIONS="detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1:halt_on_error=1"
  export LSAN_OPTIONS="suppressions=$root/scripts/sanitize/lsan.supp:print_suppressions=0"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
  configure build-asan address,undefined -DMO_BUILD_BENCH=OFF
  cmake --build build-asan -j"$jobs"
  LD_PRELOAD="$preload" ctest --test-dir build-asan --output-on-failure -j"$jobs"

  # The whole show at the nominal step, with captures and the sound written.
  local out=build-asan/show-run
  rm -rf "$out"
  mkdir -p "$out"
  echo "the whole show, deterministic run, AddressSanitizer + UndefinedBehaviorSanitizer"
  local start=$SECONDS status=0
  env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER LD_PRELOAD="$preload" SDL_AUDIODRIVER=dummy MO_HEADLESS=1 \
    MO_CAPTURE_DIR="$out" MO_CAPTURE_AT=1000,60000,140000,226900 MO_AUDIO_WAV="$out/show.wav" \
    MO_FRAME_LOG="$out/frames.log" build-asan/show/marble_orchestra 2> "$out/stderr.txt" || status=$?
  cat "$out/stderr.txt"
  if [ "$status" -ne 0 ] || grep -q -E "Sanitizer|runtime error" "$out/stderr.txt"; then
    echo "the show failed under AddressSanitizer + UndefinedBehaviorSanitizer (exit $status)"
    exit 1
  fi
  echo "the whole show ran clean: $(wc -l < "$out/frames.log") frames in $((SECONDS - start)) s"
}

run_tsan() {
  export TSAN_OPTIONS="suppressions=$root/scripts/sanitize/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
  configure build-tsan thread -DMO_BUILD_BENCH=OFF
  # The sound layer, the music player and the window layer (titles and
  # messages from other threads): all their tests.
  local folders=(tests/fmod3 tests/music tests/win32)
  local targets=()
  for f in "${folders[@]}" tests/show; do targets+=("$f/all"); done
  cmake --build build-tsan -j"$jobs" --target "${targets[@]}"
  for f in "${folders[@]}"; do
    LD_PRELOAD="$preload" ctest --test-dir "build-tsan/$f" --output-on-failure -j"$jobs"
  done
  # The show where its music plays on the sound thread: the sync counter and
  # title in process, ended while playing, and the real program on X11. Its
  # other tests are headless (the sound mixed on the main thread) and run in
  # the AddressSanitizer build; a whole show under ThreadSanitizer nears the
  # kernel's limit of memory mappings per process.
  LD_PRELOAD="$preload" ctest --test-dir build-tsan/tests/show --output-on-failure -j"$jobs" \
    -R 'SyncTitle|ProgramOnX11'
}

case "$what" in
  asan) run_asan ;;
  tsan) run_tsan ;;
  all) run_asan; run_tsan ;;
  *) echo "usage: scripts/sanitize.sh [asan|tsan|all]"; exit 2 ;;
esac
