#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Evening out two voices as a user does it, on a real X display and the JACK
# server: a project of two tones 10 dB apart is opened; the first clip's gain
# handle is dragged up 12 pixels (+6 dB), the second's gain typed into Clip Gain…
# (-3.5 dB), and the saved file holds both; then every clip is selected and Level
# Clips (the clip menu) brings both to -19 LUFS, saved again; a few seconds of
# playback show the master's loudness in the header. Screenshots of each step
# are kept for a person to look at.
#   clip_gain_session_test.sh <morvane executable> <screenshot folder>
# Skips (exit 77) without an X display, a JACK server or one of the tools.
set -euo pipefail
APP=$1
SHOTS=$2
. "$(dirname "$0")/session_support.sh"
require_display_and xdotool import sox python3
require_jack_server

begin_session sounds
rm -f "$SHOTS"/*.png
PROJECT=$ROOT/Interview.morvane
sox -q -n -r 44100 -c 1 "$ROOT/sounds/guest.wav" synth 8 sine 440 gain -30
sox -q -n -r 44100 -c 1 "$ROOT/sounds/host.wav" synth 8 sine 440 gain -20
python3 - "$ROOT" <<'PY'
import json, sys
root = sys.argv[1]
def clip(number, name, start):
    return {"id": number, "track_id": 1, "source_audio_id": f"{root}/sounds/{name}",
            "source_audio_duration": 8.0, "source_region": {"from_sec": 0.0, "to_sec": 8.0},
            "track_region": {"from_sec": start, "to_sec": start + 8.0},
            "fade_in_duration": 0.003, "fade_out_duration": 0.003}
track = {"id": 1, "name": "Interview", "is_selected": True, "is_armed_for_recording": False,
         "is_mute": False, "is_solo": False, "input_gain": 1.0, "output_gain": 1.0,
         "plugin_slots": [None] * 4}
project = {"version": 1,
           "project": {"playhead_position_in_seconds": 0.0, "master_gain": 1.0,
                       "master_plugin_slots": [None] * 4, "pixels_per_second": 24.0},
           "tracks": {"1": track},
           "clips": {"2": clip(2, "guest.wav", 0.0), "3": clip(3, "host.wav", 9.0)},
           "chapters": {}, "plugin_slots": {}, "track_order": [1], "increasing_number": 3}
json.dump(project, open(f"{root}/Interview.morvane", "w"), indent=2)
PY
# The saved gains of the two clips, in the order of their start.
gains() {
  python3 -c "
import json, sys
clips = json.load(open(sys.argv[1]))['clips'].values()
print(' '.join('%.2f' % c.get('gain_db', 0.0) for c in sorted(clips, key=lambda c: c['track_region']['from_sec'])))
" "$PROJECT"
}
# Saves, and waits for the file to hold the gains a python expression accepts
# (g: the gains in order).
save_and_expect() {
  xdotool key ctrl+s
  wait_for "the saved gains: $1" python3 -c "
import json, sys
clips = json.load(open(sys.argv[1]))['clips'].values()
g = [c.get('gain_db', 0.0) for c in sorted(clips, key=lambda c: c['track_region']['from_sec'])]
sys.exit(0 if $1 else 1)
" "$PROJECT"
}

start_application "$PROJECT"
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
wait_for "both files are read" sh -c "[ \$(grep -c 'decoding completed for' '$LOG') -ge 2 ]"

# Layout: menu bar 28, header 64 and its separator, the tracks area's header bar
# 80, then the first row: a clip 4 pixels into it, its title 20 high, then its
# waveform, 119 pixels from +24 dB to -60 dB, so 0 dB 34 pixels down. 24 pixels
# a second from the lanes' left edge at 360.
WAVE_TOP=$((28 + 64 + 1 + 80 + 4 + 20))
ZERO_DB=$((WAVE_TOP + 34))
GUEST_X=$((360 + 4 * 24))
HOST_X=$((360 + 13 * 24))
xdotool mousemove $((X + GUEST_X)) $((Y + WAVE_TOP + 80))
sleep 0.5
xdotool mousemove $((X + GUEST_X)) $((Y + ZERO_DB)) mousedown 1
for _ in 1 2 3 4 5 6; do xdotool mousemove_relative -- 0 -2; sleep 0.05; done
shot 01-gain-dragged
xdotool mouseup 1
save_and_expect "g == [6.0, 0.0]"

# The clip menu opens where it is asked for; its entries are 32 pixels apart
# with separators of 9: "Clip Gain…" is the fifth entry after three separators.
xdotool mousemove $((X + HOST_X)) $((Y + WAVE_TOP - 10)) click 3
sleep 0.8
shot 02-clip-menu
xdotool mousemove_relative -- 35 171 click 1
sleep 0.8
shot 03-clip-gain-field
xdotool key ctrl+a
xdotool type --delay 20 -- "-3.5"
xdotool key Return
save_and_expect "g == [6.0, -3.5]"

# Every clip selected, then Level Clips from the clip menu, the entry after.
xdotool mousemove $((X + 700)) $((Y + 500)) click 1
xdotool key ctrl+a
sleep 0.3
xdotool mousemove $((X + HOST_X)) $((Y + WAVE_TOP - 10)) click 3
sleep 0.8
xdotool mousemove_relative -- 35 203 click 1
# The guest measures about -33.7 LUFS and the host about -23.7: about +14.7 dB
# and +4.7 dB bring them to -19.
save_and_expect "abs(g[0] - 14.7) < 0.3 and abs(g[1] - 4.7) < 0.3"
xdotool mousemove $((X + 700)) $((Y + 500)) click 1
sleep 0.5
shot 04-levelled

# Five seconds of playback from the start: the loudness meter reads the guest,
# now at -19 LUFS on one channel, -16 on the stereo master's two.
xdotool key ctrl+shift+bracketleft
xdotool key space
sleep 5
shot 05-loudness-while-playing
xdotool key space
echo "gains: $(gains)"
# The playhead moved: saved first, so that quitting asks nothing.
xdotool key ctrl+s
sleep 0.5
xdotool key ctrl+q
wait_for_exit
