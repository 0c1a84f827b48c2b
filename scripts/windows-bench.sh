#!/usr/bin/env bash
# Builds the benchmarks (bench/) as a 32-bit Windows program and runs them
# under wine: the table of the 32-bit build, where the floor's widest sure
# vector path is SSE2. Google Benchmark has no mingw build in Debian: it is
# built from Debian's source package with the project's toolchain, static,
# into build/windows-bench-deps (once). Needs build/windows-deps
# (scripts/windows-deps.sh). Arguments go to the benchmark program, e.g.
#
#   bash scripts/windows-bench.sh --benchmark_filter='floor|plain'
#
# QUILLORY_WINDOWS_BENCH_BUILD picks the build folder (default
# build/windows-bench), QUILLORY_JOBS the number of parallel jobs.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
toolchain=$root/cmake/toolchain-mingw-i686.cmake
deps=$root/build/windows-bench-deps
jobs=${QUILLORY_JOBS:-$(nproc 2>/dev/null || echo 2)}
build=${QUILLORY_WINDOWS_BENCH_BUILD:-build/windows-bench}

bash scripts/install-windows-deps.sh
bash scripts/windows-deps.sh

version=$(apt-cache showsrc benchmark | sed -n 's/^Version: //p' | sort -V | tail -1)
[ -n "$version" ] || { echo "no source package for benchmark (deb-src lines missing?)" >&2; exit 1; }
key="benchmark $version; $(i686-w64-mingw32-g++-posix -dumpfullversion); $(grep -hv '^#' "$0" "$toolchain" | sha256sum | cut -c1-16)"
if [ ! -f "$deps/stamp" ] || [ "$(cat "$deps/stamp")" != "$key" ]; then
  work=$root/build/windows-bench-deps-work
  rm -rf "$work" "$deps"
  mkdir -p "$work"
  (cd "$work" && flock /tmp/apt.lock apt-get source --only-source "benchmark=$version" >/dev/null)
  source=$(find "$work" -maxdepth 1 -type d -name 'benchmark-*' | head -1)
  # GIT_VERSION: the package's own version (the source has no git history).
  cmake -S "$source" -B "$work/build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$deps" -DGIT_VERSION=0.0.0 -DBUILD_SHARED_LIBS=OFF -DBENCHMARK_ENABLE_TESTING=OFF \
    -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF -DBENCHMARK_ENABLE_LTO=OFF \
    -DBENCHMARK_INSTALL_DOCS=OFF
  cmake --build "$work/build" -j "$jobs"
  cmake --install "$work/build"
  rm -rf "$work"
  echo "$key" >"$deps/stamp"
fi

cmake -S . -B "$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
  -DQUILLORY_BENCH=ON -Dbenchmark_DIR="$deps/lib/cmake/benchmark"
cmake --build "$build" -j "$jobs" --target quillory_bench

export WINEPREFIX=$PWD/$build/wine WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$WINEPREFIX"
wineserver -p </dev/null >/dev/null 2>&1 || true  # one already running for the prefix will do
trap 'wineserver -k >/dev/null 2>&1 || true' EXIT
wine cmd /c exit </dev/null >/dev/null 2>&1
wine "$build/bench/quillory_bench.exe" "$@"
