#!/usr/bin/env bash
# Installs every Debian package that the build, the tests and the program need, with the tools that
# build and check the project's own Debian packages and their build dependencies (debian/control).
# Does nothing when they are all present.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ clang libclang-rt-14-dev pkg-config
  qt6-base-dev qt6-svg-dev qt6-tools-dev libglib2.0-dev
  qt6-declarative-dev qt6-declarative-dev-tools qml6-module-qtquick qml6-module-qtquick-window qml6-module-qtquick-controls
  qml6-module-qtquick-templates qml6-module-qtquick-layouts qml6-module-qtqml-workerscript
  libgtest-dev libgmock-dev libbenchmark-dev zlib1g-dev
  xvfb xauth xdotool x11-utils imagemagick openbox
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2
  dbus-x11 desktop-file-utils appstream
  weston qt6-wayland at-spi2-core python3-pyatspi
  python3-jsonschema doxygen qt6-documentation-tools
  dpkg-dev debhelper lintian
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
updated=0
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -qq
  updated=1
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The packages' build dependencies, read from debian/control by apt itself.
here=$(cd "$(dirname "$0")/.." && pwd)
if ! (cd "$here" && dpkg-checkbuilddeps >/dev/null 2>&1); then
  echo "setup: installing the build dependencies of debian/control"
  [ "$updated" = 1 ] || $SUDO apt-get update -qq
  (cd "$here" && $SUDO apt-get build-dep -y -qq --no-install-recommends ./ >/dev/null)
fi
