#!/usr/bin/env bash
# The Windows builds of the designer tools against the native ones, under
# wine: quillory-make-example.exe writes the same example game byte for byte,
# quillory-preview.exe renders the same frames, raw screens, contact sheet,
# map texture, animated GIF and trace from it, in scene mode and in quick mode
# (also on TestGame-2000 maps when it is there), and quillory-lint.exe reports
# the same findings with the same exit status; also in folders whose names
# have letters outside ASCII.
#
#   windows_tools_match_native.sh NATIVE_BUILD WINDOWS_BUILD SOURCE_DIR WORK_DIR [TESTGAME_DIR]
#
# Exit code 77 (skipped) when the native build has no tools.
set -euo pipefail
native=$1 windows=$2 source=$3 work=$4 testgame=${5:-}
if [ ! -x "$native/quillory-preview" ] || [ ! -x "$native/quillory-make-example" ] || [ ! -x "$native/quillory-lint" ]; then
  echo "no native quillory-preview, quillory-make-example and quillory-lint in $native: skipped"
  exit 77
fi
export WINEDEBUG=-all
# No RTP on either side (the native tools would find one in the data folder).
unset RPG2K3_RTP_PATH RPG_RTP_PATH
export XDG_DATA_HOME=$work/no-data
rm -rf "$work"
mkdir -p "$work"

failures=0
fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}

"$native/quillory-make-example" "$work/game-native" >/dev/null
wine "$windows/quillory-make-example.exe" "$work/game-windows" >/dev/null </dev/null
diff -r "$work/game-native" "$work/game-windows" || fail "quillory-make-example.exe wrote another game"
game=$work/game-native
cp "$source/examples/example.scene" "$game/"

# compare NAME ARGUMENTS...: one preview run on both sides, OUT standing for its output folder.
compare() {
  local name=$1
  shift
  local native_args=() windows_args=()
  for argument in "$@"; do
    native_args+=("${argument//OUT/$work/$name/native}")
    windows_args+=("${argument//OUT/$work/$name/windows}")
  done
  mkdir -p "$work/$name"
  "$native/quillory-preview" "${native_args[@]}" >"$work/$name/native.log" 2>&1 || fail "$name: quillory-preview failed"
  wine "$windows/quillory-preview.exe" "${windows_args[@]}" >"$work/$name/windows.log" 2>&1 </dev/null ||
    fail "$name: quillory-preview.exe failed"
  diff -r "$work/$name/native" "$work/$name/windows" || fail "$name: the outputs differ"
  local frames
  frames=$(find "$work/$name/native" -name 'frame-*.png' | wc -l)
  [ "$frames" -gt 0 ] || fail "$name: no frames"
  echo "$name: $frames frames"
}

compare example "$game/example.scene" --out OUT --raw --trace OUT/trace.txt --texture OUT/texture.png \
  --gif OUT/frames.gif
compare example-quick "$game" --map 1 --hero 20 15 --orbit 6 --set "@set_horizon 60, 25" --out OUT

if [ -n "$testgame" ] && [ -d "$testgame" ]; then
  for id in 1 5 9; do
    compare "testgame-map$id" "$testgame" --map "$id" --hero 9 7 --orbit 4 --set "@set_wrapping true" --out OUT \
      --texture OUT/texture.png
  done
else
  echo "no TestGame-2000 at ${testgame:-(none)}: its maps are left out"
fi

# lint NAME ARGUMENTS...: one quillory-lint run on both sides; the report (line
# ends aside) and the exit status the same.
lint() {
  local name=$1
  shift
  local native_status=0 windows_status=0
  mkdir -p "$work/$name"
  "$native/quillory-lint" "$@" >"$work/$name/native.txt" 2>&1 </dev/null || native_status=$?
  wine "$windows/quillory-lint.exe" "$@" >"$work/$name/windows.log" 2>&1 </dev/null || windows_status=$?
  tr -d '\r' <"$work/$name/windows.log" >"$work/$name/windows.txt"
  echo "exit status $native_status" >>"$work/$name/native.txt"
  echo "exit status $windows_status" >>"$work/$name/windows.txt"
  diff "$work/$name/native.txt" "$work/$name/windows.txt" || fail "$name: quillory-lint.exe reported otherwise"
  echo "$name: $(head -n 1 "$work/$name/native.txt")"
}

lint lint-sets --game "$game" --set "@set_horizen 50, 25" --set "@set_background \"panorama\\SKY.png\"" \
  --set "@set_background \"Panorama/Nosuch.png\"" --set "@init_mode7 on"
lint lint-scene "$game/example.scene"
if [ -n "$testgame" ] && [ -d "$testgame" ]; then
  lint lint-testgame "$testgame"
fi

# Folders named with letters outside ASCII (a Latin-1 letter, Japanese
# characters), for the game, the scene and every output: the same again.
for place in "Spiel ä" "ゲーム 主人公"; do
  dir=$work/$place
  mkdir -p "$dir"
  "$native/quillory-make-example" "$dir/game-native" >/dev/null
  wine "$windows/quillory-make-example.exe" "$dir/game-windows" >/dev/null </dev/null ||
    fail "$place: quillory-make-example.exe failed"
  diff -r "$dir/game-native" "$dir/game-windows" || fail "$place: quillory-make-example.exe wrote another game"
  cp "$source/examples/example.scene" "$dir/game-native/Szene ä 場面.scene"
  compare "$place/example" "$dir/game-native/Szene ä 場面.scene" --out "OUT/Bilder ä 画像" --trace OUT/Spur-ä.txt \
    --texture OUT/Textur-ä.png --gif OUT/動き.gif
  compare "$place/example-quick" "$dir/game-native" --map 1 --orbit 2 --out OUT
  lint "$place/lint-scene" "$dir/game-native/Szene ä 場面.scene"
  lint "$place/lint-game" "$dir/game-native"
done

if [ "$failures" -gt 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "the Windows tools wrote what the native ones wrote"
