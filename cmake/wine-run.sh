#!/bin/sh
# Runs a Windows program of a cross build under Wine: wine-run.sh WINEARCH PREFIX PROGRAM [ARG...]
# Headless and quiet; the prefix is made on first use, once even when tests start in parallel.
set -eu
[ $# -ge 3 ] || { echo "usage: wine-run.sh WINEARCH PREFIX PROGRAM [ARG...]" >&2; exit 2; }
WINEARCH=$1
WINEPREFIX=$2
shift 2
# No Mono or Gecko install prompts, no debug channels, no window.
WINEDLLOVERRIDES="mscoree,mshtml="
WINEDEBUG=-all
# The C locale, as on Linux: number texts use the user locale's decimal separator.
LC_ALL=C.UTF-8
export WINEARCH WINEPREFIX WINEDLLOVERRIDES WINEDEBUG LC_ALL
# A test of a real window keeps the virtual display it was started on.
[ "${MOLTREVANIC_WINE_KEEP_DISPLAY:-}" = 1 ] || unset DISPLAY WAYLAND_DISPLAY
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  flock "$WINEPREFIX.lock" sh -c '[ -f "$WINEPREFIX/system.reg" ] || wineboot -i >/dev/null 2>&1'
fi
exec wine "$@"
