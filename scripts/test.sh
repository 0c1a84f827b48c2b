#!/usr/bin/env bash
# Configures, builds and tests Quillory from nothing: the shipped optimised
# build, then the same suite under AddressSanitizer and
# UndefinedBehaviorSanitizer (UB fatal), a short fuzz pass (clang), then the
# Windows build (quillory.dll and the tools, cross-built) with the suite run
# under wine and the bundle out/quillory-windows.zip checked, and a short
# soak of quillory.dll against the native previewer. Installs missing
# Debian packages. Each suite runs once with the floor path chosen by CPU
# check and once with each floor path forced (QUILLORY_FLOOR_PATH); a path
# this CPU lacks falls back to the chosen one.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

jobs=${QUILLORY_JOBS:-$(nproc 2>/dev/null || echo 2)}  # QUILLORY_JOBS: fewer on a shared machine
paths=(scalar sse2 avx2)

cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"
for path in "${paths[@]}"; do
  echo "== release, floor path forced: $path"
  QUILLORY_FLOOR_PATH=$path ctest --test-dir build/release --output-on-failure -j "$jobs"
done

cmake -S . -B build/sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUILLORY_SANITIZE=ON -DQUILLORY_BENCH=OFF \
  -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g"
cmake --build build/sanitize -j "$jobs"
(
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
for path in "${paths[@]}"; do
  echo "== sanitize, floor path forced: $path"
  QUILLORY_FLOOR_PATH=$path ctest --test-dir build/sanitize --output-on-failure -j "$jobs"
done
)

# The short fuzz pass: every target of fuzz/ for a fixed minute, all at once
# (the checked-in regression corpus is also replayed above, as CTest tests).
bash scripts/fuzz.sh 60 1

# The Windows parts after the native build: the stand-in runtime's test holds
# quillory.dll's frames against build/release's quillory-preview.
QUILLORY_JOBS=$jobs bash scripts/windows.sh --test

# A short soak: quillory.dll in the stand-in runtime and the native previewer
# on a scene of reloads, resets, sprite adds, turns and map changes, frames,
# traces and flat peak memory held against each other (scripts/soak.sh 20000
# is the long one).
bash scripts/soak.sh 1000
