#!/usr/bin/env bash
# Builds Quillory, writes the example game and renders its two scenes with
# quillory-preview. Installs missing Debian packages first.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$(nproc 2>/dev/null || echo 2)"
rm -rf out/example-game out/example-frames out/tour-frames
build/release/quillory-make-example out/example-game
cp examples/example.scene examples/tour.scene out/example-game/
build/release/quillory-preview out/example-game/example.scene --out out/example-frames --raw \
  --trace out/example-frames/trace.txt --texture out/example-frames/texture.png
build/release/quillory-preview out/example-game/tour.scene --out out/tour-frames --raw \
  --trace out/tour-frames/trace.txt
echo "frames:        out/example-frames/frame-NNNN.png (raw screens: frame-NNNN.rgb565)"
echo "contact sheet: out/example-frames/contact.png"
echo "trace:         out/example-frames/trace.txt; map texture: out/example-frames/texture.png"
echo "the tour (map 2, the newer words): out/tour-frames/contact.png"
