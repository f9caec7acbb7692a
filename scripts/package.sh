#!/usr/bin/env bash
# Builds the Debian packages into build-deb/ (or $DEB_OUT) and checks them with lintian.
#
#   scripts/package.sh                   builds them from a build of their own (obj-<triplet>/,
#                                        removed afterwards), tests included
#   scripts/package.sh --configure DIR   configures the build directory DIR with the flags the packages
#                                        are built with; build and test it as usual, then
#   scripts/package.sh --reuse DIR       makes the packages from DIR as it stands: its tests have run,
#                                        so the package build runs none
#
# Then, on a machine of its own (it installs and purges them):
#   bash tests/package/install_packages.sh build-deb .
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

# The flags the packages are built with, as debhelper hands them to CMake, which reads no CPPFLAGS:
# the preprocessor's flags go with the compiler's.
package_flags() {
  eval "$(make -s -f debian/rules print-build-flags)"
  CFLAGS="$CFLAGS $CPPFLAGS" CXXFLAGS="$CXXFLAGS $CPPFLAGS"
}

if [ "${1:-}" = --configure ]; then
  dir=${2:?"--configure needs a build directory"}
  package_flags
  CFLAGS=$CFLAGS CXXFLAGS=$CXXFLAGS LDFLAGS=$LDFLAGS \
    cmake -S "$here" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  exit 0
fi

bash "$here/scripts/setup.sh"
version=$(dpkg-parsechangelog -S Version)
# The packages carry the gauge libraries' version: a new one (a new SONAME above all) wants a changelog entry.
project_version=$(sed -n 's/^set(VORANDEL_GAUGE_LIBRARY_VERSION \([0-9.]*\)).*/\1/p' CMakeLists.txt)
if [ "$version" != "$project_version" ]; then
  echo "package: debian/changelog is at $version, the project at $project_version: add an entry (dch -v $project_version)" >&2
  exit 1
fi
if [ "${1:-}" = --reuse ]; then
  dir=$(realpath "${2:?"--reuse needs a build directory"}")
  [ -f "$dir/CMakeCache.txt" ] || { echo "package: $dir is not a configured build directory" >&2; exit 1; }
  if [ "$(sed -n 's/^CMAKE_CXX_FLAGS:STRING=//p' "$dir/CMakeCache.txt")" != "$(package_flags; echo "$CXXFLAGS")" ]; then
    echo "package: $dir was not configured with the packages' flags (scripts/package.sh --configure)" >&2
    exit 1
  fi
fi
out=${DEB_OUT:-$here/build-deb}
rm -rf "$out"
mkdir -p "$out"
arch=$(dpkg-architecture -q DEB_HOST_ARCH)
base=$out/vorandel-gauges_${version}_${arch}
options=(-b -us -uc -j"$(nproc)" --changes-file="$base.changes" --buildinfo-file="$base.buildinfo"
         --changes-option=-u"$out" --buildinfo-option=-u"$out")

if [ "${1:-}" = --reuse ]; then
  # The package build points the directory at /usr; afterwards its own settings come back, so that it
  # builds, tests and installs as it did.
  cp "$dir/CMakeCache.txt" "$out/CMakeCache.before"
  # No clean before (it would remove the build) nor after; no tests (they ran in that build).
  built=0
  VORANDEL_DEB_BUILD_DIR=$dir VORANDEL_DEB_OUT=$out DEB_BUILD_OPTIONS="nocheck ${DEB_BUILD_OPTIONS:-}" \
    dpkg-buildpackage "${options[@]}" --no-pre-clean || built=$?
  mv "$out/CMakeCache.before" "$dir/CMakeCache.txt"
  cmake -S "$here" -B "$dir" >/dev/null
  [ "$built" = 0 ] || exit "$built"
else
  VORANDEL_DEB_OUT=$out dpkg-buildpackage "${options[@]}"
fi
# debhelper's work files in debian/, and a build of the packages' own.
(unset VORANDEL_DEB_BUILD_DIR; debian/rules clean >/dev/null)

# Errors and warnings fail; what lintian says at the lower levels is shown.
lintian --display-info --fail-on error,warning "$base.changes" | tee "$out/lintian.txt"
echo "package: $(find "$out" -maxdepth 1 -name '*.deb' | wc -l) packages in $out"
