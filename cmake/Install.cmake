# What `cmake --install` puts under the prefix:
#   - the program (its own rule, in app/), which carries the gauge control linked in and registers it
#     as it loads; a desktop entry, the application icon in the hicolor theme at every size drawn,
#     and AppStream metadata, so that the program shows in the desktop's application menu;
#   - the gauge control's core as a library for other Qt programs: the static libraries gaugecore
#     and gaugeformat, their headers with those of the little-endian reader and writer the format
#     is written on (binfmt, header-only), and the CMake package VorandelGauge
#     (find_package(VorandelGauge) gives VorandelGauge::gaugecore and VorandelGauge::gaugeformat).
#     The panel's own looks (res/looks) are the program's and are not installed.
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

# ---- The gauge control's core as a library -----------------------------------------------------

# In the build the headers are found from the source tree's root, and the generated export headers
# from the build tree's; installed, all from the include directory, under the same gaugectl/... paths.
foreach(target binfmt gaugecore gaugeformat)
  set_property(TARGET ${target} PROPERTY INTERFACE_INCLUDE_DIRECTORIES
               "$<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>;$<BUILD_INTERFACE:${PROJECT_BINARY_DIR}>;$<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>")
endforeach()
install(TARGETS binfmt gaugecore gaugeformat EXPORT VorandelGaugeTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/binfmt/Result.h ${PROJECT_SOURCE_DIR}/binfmt/Reader.h ${PROJECT_SOURCE_DIR}/binfmt/Writer.h
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/binfmt)
foreach(part core format)
  file(GLOB headers CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/gaugectl/${part}/*.h)
  install(FILES ${headers} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/gaugectl/${part})
endforeach()

set(package_dir ${CMAKE_INSTALL_LIBDIR}/cmake/VorandelGauge)
install(EXPORT VorandelGaugeTargets NAMESPACE VorandelGauge:: DESTINATION ${package_dir})
file(CONFIGURE OUTPUT ${PROJECT_BINARY_DIR}/VorandelGaugeConfig.cmake.in @ONLY CONTENT [[
# VorandelGauge: the circular gauge control's core, for Qt 6 Widgets programs.
#   VorandelGauge::gaugeformat  the gauge state stream: parsed structs, reader and writer
#   VorandelGauge::gaugecore    the renderer and gaugectl::GaugeWidget (links gaugeformat and Qt6::Widgets)
@PACKAGE_INIT@
include(CMakeFindDependencyMacro)
find_dependency(Qt6 COMPONENTS Core Gui Widgets)
include("${CMAKE_CURRENT_LIST_DIR}/VorandelGaugeTargets.cmake")
check_required_components(VorandelGauge)
]])
configure_package_config_file(${PROJECT_BINARY_DIR}/VorandelGaugeConfig.cmake.in
  ${PROJECT_BINARY_DIR}/VorandelGaugeConfig.cmake INSTALL_DESTINATION ${package_dir})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/VorandelGaugeConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/VorandelGaugeConfig.cmake ${PROJECT_BINARY_DIR}/VorandelGaugeConfigVersion.cmake
        DESTINATION ${package_dir})

# ---- The check of all of it ---------------------------------------------------------------------

# Installs into a temporary prefix, validates the desktop entry and the metadata, and builds the
# example program of examples/ against that prefix alone. Not in a sanitizer build: its installed
# libraries are instrumented, and the example, built as a user would build it, is not.
if(NOT VORANDEL_SANITIZE)
  string(JOIN " " icon_sizes ${VORANDEL_ICON_THEME_SIZES})
  add_test(NAME install_tree
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/e2e/about_install.sh ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}
            ${VORANDEL_APP_ID} ${icon_sizes})
  set_tests_properties(install_tree PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
endif()
