#!/usr/bin/env bash
# Usage: bench.sh [benchmark options...]
#
# Speed figures, not tests. Builds Release natively and for Windows i686, then:
#  1. runs corvane_bench natively (Google Benchmark);
#  2. runs the i686 corvane_bench.exe under Wine in the build's private prefix, and
#     corvane_widget_bench.exe (widget repaints against a plain FillRect) on a virtual screen;
#  3. times the whole render tool against a plain sox copy of the same 300-second stereo
#     32-bit float WAV at 48000 Hz with hyperfine, and prints the ratio;
#  4. times lv2apply through the LV2 bundle against the render tool on the same file, with
#     the same settings;
#  5. runs corvane_lv2_peers: the LV2 bundle against every stereo reverb installed (the
#     bootstrap's benchmark extras), at blocks of 64, 256 and 1024 frames. Skipped with a
#     note when lilv is missing; a peer that is missing is named and left out.
# Options (e.g. --benchmark_filter=Engine, --benchmark_min_time=0.2) go to both benchmark
# programs. Builds go to $BUILD_ROOT/bench-native and $BUILD_ROOT/bench-win32 (BUILD_ROOT
# defaults to build/), or to BENCH_NATIVE_BUILD and BENCH_WIN32_BUILD when set.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_ROOT:-$root/build}
native=${BENCH_NATIVE_BUILD:-$build/bench-native}
win32=${BENCH_WIN32_BUILD:-$build/bench-win32}
case $native in /*) ;; *) native=$PWD/$native ;; esac
case $win32 in /*) ;; *) win32=$PWD/$win32 ;; esac
jobs=$(nproc)

# The peers of step 5 are optional: without them (no network, say) the rest still runs.
if ! bash "$root/scripts/bootstrap.sh" --benchmark-extras; then
  echo "bench: the benchmark extras did not install; the LV2 peer table will be short" >&2
  bash "$root/scripts/bootstrap.sh"
fi

step() { printf '\n=== %s\n' "$*"; }

step "native Release build"
cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native" -j "$jobs" --target corvane_bench corvane_render corvane_headphones_lv2
# The peer benchmark exists when lilv was found (read whole: a grep -q that stops early
# would fail the pipe).
have_peers=0
case $(cmake --build "$native" --target help) in *corvane_lv2_peers*)
  cmake --build "$native" -j "$jobs" --target corvane_lv2_peers
  have_peers=1 ;;
esac

step "windows i686 Release build"
cmake -S "$root" -B "$win32" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-i686-mingw.cmake" >/dev/null
cmake --build "$win32" -j "$jobs" --target corvane_bench corvane_widget_bench

step "native benchmarks (x86-64)"
"$native/bench/corvane_bench" "$@"

step "windows i686 benchmarks under wine"
bash "$root/scripts/wine-prefix.sh" "$win32/wineprefix"
bash "$root/scripts/wine-run.sh" --prefix "$win32/wineprefix" "$win32/bin/corvane_bench.exe" "$@"

step "widget paints under wine, on a virtual screen (us per paint)"
xvfb-run -a -s "-screen 0 1280x1024x24" \
  bash "$root/scripts/wine-run.sh" --prefix "$win32/wineprefix" "$win32/bin/corvane_widget_bench.exe"

step "whole render tool against a sox copy: 300 s, stereo, 32-bit float, 48000 Hz"
work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
sox -n -r 48000 -c 2 -b 32 -e floating-point "$work/in.wav" synth 300 pinknoise
render="$native/tools/corvane_render"
hyperfine --warmup 1 --min-runs 5 --export-csv "$work/times.csv" \
  -n corvane_render "'$render' --float -q '$work/in.wav' '$work/render.wav'" \
  -n "sox copy" "sox '$work/in.wav' '$work/copy.wav'"
# times.csv: command,mean,stddev,median,user,system,min,max (seconds)
awk -F, '$1 == "corvane_render" { r = $2 } $1 == "sox copy" { s = $2 }
  END {
    if (r == "" || s == "" || s == 0) { print "bench: no timings read" > "/dev/stderr"; exit 1 }
    printf "\ncorvane_render %.3f s, sox copy %.3f s: the render takes %.2f times as long as the copy\n", r, s, r / s
  }' "$work/times.csv"

step "lv2apply through the LV2 bundle against the render tool: the same file and settings"
LV2_PATH="$native/lv2/bundles" hyperfine --warmup 1 --min-runs 3 --export-csv "$work/lv2.csv" \
  -n lv2apply "lv2apply -i '$work/in.wav' -o '$work/lv2.wav' -c room 0.5 -c gain 0.9 urn:corvane:headphones" \
  -n corvane_render "'$render' --float -q --room 0.5 --gain 0.9 '$work/in.wav' '$work/render.wav'"
awk -F, '$1 == "lv2apply" { l = $2 } $1 == "corvane_render" { r = $2 }
  END {
    if (l == "" || r == "" || r == 0) { print "bench: no timings read" > "/dev/stderr"; exit 1 }
    printf "\nlv2apply %.3f s, corvane_render %.3f s: lv2apply takes %.2f times as long\n", l, r, l / r
  }' "$work/lv2.csv"

step "the LV2 bundle against the stereo LV2 reverbs installed: 48000 Hz, blocks of 64, 256, 1024"
if [ $have_peers -eq 0 ]; then
  echo "note: skipped: corvane_lv2_peers was not built (lilv, liblilv-dev, is missing)"
else
  for p in dragonfly-reverb-lv2 swh-lv2 calf-plugins zam-plugins mda-lv2; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' ||
      echo "note: $p is not installed: its reverbs are left out"
  done
  "$native/bench/corvane_lv2_peers" --bundle "$native/lv2/bundles/corvane_headphones.lv2"
fi
