#!/usr/bin/env bash
# Builds everything and runs every test: the native build (unit tests), the same tests with
# AddressSanitizer and UndefinedBehaviorSanitizer, the Windows i686 build under Wine, the
# release packages (scripts/release.sh) and their checks, the threaded code under
# ThreadSanitizer, and a bounded fuzzing run of every parser of outside bytes (FUZZ_SECONDS in
# all, default 60). Exits non-zero on any failure.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_ROOT:-$root/build}
jobs=${JOBS:-$(nproc)}  # JOBS=4 when the machine is shared
fuzz_seconds=${FUZZ_SECONDS:-60}

bash "$root/scripts/bootstrap.sh"

step() { printf '\n=== %s\n' "$*"; }

step "native build"
cmake -S "$root" -B "$build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build/native" -j "$jobs"
step "native tests"
ctest --test-dir "$build/native" -j "$jobs" --timeout 900 --output-on-failure

step "sanitizer build (address, undefined)"
cmake -S "$root" -B "$build/sanitize" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" \
  -DCMAKE_C_FLAGS="-O1 -fsanitize=address,undefined -fno-sanitize-recover=undefined" >/dev/null
cmake --build "$build/sanitize" -j "$jobs"
step "sanitizer tests"
ctest --test-dir "$build/sanitize" -j "$jobs" --timeout 900 --output-on-failure

step "windows i686 build"
cmake -S "$root" -B "$build/win32" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" >/dev/null
cmake --build "$build/win32" -j "$jobs"
step "windows tests under wine"
bash "$root/scripts/wine-prefix.sh" "$build/win32/wineprefix"
# On a virtual screen of their own: the GUI tests open windows and read their pixels back.
# The Wine session the tests ran in ends with them, failed or not, so nothing of it outlives
# this script.
end_wine_session() { WINEPREFIX="$build/win32/wineprefix" wineserver -k >/dev/null 2>&1 || true; }
trap end_wine_session EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$build/win32" -j "$jobs" --timeout 900 --output-on-failure
end_wine_session

step "release packages: made by scripts/release.sh, then checked as users meet them"
# The .deb with lintian, unpacked, in LV2 hosts; the zip and the installer under Wine in a
# prefix of their own, with the jetAudio stand-in of the Windows build above.
BUILD_ROOT="$build" JOBS="$jobs" bash "$root/scripts/release.sh"
bash "$root/tests/release/check_linux_package.sh" "$build"
bash "$root/tests/release/check_windows_packages.sh" "$build"

step "thread sanitizer: parameters written during processing, the render tool's threads"
# Only what the threads touch is built: the effect's cross-thread test and the render tool
# with its tests. Any report ends the program with a failure.
cmake -S "$root" -B "$build/tsan" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_CXX_FLAGS="-O1 -g -fsanitize=thread" -DCMAKE_C_FLAGS="-O1 -g -fsanitize=thread" >/dev/null
tsan_tests=(effects_thread_tests corvane_render_loop_tests corvane_render_output_tests
  corvane_render_refusal_tests corvane_render_batch_tests)
cmake --build "$build/tsan" -j "$jobs" --target corvane_render "${tsan_tests[@]}"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir "$build/tsan" -j "$jobs" --timeout 900 --output-on-failure \
  -R "^($(IFS='|'; echo "${tsan_tests[*]}"))\$"

step "fuzzing every parser of outside bytes for ${fuzz_seconds}s in all"
BUILD_ROOT="$build" FUZZ_BUILD_JOBS="$jobs" bash "$root/scripts/fuzz.sh" "$fuzz_seconds"

step "all tests passed"
