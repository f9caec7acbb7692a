include(GoogleTest)
find_package(GTest REQUIRED)

# The cache home of the tests that run the program, so that none writes into the user's own cache
# (the gauge images kept on disk among it); the Qt tests' main makes one of its own.
set(VORANDEL_TEST_CACHE_HOME ${PROJECT_BINARY_DIR}/test-cache-home)

# vorandel_gtest(NAME name SOURCES ... LIBS ... [QT]): one GoogleTest executable registered with CTest.
# QT runs it on Qt's offscreen platform, with a main that makes the QApplication and installs the
# layer's message pump.
function(vorandel_gtest)
  cmake_parse_arguments(T "QT" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  if(T_QT)
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} vorandel_qt_test_main GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  endif()
  vorandel_warnings(${T_NAME})
  set(env "")
  if(T_QT)
    list(APPEND env "QT_QPA_PLATFORM=offscreen")
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_MODE PRE_TEST PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300)
endfunction()
