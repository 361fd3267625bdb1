#!/usr/bin/env bash
# Installs the Debian 12 packages needed to build, play and test the show.
# Safe to run again: it only installs what is missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgl-dev libgl1-mesa-dri libglu1-mesa-dev libx11-dev xvfb
  libsdl2-dev
  libopenmpt-dev libvorbis-dev libmpg123-dev libmp3lame-dev
  zlib1g-dev libpng-dev
  libfreetype-dev fonts-dejavu-core libcairo2-dev
  imagemagick apitrace valgrind
  libgtest-dev libgmock-dev libbenchmark-dev
  clang-14 libclang-rt-14-dev
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
