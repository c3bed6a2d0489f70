#!/usr/bin/env bash
# Installs what building and testing this project needs on Debian 12, as root.
# Idempotent: when everything is present it only checks and returns quickly.
set -euo pipefail

native_packages=(
  cmake g++ make git pkg-config
  googletest libgtest-dev libbenchmark-dev
  libsndfile1-dev
  zlib1g-dev
  clang libclang-rt-14-dev
  g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix binutils-mingw-w64-i686
  xvfb xauth
  sox hyperfine
  fonts-liberation fonts-wine
  lv2-dev lilv-utils liblilv-dev sordi  # sordi: sord_validate, which lv2_validate runs
  pipewire pipewire-bin
  nsis dpkg-dev lintian unzip  # scripts/release.sh and its checks: the installer, the .deb
)
i386_packages=(wine wine32)

# Benchmark extras, only with --benchmark-extras (scripts/bench.sh): the LV2 reverbs Debian
# ships, which bench/lv2_peers measures the LV2 plug-in against. Nothing else needs them.
benchmark_extras=(dragonfly-reverb-lv2 swh-lv2 calf-plugins zam-plugins mda-lv2)
if [ "${1:-}" = "--benchmark-extras" ]; then native_packages+=("${benchmark_extras[@]}"); fi

missing=()
have() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q '^install ok installed$'; }
for p in "${native_packages[@]}"; do have "$p" || missing+=("$p"); done
need_i386=0
if ! dpkg --print-foreign-architectures | grep -qx i386; then need_i386=1; fi
for p in "${i386_packages[@]}"; do
  q="$p"; [ "$p" = wine32 ] && q="wine32:i386"
  have "$q" || missing+=("$q")
done

if [ ${#missing[@]} -eq 0 ] && [ $need_i386 -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "bootstrap: missing packages: ${missing[*]}" >&2
  echo "bootstrap: run as root (or install them) and try again" >&2
  exit 1
fi

echo "bootstrap: installing ${missing[*]}" >&2
export DEBIAN_FRONTEND=noninteractive
if [ $need_i386 -eq 1 ]; then dpkg --add-architecture i386; fi
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
echo "bootstrap: done" >&2
