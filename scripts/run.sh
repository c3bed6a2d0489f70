#!/usr/bin/env bash
# The main job: renders audio through the headphones effect. With no input file it renders the
# built-in demo into the current folder. All arguments go to the render tool (see --help).
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_ROOT:-$root/build}
tool="$build/native/tools/corvane_render"
bash "$root/scripts/bootstrap.sh"
# Later runs only rebuild what changed, quietly; the first one takes a while, so it says so.
if [ ! -x "$tool" ]; then
  echo "run.sh: building the render tool in $build/native (first run only; a minute or two)..." >&2
fi
cmake -S "$root" -B "$build/native" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build/native" -j "$(nproc)" --target corvane_render >/dev/null
exec "$tool" "$@"
