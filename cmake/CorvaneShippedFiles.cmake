# corvane_shipped_windows_file(<target> DESCRIPTION <text>)
#
# Makes a DLL or program of the Windows build a file that ships (corvane_headphones.dll,
# veduvuvu.exe), so that what the tests run is exactly what a user gets:
#  - a VERSIONINFO resource from corvane_version.h (resources/version_info.rc.in);
#  - Windows XP SP3 as its minimum (PE OS and subsystem version 5.1), GUI subsystem, and our
#    own import slot for GetTickCount64 (host/tick_count_import.cpp), which XP lacks;
#  - stripped after the link: its debug information goes to
#    ${CORVANE_DEBUG_FILES_DIR}/<file>.debug, which the stripped file names in its
#    .gnu_debuglink section (gdb and winedbg find it there with `symbol-file`).
# Reproducibility (no paths, no timestamps) is set up for the whole Windows build in
# cmake/CorvaneWindowsBuild.cmake.
include_guard(GLOBAL)

# The time written into the PE header of a shipped file: the release script's
# SOURCE_DATE_EPOCH (the commit's date), else 0, as the linker writes it
# (--no-insert-timestamp). Read at every configure; an empty or malformed value counts as
# none, since objcopy would then write the current time.
if("$ENV{SOURCE_DATE_EPOCH}" MATCHES "^[0-9]+$")
  set(CORVANE_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
else()
  set(CORVANE_SOURCE_DATE_EPOCH 0)
endif()

set(CORVANE_DEBUG_FILES_DIR ${CMAKE_BINARY_DIR}/debug CACHE INTERNAL
    "Where the debug information of the shipped Windows files goes")

function(corvane_shipped_windows_file target)
  cmake_parse_arguments(ARG "" "DESCRIPTION" "" ${ARGN})
  if(NOT ARG_DESCRIPTION)
    message(FATAL_ERROR "corvane_shipped_windows_file(${target}) needs a DESCRIPTION")
  endif()
  get_target_property(type ${target} TYPE)
  get_target_property(base_name ${target} OUTPUT_NAME)
  if(NOT base_name)
    set(base_name ${target})
  endif()
  if(type STREQUAL "SHARED_LIBRARY")
    set(CORVANE_FILE_NAME ${base_name}.dll)
    set(CORVANE_FILE_TYPE VFT_DLL)
  else()
    set(CORVANE_FILE_NAME ${base_name}.exe)
    set(CORVANE_FILE_TYPE VFT_APP)
  endif()
  set(CORVANE_FILE_DESCRIPTION "${ARG_DESCRIPTION}")
  set(CORVANE_INTERNAL_NAME ${base_name})
  set(rc ${CMAKE_CURRENT_BINARY_DIR}/${target}_version_info.rc)
  configure_file(${PROJECT_SOURCE_DIR}/resources/version_info.rc.in ${rc} @ONLY)
  set_source_files_properties(${rc} TARGET_DIRECTORY ${target} PROPERTIES
    OBJECT_DEPENDS ${CORVANE_VERSION_HEADER})
  # The object library corvane_xp_imports (host/CMakeLists.txt) is linked as objects, never
  # from an archive: see host/tick_count_import.cpp.
  target_sources(${target} PRIVATE ${rc} $<TARGET_OBJECTS:corvane_xp_imports>)
  target_link_libraries(${target} PRIVATE corvane_version)

  target_link_options(${target} PRIVATE
    "LINKER:--subsystem,windows"
    "LINKER:--major-os-version=5,--minor-os-version=1"
    "LINKER:--major-subsystem-version=5,--minor-subsystem-version=1")

  set(debug_file ${CORVANE_DEBUG_FILES_DIR}/${CORVANE_FILE_NAME}.debug)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CORVANE_DEBUG_FILES_DIR}
    # objcopy writes each PE header anew, with the time SOURCE_DATE_EPOCH gives.
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${CORVANE_SOURCE_DATE_EPOCH}
            ${CMAKE_OBJCOPY} --only-keep-debug $<TARGET_FILE:${target}> ${debug_file}
    COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${CORVANE_SOURCE_DATE_EPOCH}
            ${CMAKE_OBJCOPY} --strip-all --add-gnu-debuglink=${debug_file}
            $<TARGET_FILE:${target}>
    COMMENT "Stripping ${CORVANE_FILE_NAME}; its debug information goes to ${debug_file}"
    VERBATIM)
endfunction()
