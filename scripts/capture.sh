#!/usr/bin/env bash
# Renders the show headless at the nominal 60 Hz step and writes a capture of
# each listed moment, plus one contact sheet of them all, under build/captures/.
# Usage: scripts/capture.sh [clock ms ...]   (default: two or more per scene)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
source scripts/generator.sh
cmake -S . -B build $(generator_for build) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j"$(nproc)" --target marble_orchestra show_log

# The moments (ms of the frame clock): two or more in each scene.
moments=(1000 5000 9000 12500 14500 20000 26500 30000 35000 40000 42500 47000 52000 55000 60000 65000
  68000 74000 80000 86000 92000 97000 105000 113000 117000 123000 129000 133000 150000 180000 215000 226900)
if [ $# -gt 0 ]; then moments=("$@"); fi
# The program's own parts (name, start ms, end ms), to label each moment with its scene.
parts=$(build/tests/show/show_log --parts)
scene_at() {
  awk -v t="$1" '$1 != "music" && $1 != "quit" && t >= $2 && t < $3 { print $1; exit }' <<< "$parts"
}

out=build/captures
rm -rf "$out"
mkdir -p "$out"
list=$(IFS=,; echo "${moments[*]}")

start=$(date +%s%N)
MO_HEADLESS=1 MO_CAPTURE_DIR="$out" MO_CAPTURE_AT="$list" SDL_AUDIODRIVER=dummy \
  build/show/marble_orchestra
end=$(date +%s%N)
echo "rendered the show headless in $(( (end - start) / 1000000 )) ms"

# One contact sheet: each capture labelled with its scene and clock, 8 bits a
# channel like the captures (ImageMagick's Q16 build would write 16).
labelled=()
for v in "${moments[@]}"; do
  scene=$(scene_at "$v")
  file=$(printf '%s/frame_%06d.png' "$out" "$v")
  label=$(printf '%s %d:%02d.%03d' "${scene:-after}" $((v / 60000)) $((v % 60000 / 1000)) $((v % 1000)))
  [ -f "$file" ] && labelled+=(-label "$label" "$file")
done
montage -font /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf "${labelled[@]}" -tile 6x -geometry 320x240+4+4 -background '#202020' -fill white \
  -depth 8 "$out/contact_sheet.png"
echo "captures and contact sheet in $out/"
