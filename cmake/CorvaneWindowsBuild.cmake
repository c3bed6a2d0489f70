# How this project builds for 32-bit Windows, whichever mingw-w64 toolchain file names the
# compilers. Included by the top-level CMakeLists.txt when WIN32, before any target exists.
include_guard(GLOBAL)

# The DLL carries dialog templates and a bitmap compiled by the resource compiler (windres).
enable_language(RC)

# SSE2 arithmetic gives the same float results as the native x86-64 build. Hosts built by other
# compilers call in on 4-byte-aligned stacks, so every function realigns its own stack when it
# needs 16-byte alignment.
add_compile_options("$<$<COMPILE_LANGUAGE:C,CXX>:-msse2;-mfpmath=sse;-mstackrealign>")

# No runtime DLLs of the compiler (libgcc, libstdc++, libwinpthread) may be needed at run time;
# ASLR and DEP are switched on for every image.
add_link_options(-static -static-libgcc -static-libstdc++ "LINKER:--dynamicbase,--nxcompat")

# Two builds of one commit give the same bytes, wherever the tree and the build folder lie:
# paths in debug information and __FILE__ are written relative to them (the build folder's
# map comes last, so it wins where the build folder lies inside the tree), and the linker
# writes no time into the PE and export headers.
add_compile_options(
  "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${PROJECT_SOURCE_DIR}=.>"
  "$<$<COMPILE_LANGUAGE:C,CXX>:-ffile-prefix-map=${CMAKE_BINARY_DIR}=build>")
add_link_options("LINKER:--no-insert-timestamp")

# The DLL and the tray manager ship: version resource, Windows XP, stripped.
include(CorvaneShippedFiles)

# Test programs run under Wine, in a prefix inside the build folder (never the user's own
# ~/.wine); wine-run.sh creates it on first use.
set(CORVANE_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix" CACHE PATH
    "Private Wine prefix in which ctest runs the Windows test programs")
set(CMAKE_CROSSCOMPILING_EMULATOR
    "${PROJECT_SOURCE_DIR}/scripts/wine-run.sh;--prefix;${CORVANE_WINEPREFIX}")

# The DLL and every program land in one folder, so a test finds the DLL next to itself (the
# first place LoadLibrary looks).
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
