#!/usr/bin/env bash
# Installs the build as a distro package would and as a user would, and checks
# what lands where: every file under the prefix given at install time, nothing
# outside it (nor under the prefix configured at build time), a relative
# bin/marble-orchestra, a desktop entry whose Exec= runs the installed program,
# and the installed program playing the show headless from another folder.
#   install_test.sh CMAKE BUILD_DIR BINDIR LIBDIR DATADIR
set -euo pipefail
cmake=$1 build=$2 bindir=$3 libdir=$4 datadir=$5

work=$(mktemp -d "${TMPDIR:-/tmp}/mo_install_test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

expected=(
  "$bindir/marble-orchestra"
  "$libdir/marble-orchestra/Data.bin"
  "$libdir/marble-orchestra/marble_orchestra"
  "$datadir/applications/marble-orchestra.desktop"
  "$datadir/icons/hicolor/32x32/apps/marble-orchestra.png"
)

# Every file and link under ROOT, relative to it, sorted.
listing() { (cd "$1" && find . \( -type f -o -type l \) -printf '%P\n' | LC_ALL=C sort); }

# The Exec= program of a desktop entry, unquoted and unescaped.
exec_program() {
  local line value
  line=$(grep -m1 '^Exec=' "$1") || return 1
  value=${line#Exec=}
  value=${value//%%/%}
  value=${value//\\\\/\\}
  if [[ $value == \"* ]]; then
    value=${value#\"}
    value=${value%%\" *}
    value=${value%\"}
    value=$(printf '%s' "$value" | sed -E 's/\\(["`$\\])/\1/g')
  else
    value=${value%% *}
  fi
  printf '%s\n' "$value"
}

check_entry() {
  local entry=$1 root=$2 prefix=$3
  [ "$(grep -v -e '^#' -e '^$' "$entry" | head -1)" = "[Desktop Entry]" ] || fail "$entry: no [Desktop Entry] group first"
  for key in Type=Application Name= Exec= Icon=marble-orchestra Categories=; do
    grep -q "^$key" "$entry" || fail "$entry: no $key"
  done
  if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$entry" || fail "desktop-file-validate refuses $entry"
  fi
  local program
  program=$(exec_program "$entry") || { fail "$entry: no Exec="; return; }
  [ "$program" = "$prefix/$bindir/marble-orchestra" ] ||
    fail "$entry: Exec= runs '$program', not the installed $prefix/$bindir/marble-orchestra"
  [ -x "$root$program" ] || fail "$entry: Exec= names $program, which is not an installed program"
}

# Plays the whole show headless at 1 s a frame from a folder of its own, with
# captures written there; checks it ends with 0, says nothing and captured the
# start, the middle and the last frame.
plays() {
  local program=$1 folder
  folder=$(mktemp -d "$work/elsewhere.XXXXXX")
  local status=0
  (cd "$folder" && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER SDL_AUDIODRIVER=dummy \
      MO_HEADLESS=1 MO_FRAME_MS=1000 MO_CAPTURE_AT=0,140000,226000 \
      timeout -k 5 240 "$program" >/dev/null 2>"$folder/stderr") || status=$?
  [ "$status" = 0 ] || fail "$program exits with $status (124: still running after 240 s)"
  [ ! -s "$folder/stderr" ] || fail "$program says: $(cat "$folder/stderr")"
  for at in 000000 140000 226000; do
    [ -s "$folder/frame_$at.png" ] || fail "$program: no capture frame_$at.png"
  done
}

# The prefix the build was configured with: no install below may touch it.
configured=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
stamp=$work/stamp
touch "$stamp"
sleep 1  # the stamp's time must be earlier than any file written after it

# 1. Staged as a package: DESTDIR and a prefix unlike the configured one.
stage=$work/stage
DESTDIR=$stage "$cmake" --install "$build" --prefix /opt/mo >"$work/install.log" || fail "staged install failed"
actual=$(listing "$stage")
want=$(printf '/opt/mo/%s\n' "${expected[@]}" | sed 's|^/||' | LC_ALL=C sort)
[ "$actual" = "$want" ] || fail "staged install: found
$actual
expected
$want"
# The manifest names the installed paths without DESTDIR.
manifest=$( (cat "$build/install_manifest.txt"; echo) | sed '/^$/d' | LC_ALL=C sort)
[ "$manifest" = "$(printf '/opt/mo/%s\n' "${expected[@]}" | LC_ALL=C sort)" ] || fail "the install manifest names
$manifest"
link=$stage/opt/mo/$bindir/marble-orchestra
[ -L "$link" ] || fail "$bindir/marble-orchestra is not a link"
case $(readlink "$link") in /*) fail "$bindir/marble-orchestra links to an absolute path: $(readlink "$link")" ;; esac
[ "$(readlink -f "$link")" = "$stage/opt/mo/$libdir/marble-orchestra/marble_orchestra" ] ||
  fail "$bindir/marble-orchestra leads to $(readlink -f "$link")"
check_entry "$stage/opt/mo/$datadir/applications/marble-orchestra.desktop" "$stage" /opt/mo
plays "$link"

# 2. Installed by a user into a prefix of their own (with a space in it), no
# DESTDIR: the desktop entry's own command plays the show.
prefix="$work/home dir/.local"
"$cmake" --install "$build" --prefix "$prefix" >"$work/install.log" || fail "install into $prefix failed"
actual=$(listing "$prefix")
want=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
[ "$actual" = "$want" ] || fail "install into a home prefix: found
$actual
expected
$want"
manifest=$( (cat "$build/install_manifest.txt"; echo) | sed '/^$/d' | LC_ALL=C sort)
[ "$manifest" = "$(printf "$prefix/%s\n" "${expected[@]}" | LC_ALL=C sort)" ] || fail "the install manifest names
$manifest"
entry="$prefix/$datadir/applications/marble-orchestra.desktop"
check_entry "$entry" "" "$prefix"
program=$(exec_program "$entry") && plays "$program"

# 3. A relative prefix is taken from the folder the install runs in, the
# desktop entry's command too.
(cd "$work" && "$cmake" --install "$build" --prefix relative >"$work/install.log") || fail "install into ./relative failed"
[ "$(listing "$work/relative")" = "$want" ] || fail "install into a relative prefix: found $(listing "$work/relative")"
check_entry "$work/relative/$datadir/applications/marble-orchestra.desktop" "" "$work/relative"

for path in "$bindir/marble-orchestra" "$libdir/marble-orchestra" "$datadir/applications/marble-orchestra.desktop"; do
  if [ -e "$configured/$path" ] || [ -L "$configured/$path" ]; then
    [ -z "$(find "$configured/$path" -maxdepth 1 -newer "$stamp")" ] ||
      fail "the installs wrote $configured/$path, under the configured prefix, not the one given"
  fi
done

[ "$failures" = 0 ] || exit 1
echo "install: staged and home prefixes complete, both play"
