#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The four speech clean-up effects as a user sets them up, on a real X display
# and the JACK server: each goes into one of a track's effect slots through the
# effects window, its editor opens with it, one control is changed with a click,
# and the editor is closed again; the saved project holds every changed value.
# Each editor is kept as a screenshot for a person to look at.
#   speech_effects_session_test.sh <morvane executable> <screenshot folder>
# Skips (exit 77) without an X display, a JACK server or one of the tools.
set -euo pipefail
APP=$1
SHOTS=$2
. "$(dirname "$0")/session_support.sh"
require_display_and xdotool import sox python3
require_jack_server

begin_session sounds
rm -f "$SHOTS"/*.png
PROJECT=$ROOT/Cleanup.morvane
sox -q -n -r 44100 -c 1 "$ROOT/sounds/voice.wav" synth 4 sine 440 gain -20
python3 - "$ROOT" <<'PY'
import json, sys
root = sys.argv[1]
track = {"id": 1, "name": "Voice", "is_selected": True, "is_armed_for_recording": False,
         "is_mute": False, "is_solo": False, "input_gain": 1.0, "output_gain": 1.0,
         "plugin_slots": [None] * 4}
clip = {"id": 2, "track_id": 1, "source_audio_id": f"{root}/sounds/voice.wav",
        "source_audio_duration": 4.0, "source_region": {"from_sec": 0.0, "to_sec": 4.0},
        "track_region": {"from_sec": 0.0, "to_sec": 4.0},
        "fade_in_duration": 0.003, "fade_out_duration": 0.003}
project = {"version": 1,
           "project": {"playhead_position_in_seconds": 0.0, "master_gain": 1.0,
                       "master_plugin_slots": [None] * 4, "pixels_per_second": 24.0},
           "tracks": {"1": track}, "clips": {"2": clip}, "chapters": {}, "plugin_slots": {},
           "track_order": [1], "increasing_number": 2}
json.dump(project, open(f"{root}/Cleanup.morvane", "w"), indent=2)
PY

start_application "$PROJECT"
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
MAIN_X=$X
MAIN_Y=$Y
wait_for "the plug-in scan ends" grep -q "Plugin list collected" "$LOG"

# Layout: menu bar 28, header 64 and its separator, the tracks area's header bar
# 80; in the first row's header the effect slots' fields begin 54 pixels down,
# 25 apart, their "E" (the editor) at 175.
SLOTS_TOP=$((28 + 64 + 1 + 80 + 54))

# Puts effect $2 into slot $1 (1-4) of the track and waits for its editor; the
# effect is chosen by its name typed into the effects window's filter.
add_effect() {
  local slot=$1 name=$2
  xdotool mousemove $((MAIN_X + 100)) $((MAIN_Y + SLOTS_TOP + 25 * (slot - 1))) click 1
  wait_for "the effects window for FX $slot opens" window_named "Select FX $slot for Voice"
  local effects
  effects=$(window_named "Select FX $slot for Voice" | head -n1)
  eval "$(xdotool getwindowgeometry --shell "$effects")"
  xdotool mousemove $((X + 100)) $((Y + 24)) click 1   # the filter field
  xdotool type --delay 10 "$name"
  sleep 0.5
  xdotool key Return
  wait_for "the $name editor opens" window_named "$name"
  EDITOR=$(window_named "$name" | head -n1)
  eval "$(xdotool getwindowgeometry --shell "$EDITOR")"
  sleep 0.5
}

# Clicks at ($1, $2) in the editor, keeps a screenshot named $3 and closes the
# editor with the slot's "E".
change_and_close() {
  xdotool mousemove $((X + $1)) $((Y + $2)) click 1
  shot "$3"
  xdotool mousemove $((MAIN_X + 175)) $((MAIN_Y + SLOTS_TOP + 25 * (SLOT - 1))) click 1
  wait_for "the editor closes" sh -c "! xdotool search --all --onlyvisible --pid $PID --name '^$4\$'"
}

# Sliders begin 116 pixels into an editor, rows 32 apart from 26 down; a row of
# choices has its buttons side by side from 115.
SLOT=1; add_effect 1 "Noise Reduction"
change_and_close 116 26 01-noise-reduction "Noise Reduction"     # Amount to -40 dB
SLOT=2; add_effect 2 "High-Pass Filter"
change_and_close 155 60 02-high-pass "High-Pass Filter"          # Slope: 12 dB/oct
SLOT=3; add_effect 3 "De-Esser"
change_and_close 116 90 03-de-esser "De-Esser"                   # Reduction to -12 dB
SLOT=4; add_effect 4 "Hum Removal"
change_and_close 243 28 04-hum-removal "Hum Removal"             # Mains: 60 Hz
shot 05-track-with-four-effects

xdotool mousemove $((MAIN_X + 700)) $((MAIN_Y + 520)) click 1
xdotool key ctrl+s
# Each slot's saved state: its parameters as little-endian doubles, in order.
wait_for "the saved project holds every changed value" python3 -c "
import base64, json, struct, sys
project = json.load(open(sys.argv[1]))
found = {}
for slot in project['tracks']['1']['plugin_slots']:
    entry = project['plugin_slots'][str(slot)]
    raw = base64.b64decode(entry['plugin_state'])
    found[entry['plugin_description_id']] = [struct.unpack('<d', raw[i:i + 8])[0] for i in range(0, len(raw) - 7, 8)]
expected = {'MorvaneFX:NoiseReduction': [-40.0], 'MorvaneFX:HighPass': [80.0, 12.0],
            'MorvaneFX:DeEsser': [6.0, -30.0, -12.0], 'MorvaneFX:HumRemoval': [60.0, -30.0]}
sys.exit(0 if found == expected else 1)
" "$PROJECT"
xdotool key ctrl+q
wait_for_exit
