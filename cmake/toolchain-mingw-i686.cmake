# Cross-builds Quillory as 32-bit Windows programs and quillory.dll with
# Debian's mingw-w64 i686 compilers, posix thread model (the whole C++ thread
# library; its winpthread, linked in, needs Windows Vista or later).
# Programs run on this machine through wine.
#
#   cmake -S . -B build/windows -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-i686.cmake
#
# GoogleTest and libpng come from QUILLORY_WINDOWS_DEPS (scripts/windows-deps.sh
# builds them there), zlib from Debian's libz-mingw-w64-dev.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(QUILLORY_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${QUILLORY_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUILLORY_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${QUILLORY_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${QUILLORY_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${QUILLORY_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

# SSE2 arithmetic: x87 registers would evaluate floats in extended precision
# and change the pictures. The project's own float flags come from
# quillory_strict() (cmake/flags.cmake) on every target.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse")

# Everything static: no libgcc, libstdc++ or winpthread DLL beside the
# programs or the plugin.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
# The shipped build carries no symbol tables (they are most of the files' size).
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")
set(CMAKE_SHARED_LINKER_FLAGS_RELEASE_INIT "-s")

if(NOT QUILLORY_WINDOWS_DEPS)
  get_filename_component(QUILLORY_WINDOWS_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build/windows-deps" ABSOLUTE)
endif()
set(CMAKE_FIND_ROOT_PATH ${QUILLORY_WINDOWS_DEPS} /usr/${QUILLORY_MINGW_TRIPLE})
set(CMAKE_PREFIX_PATH ${QUILLORY_WINDOWS_DEPS})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# zlib's static archive, not the import library of its DLL.
set(ZLIB_USE_STATIC_LIBS ON)

find_program(QUILLORY_WINE wine REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${QUILLORY_WINE})
# Tests are listed when ctest runs, not after each link: building needs no wine.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
