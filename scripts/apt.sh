# scripts/apt.sh: sourced by the install scripts: apt-get under one lock, and
# the install of whichever of a list of Debian packages is missing.
#
# Several scripts (and other builds on the same machine) may install at the
# same time: every apt-get call waits for /tmp/apt.lock, and the package
# lists are brought up to date at most once a run, and only when something
# is to be installed.

apt_sudo=""
[ "$(id -u)" -eq 0 ] || apt_sudo="sudo"

apt_get() {
  $apt_sudo env DEBIAN_FRONTEND=noninteractive flock /tmp/apt.lock apt-get "$@"
}

apt_updated=0
apt_update_once() {
  if [ "$apt_updated" -eq 0 ]; then
    apt_get update
    apt_updated=1
  fi
}

# install_missing PACKAGE...: installs those of the packages that are not
# installed yet (a package may carry its architecture, wine32:i386).
install_missing() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  if [ ${#missing[@]} -gt 0 ]; then
    echo "installing: ${missing[*]}" >&2
    apt_update_once
    apt_get install -y --no-install-recommends "${missing[@]}"
  fi
}
