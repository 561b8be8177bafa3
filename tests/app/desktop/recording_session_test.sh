#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A take as a user records it, on a real X display and the JACK server: add a
# track, arm it, record three seconds of a metronome with Ctrl+R, watch the red
# clip turn blue, trim it, undo, split it at the playhead, add a chapter with
# Ctrl+click, save; the saved project is then read back. Screenshots of each
# step are kept for a person to look at.
#   recording_session_test.sh <morvane executable> <screenshot folder>
# Skips (exit 77) without an X display, xdotool or a JACK server.
set -euo pipefail
APP=$1
SHOTS=$2
. "$(dirname "$0")/session_support.sh"
require_display_and xdotool import jack_metro jack_connect jack_lsp python3
require_jack_server
begin_session
start_application
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
connect_metronome "morvane_session_click_$$"

# Layout: menu bar 28, header 64 (with its separator), then the tracks area:
# its header bar is 80 high, then rows of 150; the header column is 360 wide.
LANES_TOP=$((28 + 64 + 1 + 80))
# Focus on the window without moving the playhead: the header column's empty part.
click 180 $((LANES_TOP + 400))
shot 1-start
click 30 148                     # the add-track button
sleep 1                          # the new row is laid out in a later frame
shot 2-two-tracks
click 285 $((LANES_TOP + 61))        # ARM on the first track disarms it
click 285 $((LANES_TOP + 150 + 61))  # ARM on the second track
xdotool mousemove $((X + 180)) $((Y + LANES_TOP + 400))  # away from the tooltip
sleep 0.5

xdotool key ctrl+r
sleep 1.5
shot 3-recording
sleep 1.5
xdotool key ctrl+r               # ends the take, and the transport with it
sleep 1.5
shot 4-take
ls "$ROOT/home/Music/Morvane/Recordings/"*.wav >/dev/null 2>&1 || fail "no take file"

# The take on the second row starts at 0 s: its header is at the lanes' left.
TAKE_Y=$((LANES_TOP + 150 + 4 + 10))
click 380 $TAKE_Y                # selects the take
# Trim: its left edge (the first 3 pixels of its header) dragged 12 px right.
xdotool mousemove $((X + 361)) $((Y + TAKE_Y)) mousedown 1 mousemove_relative -- 6 0 \
  sleep 0.2 mousemove_relative -- 6 0 mouseup 1
sleep 0.5
shot 5-trimmed
xdotool key ctrl+z
sleep 0.5
shot 6-undone
# Split the take at 1.5 s: the playhead's knob is dragged there (a click on the
# lanes would also deselect), then the take is selected again.
xdotool key ctrl+shift+bracketleft   # "Seek to Start": the knob at the lanes' left
sleep 0.3
xdotool mousemove $((X + 360)) $((Y + 28 + 64 + 1 + 70)) mousedown 1 mousemove_relative -- 18 0 \
  sleep 0.2 mousemove_relative -- 18 0 mouseup 1
sleep 0.3
click 400 $TAKE_Y
sleep 0.3
xdotool key ctrl+t
sleep 0.5
shot 7-split
# A chapter at 2 s with Ctrl+click on the chapter track.
xdotool mousemove $((X + 360 + 48)) $((Y + 28 + 64 + 1 + 20)) keydown ctrl click 1 keyup ctrl
sleep 0.5
shot 8-chapter

open_dialog ctrl+s
xdotool type --delay 10 "$ROOT/session"
xdotool key Return
wait_for "the project is saved" test -s "$ROOT/session.morvane"

python3 - "$ROOT/session.morvane" <<'PY'
import json, sys
# The project file maps clip and chapter ids to their records.
project = json.load(open(sys.argv[1]))
clips, chapters = project["clips"], project["chapters"]
print(f"clips {len(clips)}, chapters {len(chapters)}")
if len(clips) != 2:
    sys.exit(f"expected the take split in two clips, found {len(clips)}")
if len(chapters) != 1:
    sys.exit(f"expected one chapter, found {len(chapters)}")
PY
echo "recording session passed; screenshots in $SHOTS"
