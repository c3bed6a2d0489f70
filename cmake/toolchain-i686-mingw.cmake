# Cross build for 32-bit Windows with the mingw-w64 "-posix" compilers (Debian packages
# g++-mingw-w64-i686-posix, binutils-mingw-w64-i686).
#
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-mingw.cmake
#
# Everything is linked fully static, so the DLL and the test programs import only Windows
# system DLLs. ctest runs the test programs under Wine (scripts/wine-run.sh) in a private
# prefix under the build folder, never in the user's own ~/.wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(_corvane_triple i686-w64-mingw32)
set(CMAKE_C_COMPILER ${_corvane_triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${_corvane_triple}-g++-posix)
set(CMAKE_RC_COMPILER ${_corvane_triple}-windres)
set(CMAKE_OBJDUMP ${_corvane_triple}-objdump CACHE FILEPATH "objdump for PE files")

set(CMAKE_FIND_ROOT_PATH /usr/${_corvane_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# SSE2 arithmetic gives the same float results as the native x86-64 build. Hosts built by other
# compilers call in on 4-byte-aligned stacks, so every function realigns its own stack when it
# needs 16-byte alignment.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -mstackrealign")

# No runtime DLLs of the compiler (libgcc, libstdc++, libwinpthread) may be needed at run time;
# ASLR and DEP are switched on for every image.
set(_corvane_link "-static -static-libgcc -static-libstdc++ -Wl,--dynamicbase -Wl,--nxcompat")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${_corvane_link}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${_corvane_link}")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "${_corvane_link}")

# Test programs run under Wine. The prefix lives in the build folder; wine-run.sh creates it on
# first use.
set(CORVANE_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH
    "Private Wine prefix in which ctest runs the Windows test programs")
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh;--prefix;${CORVANE_WINEPREFIX}")

# The DLL and every test program land in one folder, so a test finds the DLL next to itself
# (the first place LoadLibrary looks). Not inside CMake's own compiler checks, whose output
# must stay where CMake expects it.
get_property(_corvane_in_try_compile GLOBAL PROPERTY IN_TRY_COMPILE)
if(NOT _corvane_in_try_compile)
  set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
endif()
