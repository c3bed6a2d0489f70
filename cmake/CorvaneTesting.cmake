# corvane_add_gtest(<name> SOURCES <files...> LIBS <targets...>)
# One GoogleTest executable registered as one ctest test. In the Windows build ctest runs it
# through CMAKE_CROSSCOMPILING_EMULATOR (Wine in a private prefix).
include_guard(GLOBAL)
enable_testing()

if(WIN32)
  # GoogleTest for mingw is built from Debian's googletest sources.
  if(NOT TARGET gtest_main)
    set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL)
  endif()
  set(CORVANE_GTEST_MAIN gtest_main)
else()
  find_package(GTest REQUIRED)
  set(CORVANE_GTEST_MAIN GTest::gtest_main)
endif()

function(corvane_add_gtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} ${CORVANE_GTEST_MAIN})
  add_test(NAME ${name} COMMAND ${name})
  if(ARG_TIMEOUT)
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ARG_TIMEOUT})
  endif()
endfunction()

# corvane_add_gui_test(<name> SOURCES <files...> LIBS <targets...>)
# A Windows test that opens windows and reads their pixels (tests/support/gui). It runs on the
# X display the test run provides (xvfb-run -a, scripts/test.sh), one GUI test program at a
# time, so no other test's window lies over its own.
function(corvane_add_gui_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
  set(timeout)
  if(ARG_TIMEOUT)
    set(timeout TIMEOUT ${ARG_TIMEOUT})
  endif()
  corvane_add_gtest(${name} SOURCES ${ARG_SOURCES} LIBS ${ARG_LIBS} corvane_gui_test_support
                    ${timeout})
  set_tests_properties(${name} PROPERTIES RESOURCE_LOCK corvane_screen LABELS gui)
endfunction()
