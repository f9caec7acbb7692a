#!/usr/bin/env bash
# `cmake --install` into a temporary prefix: the program with its desktop entry, its icon in the
# hicolor theme at every size and its AppStream metadata, all valid and naming each other; and the
# gauge libraries (shared, versioned, exporting their API alone; or static) with their headers in one
# folder, CMake package and pkg-config files, against which the example program of examples/ builds
# both with CMake (its Widgets component, on a Qt without Qt Quick) and with pkg-config's flags alone,
# and shows a gauge and the version, with nothing of the source or build tree in sight; and, from a
# shared build, the Qt Quick item's library and QML module, which qmllint resolves without a warning
# a plain Item would not give, and a QML scene built against the prefix imports and draws.
#
#   about_install.sh BUILD_DIR SOURCE_DIR APP_ID "ICON SIZES" shared|static
set -euo pipefail
build=$1
src=$2
id=$3
sizes=$4
linkage=$5

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Whether the loader, with no help from the environment, takes the gauge core for binary $1 from
# the prefix's library directory.
loads_installed_core() {
  local found
  found=$(env -u LD_LIBRARY_PATH ldd "$1" | awk '$1 == "libgaugecore.so.2" { print $3 }')
  [ -n "$found" ] && [ "$(realpath -m "$found")" = "$(realpath "$libdir/libgaugecore.so.2")" ] \
    || { echo "$1 loads libgaugecore.so.2 from '$found'" >&2; return 1; }
}

# The dynamic symbols a shared library defines are its exported API alone: every one names something
# of the gauge namespaces, or is a standard library template instantiated on their types (or on
# built-in ones), which the compiler emits weakly (V, W, u) wherever it does not inline it; none
# names an internal class or helper.
check_exports() {
  local lib=$1 list
  list=$tmp/exports-$(basename "$lib")
  nm -D --defined-only "$lib" | c++filt >"$list"
  [ -s "$list" ] || fail "$lib exports nothing"
  local strays
  strays=$(awk '{ kind = $2; $1 = ""; $2 = ""; name = substr($0, 3)
                  if (name ~ /^(_edata|_end|__bss_start|_init|_fini)$/) next
                  sub(/^(typeinfo name for|typeinfo for|vtable for|VTT for|construction vtable for|non-virtual thunk to|virtual thunk to|guard variable for) /, "", name)
                  if (name ~ /^gaugectl::/) next
                  if (name == "qml_register_types_VorandelGauge()") next
                  # A function template is demangled with its return type first ("void std::...").
                  if (kind ~ /^[VWuv]$/ && name ~ /^([A-Za-z_][A-Za-z_0-9:<>,*& ]* )?(std|__gnu_cxx)::/) next
                  print kind " " name }' "$list")
  [ -z "$strays" ] || { echo "$strays" >&2; fail "$lib exports symbols outside the gauge API"; }
  # Internal classes and helpers, by name: the stream reader's and the renderer's helpers live in
  # anonymous namespaces, the face and the accessibility bridge are the widget's own, the images and
  # the scene graph node the Qt Quick item's.
  if grep -E '\(anonymous namespace\)|gaugectl::(GaugeFace|GaugeAccessible|look|paint)::|gaugectl::GaugeItem::(Images|Node)\b|[: ](refuse|kindInfo|fnv1a128|deviceCover|outlinePen|createGaugeAccessible|addArc)\(' "$list" >&2; then
    fail "$lib exports internal helpers"
  fi
}

for tool in desktop-file-validate appstreamcli identify pkg-config objdump nm c++filt; do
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

