#!/usr/bin/env bash
# Installs the Debian packages the build and its tests need (time: the
# soak's peak memory of the previewer), when any is missing.
set -euo pipefail
. "$(dirname "$0")/apt.sh"
install_missing cmake ninja-build g++ libgtest-dev libbenchmark-dev libpng-dev libgif-dev binutils libsdl2-dev clang \
  libclang-rt-dev time
