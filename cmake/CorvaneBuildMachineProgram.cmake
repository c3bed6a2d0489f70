# corvane_build_machine_program(<name> SOURCES <files...> [DEPENDS <files...>])
#
# The Windows build cross-compiles everything else; a program the build itself runs (one that
# draws a resource, for instance) is compiled with the build machine's own C++ compiler into
# <current build folder>/generated/<name>. Sets <name>_PROGRAM in the caller to its path, for
# the add_custom_command that runs it. DEPENDS: headers and other files it is made from.
include_guard(GLOBAL)

find_program(CORVANE_HOST_CXX NAMES g++ c++ REQUIRED
             DOC "C++ compiler of the build machine, for programs the build runs")

function(corvane_build_machine_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPENDS" ${ARGN})
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/generated)
  add_custom_command(
    OUTPUT ${gen}/${name}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${gen}
    COMMAND ${CORVANE_HOST_CXX} -std=c++20 -O2 -Wall -Wextra -I${PROJECT_SOURCE_DIR}
            ${ARG_SOURCES} -o ${gen}/${name}
    DEPENDS ${ARG_SOURCES} ${ARG_DEPENDS}
    COMMENT "Building ${name} for the build machine"
    VERBATIM)
  set(${name}_PROGRAM ${gen}/${name} PARENT_SCOPE)
endfunction()
