#!/usr/bin/env bash
# A long run of quillory.dll in the stand-in runtime (under wine) beside the
# native quillory-preview: one scene of map reloads every frame, sprite adds
# (the same names again and new ones, some projected to nothing), turns,
# new and loaded games and map changes, drawn FRAMES times. Both must write
# the same frames and trace, and neither may hold more memory at the end of
# the long run than at the end of a short run of the same scene (FRAMES / 20
# frames, at least 64): the peak of each process (the native one's through
# /usr/bin/time, the stand-in runtime's own count of its working set) may
# grow by at most 16 MiB.
#
#   bash scripts/soak.sh [FRAMES]     default 20000
#
# Needs build/release (quillory-preview, quillory-make-example) and the
# Windows build (build/windows, or QUILLORY_WINDOWS_BUILD; scripts/windows.sh).
# Works in build/soak; prints the peaks and their growth.
set -euo pipefail
cd "$(dirname "$0")/.."
frames=${1:-20000}
if ! [[ $frames =~ ^[0-9]+$ ]] || [ "$frames" -lt 100 ]; then
  echo "usage: $0 [FRAMES]   (FRAMES: 100 or more, default 20000)" >&2
  exit 2
fi
short=$((frames / 20))
[ "$short" -ge 64 ] || short=64  # as many as the contact sheet holds
slack_kib=$((16 * 1024))

native=build/release
windows=${QUILLORY_WINDOWS_BUILD:-build/windows}
for file in "$native/quillory-preview" "$native/quillory-make-example" "$windows/quillory.dll" \
  "$windows/standin-runtime/RPG_RT.exe" "$windows/standin-runtime/standin-runtime.dll"; do
  [ -f "$file" ] || { echo "soak: no $file (build the release and the Windows build first)" >&2; exit 1; }
done
[ -x /usr/bin/time ] || { echo "soak: /usr/bin/time is needed (Debian package time)" >&2; exit 1; }

work=$PWD/build/soak
rm -rf "$work"
game=$work/game
"$native/quillory-make-example" "$game" >/dev/null 2>&1
cp "$game/Map0001.lmu" "$game/Map0002.lmu"  # a second map to change to
cp "$windows/standin-runtime/RPG_RT.exe" "$windows/standin-runtime/standin-runtime.dll" "$game/"
mkdir -p "$game/DynPlugins"
cp "$windows/quillory.dll" "$game/DynPlugins/quillory.dll"

# scene N: a scene that draws exactly N frames, 20 to a round, each round the same.
scene() {
  local n=$1 rounds=$(($1 / 20)) rest=$(($1 % 20))
  cat <<'EOF'
game .
map 1
hero 20 22 0 Folk 0
switches 5
@set_mode7_picture_id 1
EOF
  echo "repeat $rounds"
  cat <<'EOF'
@load_map_to_texture
@set_boundary_texture 9, 8
@set_background "Panorama/Sky.png"
@add_sprite obelisk, "Picture/Obelisk.png", 32, 64, 8, 1, 5
@init_mode7 true
@is_mode7_rendering 1
# A parallel process that rebuilds the view every frame while it turns.
repeat 6
@rotate_right_by 7
@load_map_to_texture
@add_sprite obelisk, "Picture/Obelisk.png", 32, 64, 8, 1, 5
draw
end
# Sprites drawn at no size: no width, no height, one pixel far away.
@add_sprite flat, "Picture/Obelisk.png", 0, 0, 1, 1, 5
@add_sprite thin, "Picture/Obelisk.png", 0, 64, 8, 1, 6
@add_sprite low, "Picture/Obelisk.png", 32, 0, 1, 1, 6
@add_sprite dot, "Picture/Obelisk.png", 1, 1, 1, 1, 6
event 6 20 4 1 Folk 4 1
hero 20 21 1 Folk 0
draw
@change_hero_sprite "Picture/Obelisk.png", 32, 64, 8
@rotate_left_by 100
draw
@set_wrapping true
hero 3 4 0 Folk 0
draw
@set_wrapping false
# A new game and a loaded one: everything built is thrown away.
new_game
draw
@load_map_to_texture
@init_mode7 true
@add_sprite obelisk, "Picture/Obelisk.png", 32, 64, 8, 1, 5
draw
load_game
@load_map_to_texture
@set_background "Panorama/Sky.png"
@init_mode7 true
hero 20 22 2 Folk 0
draw
# To the other map and back, each after the teleport that comes with it.
event_command 10810
map 2
hero 10 10 3 Folk 0
draw
@load_map_to_texture
@init_mode7 true
@add_sprite obelisk, "Picture/Obelisk.png", 32, 64, 8, 1, 5
repeat 4
@rotate_right_by 45
draw
end
@set_horizon 60, 25
@set_z_value 70
draw
@set_horizon 50, 25
@set_z_value 90
event_command 10830
map 1
hero 20 22 0 Folk 0
event 6 14 14 1 Folk 4 1
@load_map_to_texture
@init_mode7 true
draw
draw
end
EOF
  if [ "$rest" -gt 0 ]; then
    printf 'repeat %d\n@rotate_right_by 3\ndraw\nend\n' "$rest"
  fi
}

