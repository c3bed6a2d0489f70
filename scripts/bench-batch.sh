#!/usr/bin/env bash
# Usage: bench-batch.sh [runs]
#
# Speed figures of a run over many files, not a test: 64 files of 60 s of stereo 44100 Hz
# 16-bit FLAC rendered with --output-dir at --jobs 1, 4 and one per CPU, against the same
# files rendered by a shell loop of single-file runs; then N files at --jobs N against one
# file at --jobs 1, free and pinned to one CPU (the cost of sharing the machine: 1.00 would be
# perfect scaling). Times with hyperfine (default 3 runs each). Builds Release into
# $BUILD_ROOT/bench-native (BUILD_ROOT defaults to build/) or BENCH_NATIVE_BUILD; the files go
# to a temporary folder under it and are removed at the end.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${BUILD_ROOT:-$root/build}
native=${BENCH_NATIVE_BUILD:-$build/bench-native}
case $native in /*) ;; *) native=$PWD/$native ;; esac
runs=${1:-3}
cpus=$(nproc)

bash "$root/scripts/bootstrap.sh"

step() { printf '\n=== %s\n' "$*"; }

step "native Release build"
cmake -S "$root" -B "$native" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$native" -j "$cpus" --target corvane_render
render="$native/tools/corvane_render"

mkdir -p "$native"
work=$(mktemp -d "$native/bench-batch.XXXXXX")
trap 'rm -rf "$work"' EXIT
step "64 files of 60 s stereo 44100 Hz FLAC in $work/library"
mkdir -p "$work/library"
for i in $(seq -w 1 64); do
  sox -n -r 44100 -c 2 -b 16 "$work/library/track$i.flac" synth 60 pinknoise vol 0.5
done

step "the library at --jobs 1, 4 and $cpus against a shell loop of single-file runs"
fresh="rm -rf '$work/out'; mkdir -p '$work/out'"
# The way a library was rendered before --output-dir: one run of the tool per file.
cat > "$work/loop.sh" <<LOOP
for f in '$work'/library/*.flac; do '$render' -q "\$f" '$work/out/'"\${f##*/}" || exit 1; done
LOOP
hyperfine --runs "$runs" --prepare "$fresh" --export-csv "$work/library.csv" \
  -n "jobs 1" "'$render' -q --jobs 1 '$work/library'/*.flac --output-dir '$work/out'" \
  -n "jobs 4" "'$render' -q --jobs 4 '$work/library'/*.flac --output-dir '$work/out'" \
  -n "jobs $cpus" "'$render' -q --jobs $cpus '$work/library'/*.flac --output-dir '$work/out'" \
  -n "shell loop" "bash '$work/loop.sh'"
# library.csv: command,mean,stddev,median,user,system,min,max (seconds)
awk -F, -v cpus="$cpus" 'NR > 1 { mean[$1] = $2 }
  END {
    loop = mean["shell loop"]; one = mean["jobs 1"]
    if (loop == "" || one == "") { print "bench: no timings read" > "/dev/stderr"; exit 1 }
    printf "\nshell loop %.2f s; --jobs 1 %.2f s (%.2f of the loop)\n", loop, one, one / loop
    split("4 " cpus, jobs, " ")
    for (i = 1; i <= 2; ++i) {
      t = mean["jobs " jobs[i]]
      printf "--jobs %d %.2f s: %.1fx faster than the loop, %.2fx of one job per CPU\n",
             jobs[i], t, loop / t, t * jobs[i] / one
    }
  }' "$work/library.csv"

step "N files at --jobs N against one file at --jobs 1"
for n in 4 "$cpus"; do
  files=$(ls "$work"/library/*.flac | head -n "$n" | tr '\n' ' ')
  hyperfine --runs "$runs" --prepare "$fresh" --export-csv "$work/scale$n.csv" \
    -n "1 file" "'$render' -q --jobs 1 '$work/library/track01.flac' --output-dir '$work/out'" \
    -n "1 file on 1 CPU" \
       "taskset -c 0 '$render' -q --jobs 1 '$work/library/track01.flac' --output-dir '$work/out'" \
    -n "$n files" "'$render' -q --jobs $n $files --output-dir '$work/out'"
  # One file alone overlaps its reader, effect and writer on more than one CPU; pinned to one
  # CPU it is the "one file on one core" that N files on N cores are held against.
  awk -F, -v n="$n" 'NR > 1 { mean[$1] = $2 }
    END { printf "\n%d files on %d jobs take %.2f times as long as 1 file on 1 job, %.2f times",
          n, n, mean[n " files"] / mean["1 file"], mean[n " files"] / mean["1 file on 1 CPU"]
          printf " as long as 1 file on 1 CPU\n" }' "$work/scale$n.csv"
done
