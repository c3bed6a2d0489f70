# pe_imports <objdump> <file>: prints every function the PE file imports by name, one
# "dll function" pair per line, the DLL name in lower case (objdump -p's import tables).
# Sourced by the release checks.
pe_imports() {
  "$1" -p "$2" | awk '
    /^The Import Tables/ { tables = 1; next }
    /^The Export Tables/ || /^The Function Table/ || /^PE File Base Relocations/ { tables = 0 }
    !tables { next }
    /^[[:space:]]*DLL Name:/ { dll = tolower($3); next }
    /^[[:space:]]*vma:/ { next }
    # An entry: its table slot, its hint and its name.
    dll != "" && /^[[:space:]]+[0-9a-f]+[[:space:]]+[0-9]+[[:space:]]+[^[:space:]]+$/ {
      print dll, $3
    }
    /^[[:space:]]*$/ { dll = "" }'
}
