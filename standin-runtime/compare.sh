#!/usr/bin/env bash
# Plays scenes through quillory.dll in the stand-in runtime (under wine) and
# through the native quillory-preview, and holds their frames (PNG, contact
# sheet included) and traces equal byte for byte. The stand-in runtime also
# fails a scene for any fault of the plugin it sees.
#
#   compare.sh NATIVE_BUILD RPG_RT.exe standin-runtime.dll quillory.dll SOURCE_DIR WORK_DIR [TESTGAME_DIR]
#
# Scenes: the example game's (also in a folder named with a Latin-1 letter)
# and its tour of the newer words (in both palette orders),
# a scene of resets, switches and message boxes on the example game, battles
# and menus between map frames and fades (whose frames are also checked on
# their own), a scene whose graphics are only in an RTP folder (named to
# quillory.dll by the RTP installer's registry entry, to the native previewer
# by --rtp; the stand-in runtime's load looks in the game folder only), a
# 500 x 500 map in an address space with and without a free block for its
# texture (the stand-in runtime alone), and 12 maps of TestGame-2000 when it
# is there. Exit code 77
# (skipped) when the native build has no quillory-preview.
set -euo pipefail
native=$1 exe=$2 runtime_dll=$3 plugin=$4 source=$5 work=$6 testgame=${7:-}
preview=$native/quillory-preview
make_example=$native/quillory-make-example
if [ ! -x "$preview" ] || [ ! -x "$make_example" ]; then
  echo "no native quillory-preview and quillory-make-example in $native: skipped"
  exit 77
fi
export WINEDEBUG=-all

rm -rf "$work"
mkdir -p "$work/out"

# The stand-in runtime in a game folder, as a game has it: RPG_RT.exe (and
# its DLL) beside the game's files, the plugin in DynPlugins.
install_runtime() {
  cp "$exe" "$runtime_dll" "$1/"
  mkdir -p "$1/DynPlugins"
  cp "$plugin" "$1/DynPlugins/quillory.dll"
}

failures=0
fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}

# The native previewer's RTP: none but what a scene's play names.
unset RPG2K3_RTP_PATH RPG_RTP_PATH
export XDG_DATA_HOME=$work/no-data
native_options=()
runtime_options=()
same_traces=1

# play NAME SCENE [OPTION]: the scene (in a game folder with the runtime
# installed) on both sides, the options on both; native_options go to the
# native previewer alone, runtime_options to the stand-in runtime alone; the
# traces are held equal unless same_traces is 0.
play() {
  local name=$1 scene=$2 out=$work/out/$1 options=("${@:3}")
  mkdir -p "$out"
  if ! "$preview" "$scene" "${native_options[@]}" --out "$out/native" --trace "$out/native.trace" "${options[@]}" \
    >"$out/native.log" 2>&1; then
    fail "$name: quillory-preview failed"; cat "$out/native.log"; return
  fi
  if ! wine "$(dirname "$scene")/RPG_RT.exe" "$scene" --out "$out/runtime" --trace "$out/runtime.trace" \
    "${runtime_options[@]}" "${options[@]}" >"$out/runtime.log" 2>&1; then
    fail "$name: the stand-in runtime reported faults"; cat "$out/runtime.log"
  fi
  if [ "$same_traces" -eq 1 ] && ! cmp -s "$out/native.trace" "$out/runtime.trace"; then
    fail "$name: the traces differ"; diff "$out/native.trace" "$out/runtime.trace" | head -20 || true
  fi
  if ! diff -r -q "$out/native" "$out/runtime"; then
    fail "$name: the frames differ"
  fi
  local frames
  frames=$(find "$out/native" -name 'frame-*.png' | wc -l)
  [ "$frames" -gt 0 ] || fail "$name: no frames were drawn"
  echo "$name: $frames frames, $(wc -l <"$out/native.trace") trace lines"
}

# The example game.
example=$work/example
"$make_example" "$example" >/dev/null
cp "$source/examples/example.scene" "$source/examples/tour.scene" "$source/standin-runtime/lifecycle.scene" "$example/"
install_runtime "$example"
play example "$example/example.scene"
play tour "$example/tour.scene"
play lifecycle "$example/lifecycle.scene"

