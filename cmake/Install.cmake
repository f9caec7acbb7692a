# What `cmake --install` puts under the prefix:
#   - the program (its own rule, in app/), which carries the gauge control linked in and registers it
#     as it loads; a desktop entry, the application icon in the hicolor theme at every size drawn,
#     and AppStream metadata, so that the program shows in the desktop's application menu, and its
#     manual page;
#   - the gauge-stream tool, with its manual page and bash completion;
#   - the gauge control's core as a library for other Qt programs: the shared libraries gaugecore
#     and gaugeformat (static with VORANDEL_GAUGE_SHARED off), their public headers with those of the
#     little-endian reader and writer the format is written on (binfmt, header-only), the CMake
#     package VorandelGauge (find_package(VorandelGauge) gives VorandelGauge::gaugecore and
#     VorandelGauge::gaugeformat) and the pkg-config files gaugecore.pc and gaugeformat.pc;
#     the panel's own looks (res/looks) are the program's; only their JSON form is installed, as
#     sample looks beside the JSON schema of a look, under share/VorandelGauge/;
#   - the gauge as a Qt Quick item, in a shared build: the library gaugequick (VorandelGauge::gaugequick
#     in the package, gaugequick.pc), its header, and the QML module VorandelGauge (its plugin, qmldir
#     and type information) in Debian's QML import folder, <libdir>/qt6/qml/VorandelGauge;
#   - the gauge widget's Qt Designer plugin (its own rule, in gaugectl/designer/), where Qt's Designer
#     development files are found.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(dist ${PROJECT_SOURCE_DIR}/dist)

# ---- The program as a desktop application ----------------------------------------------------

