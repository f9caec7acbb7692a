#!/usr/bin/env bash
# The Debian packages at work, installed on this machine with apt-get as a user installs them: the
# program starts in an X server and paints its gauges; a consumer project finds the gauge libraries
# from /usr with CMake and with pkg-config; qmllint and a plain QML program find the QML module, and
# Qt's form loader the Designer plugin, with no search path set; `apt-get purge` then removes every
# file the packages brought, and nothing is left that was not there before.
#
#   install_packages.sh DEB_DIR SOURCE_DIR
#
# Needs root (or sudo). Meant for a machine of its own (CI, a container): it installs and purges.
set -euo pipefail
debs=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)

SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive

tmp=$(mktemp -d)
packages=()
installed=0
cleanup() {
  [ "$installed" = 0 ] || $SUDO apt-get purge -y -qq --autoremove "${packages[@]}" >/dev/null 2>&1 || true
  rm -rf "$tmp"
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The packages built (not their debug symbols), by name, and every file they hold.
mapfile -t files < <(find "$debs" -maxdepth 1 -name '*.deb' ! -name '*-dbgsym_*' | sort)
[ ${#files[@]} -gt 0 ] || fail "no packages in $debs"
for deb in "${files[@]}"; do
  packages+=("$(dpkg-deb -f "$deb" Package)")
  dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./|/|' >>"$tmp/package-files"
done
for package in "${packages[@]}"; do
  ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" \
    || fail "$package is installed already: this test needs a machine without it"
done

# What the file system holds outside the package manager's own records and the caches.
snapshot() {
  find /usr /etc /opt /var/lib -xdev \( -path /var/lib/dpkg -o -path /var/lib/apt -o -path /var/lib/ucf \) -prune \
    -o -print 2>/dev/null | sort
}
snapshot >"$tmp/before"

$SUDO apt-get install -y -qq "${files[@]}" >"$tmp/apt-install.log" 2>&1 || { cat "$tmp/apt-install.log" >&2; fail "apt-get install failed"; }
installed=1

# Nothing below runs with a search path of ours: what is found, is found where Debian's Qt looks.
unset LD_LIBRARY_PATH QT_PLUGIN_PATH QML_IMPORT_PATH QML2_IMPORT_PATH PKG_CONFIG_PATH CMAKE_PREFIX_PATH

# The program starts in a private X server, shows the panel and paints its moving gauges.
program="/usr/bin/Vorandel MFC Circular 2 Example"
[ -x "$program" ] || fail "the program is not installed as $program"
bash "$src/tests/e2e/panel_e2e.sh" "$program" || fail "the installed program did not show its gauges"
# The manual pages, unless dpkg is told to leave them out, as in container images.
if ! grep -qs -E '^path-exclude[= ]/usr/share/man' /etc/dpkg/dpkg.cfg /etc/dpkg/dpkg.cfg.d/*; then
  for page in "Vorandel MFC Circular 2 Example" gauge-stream; do
    [ -f "/usr/share/man/man1/$page.1.gz" ] || fail "no manual page for $page"
  done
fi

# The tool draws an installed sample look.
look=/usr/share/VorandelGauge/looks/1004-full-satin.json
[ -f "$look" ] || fail "the sample look $look is not installed"
QT_QPA_PLATFORM=offscreen gauge-stream render "$look" --value 42 --out "$tmp/look.png" || fail "gauge-stream did not draw a sample look"
[ -s "$tmp/look.png" ] || fail "gauge-stream wrote no picture"

# A consumer project finds the CMake package in /usr with nothing to point it there, and the
# example built from it shows a gauge (still running after two seconds).
shows_gauge() {
  local status
  set +e
  QT_QPA_PLATFORM=offscreen timeout 2 "$1" "$look" 42 >"$tmp/show.log" 2>&1
  status=$?
  set -e
  [ "$status" = 124 ] || { cat "$tmp/show.log" >&2; return 1; }
}
# Configures and builds the CMake project in $2 into $tmp/$1, with nothing but /usr to find things in.
build_project() {
  if ! { cmake -S "$2" -B "$tmp/$1" -G Ninja && cmake --build "$tmp/$1"; } >"$tmp/$1.log" 2>&1; then
    cat "$tmp/$1.log" >&2
    fail "$1 does not build against /usr"
  fi
}
build_project example "$src/examples"
package_dir=$(sed -n 's/^VorandelGauge_DIR:PATH=//p' "$tmp/example/CMakeCache.txt")
case "$package_dir" in /usr/lib/*/cmake/VorandelGauge) ;; *) fail "the example found the CMake package at '$package_dir'" ;; esac
shows_gauge "$tmp/example/show-gauge" || fail "the example built with CMake shows no gauge"

# The same with pkg-config's flags alone.
pkg-config --exists gaugecore gaugeformat gaugequick || fail "pkg-config does not find the gauge libraries"
[ "$(pkg-config --variable=includedir gaugecore)" = /usr/include ] || fail "gaugecore.pc points to $(pkg-config --variable=includedir gaugecore)"
[ -f /usr/include/VorandelGauge/gaugectl/core/GaugeWidget.h ] || fail "the headers are not in /usr/include/VorandelGauge"
# shellcheck disable=SC2046  # the flags are words
g++ -o "$tmp/show-gauge-pc" "$src/examples/ShowGauge.cpp" $(pkg-config --cflags --libs gaugecore) \
  >"$tmp/pc.log" 2>&1 || { cat "$tmp/pc.log" >&2; fail "the example does not build with pkg-config's flags"; }
shows_gauge "$tmp/show-gauge-pc" || fail "the example built with pkg-config shows no gauge"

# The QML module: qmllint gives no warning of its own on a scene and the example (qmllint_gauge.py), and a plain QML program (Qt alone linked) and one
# linked to the Qt Quick library both draw a gauge in a scene that imports it.
scene=$src/tests/e2e/quick-scene/scene.qml
qml_import=$(pkg-config --variable=qmlimportdir gaugequick)
python3 "$src/tests/e2e/qmllint_gauge.py" /usr/lib/qt6/bin/qmllint "$qml_import" "$qml_import/VorandelGauge/gaugequick.qmltypes" \
  "$scene" "$src/examples/quick/Main.qml" >"$tmp/qmllint.log" 2>&1 || { cat "$tmp/qmllint.log" >&2; fail "qmllint warns of the module"; }
build_project scene "$src/tests/e2e/quick-scene"
for program in gauge-scene-qml gauge-scene; do
  QT_QPA_PLATFORM=offscreen timeout 30 "$tmp/scene/$program" "$scene" "$look" >"$tmp/scene-run.log" 2>&1 \
    || { cat "$tmp/scene-run.log" >&2; fail "$program did not draw the gauge from the installed module"; }
done

# The Designer plugin, where Designer looks for plugins.
build_project designer "$src/tests/package/designer-check"
QT_QPA_PLATFORM=offscreen "$tmp/designer/designer-check" gaugectl::GaugeWidget || fail "Designer's plugin search does not find the gauge"

# Purged, the packages leave no file of theirs, and nothing new, behind.
$SUDO apt-get purge -y -qq --autoremove "${packages[@]}" >"$tmp/apt-purge.log" 2>&1 || { cat "$tmp/apt-purge.log" >&2; fail "apt-get purge failed"; }
installed=0
left=""
while IFS= read -r file; do
  if [ -e "$file" ] || [ -L "$file" ]; then left+="$file"$'\n'; fi
done <"$tmp/package-files"
[ -z "$left" ] || fail "files left after the purge: $left"
snapshot >"$tmp/after"
new=$(comm -13 "$tmp/before" "$tmp/after")
[ -z "$new" ] || fail "new files after install and purge: $new"

echo "packages: installed, working, purged"