# A 500 x 500 map, whose texture takes 61 MiB, in the stand-in runtime alone:
# in an address space with no free block that large (every one at most
# 32 MiB) the designer is told and the game goes on; with the address space
# as it is, the texture is made and nothing is said.
cat >"$example/large-map.scene" <<'SCENE'
game .
map 1
hero 20 22 0 Folk 0
map_size 500 500
@load_map_to_texture
@set_mode7_picture_id 1
@init_mode7 true
draw
@rotate_to 40
draw
SCENE
large_map() {
  local name=$1 out=$work/out/$1
  mkdir -p "$out"
  if ! wine "$example/RPG_RT.exe" "$example/large-map.scene" --out "$out/runtime" --trace "$out/runtime.trace" \
    "${@:2}" >"$out/runtime.log" 2>&1; then
    fail "$name: the stand-in runtime reported faults"; cat "$out/runtime.log"
  fi
  grep -c '^message caption=Quillory text=There was not enough memory for the texture of this map' \
    "$out/runtime.trace" || true
}
[ "$(large_map large-map-no-hole --largest-hole 32)" = 1 ] || fail "large-map-no-hole: the designer was not told once"
[ "$(large_map large-map)" = 0 ] || fail "large-map: the designer was told of a texture that fits"

# Scenes other than the map: the runtime draws the picture there too, and
# the view must leave the screen as the runtime drew it (a marker colour)
# and draw no sprite; back on the map, each frame is the one of a run that
# stayed on the map.
view_set_up() {
  cat <<'SCENE'
game .
map 1
hero 20 22 0 Folk 0
switches 5
@load_map_to_texture
@set_boundary_texture 9, 8
@set_background "Panorama/Sky.png"
@add_sprite obelisk, "Picture/Obelisk.png", 32, 64, 8, 1, 5
@init_mode7 true
backdrop 0xC6C6
SCENE
}
scenes_with() {
  view_set_up
  echo draw
  for other in "$@"; do printf 'scene %s\n@is_mode7_rendering 4\ndraw\nscene map\n@rotate_right_by 40\ndraw\n' "$other"; done
}
scenes_with battle menu none 7 >"$example/scenes.scene"
scenes_with map map map map >"$example/scenes-on-the-map.scene"
play scenes "$example/scenes.scene" --raw
play scenes-on-the-map "$example/scenes-on-the-map.scene" --raw
marker=$work/marker.rgb565
head -c $((320 * 240 * 2)) /dev/zero | tr '\000' '\306' >"$marker"
for frame in 2 4 6 8; do
  file=$(printf 'frame-%04d.rgb565' "$frame")
  cmp -s "$work/out/scenes/runtime/$file" "$marker" || fail "scenes: frame $frame, off the map, was drawn on"
  ! grep -q "^frame=$frame " "$work/out/scenes/runtime.trace" || fail "scenes: frame $frame, off the map, drew sprites"
  file=$(printf 'frame-%04d.rgb565' $((frame + 1)))
  cmp -s "$work/out/scenes/runtime/$file" "$work/out/scenes-on-the-map/runtime/$file" ||
    fail "scenes: frame $((frame + 1)), back on the map, differs from the run that stayed there"
  cmp -s <(grep "^frame=$((frame + 1)) " "$work/out/scenes/runtime.trace") \
    <(grep "^frame=$((frame + 1)) " "$work/out/scenes-on-the-map/runtime.trace") ||
    fail "scenes: frame $((frame + 1)), back on the map, draws other sprites than the run that stayed there"
done

