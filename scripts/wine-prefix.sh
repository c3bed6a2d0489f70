#!/usr/bin/env bash
# Usage: wine-prefix.sh <prefix-dir>
#
# Creates the private 32-bit Wine prefix in which the Windows test programs run, so that no test
# touches the user's own ~/.wine or registry. Idempotent: a ready prefix returns at once; several
# callers starting together wait for one initialisation (flock on <prefix-dir>.lock).
#
# The prefix is set up for unattended console runs:
#  - no Mono/Gecko installer prompts (mscoree, mshtml disabled);
#  - the X11 graphics driver when DISPLAY names a screen (the GUI tests run on a virtual one,
#    xvfb-run), else the null driver, so console tests need no X display at all; X11 windows
#    unmanaged, so hiding a window does not wait for a window manager that Xvfb lacks;
#  - Tahoma (fonts-wine) in C:\windows\Fonts: "MS Shell Dlg" 8 then gives dialogs the
#    6 x 13 base units they have on Windows; and Marlett, the symbol font Windows draws the
#    caption buttons with (without it they show as the letters "0 1 r");
#  - no crash dialog (a crashing program prints its backtrace and exits non-zero);
#  - the user's shell folders are plain folders inside the prefix, not links into $HOME.
set -euo pipefail

if [ $# -ne 1 ] || [ -z "$1" ]; then
  echo "usage: $0 <prefix-dir>" >&2
  exit 2
fi
prefix=$1
case $prefix in /*) ;; *) prefix=$PWD/$prefix ;; esac

ready_mark=$prefix/.corvane-ready
owner_mark=$prefix/.corvane-prefix
# Written into the ready mark. Raise it whenever the set-up below changes: a prefix made by an
# older version of this script is then made again from scratch.
prefix_version=3
is_ready() { [ -f "$ready_mark" ] && [ "$(cat "$ready_mark")" = "$prefix_version" ]; }

is_ready && exit 0

mkdir -p "$(dirname "$prefix")"
exec 9>"$prefix.lock"
flock 9
is_ready && exit 0

# Only ever wipe a prefix this script started (unfinished or outdated); refuse anything else.
if [ -e "$prefix" ]; then
  if [ -f "$owner_mark" ]; then
    WINEPREFIX=$prefix wineserver -k 2>/dev/null 9>&- || true
    rm -rf "$prefix"
  elif [ -n "$(ls -A "$prefix" 2>/dev/null)" ]; then
    echo "wine-prefix: $prefix exists and was not made by this script; not touching it" >&2
    exit 1
  fi
fi
mkdir -p "$prefix"
touch "$owner_mark"

export WINEPREFIX=$prefix WINEARCH=win32 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

log=$prefix/.corvane-init.log
if ! wineboot --init >"$log" 2>&1 9>&-; then
  echo "wine-prefix: wineboot failed, see $log" >&2
  exit 1
fi

reg=$prefix/.corvane-settings.reg
cat >"$reg" <<'EOF'
REGEDIT4

[HKEY_CURRENT_USER\Software\Wine\DllOverrides]
"mscoree"=""
"mshtml"=""

[HKEY_CURRENT_USER\Software\Wine\Drivers]
"Graphics"="x11,null"

[HKEY_CURRENT_USER\Software\Wine\X11 Driver]
"Managed"="N"

[HKEY_CURRENT_USER\Software\Wine\WineDbg]
"ShowCrashDialog"=dword:00000000
EOF
if ! wine regedit /S "Z:${reg//\//\\}" >>"$log" 2>&1 9>&-; then
  echo "wine-prefix: importing settings failed, see $log" >&2
  exit 1
fi

# The shell folders (Desktop, Documents, ...) start as links to $HOME; a test writing there
# must stay inside the prefix.
for link in "$prefix"/drive_c/users/*/*; do
  if [ -L "$link" ]; then
    rm -f "$link"
    mkdir -p "$link"
  fi
done

fonts=/usr/share/wine/fonts
for font in tahoma.ttf tahomabd.ttf marlett.ttf; do
  if [ ! -f "$fonts/$font" ]; then
    echo "wine-prefix: $fonts/$font is missing (package fonts-wine, scripts/bootstrap.sh)" >&2
    exit 1
  fi
  cp "$fonts/$font" "$prefix/drive_c/windows/Fonts/$font"
done

# The registry reaches the disk when the prefix's wineserver ends.
wineserver --wait 9>&-
echo "$prefix_version" >"$ready_mark"
