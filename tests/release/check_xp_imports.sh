#!/usr/bin/env bash
# Usage: check_xp_imports.sh <objdump> <allowed-list> <pe-file>...
#
# Fails when a PE file imports a function that is not in the allowed list (xp_sp3_imports.txt:
# what Windows XP SP3 exports), or imports anything by ordinal only. Prints each file's import
# count and every import outside the list.
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: $0 <objdump> <allowed-list> <pe-file>..." >&2
  exit 2
fi
objdump=$1 list=$2
shift 2
# shellcheck source=pe_imports.sh
source "$(dirname "${BASH_SOURCE[0]}")/pe_imports.sh"

allowed=$(sed 's/#.*//' "$list" | awk 'NF == 2 {print tolower($1), $2}' | sort -u)
failed=0
for file in "$@"; do
  imports=$(pe_imports "$objdump" "$file" | sort -u)
  dlls=$("$objdump" -p "$file" | sed -n 's/^[[:space:]]*DLL Name:[[:space:]]*//p' | wc -l)
  if [ -z "$imports" ] || [ "$dlls" -eq 0 ]; then
    echo "FAIL: $file: no imports read (objdump's format changed?)"
    failed=1
    continue
  fi
  echo "$(basename "$file"): $(wc -l <<<"$imports") imports from $dlls DLLs"
  outside=$(comm -23 <(echo "$imports") <(echo "$allowed"))
  if [ -n "$outside" ]; then
    echo "FAIL: $(basename "$file") imports what Windows XP SP3 does not have (or what is not"
    echo "      checked into $list yet):"
    sed 's/^/        /' <<<"$outside"
    failed=1
  fi
  # An entry that is neither a name nor a DLL line: an import by ordinal, which no list covers.
  ordinals=$("$objdump" -p "$file" | awk '/^The Import Tables/ {t = 1} /^The Export Tables/ {t = 0}
      t && /^[[:space:]]+[0-9a-f]+[[:space:]]+<none>/ {print}')
  if [ -n "$ordinals" ]; then
    echo "FAIL: $(basename "$file") imports by ordinal: $ordinals"
    failed=1
  fi
done
exit $failed
