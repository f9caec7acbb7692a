#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: the program with its desktop entry, its icon in the
# hicolor theme at every size and its AppStream metadata, all valid and naming each other; and the
# gauge library with its headers and CMake package, against which the example program of examples/
# configures, builds and shows a gauge, with nothing of the source or build tree in sight.
#
#   about_install.sh BUILD_DIR SOURCE_DIR APP_ID "ICON SIZES"
set -euo pipefail
build=$1
src=$2
id=$3
sizes=$4

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

for tool in desktop-file-validate appstreamcli identify; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 || { cat "$tmp/install.log" >&2; fail "cmake --install failed"; }

# The desktop application.
program="$prefix/bin/Vorandel MFC Circular 2 Example"
desktop=$prefix/share/applications/$id.desktop
metainfo=$prefix/share/metainfo/$id.metainfo.xml
[ -x "$program" ] || fail "the program is not installed as $program"
[ -f "$desktop" ] || fail "no desktop entry at $desktop"
[ -f "$metainfo" ] || fail "no AppStream metadata at $metainfo"
for size in $sizes; do
  icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
  [ -f "$icon" ] || fail "no ${size}-pixel icon at $icon"
  [ "$(identify -format '%wx%h' "$icon")" = "${size}x${size}" ] || fail "the ${size}-pixel icon is $(identify -format '%wx%h' "$icon")"
done

desktop-file-validate "$desktop" || fail "desktop-file-validate refused the desktop entry"
appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refused the metadata"

# The three name each other: the entry runs the installed program and shows the installed icon, the
# metadata launches the entry and provides the program.
[ -x "$prefix/bin/$(sed -n 's/^TryExec=//p' "$desktop")" ] || fail "TryExec names no installed program"
[ "$(sed -n 's/^Exec=//p' "$desktop")" = "\"$(basename "$program")\"" ] || fail "Exec does not run the program"
[ "$(sed -n 's/^Icon=//p' "$desktop")" = "$id" ] || fail "Icon is not the installed icon's name"
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" || fail "the metadata launches another entry"
grep -q "<binary>$(basename "$program")</binary>" "$metainfo" || fail "the metadata provides another program"
grep -q '<screenshot type="default">' "$metainfo" || fail "the metadata has no screenshot"

# The library.
for header in gaugectl/core/GaugeWidget.h gaugectl/core/GaugeRenderer.h gaugectl/format/GaugeState.h gaugectl/format/GaugeStream.h; do
  [ -f "$prefix/include/$header" ] || fail "header $header is not installed"
done
[ -n "$(find "$prefix" -name libgaugecore.a)" ] && [ -n "$(find "$prefix" -name libgaugeformat.a)" ] || fail "the libraries are not installed"
[ -n "$(find "$prefix" -path '*/cmake/VorandelGauge/VorandelGaugeConfig.cmake')" ] || fail "no CMake package"
[ -f "$prefix/include/binfmt/Reader.h" ] || fail "the format's reader header is not installed"
# The JSON form of a look: its schema, and the panel's looks as samples (data, not code).
[ -f "$prefix/share/VorandelGauge/gauge-look.schema.json" ] || fail "the look schema is not installed"
[ "$(find "$prefix/share/VorandelGauge/looks" -name '*.json' | wc -l)" = 24 ] || fail "the 24 sample looks are not installed"
# The library is the gauge control alone: the program's own looks and resource writer stay behind.
[ -z "$(find "$prefix" -name 'PanelLooks.h' -o -name 'PanelDlgInit.h' -o -name 'GaugeLooks.h' -o -name 'DlgInit*.h')" ] \
  || fail "the program's looks or resource writer are installed with the library"
if nm -C "$(find "$prefix" -name libgaugeformat.a)" | grep -q -E 'panelGauge|writePanelDlgInit|writeDlgInit'; then
  fail "the installed format library holds the program's looks"
fi

# The example, configured and built against the prefix alone.
example=$tmp/example
cmake -S "$src/examples" -B "$example" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$tmp/example-configure.log" 2>&1 \
  || { cat "$tmp/example-configure.log" >&2; fail "the example does not configure against the prefix"; }
package_dir=$(sed -n 's/^VorandelGauge_DIR:PATH=//p' "$example/CMakeCache.txt")
case "$package_dir" in "$prefix"/*) ;; *) fail "the example found the package at $package_dir, not in the prefix" ;; esac
cmake --build "$example" >"$tmp/example-build.log" 2>&1 || { cat "$tmp/example-build.log" >&2; fail "the example does not build"; }
if grep -q -E -e "-(I|isystem) ?($src|$build)([/ \"]|\$)" "$example/compile_commands.json"; then
  fail "the example was compiled with the source or build tree on its include path"
fi

# It shows a gauge from a stream: the first of the panel's streams, cut out of the control-initialisation
# resource after its record's header (id, message, length) and the data's leading 4 bytes. Still running
# after two seconds means it loaded and showed it.
dd if="$build/res/dlginit102.bin" of="$tmp/gauge.stream" bs=1 skip=12 count=1496 status=none
set +e
QT_QPA_PLATFORM=offscreen timeout 2 "$example/show-gauge" "$tmp/gauge.stream" 42 >"$tmp/show.log" 2>&1
shown=$?
printf 'not a gauge state stream' >"$tmp/bad.stream"
QT_QPA_PLATFORM=offscreen timeout 5 "$example/show-gauge" "$tmp/bad.stream" >"$tmp/bad.log" 2>&1
refused=$?
set -e
[ "$shown" = 124 ] || { cat "$tmp/show.log" >&2; fail "the example did not show the gauge (exit $shown)"; }
[ "$refused" = 1 ] && grep -q "gauge state" "$tmp/bad.log" || { cat "$tmp/bad.log" >&2; fail "the example did not refuse a bad stream with its reason (exit $refused)"; }

echo "install: passed"
