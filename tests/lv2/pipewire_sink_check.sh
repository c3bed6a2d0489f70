#!/usr/bin/env bash
# Usage: pipewire_sink_check.sh CONF LV2_PATH
# Starts a private PipeWire daemon (its own runtime and configuration folders) with CONF
# added to its configuration and the bundles of LV2_PATH, and checks that it creates the
# "Corvane Headphones" audio sink with the plug-in loaded. No sound device and no session
# manager are needed for that; the daemon is stopped again at the end.
set -euo pipefail
conf=$1
lv2_path=$(realpath "$2")  # lilv takes LV2_PATH folders as absolute

work=$(mktemp -d "${TMPDIR:-/tmp}/corvane-pipewire-XXXXXX")
daemon=
cleanup() {
  if [ -n "$daemon" ]; then
    kill "$daemon" 2>/dev/null || true
    wait "$daemon" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/config/pipewire/pipewire.conf.d" "$work/run"
chmod 700 "$work/run"
cp "$conf" "$work/config/pipewire/pipewire.conf.d/"
export XDG_RUNTIME_DIR="$work/run"
XDG_CONFIG_HOME="$work/config" LV2_PATH="$lv2_path" pipewire >"$work/daemon.log" 2>&1 </dev/null &
daemon=$!

# The sink is the node whose description and class are both ours.
has_sink() {
  timeout 5 pw-cli ls Node 2>/dev/null </dev/null | awk '
    /^[[:space:]]*id [0-9]+,/ { description = 0; sink = 0 }
    /node.description = "Corvane Headphones"/ { description = 1 }
    /media.class = "Audio\/Sink"/ { sink = 1 }
    description && sink { found = 1 }
    END { exit found ? 0 : 1 }'
}

for _ in $(seq 100); do
  if ! kill -0 "$daemon" 2>/dev/null; then break; fi
  if has_sink; then
    echo "PipeWire created the Corvane Headphones sink from $(basename "$conf")"
    exit 0
  fi
  sleep 0.1
done
echo "no Corvane Headphones sink; the daemon said:" >&2
cat "$work/daemon.log" >&2
exit 1