# Fades: the view loaded while the screen fades in (brightness 30), then
# frames at 100, 60, 0, 200, 130 and 100. Each is the native previewer's;
# the frames at 100 are those of a run without a fade, the frame at 0 is
# black and the one at 200 white, sprites and all (the view fills every
# row), and every frame draws the sprites of the run without a fade.
fade_levels=(100 60 0 200 130 100)
{
  echo "brightness 30"
  view_set_up
  for level in "${fade_levels[@]}"; do printf 'brightness %s\ndraw\n' "$level"; done
} >"$example/fade.scene"
{
  view_set_up
  for level in "${fade_levels[@]}"; do printf 'draw\n'; done
} >"$example/no-fade.scene"
play fade "$example/fade.scene" --raw
play no-fade "$example/no-fade.scene" --raw
white=$work/white.rgb565
black=$work/black.rgb565
head -c $((320 * 240 * 2)) /dev/zero | tr '\000' '\377' >"$white"
head -c $((320 * 240 * 2)) /dev/zero >"$black"
for i in "${!fade_levels[@]}"; do
  frame=$((i + 1)) level=${fade_levels[$i]}
  file=$(printf 'frame-%04d.rgb565' "$frame")
  case $level in
    100) expected=$work/out/no-fade/runtime/$file ;;
    0) expected=$black ;;
    200) expected=$white ;;
    *) expected= ;;
  esac
  if [ -n "$expected" ] && ! cmp -s "$work/out/fade/runtime/$file" "$expected"; then
    fail "fade: frame $frame at brightness $level is not $(basename "$expected")"
  fi
  cmp -s <(grep "^frame=$frame " "$work/out/fade/runtime.trace" | cut -d' ' -f2-) \
    <(grep "^frame=$frame " "$work/out/no-fade/runtime.trace" | cut -d' ' -f2-) ||
    fail "fade: frame $frame at brightness $level draws other sprites than the run without a fade"
done

# Distance fog: the floor and the sprites blended toward the fog colour, at
# several brightnesses, each frame the native previewer's; and the same with
# the runtime's palettes keeping red in the low byte, which the plugin must
# find out through the runtime's own colour build (the frames stay the same).
{
  view_set_up
  echo "@set_fog true, 150, 420, 170, 190, 230"
  for level in 100 55 170 100; do printf 'brightness %s
draw
@rotate_right_by 35
' "$level"; done
  echo "@set_fog true, 0, 0, 90, 20, 40"
  echo draw
  echo "@set_fog false, 0, 0, 0, 0, 0"
  echo draw
} >"$example/fog.scene"
play fog "$example/fog.scene" --raw
runtime_options=(--palette-red-low)
play fog-red-low "$example/fog.scene" --raw
play example-red-low "$example/example.scene"
play tour-red-low "$example/tour.scene"
runtime_options=()

# The example game in a folder named with a Latin-1 letter and a letter
# Windows-1252 has where Latin-1 has none (Œ, 0x8C). The runtime is an ANSI
# program: the folder's path reaches it and the plugin in the ANSI code page
# (Windows-1252 here), as the runtime's own bytes.
latin="$work/Spiel ä Œ"
"$make_example" "$latin" >/dev/null
cp "$source/examples/example.scene" "$latin/"
install_runtime "$latin"
play "example in a folder named Spiel ä Œ" "$latin/example.scene"

# Graphics in the RTP only: the chipset as BMP, the hero's charset as XYZ,
# the panorama as BMP, under names the game folder does not have. The traces
# name an RTP file by its full path, which differs between the two sides
# (Z:/... under wine), so they are held equal with the RTP folder's path
# replaced; the frames must be equal as they are.
rtp_key='HKCU\Software\Enterbrain\RPG2003'
rtp_machine_key='HKLM\Software\Enterbrain\RPG2003'
remove_rtp_keys() {
  wine reg delete "$rtp_key" /f >/dev/null 2>&1 || true
  wine reg delete "$rtp_machine_key" /f >/dev/null 2>&1 || true
}
trap remove_rtp_keys EXIT
remove_rtp_keys
rtp_game=$work/rtp-game rtp=$work/rtp
"$make_example" "$rtp_game" --rtp "$rtp" >/dev/null 2>&1
install_runtime "$rtp_game"
cat >"$rtp_game/rtp.scene" <<'SCENE'
map 1
chipset RtpMeadow
hero 20 19 0 RtpFolk 0
switches 5
@load_map_to_texture
@set_boundary_texture 9, 8
@set_background "Panorama/RtpSky"
@init_mode7 true
draw
repeat 3
@rotate_right_by 70
draw
end
SCENE
rtp_windows=$(winepath -w "$rtp")
# play_rtp NAME: as play, the traces compared with the RTP folder's path replaced.
play_rtp() {
  same_traces=0
  play "$1" "$rtp_game/rtp.scene"
  same_traces=1
  local out=$work/out/$1
  sed "s#image=$rtp/#image=RTP/#" "$out/native.trace" >"$out/native.rtp-trace"
  sed "s#image=${rtp_windows//\\//}/#image=RTP/#I" "$out/runtime.trace" >"$out/runtime.rtp-trace"
  if ! cmp -s "$out/native.rtp-trace" "$out/runtime.rtp-trace"; then
    fail "$1: the traces differ beyond the RTP folder's path"; diff "$out/native.rtp-trace" "$out/runtime.rtp-trace" | head -20 || true
  fi
}
# Nowhere: no --rtp, no registry entry. Nothing is found on either side, the
# names are handed over as written, the floor is black on both.
play rtp-none "$rtp_game/rtp.scene"
# The RTP installer's entry for the user, then for the machine alone.
native_options=(--rtp "$rtp")
wine reg add "$rtp_key" /v RuntimePackagePath /t REG_SZ /d "$rtp_windows" /f >/dev/null 2>&1
play_rtp rtp-user
# The Windows tools read the same entry: quillory-lint.exe finds the RTP's
# panorama with it, and warns of it without it.
lint_exe=$(dirname "$(dirname "$exe")")/quillory-lint.exe
lint_rtp_sky() {
  wine "$lint_exe" --game "$rtp_game" --set '@set_background "Panorama/RtpSky"' 2>&1 </dev/null | tr -d '\r' || true
}
if [ -f "$lint_exe" ]; then
  report=$(lint_rtp_sky)
  if grep -q 'RtpSky.*warning' <<<"$report"; then fail "quillory-lint.exe did not find the RTP through the registry"; fi
