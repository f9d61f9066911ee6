#!/bin/sh
# The Windows plug-in exports exactly one symbol, main, undecorated, and needs nothing beyond
# Windows' own DLLs: no C++ runtime, libgcc or winpthreads DLL of the compiler.
# check-dll.sh OBJDUMP DLL
set -eu
objdump=$1
plugin=$2
dump=$("$objdump" -p "$plugin")
exports=$(printf '%s\n' "$dump" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/s/^[[:space:]]*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
if [ "$exports" != "main " ]; then
  echo "exported symbols: $exports" >&2
  exit 1
fi
needed=$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u | tr '\n' ' ')
for library in $needed; do
  case $(printf '%s' "$library" | tr '[:upper:]' '[:lower:]') in
    kernel32.dll|msvcrt.dll|user32.dll|gdi32.dll|shell32.dll|advapi32.dll|comctl32.dll|msimg32.dll|ole32.dll|winmm.dll) ;;
    *) echo "unexpected dependency: $library (all: $needed)" >&2; exit 1 ;;
  esac
done
echo "exports: main; needs: $needed"
