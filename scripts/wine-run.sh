#!/usr/bin/env bash
# Usage: wine-run.sh [--prefix <prefix-dir>] <program.exe> [arguments...]
#
# Runs a Windows program under Wine in a private prefix and exits with the program's exit code.
# ctest uses it as the cross-compiling emulator; the toolchain file passes the build folder's
# prefix with --prefix. Run by hand, the prefix is $CORVANE_WINEPREFIX, or else the "wineprefix"
# folder of the build tree that holds the program (the nearest folder above it with a
# CMakeCache.txt). A missing prefix is created first (scripts/wine-prefix.sh).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

prefix=${CORVANE_WINEPREFIX:-}
if [ "${1:-}" = --prefix ]; then
  [ $# -ge 2 ] || { echo "wine-run: --prefix needs a folder" >&2; exit 2; }
  prefix=$2
  shift 2
fi
if [ $# -lt 1 ]; then
  echo "usage: $0 [--prefix <prefix-dir>] <program.exe> [arguments...]" >&2
  exit 2
fi
program=$1
shift

if [ -z "$prefix" ]; then
  dir=$(cd "$(dirname "$program")" && pwd)
  while [ "$dir" != / ] && [ ! -f "$dir/CMakeCache.txt" ]; do dir=$(dirname "$dir"); done
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    echo "wine-run: no build folder above $program; give --prefix or CORVANE_WINEPREFIX" >&2
    exit 2
  fi
  prefix=$dir/wineprefix
fi

bash "$here/wine-prefix.sh" "$prefix"

export WINEPREFIX=$prefix WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=${CORVANE_WINEDEBUG:--all}
# DISPLAY stays as given: with an X screen (xvfb-run -a for the GUI tests) Wine draws through
# its X11 driver, without one it falls back to the null driver (wine-prefix.sh).
unset WAYLAND_DISPLAY
# Wine's system processes (services.exe, explorer.exe, ...) start with the first program of a
# session and inherit its stderr; they linger for seconds after it ends, and ctest waits for
# that pipe to close. So a session is started here with a do-nothing program whose output goes
# to a log. One caller at a time, the lock not handed down to any Wine process.
# The session's desktop lives on the screen it was started with, so a session left over from
# another screen (an earlier xvfb-run, now gone) is waited out before a new one starts.
log=$prefix/.corvane-session.log
screen_mark=$prefix/.corvane-session-screen
screen="${DISPLAY:-none} ${XAUTHORITY:-}"
exec 9>"$prefix.lock"
flock 9
if ! wineserver </dev/null >>"$log" 2>&1 9>&-; then
  if [ "$(cat "$screen_mark" 2>/dev/null)" != "$screen" ]; then
    wineserver --wait </dev/null >>"$log" 2>&1 9>&- || true
    wineserver </dev/null >>"$log" 2>&1 9>&- && started=1
  fi
else
  started=1
fi
if [ "${started:-0}" = 1 ]; then
  echo "$screen" >"$screen_mark"
  wine cmd /c exit </dev/null >>"$log" 2>&1 9>&- || true
fi
exec 9>&-

exec wine "$program" "$@"