fi
remove_rtp_keys
if [ -f "$lint_exe" ]; then
  report=$(lint_rtp_sky)
  grep -q 'RtpSky.*warning' <<<"$report" || fail "quillory-lint.exe found the RTP's panorama without the registry entry"
fi
wine reg add "$rtp_machine_key" /v RuntimePackagePath /t REG_SZ /d "$rtp_windows\\" /f >/dev/null 2>&1
play_rtp rtp-machine
remove_rtp_keys
native_options=()
grep -q "image=RTP/ChipSet/RtpMeadow.bmp$" "$work/out/rtp-user/native.rtp-trace" ||
  fail "rtp-user: the chipset was not drawn from the RTP"
if cmp -s "$work/out/rtp-none/native/frame-0001.png" "$work/out/rtp-user/native/frame-0001.png"; then
  fail "the RTP's chipset drew nothing"
fi

# Maps of TestGame-2000: its files linked into a folder of our own.
if [ -n "$testgame" ] && [ -d "$testgame" ]; then
  game=$work/testgame
  mkdir -p "$game"
  for entry in "$testgame"/*; do ln -s "$entry" "$game/"; done
  install_runtime "$game"
  for id in 1 2 3 4 5 6 7 8 9 10 11 12; do
    file=$(printf 'Map%04d.lmu' "$id")
    [ -f "$testgame/$file" ] || { fail "TestGame-2000 has no $file"; continue; }
    scene=$game/map$id.scene
    # Each map from above and turning, with the hero's charset, a background
    # and, on every third map, a lower camera and the map repeated.
    {
      echo "game ."
      echo "map $id"
      echo "hero 9 7 $((id % 4)) Chara1 $((id % 8))"
      echo "switches 4"
      echo "@set_mode7_picture_id 1"
      echo "@load_map_to_texture"
      echo "@set_background \"Panorama/planet1.png\""
      echo "@init_mode7 true"
      echo "@is_mode7_rendering $((id + 2))"
      echo "draw"
      echo "repeat 3"
      echo "@rotate_right_by $((40 + 7 * id))"
      echo "draw"
      echo "end"
      if [ $((id % 3)) -eq 0 ]; then
        echo "@set_horizon 60, 25"
        echo "@set_z_value 70"
        echo "@set_wrapping true"
        echo "draw"
      fi
      # A fade-out, a flash and back.
      for level in 40 0 170 100; do
        echo "brightness $level"
        echo "draw"
      done
      echo "event_command 10810"
    } >"$scene"
    play "TestGame-2000 map $id" "$scene"
  done
else
  echo "no TestGame-2000 at ${testgame:-(none)}: its maps are left out"
fi

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "every scene: frames and traces identical"
