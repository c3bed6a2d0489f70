#!/usr/bin/env bash
# Usage: check_shipped_file.sh <objdump> <pe-file> <debug-file> <folder>...
#
# Fails unless the shipped PE file is as a release needs it:
#  - Windows XP SP3 as its minimum: OS and subsystem version 5.1, the GUI subsystem;
#  - stripped: no .debug sections and no symbol table, a .gnu_debuglink that names the debug
#    file, which holds the debug sections (and whose CRC the link carries);
#  - no trace of where it was built: none of the given folders (the source tree, the build
#    folder) nor the machine's name appear in its bytes.
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 <objdump> <pe-file> <debug-file> <folder>..." >&2
  exit 2
fi
objdump=$1 file=$2 debug_file=$3
shift 3
failed=0
fail() { echo "FAIL: $(basename "$file"): $*"; failed=1; }

header=$("$objdump" -p "$file")
field() { sed -n "s/^$1[[:space:]]*\([0-9a-fA-F]*\).*/\1/p" <<<"$header"; }
for pair in MajorOSystemVersion=5 MinorOSystemVersion=1 MajorSubsystemVersion=5 \
            MinorSubsystemVersion=1 Subsystem=00000002; do
  name=${pair%=*} expected=${pair#*=}
  actual=$(field "$name")
  echo "$name: $actual"
  [ "$actual" = "$expected" ] || fail "$name is '$actual', not $expected"
done

sections=$("$objdump" -h "$file")
if grep -qE '[[:space:]]\.debug_' <<<"$sections"; then
  fail "has debug sections: $(grep -oE '\.debug_[a-z_]+' <<<"$sections" | tr '\n' ' ')"
fi
symbols=$(sed -n 's/^PointerToSymbolTable[[:space:]]*//p' <<<"$header")
[ "$((16#${symbols:-0}))" -eq 0 ] || fail "keeps a symbol table (at 0x$symbols)"
grep -qE '[[:space:]]\.gnu_debuglink' <<<"$sections" || fail "has no .gnu_debuglink section"

# The link holds the debug file's name, NUL padding and its CRC-32.
hex=$("$objdump" -s -j .gnu_debuglink "$file" 2>/dev/null |
      awk '/^ [0-9a-f]+ / {for (i = 2; i <= 5; ++i) if ($i ~ /^[0-9a-f]+$/) printf "%s", $i}')
link_name=""
while [ ${#hex} -ge 2 ] && [ "${hex:0:2}" != 00 ]; do
  link_name+=$(printf "\\x${hex:0:2}")
  hex=${hex:2}
done
expected_name=$(basename "$debug_file")
echo ".gnu_debuglink: $link_name"
[ "$link_name" = "$expected_name" ] || fail ".gnu_debuglink names '$link_name', not $expected_name"
if [ ! -f "$debug_file" ]; then
  fail "debug file $debug_file is missing"
elif ! "$objdump" -h "$debug_file" | grep -qE '[[:space:]]\.debug_info'; then
  fail "debug file $debug_file holds no .debug_info"
fi

for folder in "$@"; do
  if grep -qaF -- "$folder" "$file"; then
    fail "contains the folder '$folder' $(grep -caF -- "$folder" "$file") times"
  fi
done
# The machine's name as a word of the file's texts (a short name also occurs in random bytes).
machine=$(hostname)
if strings -n 4 "$file" | grep -qwF -- "$machine"; then
  fail "contains the machine name '$machine': $(strings -n 4 "$file" | grep -wF -- "$machine" | head -3)"
fi
echo "size: $(stat -c %s "$file") bytes, debug file $(stat -c %s "$debug_file" 2>/dev/null || echo 0) bytes"
exit $failed
