#!/usr/bin/env bash
# Usage: check_windows_packages.sh <build-root>
#
# Checks the Windows packages that scripts/release.sh made in <build-root>/release the way a
# user meets them, under Wine in a prefix of its own, made afresh in
# <build-root>/release-check/wineprefix:
#  - the zip holds the four files in one folder, stripped, the texts with Windows line ends;
#  - a silent install (/S /D= a folder with blanks in its name) puts the same files there with
#    the uninstaller, and the uninstall entry with the release's version;
#  - the jetAudio stand-in plays a file through the installed DLL, whose plug-in starts the
#    installed tray manager and registers with it, and keeps its settings as a preset;
#  - a newer installer over it ends the running manager, updates the entry, keeps the preset;
#  - the silent uninstall (the entry's own QuietUninstallString) removes the files, the folder
#    and the entry, and keeps the preset;
#  - after another install, the uninstaller's /REMOVESETTINGS removes the preset key as well.
# The stand-in and release_probe.exe come from the Windows test build, <build-root>/win32/bin.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
[ $# -eq 1 ] || { echo "usage: $0 <build-root>" >&2; exit 2; }
build=$(cd "$1" && pwd)
release=$build/release
tools=$build/win32/bin
check=$build/release-check
prefix=$check/wineprefix

fail() { echo "check_windows_packages: FAIL: $*" >&2; exit 1; }
checks=0
ok() { checks=$((checks + 1)); echo "ok: $*"; }

setups=("$release"/corvane-headphones-*-win32-setup.exe)
[ ${#setups[@]} -eq 1 ] && [ -f "${setups[0]}" ] || fail "no single installer in $release"
setup=${setups[0]}
version=${setup##*/corvane-headphones-}
version=${version%-win32-setup.exe}
zip=$release/corvane-headphones-$version-win32.zip
[ -f "$zip" ] || fail "$zip is missing"
for tool in jetaudio_host.exe release_probe.exe; do
  [ -f "$tools/$tool" ] || fail "$tools/$tool is missing (build the Windows tree first)"
done

# A fresh prefix: nothing left from an earlier run (an install, an entry, a preset).
if [ -d "$prefix" ]; then WINEPREFIX=$prefix wineserver -k 2>/dev/null || true; fi
rm -rf "$check"
mkdir -p "$check"
unset DISPLAY  # nothing here needs a screen: Wine's null driver
end_session() { WINEPREFIX=$prefix wineserver -k >/dev/null 2>&1 || true; }
trap end_session EXIT
bash "$root/scripts/wine-prefix.sh" "$prefix"

wine_run() { timeout 180 bash "$root/scripts/wine-run.sh" --prefix "$prefix" "$@"; }
probe() { wine_run "$tools/release_probe.exe" "$@"; }
# Waits (bounded) until every program of the session has ended, such as the copy of itself
# that an NSIS uninstaller starts from the temporary folder and leaves running.
wait_session() {
  WINEPREFIX=$prefix timeout 60 wineserver --wait ||
    fail "programs of the session (an uninstaller, the tray manager) still run after 60 s"
}
# reg_value KEY NAME: the value's data as `reg query` shows it; fails when there is none.
reg_value() {
  local listing
  listing=$(wine_run reg query "$1" /v "$2" 2>/dev/null | tr -d '\r') || return 1
  awk -F'    ' -v name="$2" '$2 == name { print $4; found = 1 } END { exit !found }' <<<"$listing"
}
key_exists() { wine_run reg query "$1" >/dev/null 2>&1; }

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\CorvaneHeadphones'
preset_key='HKCU\Software\VESK\corvane-zozeriz-1a'
shipped=(corvane_headphones.dll veduvuvu.exe README.txt LICENSE.txt)

# --- the zip
folder=corvane-headphones-$version-win32
mapfile -t entries < <(unzip -Z1 "$zip" | sort)
expected=$(printf "$folder/%s\n" "${shipped[@]}" | sort)
[ "$(printf '%s\n' "${entries[@]}")" = "$expected" ] ||
  fail "the zip holds: ${entries[*]}; expected: $(tr '\n' ' ' <<<"$expected")"
unzip -q "$zip" -d "$check/zip"
unpacked=$check/zip/$folder
for text in README.txt LICENSE.txt; do
  lines=$(wc -l <"$unpacked/$text")
  crlf=$(grep -c $'\r$' "$unpacked/$text" || true)
  [ "$lines" -gt 0 ] && [ "$lines" = "$crlf" ] || fail "$text: $crlf of $lines lines end in CR LF"
done
grep -q "Corvane Headphones $version" "$unpacked/README.txt" || fail "README.txt names no version $version"
for program in corvane_headphones.dll veduvuvu.exe; do
  [ -z "$(i686-w64-mingw32-nm "$unpacked/$program" 2>/dev/null)" ] || fail "$program is not stripped"
done
ok "the zip holds ${shipped[*]} in $folder/, stripped, texts with CR LF"

# --- silent install into a folder of the user's choice
stage='C:\corvane-release'
mkdir -p "$prefix/drive_c/corvane-release"
cp "$setup" "$prefix/drive_c/corvane-release/setup.exe"
install_dir='C:\Program Files\Corvane Test Folder'
install_unix="$prefix/drive_c/Program Files/Corvane Test Folder"
probe run "$stage\\setup.exe /S /D=$install_dir" || fail "the silent install failed"
for file in "${shipped[@]}"; do
  cmp -s "$unpacked/$file" "$install_unix/$file" || fail "installed $file differs from the zip's"
done
[ -f "$install_unix/uninstall.exe" ] || fail "no uninstall.exe in the install folder"
ok "silent install to '$install_dir': the zip's files and uninstall.exe"

check_entry() {  # check_entry VERSION
  local name value
  [ "$(reg_value "$uninstall_key" DisplayName)" = "Corvane Headphones" ] || fail "DisplayName"
  [ "$(reg_value "$uninstall_key" DisplayVersion)" = "$1" ] ||
    fail "DisplayVersion is '$(reg_value "$uninstall_key" DisplayVersion || true)', not $1"
  [ -n "$(reg_value "$uninstall_key" Publisher)" ] || fail "no Publisher"
  [ "$(reg_value "$uninstall_key" UninstallString)" = "\"$install_dir\\uninstall.exe\"" ] ||
    fail "UninstallString is '$(reg_value "$uninstall_key" UninstallString || true)'"
  [ "$(reg_value "$uninstall_key" QuietUninstallString)" = "\"$install_dir\\uninstall.exe\" /S" ] ||
    fail "QuietUninstallString is '$(reg_value "$uninstall_key" QuietUninstallString || true)'"
  value=$(reg_value "$uninstall_key" EstimatedSize) || fail "no EstimatedSize"
  local bytes=0
  for name in "${shipped[@]}" uninstall.exe; do
    bytes=$((bytes + $(stat -c %s "$install_unix/$name")))
  done
  [ $((value)) -eq $(((bytes + 1023) / 1024)) ] ||
    fail "EstimatedSize is $((value)) KB, the files take $(((bytes + 1023) / 1024)) KB"
}
check_entry "$version"
ok "the uninstall entry: name, version $version, publisher, uninstall strings, size"

# --- the installed plug-in in a player, with the installed tray manager
sox -n -r 44100 -c 2 -b 16 "$prefix/drive_c/corvane-release/in.wav" synth 0.5 pluck C4 \
  2>/dev/null || fail "sox could not make the input file"
wine_run "$tools/jetaudio_host.exe" --dll "$install_dir\\corvane_headphones.dll" \
  --set 200=1 --set 201=60 --report "$stage\\report.txt" "$stage\\in.wav" "$stage\\out.wav" \
  >/dev/null || fail "the jetAudio stand-in could not play through the installed DLL"
tr -d '\r' <"$prefix/drive_c/corvane-release/report.txt" | grep -qx 'name=Corvane Headphones' ||
  fail "the plug-in did not report its name"
in_wav=$prefix/drive_c/corvane-release/in.wav
out_wav=$prefix/drive_c/corvane-release/out.wav
[ "$(stat -c %s "$out_wav")" = "$(stat -c %s "$in_wav")" ] && ! cmp -s "$in_wav" "$out_wav" ||
  fail "the rendered file is not the input's length with the room in it"
manager=$(probe manager | tr -d '\r') || fail "no tray manager runs after the plug-in registered"
[ "${manager,,}" = "${install_dir,,}\\veduvuvu.exe" ] || fail "the manager that runs is $manager"
preset=$(reg_value "$preset_key" '(autosave_jaud)') || fail "the plug-in left no preset"
ok "jetAudio stand-in played through the installed DLL, registered with $manager, kept a preset"

# --- a newer version over it
next=$(awk -F. '{ printf "%d.%d.%d", $1, $2, $3 + 1 }' <<<"$version")
makensis -V2 -INPUTCHARSET UTF8 \
  "-DCONFIG=$build/release-win32/packaging/windows/installer_config.nsh" "-DVERSION=$next" \
  "-DOUTFILE=$prefix/drive_c/corvane-release/next-setup.exe" \
  "$root/packaging/windows/installer.nsi" || fail "makensis could not build version $next"
probe run "$stage\\next-setup.exe /S /D=$install_dir" || fail "installing $next over $version failed"
if probe manager >/dev/null; then fail "the tray manager still runs after the update"; fi
check_entry "$next"
[ "$(reg_value "$preset_key" '(autosave_jaud)')" = "$preset" ] || fail "the update changed the preset"
ok "version $next over $version: the manager ended, the entry updated, the preset kept"

# --- silent uninstall, as the programs list runs it
quiet=$(reg_value "$uninstall_key" QuietUninstallString)
probe run "$quiet" || fail "the silent uninstall failed"
wait_session
[ ! -e "$install_unix" ] || fail "left behind: $(ls -A "$install_unix" | tr '\n' ' ')"
if key_exists "$uninstall_key"; then fail "the uninstall entry is still there"; fi
[ "$(reg_value "$preset_key" '(autosave_jaud)')" = "$preset" ] || fail "the silent uninstall lost the preset"
ok "silent uninstall: files, folder and entry gone, the preset kept"

# --- "Remove my settings", from the command line
probe run "$stage\\setup.exe /S /D=$install_dir" || fail "the second silent install failed"
probe run "\"$install_dir\\uninstall.exe\" /S /REMOVESETTINGS" || fail "uninstall /REMOVESETTINGS failed"
wait_session
[ ! -e "$install_unix" ] || fail "left behind after /REMOVESETTINGS: $(ls -A "$install_unix" | tr '\n' ' ')"
if key_exists "$preset_key"; then fail "the preset key is still there after /REMOVESETTINGS"; fi
if key_exists 'HKCU\Software\VESK'; then fail "the empty HKCU\\Software\\VESK is still there"; fi
ok "uninstall /REMOVESETTINGS: files and the preset key gone"

echo "check_windows_packages: all $checks checks passed"
