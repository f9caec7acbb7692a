# The API reference of the gauge libraries, written by Doxygen at build time from the doc comments
# of the public headers (VORANDEL_GAUGE_PUBLIC_HEADERS, cmake/Install.cmake): HTML, and a Qt help
# file where qhelpgenerator is installed (Debian: qt6-documentation-tools). Both are installed under
# share/doc/VorandelGauge/. A public symbol without a doc comment fails the build.
option(VORANDEL_API_DOCS "Write the gauge libraries' API reference with Doxygen (needs doxygen)" ON)
if(NOT VORANDEL_API_DOCS)
  return()
endif()
find_package(Doxygen QUIET)
if(NOT DOXYGEN_FOUND)
  message(STATUS "Doxygen not found: the API reference is not written (Debian: doxygen)")
  return()
endif()

# Public headers whose undocumented symbols do not fail the build yet, while their API is being
# reworked; they are still in the reference. Empty this list as each is documented.
set(VORANDEL_API_DOCS_UNCHECKED)

set(api_docs_dir ${PROJECT_BINARY_DIR}/doc/api)
set(api_docs_headers "")
foreach(header IN LISTS VORANDEL_GAUGE_PUBLIC_HEADERS)
  list(APPEND api_docs_headers ${PROJECT_SOURCE_DIR}/${header})
endforeach()
foreach(header IN LISTS VORANDEL_GAUGE_GENERATED_HEADERS)
  # The export headers are CMake's own; the version header is ours.
  if(NOT header MATCHES "Export\\.h$")
    list(APPEND api_docs_headers ${PROJECT_BINARY_DIR}/${header})
  endif()
endforeach()
list(JOIN api_docs_headers " " api_docs_input)
string(APPEND api_docs_input " ${PROJECT_SOURCE_DIR}/docs/api/mainpage.md")

find_program(QHELPGENERATOR qhelpgenerator HINTS "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_LIBEXECS}" NO_DEFAULT_PATH)
if(QHELPGENERATOR)
  set(api_docs_qch YES)
else()
  set(api_docs_qch NO)
  set(QHELPGENERATOR "")
  message(STATUS "qhelpgenerator not found: the API reference is written without a Qt help file (Debian: qt6-documentation-tools)")
endif()
string(REPLACE "." "" VORANDEL_GAUGE_LIBRARY_VERSION_NODOTS ${VORANDEL_GAUGE_LIBRARY_VERSION})
configure_file(${PROJECT_SOURCE_DIR}/docs/api/Doxyfile.in ${api_docs_dir}/Doxyfile @ONLY)

# The stamp is written only when the warnings pass, so that a failed check is run again by the next
# build rather than taken as done.
set(api_docs_outputs ${api_docs_dir}/html/index.html)
if(api_docs_qch)
  list(APPEND api_docs_outputs ${api_docs_dir}/VorandelGauge.qch)
endif()
set(api_docs_stamp ${api_docs_dir}/checked.stamp)
add_custom_command(OUTPUT ${api_docs_stamp} BYPRODUCTS ${api_docs_outputs}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${api_docs_dir}/html ${api_docs_dir}/VorandelGauge.qch ${api_docs_stamp}
  COMMAND Doxygen::doxygen ${api_docs_dir}/Doxyfile
  COMMAND ${CMAKE_COMMAND} -DLOG=${api_docs_dir}/warnings.log "-DUNCHECKED=${VORANDEL_API_DOCS_UNCHECKED}"
          -DSTAMP=${api_docs_stamp} -P ${PROJECT_SOURCE_DIR}/cmake/ApiDocsWarnings.cmake
  DEPENDS ${api_docs_headers} ${PROJECT_SOURCE_DIR}/docs/api/mainpage.md ${api_docs_dir}/Doxyfile
          ${PROJECT_SOURCE_DIR}/cmake/ApiDocsWarnings.cmake
  COMMENT "Writing the API reference with Doxygen"
  VERBATIM)
add_custom_target(api_docs ALL DEPENDS ${api_docs_stamp})

# Doxygen's files for its own incremental runs and the help project qhelpgenerator read stay behind.
install(DIRECTORY ${api_docs_dir}/html DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/VorandelGauge
        PATTERN "*.md5" EXCLUDE PATTERN "*.map" EXCLUDE PATTERN "index.qhp" EXCLUDE)
if(api_docs_qch)
  install(FILES ${api_docs_dir}/VorandelGauge.qch DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/VorandelGauge)
endif()
