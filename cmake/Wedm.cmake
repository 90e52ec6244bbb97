# Helpers shared by every folder's CMakeLists.txt.

set(WEDM_CMAKE_DIR ${CMAKE_CURRENT_LIST_DIR})
set(WEDM_TEST_RUNNER ${CMAKE_CURRENT_LIST_DIR}/run_test.sh)
# Seconds a test program may take, with every core busy, before CTest fails it.
set(WEDM_TEST_TIMEOUT 300)
# The leak check's exceptions for tests that show Qt windows.
set(WEDM_QT_LSAN "LSAN_OPTIONS=suppressions=${CMAKE_CURRENT_LIST_DIR}/qt_lsan.supp")

# wedm_add_test_main()
# The main every test program runs (test_main.cpp): started by hand, a test program makes the
# private folders run_test.sh makes and knows the program folder and the leak check's
# exceptions. Called once GoogleTest is found.
function(wedm_add_test_main)
  file(READ ${WEDM_CMAKE_DIR}/qt_lsan.supp rules)
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/wedm_lsan_rules.h
       CONTENT "#pragma once\nconstexpr char kWedmLsanRules[] = R\"rules(@rules@)rules\";\n" @ONLY)
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${WEDM_CMAKE_DIR}/qt_lsan.supp)
  add_library(wedm_test_main STATIC ${WEDM_CMAKE_DIR}/test_main.cpp)
  target_include_directories(wedm_test_main PRIVATE ${CMAKE_BINARY_DIR}/generated
                                                    ${PROJECT_SOURCE_DIR})
  target_compile_definitions(wedm_test_main PRIVATE WEDM_TEST_DEFAULT_BIN_DIR="${WEDM_BIN_DIR}")
  target_link_libraries(wedm_test_main PUBLIC GTest::gtest)
endfunction()

# wedm_test(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable, run by CTest with private home folders so tests never touch
# the user's settings and can run in parallel.
function(wedm_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest wedm_test_main
                                        Threads::Threads)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
                                           INSTALL_RPATH "$ORIGIN/../bin")
  # Each run gets home folders and a shared-memory scope of its own (run_test.sh), so two
  # runs of the tests at once, in this build folder or another, never meet.
  add_test(NAME ${name}
           COMMAND sh ${WEDM_TEST_RUNNER} ${CMAKE_BINARY_DIR}/testhome ${name} $<TARGET_FILE:${name}>)
  # The sanitizers of GCC 12 may take a loaded library's thread-local block for the header an
  # old glibc put there, by where malloc placed it, and the leak check at exit then crashes.
  # Without their watch on __tls_get_addr such blocks are scanned as heap. A test that hangs
  # fails within minutes instead of holding the run for CTest's 25; a folder may give a test
  # another limit after this.
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;WEDM_TEST_BIN_DIR=${WEDM_BIN_DIR};ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0"
    TIMEOUT ${WEDM_TEST_TIMEOUT})
endfunction()

# wedm_hand_run_test(<name> <test targets...>)
# The named test programs started by hand with an empty environment must pass, or stop with one
# line naming the variable they miss (hand_run_test.sh).
function(wedm_hand_run_test name)
  set(programs)
  foreach(target IN LISTS ARGN)
    if(TARGET ${target})
      list(APPEND programs $<TARGET_FILE:${target}>)
    endif()
  endforeach()
  if(programs)
    add_test(NAME ${name} COMMAND sh ${WEDM_CMAKE_DIR}/hand_run_test.sh
                                  ${CMAKE_BINARY_DIR}/testhome/${name} ${programs})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${WEDM_TEST_TIMEOUT})
  endif()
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