export WINEPREFIX=$PWD/$windows/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wine cmd /c exit </dev/null >/dev/null 2>&1

failures=0
fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}

# run N: both sides on the scene of N frames; sets native_kib and runtime_kib.
run() {
  local n=$1 out=$work/out-$1
  mkdir -p "$out"
  scene "$n" >"$game/soak-$n.scene"
  if ! /usr/bin/time -v -o "$out/native.time" "$native/quillory-preview" "$game/soak-$n.scene" \
    --out "$out/native" --trace "$out/native.trace" >"$out/native.log" 2>&1; then
    fail "$n frames: quillory-preview failed"; tail -20 "$out/native.log"
  fi
  if ! wine "$game/RPG_RT.exe" "$game/soak-$n.scene" --out "$out/runtime" --trace "$out/runtime.trace" \
    --peak-memory >"$out/runtime.log" 2>&1; then
    fail "$n frames: the stand-in runtime failed or reported faults"; tail -20 "$out/runtime.log"
  fi
  native_kib=$(sed -n 's/^\s*Maximum resident set size (kbytes): //p' "$out/native.time")
  runtime_kib=$(sed -n 's/^peak memory: \([0-9]*\) KiB.*/\1/p' "$out/runtime.log" | tr -d '\r')
  [ -n "$native_kib" ] || { fail "$n frames: no peak of quillory-preview"; native_kib=0; }
  [ -n "$runtime_kib" ] || { fail "$n frames: no peak of the stand-in runtime"; runtime_kib=0; }
  local drawn
  drawn=$(find "$out/native" -name 'frame-*.png' | wc -l)
  [ "$drawn" -eq "$n" ] || fail "$n frames: quillory-preview wrote $drawn frames"
  if ! cmp -s "$out/native.trace" "$out/runtime.trace"; then
    fail "$n frames: the traces differ"; diff "$out/native.trace" "$out/runtime.trace" | head -20 || true
  fi
  diff -r -q "$out/native" "$out/runtime" >/dev/null || fail "$n frames: the frames differ"
  echo "$n frames: $(wc -l <"$out/native.trace") trace lines; peak memory: quillory-preview $native_kib KiB," \
    "stand-in runtime with quillory.dll $runtime_kib KiB"
  rm -rf "$out/native" "$out/runtime"
}

run "$short"
short_native=$native_kib short_runtime=$runtime_kib
run "$frames"
for side in native runtime; do
  name=$([ $side = native ] && echo "quillory-preview" || echo "the stand-in runtime")
  before=short_$side after=${side}_kib
  growth=$((${!after} - ${!before}))
  printf '%s: peak %d KiB at %d frames, %d KiB at %d frames (%+d KiB)\n' "$name" "${!before}" "$short" "${!after}" \
    "$frames" "$growth"
  [ "$growth" -le "$slack_kib" ] || fail "$name holds $growth KiB more after $frames frames than after $short"
done

if [ "$failures" -gt 0 ]; then
  echo "soak: $failures failures"
  exit 1
fi
echo "soak: $frames frames, frames and traces identical, memory flat"
