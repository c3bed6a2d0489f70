#!/usr/bin/env bash
# Usage: pipewire_sink_check.sh CONF LV2_PATH [RENDER_TOOL]
# Starts a private PipeWire daemon (its own runtime and configuration folders) with CONF
# added to its configuration and the bundles of LV2_PATH, and checks that it creates the
# "Corvane Headphones" audio sink with the plug-in loaded. No sound device and no session
# manager are needed for that; the daemon is stopped again at the end.
#
# With RENDER_TOOL (the built corvane_render) it also plays two seconds through the sink and
# records what comes out, doing by hand what a session manager would (port set-up, links),
# and compares the recording with RENDER_TOOL --float on the same sound. Timing on a busy
# machine can break that comparison, so the tests run only the first part.
set -euo pipefail
conf=$1
lv2_path=$(realpath "$2")  # lilv takes LV2_PATH folders as absolute
render=${3:-}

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

found=0
for _ in $(seq 100); do
  if ! kill -0 "$daemon" 2>/dev/null; then break; fi
  if has_sink; then found=1; break; fi
  sleep 0.1
done
if [ $found -eq 0 ]; then
  echo "no Corvane Headphones sink; the daemon said:" >&2
  cat "$work/daemon.log" >&2
  exit 1
fi
echo "PipeWire created the Corvane Headphones sink from $(basename "$conf")"
[ -n "$render" ] || exit 0

# --- sound through the sink -----------------------------------------------------------------
node_id() {
  timeout 5 pw-cli ls Node </dev/null | awk -v name="$1" '
    /^[[:space:]]*id [0-9]+,/ { id = $2; sub(",", "", id) }
    index($0, "node.name = \"" name "\"") { print id; exit }'
}
wait_node() {
  local id=
  for _ in $(seq 100); do
    id=$(node_id "$1")
    if [ -n "$id" ]; then echo "$id"; return 0; fi
    sleep 0.1
  done
  echo "no node $1" >&2
  return 1
}
# Stereo 32-bit float ports at 48000 Hz, as a session manager would set them up.
dsp_ports() {
  timeout 5 pw-cli set-param "$1" PortConfig "{ \"direction\": \"$2\", \"mode\": \"dsp\",
    \"format\": { \"mediaType\": \"audio\", \"mediaSubtype\": \"raw\", \"format\": \"F32P\",
    \"rate\": 48000, \"channels\": 2, \"position\": [ \"FL\", \"FR\" ] } }" </dev/null >/dev/null
}

sox -n -r 48000 -c 2 -b 32 -e floating-point "$work/source.wav" synth 2 pluck 220 pluck 330 vol 0.5
"$render" --float -q "$work/source.wav" "$work/expected.wav"

dsp_ports "$(wait_node effect_input.corvane_headphones)" Input
dsp_ports "$(wait_node effect_output.corvane_headphones)" Output
pw-cat --record -P '{ node.autoconnect = false node.name = corvane-check-record }' \
  --format f32 --rate 48000 --channels 2 "$work/recorded.wav" </dev/null >"$work/record.log" 2>&1 &
recorder=$!
dsp_ports "$(wait_node corvane-check-record)" Input
# The output side first, so that the recorder hears the sink from its first sound on.
pw-link effect_output.corvane_headphones:output_FL corvane-check-record:input_FL
pw-link effect_output.corvane_headphones:output_FR corvane-check-record:input_FR
pw-cat --playback -P '{ node.autoconnect = false node.name = corvane-check-play }' \
  "$work/source.wav" </dev/null >"$work/play.log" 2>&1 &
player=$!
dsp_ports "$(wait_node corvane-check-play)" Output
pw-link corvane-check-play:output_FL effect_input.corvane_headphones:playback_FL
pw-link corvane-check-play:output_FR effect_input.corvane_headphones:playback_FR
timeout 30 tail --pid="$player" -f /dev/null
sleep 0.5
kill "$recorder" 2>/dev/null || true
wait "$recorder" 2>/dev/null || true

# The sink ran on silence until the player started: the recording is compared from its
# first sound on, in the player's quanta of 1024 frames; its last two, over which it
# drains and ends its stream, are left out.
sox -V1 "$work/recorded.wav" -t f32 "$work/recorded.raw"
sox -V1 "$work/expected.wav" -t f32 "$work/expected.raw"
lead=$(od -An -v -t x4 -w8 "$work/recorded.raw" |
  awk 'lead == "" && ($1 != "00000000" || $2 != "00000000") { lead = NR - 1 } END { print lead }')
if [ -z "$lead" ]; then echo "the recording is silent" >&2; exit 1; fi
frames=$(( ($(stat -c %s "$work/expected.raw") / 8 / 1024 - 1) * 1024 ))
if cmp -s -n $(( frames * 8 )) <(tail -c +$(( lead * 8 + 1 )) "$work/recorded.raw") "$work/expected.raw"; then
  echo "$frames frames through the sink equal corvane_render --float sample for sample"
else
  echo "the sound through the sink differs from corvane_render --float" >&2
  exit 1
fi
