# What `cmake --install` puts under the prefix:
#   - the program (its own rule, in app/), which carries the gauge control linked in and registers it
#     as it loads; a desktop entry, the application icon in the hicolor theme at every size drawn,
#     and AppStream metadata, so that the program shows in the desktop's application menu, and its
#     manual page;
#   - the gauge-stream tool, with its manual page;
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

# ---- The gauge control's core as a library -----------------------------------------------------

# In the build the headers are found from the source tree's root, and the generated export headers
# from the build tree's; installed, all from the include directory, under the same gaugectl/... paths.
# The Qt Quick item is installed from a shared build, where its QML module is a plugin beside its
# qmldir that loads the library; a static module is linked into the program that imports it.
set(library_targets binfmt gaugecore gaugeformat)
if(TARGET gaugequick AND VORANDEL_GAUGE_SHARED)
  set(VORANDEL_INSTALL_QUICK ON)
  list(APPEND library_targets gaugequick)
else()
  set(VORANDEL_INSTALL_QUICK OFF)
endif()
foreach(target IN LISTS library_targets)
  set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES
               "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>;$<BUILD_INTERFACE:${PROJECT_BINARY_DIR}>;$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
endforeach()
install(TARGETS ${library_targets} EXPORT VorandelGaugeTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/binfmt/Result.h ${PROJECT_SOURCE_DIR}/binfmt/Reader.h ${PROJECT_SOURCE_DIR}/binfmt/Writer.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/binfmt)
# The headers of the libraries' own internals, whose symbols are not exported, stay behind.
set(internal_headers GaugeAccessible.h GaugeFace.h JsonCodec.h PaintHelpers.h RendererStrokes.h)
foreach(part core format)
  file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/gaugectl/${part}/*.h)
  foreach(internal IN LISTS internal_headers)
    list(REMOVE_ITEM headers ${PROJECT_SOURCE_DIR}/gaugectl/${part}/${internal})
  endforeach()
  install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/gaugectl/${part})
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/gaugectl/core/GaugeCoreExport.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/gaugectl/core)
install(FILES ${PROJECT_BINARY_DIR}/gaugectl/format/GaugeFormatExport.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/gaugectl/format)

# The QML module: where Debian's Qt looks for QML imports when the prefix is /usr; under another
# prefix, the QML engine finds it with QML_IMPORT_PATH=<prefix>/<libdir>/qt6/qml. Its plugin finds the
# gauge libraries in the library directory by its run path.
set(VORANDEL_QML_MODULE_DIR ${CMAKE_INSTALL_LIBDIR}/qt6/qml/VorandelGauge CACHE STRING
    "Where the gauge's QML module VorandelGauge is installed, under the prefix")
if(VORANDEL_INSTALL_QUICK)
  install(FILES ${PROJECT_SOURCE_DIR}/gaugectl/quick/GaugeItem.h ${PROJECT_BINARY_DIR}/gaugectl/quick/GaugeQuickExport.h
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/gaugectl/quick)
  if(VORANDEL_INSTALL_RPATH)
    file(RELATIVE_PATH to_libdir /root/${VORANDEL_QML_MODULE_DIR} /root/${CMAKE_INSTALL_LIBDIR})
    set_target_properties(gaugequickplugin PROPERTIES INSTALL_RPATH "$ORIGIN/${to_libdir}")
  endif()
  install(TARGETS gaugequickplugin LIBRARY DESTINATION ${VORANDEL_QML_MODULE_DIR})
  install(FILES ${PROJECT_BINARY_DIR}/qml/VorandelGauge/qmldir ${PROJECT_BINARY_DIR}/qml/VorandelGauge/gaugequick.qmltypes
          DESTINATION ${VORANDEL_QML_MODULE_DIR})
endif()

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/VorandelGauge)
set(quick_dependency "")
if(VORANDEL_INSTALL_QUICK)
  set(quick_dependency "find_dependency(Qt6 COMPONENTS Qml Quick)")
endif()
install(EXPORT VorandelGaugeTargets NAMESPACE VorandelGauge:: DESTINATION ${package_dir})
# @PACKAGE_INIT@ (which defines check_required_components) passes through to
# configure_package_config_file.
set(PACKAGE_INIT "@PACKAGE_INIT@")
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/VorandelGaugeConfig.cmake.in @ONLY CONTENT [[
# VorandelGauge: the circular gauge control's core, for Qt 6 Widgets programs.
#   VorandelGauge::gaugeformat  the gauge state stream: parsed structs, reader and writer
#   VorandelGauge::gaugecore    the renderer, gaugectl::GaugeImageCache and gaugectl::GaugeWidget
#                               (links gaugeformat and Qt6::Widgets)
#   VorandelGauge::gaugequick   gaugectl::GaugeItem, the library behind the QML module VorandelGauge
#                               (links gaugecore and Qt6::Quick), where the package has it
@PACKAGE_INIT@
include(CMakeFindDependencyMacro)
find_dependency(Qt6 COMPONENTS Core Gui Widgets)
find_dependency(ZLIB)
@quick_dependency@
include("${CMAKE_CURRENT_LIST_DIR}/VorandelGaugeTargets.cmake")
check_required_components(VorandelGauge)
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

# pkg-config files for builds without CMake. Their prefix is found from where they lie, as the
# CMake package finds its own, so that the installed tree can move; the headers need C++20 and Qt's
# -fPIC.
file(RELATIVE_PATH pc_prefix /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
string(REGEX REPLACE "/$" "" pc_prefix "${pc_prefix}")
set(pc_head "prefix=\${pcfiledir}/${pc_prefix}
libdir=\${prefix}/${CMAKE_INSTALL_LIBDIR}
includedir=\${prefix}/${CMAKE_INSTALL_INCLUDEDIR}
")
set(pc_static_format "")
set(pc_static_core "")
if(NOT VORANDEL_GAUGE_SHARED)
  set(pc_static_format " -DGAUGEFORMAT_STATIC_DEFINE")
  set(pc_static_core " -DGAUGECORE_STATIC_DEFINE")
endif()
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/pkgconfig/gaugeformat.pc @ONLY CONTENT [[@pc_head@
Name: gaugeformat
Description: The gauge state stream of the Vorandel gauge control: parsed structs, reader and writer
Version: @VORANDEL_GAUGE_LIBRARY_VERSION@
Libs: -L${libdir} -lgaugeformat
Cflags: -I${includedir}@pc_static_format@
]])
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/pkgconfig/gaugecore.pc @ONLY CONTENT [[@pc_head@
Name: gaugecore
Description: The Vorandel circular gauge control for Qt 6 Widgets: renderer and gaugectl::GaugeWidget
Version: @VORANDEL_GAUGE_LIBRARY_VERSION@
Requires: gaugeformat = @VORANDEL_GAUGE_LIBRARY_VERSION@, Qt6Widgets
Requires.private: zlib
Libs: -L${libdir} -lgaugecore
Cflags: -I${includedir}@pc_static_core@
]])
install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/gaugeformat.pc ${PROJECT_BINARY_DIR}/pkgconfig/gaugecore.pc
        DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
if(VORANDEL_INSTALL_QUICK)
  # qmlimportdir: the folder to name in QML_IMPORT_PATH, which holds the module's folder.
  cmake_path(GET VORANDEL_QML_MODULE_DIR PARENT_PATH qml_import_dir)
  file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/pkgconfig/gaugequick.pc @ONLY CONTENT [[@pc_head@qmlimportdir=${prefix}/@qml_import_dir@

Name: gaugequick
Description: The Vorandel circular gauge control for Qt Quick: gaugectl::GaugeItem, the QML module VorandelGauge
Version: @VORANDEL_GAUGE_LIBRARY_VERSION@
Requires: gaugecore = @VORANDEL_GAUGE_LIBRARY_VERSION@, Qt6Quick
Libs: -L${libdir} -lgaugequick
Cflags: -I${includedir}
]])
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/gaugequick.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endif()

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
