# Run by cmake --install (and by cpack) after the Windows files are staged. A file the build
# left unstripped is stripped here; one it stripped already (its debug information kept apart
# with a link to it) is left as it is, so the staged file is the tested one. With
# SOURCE_DATE_EPOCH set (scripts/release.sh), every staged file gets that date, so the zip and
# the installer record the same dates from any build of one commit.
#
# In: CORVANE_STAGED_FILES (names in the install prefix), CORVANE_NM, CORVANE_STRIP.

# Runs the command after `what`; stops the install when it fails. Its output is in `output`.
function(run_or_stop what)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out ERROR_QUIET RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot ${what}: ${ARGN}")
  endif()
  set(output "${out}" PARENT_SCOPE)
endfunction()

set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
foreach(name IN LISTS CORVANE_STAGED_FILES)
  set(file "${prefix}/${name}")
  if(name MATCHES "\\.(dll|exe)$")
    run_or_stop("list the symbols of ${file}" "${CORVANE_NM}" "${file}")
    if(NOT output STREQUAL "")
      message(STATUS "Stripping: ${file}")
      run_or_stop("strip ${file}" "${CORVANE_STRIP}" "${file}")
    endif()
  endif()
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    run_or_stop("set the date of ${file}" touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" "${file}")
  endif()
endforeach()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  run_or_stop("set the date of ${prefix}" touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" "${prefix}")
endif()
