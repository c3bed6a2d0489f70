#!/usr/bin/env bash
# Fuzzes the property-script parser: builds tests/script/fuzz_property_set.cpp with clang,
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer, seeds a corpus with the editor
# panel's scripts and edge cases, and runs it for a bounded time.
#
#   scripts/fuzz.sh [seconds]        (default 60)
#
# Output goes to ${BUILD_ROOT:-build}/fuzz (a relative BUILD_ROOT is taken from the repository
# root): the binary, corpus/ (seeds plus what the fuzzer finds), artifacts/ (crashing inputs)
# and fuzz.log. Exits non-zero on any crash, leak, timeout or sanitizer report, and prints the
# number of executions.
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build_root=${BUILD_ROOT:-build}
case "$build_root" in
  /*) ;;
  *) build_root="$root/$build_root" ;;
esac
out="$build_root/fuzz"
corpus="$out/corpus"
artifacts="$out/artifacts"
mkdir -p "$corpus" "$artifacts"

# Built directly rather than through CMake: the fuzzer needs clang, the rest of the tree g++.
clang++ -std=c++20 -O1 -g -fno-omit-frame-pointer -ffp-contract=off -Wall -Wextra \
  -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
  -I"$root" \
  "$root"/script/*.cpp "$root/tests/script/fuzz_property_set.cpp" \
  -o "$out/fuzz_property_set"

seeds=(
  "/*\$%\$c*/title 'Virtual Room';snap=0.3;darkColor=0x0395C8;borderColor=0x0395C8;blendColor=0x96D5F5;"
  "/*\$v\$c*/title 'Output Gain';maxValue=1.0;borderColor=0x226D9B;"
  "title 'Bypass';borderColor=0xFFFFFF;backColor=0xFFFFFF;foreColor=0x000000;litColor=0xFF8888;"
  ""
  "  /* c */ // x
 # y"
  "Title 'x'"
  "foo=1;"
  "title=Room"
  "backColor=red"
  "editable=1.5"
  "editable=1;;"
  ";title 'x'"
  "editable=1,;title:='a' \"b\""
  "backColor=-1;backColor=NULL;scale=LOG;editable=true"
  "a=1;} b=2"
  "{ title 'x' }"
  "title 'ab' /* c */ 'cd'"
  "\$v title 'x'"
  "title 'It\\'s \\q \\n\\r\\t\\b\\\\\\\"\\?'"
  "title 'x"
  "title 'x\\"
  "snap=1e5;minValue=-.5;maxValue=1.2.3;gain=+.;snap=-e5"
  "borderColor=0x1Fg;backColor=12abc;editable=0X1F;scale=0x-"
  "max=2 maxValue=3 ~ name"
  "path='a/b.c' format=\"%d\" /* open"
)
i=0
for seed in "${seeds[@]}"; do
  printf '%s' "$seed" >"$corpus/seed-$(printf '%02d' "$i")"
  i=$((i + 1))
done

log="$out/fuzz.log"
status=0
"$out/fuzz_property_set" "$corpus" \
  -max_total_time="$seconds" -max_len=8192 -timeout=10 -print_final_stats=1 \
  -artifact_prefix="$artifacts/" >"$log" 2>&1 || status=$?

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
echo "fuzz_property_set: ${executions:-?} executions in ${seconds}s (log: $log)"

if [ "$status" -ne 0 ] ||
  grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:|SUMMARY: ' "$log"; then
  echo "fuzz_property_set: FAILED (exit status $status)" >&2
  grep -E 'ERROR|runtime error|SUMMARY|Test unit written' "$log" | head -n 20 >&2 || true
  exit 1
fi
