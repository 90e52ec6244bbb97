# Helpers shared by every folder's CMakeLists.txt.

# wedm_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable, run by CTest with its own private home folders so
# tests never touch the user's settings and can run in parallel.
function(wedm_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest GTest::gtest_main
                                        Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                                           INSTALL_RPATH "$ORIGIN/../bin")
  add_test(NAME ${name} COMMAND ${name})
  set(home ${CMAKE_BINARY_DIR}/testhome/${name})
  # The user's shared memory names get a scope of this test in this build folder, so that
  # parallel tests (and test runs of other build folders) never meet in them.
  string(MD5 scope "${home}")
  string(SUBSTRING "${scope}" 0 16 scope)
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;WEDM_TEST_BIN_DIR=${WEDM_BIN_DIR};XDG_CONFIG_HOME=${home}/config;XDG_DATA_HOME=${home}/data;XDG_RUNTIME_DIR=${home}/run;HOME=${home};WEDM_SHM_SCOPE=${scope}"
    FIXTURES_REQUIRED wedm_testhome)
endfunction()

# wedm_bench(<name> SOURCES <files...> LIBS <targets...>)
function(wedm_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    return()
  endif()
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS} benchmark::benchmark Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench
                                           INSTALL_RPATH "$ORIGIN/../bin")
endfunction()