[ -f "$prefix/share/man/man1/$(basename "$program").1" ] || fail "no manual page for the program"
[ -x "$prefix/bin/gauge-stream" ] || fail "gauge-stream is not installed"
[ -f "$prefix/share/man/man1/gauge-stream.1" ] || fail "no manual page for gauge-stream"
# Its bash completion completes its commands and a command's options.
completion=$prefix/share/bash-completion/completions/gauge-stream
[ -f "$completion" ] || fail "no bash completion for gauge-stream"
completed=$(bash -O extglob -c 'source "$1"; COMP_WORDS=(gauge-stream re); COMP_CWORD=1; _gauge_stream; echo "${COMPREPLY[*]}"
                                COMP_WORDS=(gauge-stream render x --sc); COMP_CWORD=3; _gauge_stream; echo "${COMPREPLY[*]}"' _ "$completion")
[ "$completed" = $'render\n--scale' ] || fail "gauge-stream's completion gives '$completed'"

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

# The library. Its headers lie in one folder of the project's, the binary formats' error type among
# them; nothing else is put at the top of include/.
includes=$prefix/include/VorandelGauge
for header in gaugectl/core/GaugeWidget.h gaugectl/core/GaugeRenderer.h gaugectl/format/GaugeState.h gaugectl/format/GaugeStream.h \
              binfmt/Result.h gaugectl/core/GaugeCoreExport.h gaugectl/format/GaugeFormatExport.h gaugectl/core/GaugeVersion.h; do
  [ -f "$includes/$header" ] || fail "header $header is not installed in $includes"
done
[ "$(ls "$prefix/include")" = VorandelGauge ] || fail "include/ holds more than the project's folder: $(ls "$prefix/include")"
# The headers of the libraries' internals, whose symbols are hidden, stay behind.
for header in GaugeFace.h GaugeAccessible.h PaintHelpers.h JsonCodec.h Reader.h Writer.h DlgInit.h; do
  [ -z "$(find "$prefix/include" -name "$header")" ] || fail "internal header $header is installed"
done
libdir=$(dirname "$(find "$prefix" -name 'libgaugecore.*' | head -n 1)")
[ -d "$libdir" ] || fail "the gauge core library is not installed"
if [ "$linkage" = shared ]; then
  for lib in gaugecore gaugeformat gaugequick; do
    [ -f "$libdir/lib$lib.so.2.0.0" ] && [ -L "$libdir/lib$lib.so.2" ] && [ -L "$libdir/lib$lib.so" ] \
      || fail "lib$lib is not installed as lib$lib.so -> lib$lib.so.2 -> lib$lib.so.2.0.0"
    soname=$(objdump -p "$libdir/lib$lib.so.2.0.0" | awk '$1 == "SONAME" { print $2 }')
    [ "$soname" = "lib$lib.so.2" ] || fail "lib$lib's SONAME is '$soname', not lib$lib.so.2"
    [ -z "$(find "$prefix" -name "lib$lib.a")" ] || fail "a static lib$lib is installed beside the shared one"
    check_exports "$libdir/lib$lib.so.2.0.0"
  done
  # The public API is there: what the example and the program call.
  for symbol in 'gaugectl::GaugeWidget::load(' 'gaugectl::GaugeWidget::setNeedleValue(' 'gaugectl::GaugeWidget::staticMetaObject' \
                'gaugectl::GaugeRenderer::paint(' 'gaugectl::GaugeLook::fromState('; do
    grep -q -F "$symbol" "$tmp/exports-libgaugecore.so.2.0.0" || fail "libgaugecore does not export $symbol"
  done
  for symbol in 'gaugectl::format::readGaugeState(' 'gaugectl::format::writeGaugeState(' 'gaugectl::format::sealGaugeState('; do
    grep -q -F "$symbol" "$tmp/exports-libgaugeformat.so.2.0.0" || fail "libgaugeformat does not export $symbol"
  done
  for symbol in 'gaugectl::GaugeItem::setLook(' 'gaugectl::GaugeItem::setValue(' 'gaugectl::GaugeItem::staticMetaObject' \
                'qml_register_types_VorandelGauge('; do
    grep -q -F "$symbol" "$tmp/exports-libgaugequick.so.2.0.0" || fail "libgaugequick does not export $symbol"
  done
  # The installed program finds the installed libraries, from wherever the prefix is.
  loads_installed_core "$program" || fail "the program does not load libgaugecore from the prefix"
else
  [ -n "$(find "$prefix" -name libgaugecore.a)" ] && [ -n "$(find "$prefix" -name libgaugeformat.a)" ] || fail "the static libraries are not installed"
fi
[ -n "$(find "$prefix" -path '*/cmake/VorandelGauge/VorandelGaugeConfig.cmake')" ] || fail "no CMake package"
# The API reference, where the build wrote it: HTML with a page for the widget, and the Qt help file
# where one was made.
if [ -f "$build/doc/api/checked.stamp" ]; then
  docs=$prefix/share/doc/VorandelGauge
  for page in index.html classgaugectl_1_1GaugeWidget.html; do
    [ -f "$docs/html/$page" ] || fail "the API reference's $page is not installed in $docs/html"
  done
  [ ! -f "$build/doc/api/VorandelGauge.qch" ] || [ -f "$docs/VorandelGauge.qch" ] || fail "the API reference's Qt help file is not installed"
  [ -z "$(find "$docs" -name '*.md5' -o -name '*.map' -o -name '*.qhp')" ] || fail "Doxygen's work files are installed with the reference"
fi
# The JSON form of a look: its schema, the panel's looks as samples (data, not code), and the
# library's own samples of what only the JSON form says.
[ -f "$prefix/share/VorandelGauge/gauge-look.schema.json" ] || fail "the look schema is not installed"
[ "$(find "$prefix/share/VorandelGauge/looks" -name '[0-9]*.json' | wc -l)" = 24 ] || fail "the panel's 24 sample looks are not installed"
for sample in sound-level fuel tachometer desktop-dial desktop-arc; do
  [ -f "$prefix/share/VorandelGauge/looks/$sample.json" ] || fail "the sample look $sample.json is not installed"
done
# The library is the gauge control alone: the program's own looks and resource writer stay behind.
[ -z "$(find "$prefix" -name 'PanelLooks.h' -o -name 'PanelDlgInit.h' -o -name 'GaugeLooks.h' -o -name 'DlgInit*.h')" ] \
  || fail "the program's looks or resource writer are installed with the library"
if nm -C "$(find "$prefix" -name libgaugeformat.a)" | grep -q -E 'panelGauge|writePanelDlgInit|writeDlgInit'; then
  fail "the installed format library holds the program's looks"
fi

# The example, configured and built against the prefix alone, with the package's Widgets component
# on a Qt without Qt Quick (as CMake is told to find none).
example=$tmp/example
no_quick=(-DCMAKE_DISABLE_FIND_PACKAGE_Qt6Quick=ON -DCMAKE_DISABLE_FIND_PACKAGE_Qt6Qml=ON)
cmake -S "$src/examples" -B "$example" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_EXPORT_COMPILE_COMMANDS=ON \
  -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF "${no_quick[@]}" >"$tmp/example-configure.log" 2>&1 \
  || { cat "$tmp/example-configure.log" >&2; fail "the example (COMPONENTS Widgets) does not configure without Qt Quick"; }
! grep -q -E '^Qt6Quick_DIR:PATH=/' "$example/CMakeCache.txt" || fail "the example found Qt Quick, which CMake was told to find none of"
# Each component is its own: the same Qt without Qt Quick refuses Quick, and Tool is the installed
# gauge-stream.
components() {
  cmake -S "$src/tests/e2e/package-components" -B "$tmp/components-$1" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF "-DCOMPONENTS=$2" "${@:3}" >"$tmp/components-$1.log" 2>&1
}
components widgets-tool "Widgets;Tool" "${no_quick[@]}" || { cat "$tmp/components-widgets-tool.log" >&2; fail "COMPONENTS Widgets Tool refused"; }
grep -q -- '-- found: gaugeformat;gaugecore;gauge-stream$' "$tmp/components-widgets-tool.log" \
  && grep -q -F -- "-- tool: $prefix/bin/gauge-stream" "$tmp/components-widgets-tool.log" \
  || { cat "$tmp/components-widgets-tool.log" >&2; fail "COMPONENTS Widgets Tool gave other targets"; }
! components quick-without-qt Quick "${no_quick[@]}" || fail "COMPONENTS Quick was found on a Qt without Qt Quick"
grep -q "component Quick needs Qt 6 Quick" "$tmp/components-quick-without-qt.log" \
  || { cat "$tmp/components-quick-without-qt.log" >&2; fail "COMPONENTS Quick without Qt Quick failed for another reason"; }
! components nonsense Gadgets || fail "an unknown component was found"
# Without COMPONENTS: Widgets, with Tool, and Quick only where Qt Quick is found.
components default "" "${no_quick[@]}" && grep -q -- '-- found: gaugeformat;gaugecore;gauge-stream$' "$tmp/components-default.log" \
  || { cat "$tmp/components-default.log" >&2; fail "the package without COMPONENTS on a Qt without Qt Quick gave other targets"; }
if [ "$linkage" = shared ]; then
  components default-quick "" && grep -q -- '-- found: gaugeformat;gaugecore;gaugequick;gauge-stream$' "$tmp/components-default-quick.log" \
    || { cat "$tmp/components-default-quick.log" >&2; fail "the package without COMPONENTS gave other targets"; }
fi
package_dir=$(sed -n 's/^VorandelGauge_DIR:PATH=//p' "$example/CMakeCache.txt")
case "$package_dir" in "$prefix"/*) ;; *) fail "the example found the package at $package_dir, not in the prefix" ;; esac
cmake --build "$example" >"$tmp/example-build.log" 2>&1 || { cat "$tmp/example-build.log" >&2; fail "the example does not build"; }
if grep -q -E -e "-(I|isystem) ?($src|$build)([/ \"]|\$)" "$example/compile_commands.json"; then
  fail "the example was compiled with the source or build tree on its include path"
fi

# The same example built by a plain compiler command line from what pkg-config says, with the
# library directory as its run path, as a program built outside CMake would be.
pcfile=$(find "$prefix" -name gaugecore.pc)
[ -n "$pcfile" ] && [ -n "$(find "$prefix" -name gaugeformat.pc)" ] || fail "no pkg-config files"
export PKG_CONFIG_PATH
PKG_CONFIG_PATH=$(dirname "$pcfile")
version=$(pkg-config --modversion gaugecore)
[ "$version" = "$(sed -n 's/^Version: //p' "$pcfile")" ] || fail "pkg-config does not read gaugecore.pc"
pc_flags=$(pkg-config --cflags --libs gaugecore) || fail "pkg-config refuses gaugecore"
case " $pc_flags " in *" -I$src"*|*" -I$build"*|*" -L$build"*) fail "pkg-config points into the source or build tree: $pc_flags" ;; esac
# Its paths are the prefix's, absolute and normalised.
for pc in gaugeformat gaugecore; do
  for variable in prefix libdir includedir; do
    path=$(pkg-config --variable=$variable $pc)
    [ "$path" = "$(realpath -m "$path")" ] && [ -d "$path" ] || fail "$pc.pc's $variable is '$path'"
  done
done
[ "$(pkg-config --variable=includedir gaugecore)" = "$(realpath "$prefix/include")" ] || fail "gaugecore.pc's includedir is not the prefix's"
# The flags pkg-config gives are all a compiler needs (the C++ standard among them).
# shellcheck disable=SC2086  # the flags are words
g++ -o "$tmp/show-gauge-pc" "$src/examples/ShowGauge.cpp" $pc_flags \
  -Wl,-rpath,"$(pkg-config --variable=libdir gaugecore)" >"$tmp/pc-build.log" 2>&1 \
  || { cat "$tmp/pc-build.log" >&2; fail "the example does not build with pkg-config's flags"; }

# Both were compiled with the installed headers' version and run with the installed library's, both
# the package's.
for show in "$example/show-gauge" "$tmp/show-gauge-pc"; do
  [ "$("$show" --version)" = "show-gauge: built with $version, running $version" ] || fail "$show --version says '$("$show" --version)', not $version"
done

# Both show a gauge from a stream: the first of the panel's streams, cut out of the control-initialisation
# resource after its record's header (id, message, length) and the data's leading 4 bytes. Still running
# after two seconds means it loaded and showed it.
dd if="$build/res/dlginit102.bin" of="$tmp/gauge.stream" bs=1 skip=12 count=1496 status=none
printf 'not a gauge state stream' >"$tmp/bad.stream"
for show in "$example/show-gauge" "$tmp/show-gauge-pc"; do
  set +e
  QT_QPA_PLATFORM=offscreen timeout 2 "$show" "$tmp/gauge.stream" 42 >"$tmp/show.log" 2>&1
  shown=$?
  QT_QPA_PLATFORM=offscreen timeout 5 "$show" "$tmp/bad.stream" >"$tmp/bad.log" 2>&1
  refused=$?
  set -e
  [ "$shown" = 124 ] || { cat "$tmp/show.log" >&2; fail "$show did not show the gauge (exit $shown)"; }
  [ "$refused" = 1 ] && grep -q "gauge state" "$tmp/bad.log" || { cat "$tmp/bad.log" >&2; fail "$show did not refuse a bad stream with its reason (exit $refused)"; }
  if [ "$linkage" = shared ]; then
    loads_installed_core "$show" || fail "$show does not load libgaugecore from the prefix"
  fi
done
# A sample look installed as JSON shows as its stream does.
set +e
QT_QPA_PLATFORM=offscreen timeout 2 "$tmp/show-gauge-pc" "$prefix/share/VorandelGauge/looks/1004-full-satin.json" 42 >"$tmp/show.log" 2>&1
shown=$?
set -e
[ "$shown" = 124 ] || { cat "$tmp/show.log" >&2; fail "the example did not show an installed JSON sample (exit $shown)"; }

# The Designer plugin, where it was built, lies in Qt's plugin folder under the prefix and finds the
# libraries there.
if [ -n "$(find "$build/plugins/designer" -name '*.so' 2>/dev/null)" ]; then
  plugin=$(find "$prefix" -path '*/qt6/plugins/designer/libvorandelgaugeplugin.so')
  [ -n "$plugin" ] || fail "the Designer plugin is not installed under <libdir>/qt6/plugins/designer"
  if [ "$linkage" = shared ]; then
    loads_installed_core "$plugin" || fail "the Designer plugin does not load libgaugecore from the prefix"
  fi
fi

# The Qt Quick item, from a shared build: its header, its pkg-config file, and the QML module in
# <libdir>/qt6/qml/VorandelGauge, whose plugin loads the libraries from the prefix. A QML scene built
# against the prefix alone imports the module from there and draws a sample JSON look: once linked
# to the library through the CMake package, once as a plain QML program that only the module's
# plugin gives the item.
if [ "$linkage" = shared ]; then
  for header in gaugectl/quick/GaugeItem.h gaugectl/quick/GaugeQuickExport.h; do
    [ -f "$includes/$header" ] || fail "header $header is not installed"
  done
  qmlpc=$(find "$prefix" -name gaugequick.pc)
  [ -n "$qmlpc" ] || fail "no pkg-config file gaugequick.pc"
  pkg-config --cflags --libs gaugequick >/dev/null || fail "pkg-config refuses gaugequick"
  qml_import=$(pkg-config --variable=qmlimportdir gaugequick)
  [ "$(realpath -m "$qml_import")" = "$(realpath -m "$libdir/qt6/qml")" ] || fail "gaugequick.pc names $qml_import as the QML import folder"
  module=$libdir/qt6/qml/VorandelGauge
  for file in qmldir gaugequick.qmltypes libgaugequickplugin.so; do
    [ -f "$module/$file" ] || fail "the QML module's $file is not installed in $module"
  done
  grep -q '^module VorandelGauge$' "$module/qmldir" || fail "the installed qmldir is not the module VorandelGauge's"
  grep -q '^optional plugin gaugequickplugin$' "$module/qmldir" || fail "the installed qmldir names another plugin"
  loads_installed_core "$module/libgaugequickplugin.so" || fail "the QML plugin does not load libgaugecore from the prefix"
  found=$(env -u LD_LIBRARY_PATH ldd "$module/libgaugequickplugin.so" | awk '$1 == "libgaugequick.so.2" { print $3 }')
  [ "$(realpath -m "$found")" = "$(realpath "$libdir/libgaugequick.so.2")" ] || fail "the QML plugin loads libgaugequick.so.2 from '$found'"

  # QML tools find the module in the prefix and resolve its types, down to the Qt Quick types they
  # derive from: qmllint says nothing of the example, the scene and a file that uses every property
  # of GaugeItem that it does not say of a plain Item in its place.
  grep -q '^depends QtQuick' "$module/qmldir" || fail "the installed qmldir does not name its dependency on QtQuick"
  if [ -x "${QMLLINT:-}" ]; then
    python3 "$src/tests/e2e/qmllint_gauge.py" "$QMLLINT" "$qml_import" "$module/gaugequick.qmltypes" \
      "$src/examples/quick/Main.qml" "$src/tests/e2e/quick-scene/scene.qml" >"$tmp/qmllint.log" 2>&1 \
      || { cat "$tmp/qmllint.log" >&2; fail "qmllint warns of the installed module's types"; }
    cat "$tmp/qmllint.log"
  else
    echo "install: qmllint not found at '${QMLLINT:-}', the QML module is not linted"
  fi

  scene=$tmp/scene
  cmake -S "$src/tests/e2e/quick-scene" -B "$scene" -G Ninja -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_FIND_USE_PACKAGE_REGISTRY=OFF >"$tmp/scene-configure.log" 2>&1 \
    || { cat "$tmp/scene-configure.log" >&2; fail "the QML scene does not configure against the prefix"; }
  cmake --build "$scene" >"$tmp/scene-build.log" 2>&1 || { cat "$tmp/scene-build.log" >&2; fail "the QML scene does not build"; }
  look=$(find "$prefix/share/VorandelGauge/looks" -name '*.json' | sort | head -n 1)
  for program in gauge-scene gauge-scene-qml; do
    env -u LD_LIBRARY_PATH -u QT_PLUGIN_PATH QT_QPA_PLATFORM=offscreen QML_IMPORT_PATH="$qml_import" \
      timeout 30 "$scene/$program" "$src/tests/e2e/quick-scene/scene.qml" "$look" >"$tmp/scene.log" 2>&1 \
      || { cat "$tmp/scene.log" >&2; fail "$program did not draw the gauge from the installed module"; }
  done
  loads_installed_core "$scene/gauge-scene" || fail "gauge-scene does not load libgaugecore from the prefix"
fi

echo "install: passed"
