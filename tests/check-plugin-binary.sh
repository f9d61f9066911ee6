#!/bin/sh
# The plug-in exports exactly one symbol, main, and needs nothing beyond the C and math
# libraries and Xlib (the editor window), so hosts of other distributions can load it.
set -eu
plugin=$1
exports=$(nm -D --defined-only "$plugin" | awk '{print $3}' | sort)
if [ "$exports" != "main" ]; then
  echo "exported symbols: $exports" >&2
  exit 1
fi
needed=$(readelf -d "$plugin" | sed -n 's/.*Shared library: \[\(.*\)\]/\1/p' | sort | tr '\n' ' ')
for library in $needed; do
  case $library in
    libc.so.*|libm.so.*|ld-linux*.so.*|libX11.so.6) ;;
    *) echo "unexpected dependency: $library (all: $needed)" >&2; exit 1 ;;
  esac
done
echo "exports: main; needs: $needed"
