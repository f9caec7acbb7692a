# The gauge libraries that other programs link (gaugeformat, gaugecore): shared by default, the
# Debian way, or static with VORANDEL_GAUGE_SHARED off.
include(GNUInstallDirs)
include(GenerateExportHeader)

if(VORANDEL_GAUGE_SHARED)
  set(VORANDEL_GAUGE_LIBRARY_TYPE SHARED)
else()
  set(VORANDEL_GAUGE_LIBRARY_TYPE STATIC)
endif()

# Installed programs find the gauge libraries under their own prefix, wherever it is installed or
# moved to; no run path is written where the libraries land in a directory the loader searches anyway.
list(FIND CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES "${CMAKE_INSTALL_FULL_LIBDIR}" libdir_is_system)
if(libdir_is_system EQUAL -1)
  set(VORANDEL_INSTALL_RPATH ON)
  set(CMAKE_INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
else()
  set(VORANDEL_INSTALL_RPATH OFF)
endif()

# vorandel_gauge_library(target header): makes target one of the installed gauge libraries. Its
# version is VORANDEL_GAUGE_LIBRARY_VERSION, its SONAME the major
# version (libgaugecore.so.2 -> libgaugecore.so.2.0.0);
# every symbol is hidden but those its public API marks with the export macro (GAUGECORE_EXPORT for
# gaugecore), which the header generated at `header` (a path under the include root, in the build tree
# and installed) defines. Linked statically, the macro is empty; the code is position-independent
# either way, so that a static build can still go into a plugin.
function(vorandel_gauge_library target header)
  set_target_properties(${target} PROPERTIES
    VERSION ${VORANDEL_GAUGE_LIBRARY_VERSION}
    SOVERSION ${VORANDEL_GAUGE_LIBRARY_MAJOR}
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON
    POSITION_INDEPENDENT_CODE ON)
  if(VORANDEL_INSTALL_RPATH)
    # Beside each other in the library directory.
    set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
  generate_export_header(${target} EXPORT_FILE_NAME ${PROJECT_BINARY_DIR}/${header})
  target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${PROJECT_BINARY_DIR}>)
  if(NOT VORANDEL_GAUGE_SHARED)
    string(TOUPPER ${target} upper)
    target_compile_definitions(${target} PUBLIC ${upper}_STATIC_DEFINE)
  endif()
endfunction()
