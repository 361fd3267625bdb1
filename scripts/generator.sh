# Sourced by the build scripts. generator_for DIR prints the CMake generator
# option for a new build folder: Ninja when installed. A folder configured
# before keeps the generator it has.
generator_for() {
  if [ ! -f "$1/CMakeCache.txt" ] && command -v ninja >/dev/null 2>&1; then
    echo "-G Ninja"
  fi
}
