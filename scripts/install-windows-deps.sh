#!/usr/bin/env bash
# Installs the Debian packages the Windows build needs, when any is missing:
# the mingw-w64 i686 cross compilers and zlib, wine with its 32-bit loader
# (after enabling the i386 architecture), GoogleTest's sources, the tools that
# unpack Debian source packages, zip and unzip. Also enables Debian's source
# lists when none is enabled (libpng, giflib and SDL2 are built from their
# Debian source packages).
set -euo pipefail
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
# apt-get runs under a lock so that several scripts on one machine do not collide.
apt_get() {
  $sudo env DEBIAN_FRONTEND=noninteractive flock /tmp/apt.lock apt-get "$@"
}

updated=0
update_once() {
  if [ "$updated" -eq 0 ]; then
    apt_get update
    updated=1
  fi
}

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  echo "enabling the i386 architecture (wine32)" >&2
  $sudo dpkg --add-architecture i386
fi

packages=(g++-mingw-w64-i686-posix binutils-mingw-w64-i686 libz-mingw-w64-dev wine wine32:i386
  googletest dpkg-dev make zip unzip cmake ninja-build)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "installing: ${missing[*]}" >&2
  update_once
  apt_get install -y --no-install-recommends "${missing[@]}"
fi

# Source lists: the same archive as the binary lists, as a list of its own.
if ! grep -rqsE '^(Types:.*deb-src|deb-src )' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:?}")
  echo "enabling Debian's source lists for $codename" >&2
  printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" \
    "Suites: $codename $codename-updates" "Components: main" \
    "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
    $sudo tee /etc/apt/sources.list.d/quillory-deb-src.sources >/dev/null
  updated=0
  update_once
elif [ -z "$(apt-cache showsrc libpng1.6 2>/dev/null)" ]; then
  update_once
fi