install(FILES ${dist}/${VORANDEL_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${dist}/${VORANDEL_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size IN LISTS VORANDEL_ICON_THEME_SIZES)
  install(FILES ${PROJECT_BINARY_DIR}/res/icon/hicolor/${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
          RENAME ${VORANDEL_APP_ID}.png)
endforeach()
# Its manual page is named after the program, as `man` is asked for it.
get_target_property(program_name vorandel_program OUTPUT_NAME)
install(FILES ${dist}/man/vorandel-mfc-circular2-example.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        RENAME "${program_name}.1")

# ---- The gauge-stream tool -----------------------------------------------------------------------

install(TARGETS gauge-stream RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${dist}/man/gauge-stream.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
# Its bash completion, where bash-completion looks for it by the command's name.
install(FILES ${dist}/completion/gauge-stream.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME gauge-stream)

# ---- The gauge control's core as a library -----------------------------------------------------

# The public headers, by name: a header that is not listed stays a private one of the build. The
# generated ones (export macros, version) come from the build tree. Installed, they keep their
# gaugectl/... and binfmt/... paths under one folder of the project's, which the libraries' targets
# and pkg-config files put on the include path.
set(VORANDEL_GAUGE_PUBLIC_HEADERS
  binfmt/Result.h
  gaugectl/format/BoundedFile.h
  gaugectl/format/GaugeBuilder.h
  gaugectl/format/GaugeFields.h
  gaugectl/format/GaugeState.h
  gaugectl/format/GaugeStream.h
  gaugectl/core/GaugeGeometry.h
  gaugectl/core/GaugeLook.h
  gaugectl/core/GaugeRenderer.h
  gaugectl/core/GaugeWidget.h
  gaugectl/core/LookExtras.h
  gaugectl/core/LookJson.h
  gaugectl/quick/GaugeItem.h)
set(VORANDEL_GAUGE_GENERATED_HEADERS
  gaugectl/format/GaugeFormatExport.h
  gaugectl/core/GaugeCoreExport.h
  gaugectl/core/GaugeVersion.h
  gaugectl/quick/GaugeQuickExport.h)
set(VORANDEL_GAUGE_INCLUDE_DIR ${CMAKE_INSTALL_INCLUDEDIR}/VorandelGauge)

# The Qt Quick item is installed from a shared build, where its QML module is a plugin beside its
# qmldir that loads the library; a static module is linked into the program that imports it.
if(TARGET gaugequick AND VORANDEL_GAUGE_SHARED)
  set(VORANDEL_INSTALL_QUICK ON)
else()
  set(VORANDEL_INSTALL_QUICK OFF)
endif()

foreach(header IN LISTS VORANDEL_GAUGE_PUBLIC_HEADERS VORANDEL_GAUGE_GENERATED_HEADERS)
  if(header MATCHES "^gaugectl/quick/" AND NOT VORANDEL_INSTALL_QUICK)
    continue()
  endif()
  cmake_path(GET header PARENT_PATH folder)
  if(header IN_LIST VORANDEL_GAUGE_GENERATED_HEADERS)
    set(from ${PROJECT_BINARY_DIR}/${header})
  else()
    set(from ${PROJECT_SOURCE_DIR}/${header})
  endif()
  install(FILES ${from} DESTINATION ${VORANDEL_GAUGE_INCLUDE_DIR}/${folder})
endforeach()

# In the build the headers are found from the source tree's root, and the generated ones from the
# build tree's; installed, from the project's include folder.
foreach(target binfmt gaugeformat gaugecore gaugequick)
  if(TARGET ${target})
    set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES
                 "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>;$<BUILD_INTERFACE:${PROJECT_BINARY_DIR}>;$<INSTALL_INTERFACE:${VORANDEL_GAUGE_INCLUDE_DIR}>")
  endif()
endforeach()

# The CMake package VorandelGauge has a component per part, each with its own export set, so that
# a program asks only for the Qt modules it uses:
#   Format   VorandelGauge::gaugeformat (with binfmt): standard library only
#   Widgets  VorandelGauge::gaugecore: Qt Widgets
#   Quick    VorandelGauge::gaugequick: Qt Quick and Qt Qml
#   Tool     VorandelGauge::gauge-stream, the installed tool as an imported program
set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/VorandelGauge)
install(TARGETS binfmt gaugeformat EXPORT VorandelGaugeFormatTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS gaugecore EXPORT VorandelGaugeWidgetsTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(EXPORT VorandelGaugeFormatTargets NAMESPACE VorandelGauge:: DESTINATION ${package_dir})
install(EXPORT VorandelGaugeWidgetsTargets NAMESPACE VorandelGauge:: DESTINATION ${package_dir})

# The QML module: where Debian's Qt looks for QML imports when the prefix is /usr; under another
# prefix, the QML engine finds it with QML_IMPORT_PATH=<prefix>/<libdir>/qt6/qml. Its plugin finds the
# gauge libraries in the library directory by its run path.
set(VORANDEL_QML_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/qt6/qml/VorandelGauge CACHE STRING
    "Where the gauge's QML module VorandelGauge is installed, under the prefix")
if(VORANDEL_INSTALL_QUICK)
  install(TARGETS gaugequick EXPORT VorandelGaugeQuickTargets
          ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  install(EXPORT VorandelGaugeQuickTargets NAMESPACE VorandelGauge:: DESTINATION ${package_dir})
  if(VORANDEL_INSTALL_RPATH)
    file(RELATIVE_PATH to_libdir /root/${VORANDEL_QML_MODULE_DIR} /root/${CMAKE_INSTALL_LIBDIR})
    set_target_properties(gaugequickplugin PROPERTIES INSTALL_RPATH "$ORIGIN/${to_libdir}")
  endif()
  install(TARGETS gaugequickplugin LIBRARY DESTINATION ${VORANDEL_QML_MODULE_DIR})
  install(FILES ${PROJECT_BINARY_DIR}/qml/VorandelGauge/qmldir ${PROJECT_BINARY_DIR}/qml/VorandelGauge/gaugequick.qmltypes
          DESTINATION ${VORANDEL_QML_MODULE_DIR})
endif()

# @PACKAGE_INIT@ (which defines check_required_components) passes through to
# configure_package_config_file.
set(PACKAGE_INIT "@PACKAGE_INIT@")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/VorandelGaugeConfig.cmake.in @ONLY CONTENT [[
# VorandelGauge: the circular gauge control, for Qt 6 programs. Its components:
#   Format   VorandelGauge::gaugeformat  the gauge state stream: parsed structs, reader and writer
#   Widgets  VorandelGauge::gaugecore    the renderer, gaugectl::GaugeImageCache and
#                                        gaugectl::GaugeWidget (needs Qt Widgets; brings Format)
#   Quick    VorandelGauge::gaugequick   gaugectl::GaugeItem, the library behind the QML module
#                                        VorandelGauge (needs Qt Quick; brings Widgets)
#   Tool     VorandelGauge::gauge-stream the gauge-stream program, where it is installed
# Without COMPONENTS: Widgets, and Quick and Tool where they are installed and Qt Quick is found.
@PACKAGE_INIT@
# Kept apart: the packages looked for below set PACKAGE_PREFIX_DIR to their own.
set(_vorandel_gauge_prefix "${PACKAGE_PREFIX_DIR}")

# Without COMPONENTS, Widgets is asked for (and checked below as any asked-for component is).
set(_vorandel_gauge_optional "")
if(NOT VorandelGauge_FIND_COMPONENTS)
  set(VorandelGauge_FIND_COMPONENTS Widgets)
  set(VorandelGauge_FIND_REQUIRED_Widgets TRUE)
  set(_vorandel_gauge_optional Quick Tool)
endif()
set(_vorandel_gauge_wanted ${VorandelGauge_FIND_COMPONENTS})
foreach(_vorandel_gauge_component IN LISTS _vorandel_gauge_wanted)
  if(NOT _vorandel_gauge_component MATCHES "^(Format|Widgets|Quick|Tool)$")
    set(VorandelGauge_FOUND FALSE)
    set(VorandelGauge_NOT_FOUND_MESSAGE "VorandelGauge has no component ${_vorandel_gauge_component} (Format, Widgets, Quick, Tool)")
    return()
  endif()
endforeach()
list(APPEND _vorandel_gauge_wanted ${_vorandel_gauge_optional})

# Format needs the standard library alone, and is beneath the others.
include("${CMAKE_CURRENT_LIST_DIR}/VorandelGaugeFormatTargets.cmake")
set(VorandelGauge_Format_FOUND TRUE)

# Widgets: asked for, or beneath Quick. Its Qt modules are looked for quietly, so that a missing one
# is reported as the component's.
set(VorandelGauge_Widgets_FOUND FALSE)
if(Widgets IN_LIST _vorandel_gauge_wanted OR Quick IN_LIST _vorandel_gauge_wanted)
  find_package(Qt6 QUIET COMPONENTS Core Gui Widgets)
  find_package(ZLIB QUIET)
  if(Qt6Widgets_FOUND AND ZLIB_FOUND)
    include("${CMAKE_CURRENT_LIST_DIR}/VorandelGaugeWidgetsTargets.cmake")
    set(VorandelGauge_Widgets_FOUND TRUE)
  else()
    set(VorandelGauge_NOT_FOUND_MESSAGE "VorandelGauge's component Widgets needs Qt 6 Widgets and zlib")
  endif()
endif()

set(VorandelGauge_Quick_FOUND FALSE)
if(Quick IN_LIST _vorandel_gauge_wanted AND VorandelGauge_Widgets_FOUND)
  if(NOT EXISTS "${CMAKE_CURRENT_LIST_DIR}/VorandelGaugeQuickTargets.cmake")
    set(VorandelGauge_NOT_FOUND_MESSAGE "VorandelGauge's component Quick is not installed")
  else()
    find_package(Qt6 QUIET COMPONENTS Qml Quick)
    if(Qt6Quick_FOUND AND Qt6Qml_FOUND)
      include("${CMAKE_CURRENT_LIST_DIR}/VorandelGaugeQuickTargets.cmake")
      set(VorandelGauge_Quick_FOUND TRUE)
    else()
      set(VorandelGauge_NOT_FOUND_MESSAGE "VorandelGauge's component Quick needs Qt 6 Quick and Qml")
    endif()
  endif()
endif()

# Tool: the installed program, from the package's own prefix only.
set(VorandelGauge_Tool_FOUND FALSE)
if(Tool IN_LIST _vorandel_gauge_wanted)
  set(_vorandel_gauge_tool "${_vorandel_gauge_prefix}/@CMAKE_INSTALL_BINDIR@/gauge-stream")
  if(EXISTS "${_vorandel_gauge_tool}")
    if(NOT TARGET VorandelGauge::gauge-stream)
      add_executable(VorandelGauge::gauge-stream IMPORTED)
      set_target_properties(VorandelGauge::gauge-stream PROPERTIES IMPORTED_LOCATION "${_vorandel_gauge_tool}")
    endif()
    set(VorandelGauge_Tool_FOUND TRUE)
  else()
    set(VorandelGauge_NOT_FOUND_MESSAGE "VorandelGauge's component Tool (gauge-stream) is not installed")
  endif()
endif()

check_required_components(VorandelGauge)
if(VorandelGauge_FOUND)
  unset(VorandelGauge_NOT_FOUND_MESSAGE)
endif()
]])
configure_package_config_file(${PROJECT_BINARY_DIR}/VorandelGaugeConfig.cmake.in
  ${PROJECT_BINARY_DIR}/VorandelGaugeConfig.cmake INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VorandelGaugeConfigVersion.cmake
  VERSION ${VORANDEL_GAUGE_LIBRARY_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VorandelGaugeConfig.cmake ${PROJECT_BINARY_DIR}/VorandelGaugeConfigVersion.cmake
        DESTINATION ${package_dir})

# The JSON form of a look: its schema and the panel's looks as samples (written in res/).
# The schema installed is the one the build wrote from the table of fields.
install(FILES ${GAUGE_LOOK_SCHEMA} DESTINATION ${CMAKE_INSTALL_DATADIR}/VorandelGauge)
install(FILES ${VORANDEL_SAMPLE_LOOKS} DESTINATION ${CMAKE_INSTALL_DATADIR}/VorandelGauge/looks)

# pkg-config files for builds without CMake, written as they are installed, so that they name the
# prefix installed into (cmake --install --prefix included) as a normalised absolute path, as
# Debian's own do. The headers need C++20. Qt, built to reduce relocations, needs position-independent
# code, which Debian's compilers make by default (PIE). A static build's users see the libraries'
# static definitions.
set(pc_static_format "")
set(pc_static_core "")
if(NOT VORANDEL_GAUGE_SHARED)
  set(pc_static_format " -DGAUGEFORMAT_STATIC_DEFINE")
  set(pc_static_core " -DGAUGECORE_STATIC_DEFINE")
endif()
set(pc_head [[prefix=@pc_prefix@
libdir=@pc_libdir@
includedir=@pc_includedir@
]])
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/pkgconfig/gaugeformat.pc.in @ONLY CONTENT [[@pc_head@
Name: gaugeformat
Description: The gauge state stream of the Vorandel gauge control: parsed structs, reader and writer
Version: @VORANDEL_GAUGE_LIBRARY_VERSION@
Libs: -L${libdir} -lgaugeformat
Cflags: -I${includedir}/VorandelGauge -std=c++20@pc_static_format@
]])
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/pkgconfig/gaugecore.pc.in @ONLY CONTENT [[@pc_head@
Name: gaugecore
Description: The Vorandel circular gauge control for Qt 6 Widgets: renderer and gaugectl::GaugeWidget
Version: @VORANDEL_GAUGE_LIBRARY_VERSION@
Requires: gaugeformat = @VORANDEL_GAUGE_LIBRARY_VERSION@, Qt6Widgets
Requires.private: zlib
Libs: -L${libdir} -lgaugecore
Cflags: -I${includedir}/VorandelGauge@pc_static_core@
]])
set(pc_files gaugeformat gaugecore)
if(VORANDEL_INSTALL_QUICK)
  # qmlimportdir: the folder to name in QML_IMPORT_PATH, which holds the module's folder.
  cmake_path(GET VORANDEL_QML_MODULE_DIR PARENT_PATH qml_import_dir)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/pkgconfig/gaugequick.pc.in @ONLY CONTENT [[@pc_head@qmlimportdir=${prefix}/@qml_import_dir@

Name: gaugequick
Description: The Vorandel circular gauge control for Qt Quick: gaugectl::GaugeItem, the QML module VorandelGauge
Version: @VORANDEL_GAUGE_LIBRARY_VERSION@
Requires: gaugecore = @VORANDEL_GAUGE_LIBRARY_VERSION@, Qt6Quick
Libs: -L${libdir} -lgaugequick
Cflags: -I${includedir}/VorandelGauge
]])
  list(APPEND pc_files gaugequick)
endif()
foreach(pc IN LISTS pc_files)
  install(CODE "
    cmake_path(SET pc_prefix NORMALIZE \"\${CMAKE_INSTALL_PREFIX}\")
    string(REGEX REPLACE \"(.)/$\" \"\\\\1\" pc_prefix \"\${pc_prefix}\")
    foreach(dir libdir:${CMAKE_INSTALL_LIBDIR} includedir:${CMAKE_INSTALL_INCLUDEDIR})
      string(REGEX MATCH \"^[^:]+\" name \"\${dir}\")
      string(REGEX REPLACE \"^[^:]+:\" \"\" path \"\${dir}\")
      cmake_path(ABSOLUTE_PATH path BASE_DIRECTORY \"\${pc_prefix}\" NORMALIZE OUTPUT_VARIABLE absolute)
      string(REPLACE \"\${pc_prefix}/\" \"\\\${prefix}/\" pc_\${name} \"\${absolute}\")
    endforeach()
    configure_file(\"${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc.in\" \"${PROJECT_BINARY_DIR}/pkgconfig/installed/${pc}.pc\" @ONLY)
    file(INSTALL DESTINATION \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig\" TYPE FILE
         FILES \"${PROJECT_BINARY_DIR}/pkgconfig/installed/${pc}.pc\")
  ")
endforeach()

# ---- The check of all of it ---------------------------------------------------------------------

# Installs into a temporary prefix, validates the desktop entry and the metadata, and builds the
# example program of examples/ against that prefix alone. Not in a sanitizer build: its installed
# libraries are instrumented, and the example, built as a user would build it, is not.
if(NOT VORANDEL_SANITIZE)
  string(JOIN " " icon_sizes ${VORANDEL_ICON_THEME_SIZES})
  add_test(NAME install_tree
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/e2e/about_install.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}
            ${VORANDEL_APP_ID} ${icon_sizes} $<IF:$<BOOL:${VORANDEL_GAUGE_SHARED}>,shared,static>)
  set_tests_properties(install_tree PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77
                       ENVIRONMENT "QMLLINT=${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}/qmllint;XDG_CACHE_HOME=${VORANDEL_TEST_CACHE_HOME}")
endif()
