#!/usr/bin/env bash
# Usage: check_not_imported.sh <objdump> <pe-file> <dll> <function>
#
# Fails when the PE file imports <function> from <dll> (or when no import could be read).
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: $0 <objdump> <pe-file> <dll> <function>" >&2
  exit 2
fi
# shellcheck source=pe_imports.sh
source "$(dirname "${BASH_SOURCE[0]}")/pe_imports.sh"
imports=$(pe_imports "$1" "$2")
[ -n "$imports" ] || { echo "FAIL: no imports read from $2"; exit 1; }
if grep -qxF -- "${3,,} $4" <<<"$imports"; then
  echo "FAIL: $(basename "$2") imports $4 from $3"
  exit 1
fi
echo "$(basename "$2"): $(wc -l <<<"$imports") imports, $4 not among them"
