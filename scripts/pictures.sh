#!/usr/bin/env bash
# Usage: pictures.sh
#
# Draws the README's pictures again and writes them into docs/: run it after changing how
# something looks, look at the pictures, and commit them. The test run only draws them into
# the build folder and fails when one in docs/ no longer matches (tests/pictures).
#
# Builds what the pictures need in the Windows build (BUILD_ROOT, default build/), draws them
# on a virtual screen in that build's private Wine prefix, then copies each into docs/. Which
# pictures there are, and which program draws each, is the table at the end of
# tests/pictures/CMakeLists.txt: one line per picture.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_ROOT:-$root/build}
case $build in /*) ;; *) build=$PWD/$build ;; esac
jobs=${JOBS:-$(nproc)}
usage() { sed -n '2,11s/^# \{0,1\}//p' "${BASH_SOURCE[0]}"; }
case "${1:-}" in
  "") ;;
  -h | --help) usage; exit 0 ;;
  *) usage >&2; exit 2 ;;
esac

bash "$root/scripts/bootstrap.sh"
# The same configuration and screen as the test run (scripts/test.sh), so that the pictures
# are the ones its check compares with.
cmake -S "$root" -B "$build/win32" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" >/dev/null
cmake --build "$build/win32" -j "$jobs" --target corvane_docs_pictures
# Where the drawing tests write (CORVANE_DRAWN_PICTURES in tests/pictures/CMakeLists.txt).
drawn=$build/win32/pictures
rm -rf "$drawn"
mkdir -p "$drawn"
bash "$root/scripts/wine-prefix.sh" "$build/win32/wineprefix"
end_wine_session() { WINEPREFIX="$build/win32/wineprefix" wineserver -k >/dev/null 2>&1 || true; }
trap end_wine_session EXIT
xvfb-run -a -s "-screen 0 1280x1024x24" \
  ctest --test-dir "$build/win32" -L '^picture_draw$' --timeout 300 --output-on-failure

shopt -s nullglob
pictures=("$drawn"/*.png)
if [ ${#pictures[@]} -eq 0 ]; then
  echo "pictures: nothing was drawn into $drawn" >&2
  exit 1
fi
for picture in "${pictures[@]}"; do
  cp "$picture" "$root/docs/$(basename "$picture")"
  echo "pictures: docs/$(basename "$picture")"
done
