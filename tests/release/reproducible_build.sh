#!/usr/bin/env bash
# Usage: reproducible_build.sh <source-tree> <first-build> <second-build> <build-type>
#                              <source-date-epoch> <file>...
#
# Builds the shipped files a second time from the same tree, from scratch in a folder of its
# own with the same configuration and time stamp as the first build, and fails unless every
# file (given relative to the build folder, e.g. bin/corvane_headphones.dll) is byte for byte
# the same in both. Only the targets of those files are built, so the second build stays small.
set -euo pipefail
if [ $# -lt 6 ]; then
  echo "usage: $0 <source-tree> <first-build> <second-build> <build-type> <source-date-epoch>" \
       "<file>..." >&2
  exit 2
fi
source_tree=$1 first=$2 second=$3 build_type=$4
export SOURCE_DATE_EPOCH=$5
shift 5
jobs=${JOBS:-4}

rm -rf "$second"
cmake -S "$source_tree" -B "$second" -DCMAKE_BUILD_TYPE="$build_type" \
  -DCMAKE_TOOLCHAIN_FILE="$source_tree/cmake/toolchain-i686-mingw.cmake" >/dev/null
cmake --build "$second" -j "$jobs" --target corvane_headphones veduvuvu >/dev/null

failed=0
for file in "$@"; do
  if cmp "$first/$file" "$second/$file"; then
    echo "same: $file ($(stat -c %s "$first/$file") bytes)"
  else
    echo "FAIL: $file differs between $first and $second"
    failed=1
  fi
done
exit $failed
