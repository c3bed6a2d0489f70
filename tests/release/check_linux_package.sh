#!/usr/bin/env bash
# Usage: check_linux_package.sh <build-root>
#
# Checks what scripts/release.sh made in <build-root>/release for Linux, in scratch folders
# under <build-root>/release-check:
#  - SHA256SUMS matches every package;
#  - lintian finds no error in the .deb, whose Depends name the libraries the binaries use;
#  - unpacked with dpkg-deb -x: lv2ls (LV2_PATH there) lists the plug-in and lv2apply renders
#    through it, the bundle's shared object and the render tool are stripped, the render tool
#    says the package's version, its man page names every option its --help names, and the
#    PipeWire configuration, README and copyright are where the package says;
#  - cmake --install of the release's native build to another prefix installs the same files
#    (with LICENSE in place of the Debian copyright and changelog).
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 <build-root>" >&2; exit 2; }
build=$(cd "$1" && pwd)
release=$build/release
scratch=$build/release-check/linux

fail() { echo "check_linux_package: FAIL: $*" >&2; exit 1; }
checks=0
ok() { checks=$((checks + 1)); echo "ok: $*"; }

(cd "$release" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"
[ "$(wc -l <"$release/SHA256SUMS")" = 3 ] || fail "SHA256SUMS should list the three packages"
ok "SHA256SUMS matches the three packages"

debs=("$release"/corvane-headphones_*_amd64.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single .deb in $release"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)

# lintian refuses to run as root without this; --fail-on error: warnings are reported only.
lintian --allow-root --fail-on error "$deb" || fail "lintian reports errors"
depends=$(dpkg-deb -f "$deb" Depends)
for library in libc6 libsndfile1 libstdc++6; do
  grep -q "\b$library\b" <<<"$depends" || fail "Depends ($depends) lacks $library"
done
ok "lintian: no error; Depends: $depends"

rm -rf "$scratch"
mkdir -p "$scratch"
dpkg-deb -x "$deb" "$scratch/root"
usr=$scratch/root/usr
bundle=$usr/lib/lv2/corvane_headphones.lv2
for file in bin/corvane_render share/man/man1/corvane_render.1.gz \
            lib/lv2/corvane_headphones.lv2/corvane_headphones.so \
            lib/lv2/corvane_headphones.lv2/manifest.ttl \
            share/corvane-headphones/corvane-headphones.conf \
            share/doc/corvane-headphones/README.md share/doc/corvane-headphones/copyright; do
  [ -f "$usr/$file" ] || fail "the package has no /usr/$file"
done
for binary in "$usr/bin/corvane_render" "$bundle/corvane_headphones.so"; do
  if readelf -S "$binary" | grep -qE '\.(symtab|debug_)'; then fail "$binary is not stripped"; fi
done
ok "the package's files are in place, the binaries stripped"

LV2_PATH=$usr/lib/lv2 lv2ls | grep -qx 'urn:corvane:headphones' || fail "lv2ls does not list the plug-in"
sox -n -r 48000 -c 2 -b 16 "$scratch/in.wav" synth 0.5 pluck C4 2>/dev/null || fail "sox failed"
LV2_PATH=$usr/lib/lv2 lv2apply -i "$scratch/in.wav" -o "$scratch/out.wav" -c room 0.5 \
  urn:corvane:headphones || fail "lv2apply could not render through the plug-in"
[ -s "$scratch/out.wav" ] && ! cmp -s "$scratch/in.wav" "$scratch/out.wav" ||
  fail "lv2apply wrote nothing or the input unchanged"
ok "lv2ls lists urn:corvane:headphones from the package, lv2apply renders through it"

said=$("$usr/bin/corvane_render" --version) || fail "the packaged corvane_render --version failed"
grep -q "^corvane_render $version\b" <<<"$said" || fail "--version says '$said', the package is $version"
ok "the packaged corvane_render --version: $said"

# The options --help names: every word of an option line's left column that starts with a
# minus, and every --word in the text. The page, set as text: fonts and escapes dropped.
help=$("$usr/bin/corvane_render" --help)
mapfile -t options < <(
  { sed -nE 's/^  (-[^ ].*)$/\1/p' <<<"$help" | sed -E 's/  +.*//' | tr ', ' '\n\n'
    grep -oE -- '--[a-z][a-z-]*' <<<"$help"; } | grep -E '^--?[a-z]' | sort -u)
[ ${#options[@]} -ge 15 ] || fail "found only ${#options[@]} options in --help: ${options[*]}"
page=$(zcat "$usr/share/man/man1/corvane_render.1.gz" | sed -E 's/\\f[BIRP]//g; s/\\-/-/g; s/\\e/\\/g')
grep -q '^\.TH CORVANE_RENDER 1 ' <<<"$page" || fail "the man page has no section 1 title line"
missing=()
for option in "${options[@]}"; do
  grep -qE -- "(^|[^a-z-])$option([^a-z-]|\$)" <<<"$page" || missing+=("$option")
done
[ ${#missing[@]} -eq 0 ] || fail "the man page does not name ${missing[*]}"
ok "the man page names all ${#options[@]} options of --help"

# cmake --install to a prefix of its own: the package's files (LICENSE for the Debian ones).
cmake --install "$build/release-native" --prefix "$scratch/prefix" --strip >/dev/null
(cd "$scratch/root/usr" && find . -type f | sort) >"$scratch/package.list"
(cd "$scratch/prefix" && find . -type f | sort) >"$scratch/install.list"
sed -E '/doc\/corvane-headphones\/(copyright|changelog\.gz)$/d' "$scratch/package.list" |
  { cat; echo ./share/doc/corvane-headphones/LICENSE; } | sort >"$scratch/expected.list"
diff -u "$scratch/expected.list" "$scratch/install.list" ||
  fail "cmake --install does not install the package's files"
cmp -s "$scratch/prefix/bin/corvane_render" "$usr/bin/corvane_render" ||
  fail "cmake --install --strip gives another corvane_render than the package"
ok "cmake --install --prefix installs the package's $(wc -l <"$scratch/install.list") files"

echo "check_linux_package: all $checks checks passed"
