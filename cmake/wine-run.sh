#!/bin/sh
# Runs a Windows program of the build under Wine: the cross-compiling emulator of the windows flavour. The prefix
# is WINEPREFIX or else the wine-prefix folder of the build folder that holds the current folder (ctest runs each
# test in its own folder of the build); scripts/wine-session makes the prefix and serves it while ctest runs.
if [ -z "${WINEPREFIX:-}" ]; then
  dir=$(pwd)
  while [ "$dir" != / ] && [ ! -d "$dir/wine-prefix" ]; do dir=$(dirname "$dir"); done
  [ -d "$dir/wine-prefix" ] || { echo "wine-run: no wine-prefix above $(pwd) and no WINEPREFIX" >&2; exit 2; }
  WINEPREFIX=$dir/wine-prefix
fi
export WINEPREFIX
export WINEDEBUG="${WINEDEBUG:--all}"
# The display of the session that serves the prefix (scripts/wine-session), and no other: without one, windows do
# not show and the tests that need them skip.
if [ -f "$WINEPREFIX/../wine-display" ]; then
  DISPLAY=$(cat "$WINEPREFIX/../wine-display")
  export DISPLAY
else
  unset DISPLAY
fi
exec wine "$@"
