#!/usr/bin/env bash
# Installs the Debian packages the Windows build needs, when any is missing:
# the mingw-w64 i686 cross compilers and zlib, wine with its 32-bit loader
# (after enabling the i386 architecture), GoogleTest's sources, the tools that
# unpack Debian source packages, zip and unzip. Also enables Debian's source
# lists when none is enabled (libpng, giflib and SDL2 are built from their
# Debian source packages).
set -euo pipefail
. "$(dirname "$0")/apt.sh"

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "enabling the i386 architecture (wine32)" >&2
  $apt_sudo dpkg --add-architecture i386
fi

install_missing g++-mingw-w64-i686-posix binutils-mingw-w64-i686 libz-mingw-w64-dev wine wine32:i386 \
  googletest dpkg-dev make zip unzip cmake ninja-build

# Source lists: the same archive as the binary lists, as a list of its own.
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:?}")
  echo "enabling Debian's source lists for $codename" >&2
  printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" \
    "Suites: $codename $codename-updates" "Components: main" \
    "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
    $apt_sudo tee /etc/apt/sources.list.d/quillory-deb-src.sources >/dev/null
  apt_updated=0
  apt_update_once
elif [ -z "$(apt-cache showsrc libpng1.6 2>/dev/null)" ]; then
  apt_update_once
fi
