# corvane_draw_at_build(<target> PROGRAM <name> SOURCES <files...> [DEPENDS <files...>]
#                       OUTPUT <file> COMMENT <text>)
#
# The Windows build cross-compiles everything else; a program that draws a resource during
# the build (the panel's bitmap, the tray manager's icon) is compiled with the build machine's
# own C++ compiler into <current build folder>/generated/<name>, then run as
# `<name> <file>` to write OUTPUT. The custom target <target> stands for the drawn file: add it
# as a dependency of what takes the file in. DEPENDS: the headers the program is made from.
include_guard(GLOBAL)

find_program(CORVANE_HOST_CXX NAMES g++ c++ REQUIRED
             DOC "C++ compiler of the build machine, for programs the build runs")

function(corvane_draw_at_build target)
  cmake_parse_arguments(ARG "" "PROGRAM;OUTPUT;COMMENT" "SOURCES;DEPENDS" ${ARGN})
  set(program ${CMAKE_CURRENT_BINARY_DIR}/generated/${ARG_PROGRAM})
  get_filename_component(output_dir ${ARG_OUTPUT} DIRECTORY)
  add_custom_command(
    OUTPUT ${program}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
    COMMAND ${CORVANE_HOST_CXX} -std=c++20 -O2 -Wall -Wextra -I${PROJECT_SOURCE_DIR}
            ${ARG_SOURCES} -o ${program}
    DEPENDS ${ARG_SOURCES} ${ARG_DEPENDS}
    COMMENT "Building ${ARG_PROGRAM} for the build machine"
    VERBATIM)
  add_custom_command(
    OUTPUT ${ARG_OUTPUT}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${output_dir}
    COMMAND ${program} ${ARG_OUTPUT}
    DEPENDS ${program}
    COMMENT "${ARG_COMMENT}"
    VERBATIM)
  add_custom_target(${target} DEPENDS ${ARG_OUTPUT})
endfunction()
