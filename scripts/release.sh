#!/usr/bin/env bash
# Usage: bash scripts/release.sh
#
# Makes the release of the checked-out commit into build/release/ (BUILD_ROOT=... for another
# build root):
#   corvane-headphones-X.Y.Z-win32.zip        the DLL, veduvuvu.exe, README.txt, LICENSE.txt
#   corvane-headphones-X.Y.Z-win32-setup.exe  the NSIS installer of the same files
#   corvane-headphones_X.Y.Z_amd64.deb        render tool, man page, LV2 bundle, PipeWire
#                                             configuration, README, copyright
#   SHA256SUMS
# X.Y.Z is the version in the top-level CMakeLists.txt. Everything is built in Release in
# folders of its own (build/release-native, build/release-win32), with SOURCE_DATE_EPOCH set
# to the commit's date: the same commit gives the same packages, byte for byte.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_ROOT:-$root/build}
jobs=${JOBS:-$(nproc)}
native=$build/release-native
win32=$build/release-win32
out=$build/release

bash "$root/scripts/bootstrap.sh"

if commit_date=$(git -C "$root" log -1 --format=%ct 2>/dev/null) && [ -n "$commit_date" ]; then
  export SOURCE_DATE_EPOCH=$commit_date
  if [ -n "$(git -C "$root" status --porcelain --untracked-files=no)" ]; then
    echo "release: warning: the work tree has uncommitted changes; the packages hold them" >&2
  fi
elif [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  echo "release: not a git checkout; set SOURCE_DATE_EPOCH to the release's date" >&2
  exit 1
fi

step() { printf '\n=== release: %s\n' "$*"; }

# cpack itself builds nothing (CMAKE_SKIP_INSTALL_ALL_DEPENDENCY): only what ships is built.
step "native Release build"
cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$native" -j "$jobs" --target corvane_package_files

step "windows i686 Release build and installer"
cmake -S "$root" -B "$win32" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" \
  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$win32" -j "$jobs" --target corvane_package_files corvane_installer

step "packages"
rm -rf "$out" "$native/cpack" "$win32/cpack"
mkdir -p "$out"
(cd "$native" && cpack -G DEB -B "$native/cpack" >/dev/null)
(cd "$win32" && cpack -G ZIP -B "$win32/cpack" >/dev/null)
cp "$native"/cpack/*.deb "$win32"/cpack/*.zip "$win32"/*-win32-setup.exe "$out/"
(cd "$out" && sha256sum -- *.zip *.exe *.deb >SHA256SUMS)

step "made in $out"
(cd "$out" && ls -l -- *.zip *.exe *.deb SHA256SUMS | awk '{printf "%10d  %s\n", $5, $9}')
