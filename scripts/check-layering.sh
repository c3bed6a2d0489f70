#!/usr/bin/env bash
# Usage: check-layering.sh [<source-root>]     check the tree (default: this repository)
#        check-layering.sh --self-test         show that a slip in a scratch tree is caught
#
# Fails when a source file includes a header of a folder its own folder may not depend on.
# Includes are written from the repository root ("engine/reverb_engine.h"), so the first path
# component names the folder an include points into. Every top-level folder with a
# CMakeLists.txt must have a line in the table below; a new folder gets one there.
set -euo pipefail

# folder: the folders its sources may include besides its own ("*": any of them).
# The library folders point one way: engine <- framework <- effects <- host; script <- widgets
# <- host. Tools, tests and benchmarks sit on top and may use anything.
declare -A allowed=(
  [engine]=""
  [framework]="engine"
  [effects]="framework engine"
  [script]=""
  [widgets]="script"
  [host]="widgets effects framework engine script"
  [resources]="host widgets effects framework engine script"
  [tools]="*"
  [lv2]="*"
  [tests]="*"
  [bench]="*"
  [packaging]=""
)

check_tree() {
  local root=$1 status=0 folder file line target
  for folder in "$root"/*/; do
    folder=$(basename "$folder")
    [ -f "$root/$folder/CMakeLists.txt" ] || continue
    if [ -z "${allowed[$folder]+set}" ]; then
      echo "layering: $folder/ has no line in the table of $0" >&2
      status=1
    fi
  done
  while IFS= read -r -d '' file; do
    local rel=${file#"$root"/}
    folder=${rel%%/*}
    [ -n "${allowed[$folder]+set}" ] || continue
    [ "${allowed[$folder]}" = "*" ] && continue
    # "<n>:<include line>" for every include that names a folder of the table.
    while IFS= read -r line; do
      target=$(sed -E 's/^[0-9]+:[[:space:]]*#[[:space:]]*include[[:space:]]*["<]([^/">]+)\/.*/\1/' <<<"$line")
      [ -n "${allowed[$target]+set}" ] || continue
      [ "$target" = "$folder" ] && continue
      case " ${allowed[$folder]} " in *" $target "*) continue ;; esac
      echo "layering: $rel:${line%%:*}: $folder/ may not include $target/ (${line#*:})" >&2
      status=1
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*["<][^/">]+/' "$file" || true)
  done < <(find "$root" -mindepth 1 -type d \( -name 'build*' -o -name '.*' \) -prune -o -type f \
             \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.c' -o -name '*.inc' \
                -o -name '*.rc' \) -print0)
  return $status
}

self_test() {
  local scratch
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' RETURN
  mkdir -p "$scratch/engine" "$scratch/framework" "$scratch/effects"
  touch "$scratch/engine/CMakeLists.txt" "$scratch/framework/CMakeLists.txt" \
        "$scratch/effects/CMakeLists.txt"
  printf '#include "engine/a.h"\n#include <vector>\n' >"$scratch/framework/ok.h"
  printf '#include "engine/a.h"\n#include "framework/ok.h"\n' >"$scratch/effects/ok.cpp"
  if ! check_tree "$scratch" 2>/dev/null; then
    echo "layering self-test: an allowed tree was refused" >&2
    return 1
  fi
  printf '  #  include "effects/b.h"\n' >"$scratch/framework/slip.cpp"
  if check_tree "$scratch" 2>/dev/null; then
    echo "layering self-test: framework including effects was not caught" >&2
    return 1
  fi
  rm "$scratch/framework/slip.cpp"
  mkdir -p "$scratch/newlib"
  touch "$scratch/newlib/CMakeLists.txt"
  if check_tree "$scratch" 2>/dev/null; then
    echo "layering self-test: a folder missing from the table was not caught" >&2
    return 1
  fi
  echo "layering self-test: slips caught"
}

if [ "${1:-}" = --self-test ]; then
  self_test
  exit
fi
root=${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
if check_tree "$root"; then
  echo "layering: every include points down the graph"
else
  exit 1
fi
