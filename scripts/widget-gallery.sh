#!/usr/bin/env bash
# Usage: widget-gallery.sh [output.png]        (default: docs/widgets.png)
#
# Builds the Windows widget_gallery tool and runs it under Wine on a virtual screen: every
# widget kind in each of its states on one sheet, written as a PNG. The README shows
# docs/widgets.png; run this after changing how a widget looks and commit the new sheet.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_ROOT:-$root/build}
case $build in /*) ;; *) build=$PWD/$build ;; esac
output=${1:-$root/docs/widgets.png}
case $output in /*) ;; *) output=$PWD/$output ;; esac
jobs=${JOBS:-$(nproc)}

bash "$root/scripts/bootstrap.sh"
cmake -S "$root" -B "$build/win32" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" >/dev/null
cmake --build "$build/win32" -j "$jobs" --target widget_gallery
mkdir -p "$(dirname "$output")"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash "$root/scripts/wine-run.sh" --prefix "$build/win32/wineprefix" \
  "$build/win32/bin/widget_gallery.exe" "$output"
