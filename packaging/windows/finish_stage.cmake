# Run by cmake --install (and by cpack) after the Windows files are staged. A file the build
# left unstripped is stripped here; one it stripped already (its debug information kept apart
# with a link to it) is left as it is, so the staged file is the tested one. With
# SOURCE_DATE_EPOCH set (scripts/release.sh), every staged file gets that date, so the zip and
# the installer record the same dates from any build of one commit.
#
# In: CORVANE_STAGED_FILES (names in the install prefix), CORVANE_NM, CORVANE_STRIP.
set(prefix "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
foreach(name IN LISTS CORVANE_STAGED_FILES)
  set(file "${prefix}/${name}")
  if(name MATCHES "\\.(dll|exe)$")
    execute_process(COMMAND "${CORVANE_NM}" "${file}" OUTPUT_VARIABLE symbols
                    ERROR_QUIET RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${CORVANE_NM} cannot read ${file}")
    endif()
    if(NOT symbols STREQUAL "")
      message(STATUS "Stripping: ${file}")
      execute_process(COMMAND "${CORVANE_STRIP}" "${file}" RESULT_VARIABLE status)
      if(NOT status EQUAL 0)
        message(FATAL_ERROR "${CORVANE_STRIP} failed on ${file}")
      endif()
    endif()
  endif()
  if(DEFINED ENV{SOURCE_DATE_EPOCH})
    execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" "${file}"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "cannot set the date of ${file}")
    endif()
  endif()
endforeach()
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  execute_process(COMMAND touch -h -d "@$ENV{SOURCE_DATE_EPOCH}" "${prefix}")
endif()
