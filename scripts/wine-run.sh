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

# Wine takes only an absolute WINEPREFIX; a relative one is meant from the current folder.
case $prefix in
  /*) ;;
  *) prefix=$PWD/$prefix ;;
esac
bash "$here/wine-prefix.sh" "$prefix"

export WINEPREFIX=$prefix WINEARCH=win32 WINEDLLOVERRIDES="mscoree,mshtml="
export WINEDEBUG=${CORVANE_WINEDEBUG:--all}
# DISPLAY stays as given: with an X screen (xvfb-run -a for the GUI tests) Wine draws through
# its X11 driver, without one it falls back to the null driver (wine-prefix.sh).
unset WAYLAND_DISPLAY
# The first program of a Wine session starts the session's system processes (services.exe,
# explorer.exe, ...), which inherit its output and linger for seconds after it ends. When no
# server runs yet, it is started here, under a lock that no Wine process inherits, with a
# do-nothing program whose output goes to a log, so that the session is booted before the
# program runs.
# The session's desktop lives on the screen it was started with, so a session left over from
# another screen (an earlier xvfb-run, now gone) is waited out before a new one starts.
log=$prefix/.corvane-session.log
screen_mark=$prefix/.corvane-session-screen
screen="${DISPLAY:-none} ${XAUTHORITY:-}"
exec 9>"$prefix.lock"
flock 9
if ! wineserver </dev/null >>"$log" 2>&1 9>&-; then
  if [ "$(cat "$screen_mark" 2>/dev/null)" != "$screen" ]; then
    # Bounded: a program left running from an earlier screen would keep that session alive.
    timeout 30 wineserver --wait </dev/null >>"$log" 2>&1 9>&- ||
      wineserver -k </dev/null >>"$log" 2>&1 9>&- || true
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

# That does not cover a server that was already running, nor processes a program starts later
# (a desktop window's explorer.exe): whoever waits for our output to close (ctest does) would
# wait for them too. So unless both outputs are a terminal, the program writes into files that
# are passed on while it runs, and this script ends when the program ends, whatever Wine
# process still holds the files.
if [ -t 1 ] && [ -t 2 ]; then
  exec wine "$program" "$@"
fi
out=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
err=$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")
trap 'rm -f "$out" "$err"' EXIT
# A background job would read from /dev/null; the program keeps this script's input.
exec 3<&0
wine "$program" "$@" <&3 >"$out" 2>"$err" 3<&- &
pid=$!
exec 3<&-
trap 'kill -TERM "$pid" 2>/dev/null' TERM INT HUP
tail -c +1 -s 0.05 --pid="$pid" -f "$out" &
tail_out=$!
tail -c +1 -s 0.05 --pid="$pid" -f "$err" >&2 &
tail_err=$!
status=0
wait "$pid" || status=$?
# A signal interrupts the first wait; the program's own status comes from the second.
if [ "$status" -gt 128 ] && kill -0 "$pid" 2>/dev/null; then wait "$pid" || status=$?; fi
wait "$tail_out" "$tail_err" || true
exit "$status"
