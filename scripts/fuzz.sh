#!/usr/bin/env bash
# Fuzzes every parser of outside bytes with clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer, each for a bounded time:
#   fuzz_property_set   the property scripts of the editor's dialog controls
#   fuzz_packed_preset  a preset's registry value (the record queue's packed form, loadState)
#   fuzz_effect_records a host's record list fed to loadState and processEvents
#   fuzz_render_options the render tool's command line
#
#   scripts/fuzz.sh [seconds]        (default 60: the whole budget, shared evenly)
#
# Output goes to ${BUILD_ROOT:-build}/fuzz (a relative BUILD_ROOT is taken from the repository
# root): the clang build in clang/, and per fuzzer <name>/corpus (seeds plus what the fuzzer
# finds), <name>/artifacts (crashing inputs) and <name>/fuzz.log. Exits non-zero on any crash,
# leak, timeout or sanitizer report, and prints each fuzzer's number of executions.
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root=${BUILD_ROOT:-build}
case "$build_root" in
  /*) ;;
  *) build_root="$root/$build_root" ;;
esac
out="$build_root/fuzz"
build="$out/clang"
fuzzers=(fuzz_property_set fuzz_packed_preset fuzz_effect_records fuzz_render_options)
each=$((seconds / ${#fuzzers[@]}))
[ "$each" -ge 1 ] || each=1
jobs=${FUZZ_BUILD_JOBS:-$(( $(nproc) < 8 ? $(nproc) : 8 ))}

# A build of its own: the fuzzers need clang, the rest of the tree is built with g++.
sanitizers="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Debug -DCORVANE_FUZZERS=ON \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_CXX_FLAGS="-O1 -g -fno-omit-frame-pointer $sanitizers" \
  -DCMAKE_C_FLAGS="-O1 -g -fno-omit-frame-pointer $sanitizers" >/dev/null
cmake --build "$build" -j "$jobs" --target "${fuzzers[@]}" corvane_fuzz_seeds >/dev/null

# Seeds: for the property-set fuzzer the editor panel's own scripts (written by
# corvane_fuzz_seeds from resources/panel_scripts.h) and the edge cases kept beside it in
# tests/script/fuzz_property_set_seeds/; for the other fuzzers what the effect really saves,
# what hosts send and real command lines (written by corvane_fuzz_seeds from the code's own
# records).
seed_root="$out/seeds"
rm -rf "$seed_root"
ASAN_OPTIONS=detect_leaks=1 "$(find "$build" -name corvane_fuzz_seeds -type f | head -n 1)" \
  "$seed_root"
cp "$root/tests/script/fuzz_property_set_seeds/"* "$seed_root/property_set/"

failed=0
for fuzzer in "${fuzzers[@]}"; do
  name=${fuzzer#fuzz_}
  dir="$out/$name"
  mkdir -p "$dir/corpus" "$dir/artifacts"
  cp "$seed_root/$name"/* "$dir/corpus/" 2>/dev/null || true
  binary=$(find "$build" -name "$fuzzer" -type f -perm -u+x | head -n 1)
  log="$dir/fuzz.log"
  status=0
  "$binary" "$dir/corpus" \
    -max_total_time="$each" -max_len=8192 -timeout=10 -print_final_stats=1 \
    -artifact_prefix="$dir/artifacts/" >"$log" 2>&1 || status=$?
  executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  echo "$fuzzer: ${executions:-?} executions in ${each}s (log: $log)"
  if [ "$status" -ne 0 ] ||
    grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: ' "$log"; then
    echo "$fuzzer: FAILED (exit status $status)" >&2
    grep -E 'ERROR|runtime error|SUMMARY|Test unit written' "$log" | head -n 20 >&2 || true
    failed=1
  fi
done
exit "$failed"
