#!/usr/bin/env bash
# Usage: check_dll.sh <objdump> <dll> <expected-exports-file>
#
# Reads the PE headers of the DLL (objdump -p) and fails unless
#  - every imported DLL is one of Windows' own (no compiler runtime such as libstdc++, libgcc or
#    libwinpthread, which the static link must have absorbed);
#  - the export names are exactly those of the expected-exports file;
#  - the DLL characteristics include DYNAMIC_BASE (ASLR) and NX_COMPAT (DEP).
set -euo pipefail
if [ $# -ne 3 ]; then
  echo "usage: $0 <objdump> <dll> <expected-exports-file>" >&2
  exit 2
fi
objdump=$1 dll=$2 expected_file=$3

# Lower-case names or patterns of the system DLLs the library may import.
system_dlls=(kernel32.dll user32.dll gdi32.dll advapi32.dll comctl32.dll msvcrt.dll shell32.dll
             oleacc.dll oleaut32.dll ole32.dll
             'api-ms-win-*')

dump=$("$objdump" -p "$dll")
failed=0
fail() { echo "FAIL: $*"; failed=1; }

imports=$(sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' <<<"$dump")
echo "imports: $(echo $imports)"
for name in $imports; do
  lower=${name,,}
  allowed=0
  for pattern in "${system_dlls[@]}"; do
    # shellcheck disable=SC2053  # the right side is a glob on purpose
    if [[ $lower == $pattern ]]; then allowed=1; break; fi
  done
  [ $allowed -eq 1 ] || fail "imports $name, which is not a Windows system DLL"
done

# The export names follow "[Ordinal/Name Pointer] Table" as "[   n] name", up to a blank line.
actual=$(awk '/^\[Ordinal\/Name Pointer\] Table/ {t = 1; next}
              t && /^[[:space:]]*$/ {t = 0}
              t {print $NF}' <<<"$dump" | sort)
expected=$(sed 's/#.*//' "$expected_file" | tr -s ' \t' '\n\n' | sed '/^$/d' | sort)
echo "exports: $(echo $actual)"
if [ "$actual" != "$expected" ]; then
  fail "exports differ from $expected_file (expected: $(echo $expected))"
fi

characteristics=$(sed -n 's/^DllCharacteristics[[:space:]]*\([0-9a-fA-F]*\).*/\1/p' <<<"$dump")
if [ -z "$characteristics" ]; then
  fail "no DllCharacteristics in the PE header"
else
  echo "DllCharacteristics: 0x$characteristics"
  (( 0x$characteristics & 0x0040 )) || fail "DYNAMIC_BASE is not set"
  (( 0x$characteristics & 0x0100 )) || fail "NX_COMPAT is not set"
fi

exit $failed
