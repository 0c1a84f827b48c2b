#!/usr/bin/env bash
# Builds the Windows parts of Quillory on a Debian machine and writes
# out/quillory-windows.zip: quillory.dll, the designer tools as .exe (the
# previewer, the live tuner, the example game's writer), the example scene,
# the designers' README, the change log and the licence. Installs the Debian packages it needs
# when they are missing; a second run only rebuilds what changed.
#
#   bash scripts/windows.sh          build and write the bundle
#   bash scripts/windows.sh --test   also run the whole suite under wine and check the bundle
#
# QUILLORY_WINDOWS_BUILD picks the build folder (default build/windows),
# QUILLORY_JOBS the number of parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."
run_tests=0
case "${1:-}" in
  "") ;;
  --test) run_tests=1 ;;
  *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac

bash scripts/install-windows-deps.sh
bash scripts/windows-deps.sh

jobs=${QUILLORY_JOBS:-$(nproc 2>/dev/null || echo 2)}
build=${QUILLORY_WINDOWS_BUILD:-build/windows}
cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=Release -DQUILLORY_BENCH=OFF
cmake --build "$build" -j "$jobs"

# The bundle: the DLL, the tools, and the text files with Windows line ends.
bundled=(quillory.dll quillory-preview.exe quillory-lint.exe quillory-tune.exe quillory-make-example.exe)
texts=(README.txt CHANGELOG.md LICENSE.txt example.scene tour.scene)
stage=$build/bundle
rm -rf "$stage"
mkdir -p "$stage" out
for file in "${bundled[@]}"; do cp "$build/$file" "$stage/"; done
cp packaging/windows/README.txt "$stage/README.txt"
cp LICENSE "$stage/LICENSE.txt"
cp CHANGELOG.md "$stage/CHANGELOG.md"
# The example scenes play the game that "quillory-make-example.exe example"
# writes beside them (the README's steps).
for scene in example tour; do
  sed 's/^game \.$/game example/' "examples/$scene.scene" > "$stage/$scene.scene"
  grep -q '^game example$' "$stage/$scene.scene" || { echo "examples/$scene.scene has no line \"game .\"" >&2; exit 1; }
done
rm -f out/quillory-windows.zip
(cd "$stage" && zip -q -X -D ../quillory-windows.zip "${bundled[@]}" && zip -q -X -D -l ../quillory-windows.zip "${texts[@]}")
mv "$build/quillory-windows.zip" out/quillory-windows.zip
echo "wrote out/quillory-windows.zip"

[ "$run_tests" -eq 1 ] || exit 0

# Wine in a prefix of the build's own. Its server and services start before
# ctest, once: otherwise every test would wait for them, and services started
# by a test would hold its output pipe open after it ends.
# No Mono or Gecko: the prefix is made without asking to download them.
export WINEPREFIX=$PWD/$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wine cmd /c exit </dev/null >/dev/null 2>&1
ctest --test-dir "$build" --output-on-failure -j "$jobs"
# The 32-bit floor paths too, each forced (one this CPU lacks falls back).
for path in scalar sse2 avx2; do
  echo "== windows, floor path forced: $path"
  QUILLORY_FLOOR_PATH=$path ctest --test-dir "$build" --output-on-failure -j "$jobs"
done

# The bundle holds exactly its files, the binaries the ones just tested.
check=$build/bundle-check
rm -rf "$check"
mkdir -p "$check"
unzip -q out/quillory-windows.zip -d "$check"
expected=$(printf '%s\n' "${bundled[@]}" "${texts[@]}" | sort)
listed=$(cd "$check" && find . -type f | sed 's|^\./||' | sort)
if [ "$listed" != "$expected" ]; then
  printf 'out/quillory-windows.zip holds:\n%s\nexpected:\n%s\n' "$listed" "$expected" >&2
  exit 1
fi
for file in "${bundled[@]}"; do cmp "$build/$file" "$check/$file"; done
grep -q $'\r$' "$check/README.txt" || { echo "README.txt in the bundle lacks Windows line ends" >&2; exit 1; }
for usage in "quillory-preview SCENE" "quillory-lint GAME_DIR" "quillory-tune GAME_DIR"; do
  tool=${usage%% *}
  help=$(cd "$check" && wine "$tool.exe" --help </dev/null) || true
  [[ $help == *"$usage"* ]] || { echo "the bundled $tool.exe does not run" >&2; exit 1; }
done
# The README's first steps with the bundled example, as a designer runs them.
(cd "$check" && wine quillory-make-example.exe example </dev/null >/dev/null 2>&1 &&
  wine quillory-lint.exe example </dev/null >/dev/null 2>&1 &&
  wine quillory-preview.exe example.scene --out frames </dev/null >/dev/null 2>&1) ||
  { echo "the bundled example.scene does not play with the bundled tools" >&2; exit 1; }
[ "$(find "$check/frames" -name 'frame-*.png' | wc -l)" -eq 20 ] ||
  { echo "the bundled example.scene did not give its 20 frames" >&2; exit 1; }
rm -rf "$check/example" "$check/frames"
echo "out/quillory-windows.zip: checked"
