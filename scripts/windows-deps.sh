#!/usr/bin/env bash
# Builds the libraries the Windows build needs and Debian has no mingw build
# of: GoogleTest (from /usr/src/googletest), libpng, giflib and SDL2 (from
# their Debian source packages), static, with the project's toolchain, into
# build/windows-deps. SDL2 is built with its video, rendering and events only
# (quillory-tune's window and keys): no audio, joystick, haptic or sensors.
# A second run with the same sources, compiler and script returns at once.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
prefix=$root/build/windows-deps
work=$root/build/windows-deps-work
toolchain=$root/cmake/toolchain-mingw-i686.cmake
jobs=${QUILLORY_JOBS:-$(nproc 2>/dev/null || echo 2)}

gtest_version=$(dpkg-query -W -f='${Version}' googletest)
png_version=$(apt-cache showsrc libpng1.6 | sed -n 's/^Version: //p' | sort -V | tail -1)
sdl_version=$(apt-cache showsrc libsdl2 | sed -n 's/^Version: //p' | sort -V | tail -1)
gif_version=$(apt-cache showsrc giflib | sed -n 's/^Version: //p' | sort -V | tail -1)
for found in "libpng1.6:$png_version" "libsdl2:$sdl_version" "giflib:$gif_version"; do
  [ -n "${found#*:}" ] || { echo "no source package for ${found%%:*} (run scripts/install-windows-deps.sh)" >&2; exit 1; }
done
key="googletest $gtest_version; libpng1.6 $png_version; libsdl2 $sdl_version; giflib $gif_version;"
key+=" $(i686-w64-mingw32-g++-posix -dumpfullversion);"
key+=" $(grep -hv '^#' "$0" "$toolchain" | sha256sum | cut -c1-16)"
if [ -f "$prefix/stamp" ] && [ "$(cat "$prefix/stamp")" = "$key" ]; then
  exit 0
fi

# Built into a new folder that replaces the old one at the end, so that a
# build using the old one meanwhile is not left half way.
rm -rf "$prefix.new" "$work"
mkdir -p "$work"
common=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DQUILLORY_WINDOWS_DEPS="$prefix.new"
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix.new")

cmake -S /usr/src/googletest -B "$work/googletest" "${common[@]}" -DBUILD_GMOCK=OFF -DINSTALL_GTEST=ON
cmake --build "$work/googletest" -j "$jobs"
cmake --install "$work/googletest"

(cd "$work" && flock /tmp/apt.lock apt-get source --only-source "libpng1.6=$png_version" >/dev/null)
png_source=$(find "$work" -maxdepth 1 -type d -name 'libpng1.6-*' | head -1)
cmake -S "$png_source" -B "$work/libpng" "${common[@]}" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF
cmake --build "$work/libpng" -j "$jobs"
cmake --install "$work/libpng"

# giflib has a plain Makefile: its library sources compiled with the
# toolchain's compiler and flags, and archived.
(cd "$work" && flock /tmp/apt.lock apt-get source --only-source "giflib=$gif_version" >/dev/null)
gif_source=$(find "$work" -maxdepth 1 -type d -name 'giflib-*' | head -1)
gif_sources=$(make -s -C "$gif_source" -f Makefile --eval 'quillory-sources: ; @echo $(SOURCES)' quillory-sources)
mkdir -p "$work/giflib" "$prefix.new/include" "$prefix.new/lib"
for c in $gif_sources; do
  i686-w64-mingw32-gcc-posix -std=gnu99 -O2 -msse2 -mfpmath=sse -w -c "$gif_source/$c" -o "$work/giflib/${c%.c}.o"
done
i686-w64-mingw32-gcc-ar-posix rcs "$prefix.new/lib/libgif.a" "$work/giflib"/*.o
cp "$gif_source/gif_lib.h" "$prefix.new/include/"

# SDL2: the static library only (SDL2::SDL2-static); quillory-tune has its own main.
(cd "$work" && flock /tmp/apt.lock apt-get source --only-source "libsdl2=$sdl_version" >/dev/null)
sdl_source=$(find "$work" -maxdepth 1 -type d -name 'libsdl2-*' | head -1)
cmake -S "$sdl_source" -B "$work/sdl2" "${common[@]}" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_STATIC_PIC=OFF -DSDL2_DISABLE_SDL2MAIN=ON \
  -DSDL_AUDIO=OFF -DSDL_JOYSTICK=OFF -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
  -DSDL_POWER=OFF -DSDL_LOCALE=OFF -DSDL_MISC=OFF -DSDL_FILESYSTEM=OFF -DSDL_VULKAN=OFF \
  -DSDL_OPENGLES=OFF -DSDL_CCACHE=OFF
cmake --build "$work/sdl2" -j "$jobs"
cmake --install "$work/sdl2"

rm -rf "$work"
echo "$key" >"$prefix.new/stamp"
rm -rf "$prefix"
mv "$prefix.new" "$prefix"
