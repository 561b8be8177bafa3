#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One whole show as a user makes it, on a real X display and the JACK server:
# add a second track (the first stays armed), record five seconds of a metronome with
# Ctrl+R, import an MP3 onto the second track through the import dialog and drag
# it behind the take, add two chapters and name them, put the built-in
# Compressor on the master, save and quit; start again with the project's path,
# export to MP3 through the export window and its dialog, and quit. Readers that
# are not ours then check the result: ffprobe (chapters, duration), mutagen (the
# chapter frames) and python's json (the saved compressor). Screenshots of each
# step are kept for a person to look at.
#   show_session_test.sh <morvane executable> <screenshot folder>
# Skips (exit 77) without an X display, a JACK server or one of the tools.
set -euo pipefail
APP=$1
SHOTS=$2
. "$(dirname "$0")/session_support.sh"
require_display_and xdotool import compare jack_metro jack_connect jack_lsp sox lame ffprobe
require_jack_server
# Debian's python3-mutagen belongs to the system's python, which may not be the
# first python3 on the path.
PY=
for candidate in python3 /usr/bin/python3; do
  if "$candidate" -c "import mutagen" 2>/dev/null; then PY=$candidate; break; fi
done
[[ -n $PY ]] || { echo "python3-mutagen missing"; exit 77; }

begin_session sounds
rm -f "$SHOTS"/*.png
# Drags with the left button from a point of the main window by dx pixels, in
# small steps so that the drag threshold is passed before the end.
drag_right() {
  xdotool mousemove $((X + $1)) $((Y + $2)) mousedown 1 mousemove_relative -- 4 0 sleep 0.2 \
    mousemove_relative -- $(($3 - 4)) 0 sleep 0.2 mouseup 1
}
decoded() { grep -c "decoding completed for" "$LOG" || true; }
# Keys go to the window that has the focus; after a dialog that is none.
focus_main() { xdotool windowfocus --sync "$MAIN"; }
# True while a window of the application other than those named has the keyboard.
other_window_has_focus() {
  local focused
  focused=$(xdotool getwindowfocus) || return 1
  for w in "$@"; do [[ $focused != "$w" ]] || return 1; done
  [[ $(xdotool getwindowpid "$focused" 2>/dev/null) == "$PID" ]]
}

# Three seconds of a tone, encoded by LAME, to import.
sox -q -n -r 44100 -c 1 "$ROOT/sounds/intro.wav" synth 3 sine 440 gain -12
lame --quiet "$ROOT/sounds/intro.wav" "$ROOT/sounds/intro.mp3"

start_application
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
connect_metronome "morvane_show_click_$$"

# Layout: menu bar 28, header 64 (with its separator), then the tracks area:
# its header bar is 80 high (the chapter track is its top 39), then rows of 150;
# the header column is 360 wide; the tracks area shows 24 pixels per second.
LANES_TOP=$((28 + 64 + 1 + 80))
CHAPTERS_Y=$((28 + 64 + 1 + 9))    # the height of the chapters' labels
PPS=24
ROW2=$((LANES_TOP + 150))
click 180 $((ROW2 + 200))            # focus without moving the playhead
click 30 148                         # the add-track button
sleep 1                              # the new row is laid out in a later frame
shot 01-two-tracks
# The first track of a new project is armed already; the second is not.
xdotool mousemove $((X + 180)) $((Y + ROW2 + 200))  # away from the tooltip
sleep 0.5

# Five seconds of the metronome.
# Five seconds of the server's time, which on a busy machine runs behind the
# wall clock: the take file's size tells (16-bit samples after a 44-byte header).
TAKES=$(decoded)
xdotool key ctrl+r
wait_for "recording starts" sh -c "ls '$ROOT'/home/Music/Morvane/Recordings/*.wav"
TAKE_FILE=$(ls "$ROOT"/home/Music/Morvane/Recordings/*.wav | head -n1)
wait_for "the take has a header" test -s "$TAKE_FILE"
sleep 0.5
CHANNELS=$(od -An -tu2 -j22 -N2 "$TAKE_FILE" | tr -d ' ')
RATE=$(od -An -tu4 -j24 -N4 "$TAKE_FILE" | tr -d ' ')
FIVE_SECONDS=$((44 + 5 * RATE * 2 * CHANNELS))
shot 02-recording
wait_for "five seconds are recorded" sh -c "[ \$(stat -c %s '$TAKE_FILE') -ge $FIVE_SECONDS ]"
xdotool key ctrl+r                   # ends the take, and the transport with it
wait_for "the take is read back" sh -c "[ \$(grep -c 'decoding completed for' '$LOG') -gt $TAKES ]"
sleep 0.5
shot 03-take

# The MP3 onto the second track at 0 s: the track selected, the playhead at the
# start, then the import dialog (Ctrl+I) and the file's path typed.
click 180 $((ROW2 + 130))            # the second track's header, below its controls
xdotool key ctrl+shift+bracketleft   # "Seek to Start"
sleep 0.3
IMPORTS=$(decoded)
open_dialog ctrl+i
shot 04-import-dialog
xdotool type --delay 10 "$ROOT/sounds/intro.mp3"
xdotool key Return
wait_for "the MP3 is imported" sh -c "[ \$(grep -c 'decoding completed for' '$LOG') -gt $IMPORTS ]"
focus_main
sleep 1
shot 05-imported
# Its header dragged 6 s (144 pixels) to the right: it then starts after the
# take, which is a little over 5 s long.
click 400 $((ROW2 + 4 + 10))         # selects it
sleep 0.3
drag_right 400 $((ROW2 + 4 + 10)) $((6 * PPS))
sleep 0.5
shot 06-moved

# Two chapters, at 1 s and at 7 s, by Ctrl+click on the chapter track; a new
# chapter's title is open for typing at once.
name_chapter() {
  xdotool mousemove $((X + 360 + $1 * PPS)) $((Y + CHAPTERS_Y)) keydown ctrl click 1 keyup ctrl
  sleep 0.5
  xdotool type --delay 10 "$2"
  xdotool key Return
  sleep 0.5
}
name_chapter 1 "Welcome"
name_chapter 7 "The Interview"
shot 07-chapters

# The built-in Compressor into the master's first effect slot. The effects
# window lists whatever plug-ins this machine has too, some of them compressors
# of other names: the entry is chosen by what it shows, its name typed into the
# filter and taken with Return (the built-in effect of exactly that name).
wait_for "the plug-in scan ends" grep -q "Plugin list collected" "$LOG"
MASTER_TOP=$((HEIGHT - 28 - 1 - 46 - 150))
click 100 $((MASTER_TOP + 44 + 11))
wait_for "the effects window opens" window_named "Select FX 1 for Master"
EFFECTS=$(window_named "Select FX 1 for Master" | head -n1)
shot 08-effects-window
eval "$(xdotool getwindowgeometry --shell "$EFFECTS")"
xdotool mousemove $((X + 100)) $((Y + 24)) click 1   # the filter field
xdotool type --delay 10 "Compressor"
sleep 0.5
shot 09-effects-filtered
xdotool key Return
wait_for "the effects window closes" sh -c "! xdotool search --onlyvisible --name '^Select FX 1 for Master\$'"
# Its editor opens with it. A click near the left end of the Threshold slider
# (its first row) gives the compressor a state other than its defaults; the
# editor, the pointer away from it, is kept to compare with the reopened one.
wait_for "the Compressor's editor opens" window_named Compressor
EDITOR=$(window_named Compressor | head -n1)
eval "$(xdotool getwindowgeometry --shell "$EDITOR")"
xdotool mousemove $((X + 130)) $((Y + 26)) click 1
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
xdotool mousemove $((X + 800)) $((Y + ROW2 + 200))
sleep 0.5
import -window "$EDITOR" "$ROOT/editor-saved.png"
focus_main
shot 10-compressor

open_dialog ctrl+s
xdotool type --delay 10 "$ROOT/show"
xdotool key Return
wait_for "the project is saved" test -s "$ROOT/show.morvane"
wait_for "the title names the saved project" title_is show
focus_main
xdotool key ctrl+q
wait_for_exit

# Again, with the project's path, as a file manager starts it.
start_application "$ROOT/show.morvane"
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
focus_main
sleep 1
shot 11-reopened
# The Compressor's editor ("E" beside its slot) shows what was saved.
MASTER_TOP=$((HEIGHT - 28 - 1 - 46 - 150))
click 175 $((MASTER_TOP + 44 + 11))
wait_for "the reopened Compressor's editor opens" window_named Compressor
EDITOR=$(window_named Compressor | head -n1)
xdotool mousemove $((X + 800)) $((Y + ROW2 + 200))
sleep 0.5
import -window "$EDITOR" "$ROOT/editor-reopened.png"
cp "$ROOT/editor-saved.png" "$SHOTS/11a-editor-saved.png"
cp "$ROOT/editor-reopened.png" "$SHOTS/11b-editor-reopened.png"
# Glyph edges may differ by a shade between two runs; a value or a slider would
# differ in hundreds of pixels.
DIFFERENT=$(compare -metric AE -fuzz 10% "$ROOT/editor-saved.png" "$ROOT/editor-reopened.png" null: 2>&1 || true)
[[ $DIFFERENT == 0 ]] || fail "the reopened Compressor's editor differs from the saved one in $DIFFERENT pixels"
click 175 $((MASTER_TOP + 44 + 11))  # "E" again closes it
sleep 0.5
focus_main
xdotool key ctrl+shift+e
wait_for "the export window opens" window_named "Export to File"
EXPORT=$(window_named "Export to File" | head -n1)
shot 12-export-window
# Its defaults (MP3, 44100, Mono); "Export" is the right one of the two buttons
# in its bottom right corner (80 wide, 16 from the edges), wherever the rows
# above end.
eval "$(xdotool getwindowgeometry --shell "$EXPORT")"
xdotool mousemove $((X + WIDTH - 16 - 40)) $((Y + HEIGHT - 16 - 14)) click 1
wait_for "the export dialog opens" other_window_has_focus "$MAIN" "$EXPORT" "$EDITOR"
sleep 0.5
shot 13-export-dialog
xdotool type --delay 10 "$ROOT/show.mp3"
xdotool key Return
wait_for "the export completes" grep -q "export completed" "$LOG"
test -s "$ROOT/show.mp3" || fail "no exported file"
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
focus_main
sleep 0.5
shot 14-exported
# The export's choices went into the project: saved with it.
xdotool key ctrl+s
wait_for "the title loses its unsaved mark" title_is show
xdotool key ctrl+q
wait_for_exit

"$PY" - "$ROOT/show.morvane" "$ROOT/show.mp3" <<'PY' || fail "the checks of the saved project and the export"
import base64, json, struct, subprocess, sys
from mutagen.id3 import ID3

project_path, mp3_path = sys.argv[1], sys.argv[2]
problems = []
def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        problems.append(what)

doc = json.load(open(project_path))
clips = sorted(doc["clips"].values(), key=lambda c: c["track_region"]["from_sec"])
check(len(clips) == 2, f"two clips in the project ({len(clips)})")
take, intro = clips[0], clips[-1]
check(intro["source_audio_id"].endswith("intro.mp3"), "the imported MP3 is the later clip")
check(take["track_id"] != intro["track_id"], "the take and the MP3 are on different tracks")
take_end = take["track_region"]["to_sec"]
check(4.5 < take_end - take["track_region"]["from_sec"] < 7, f"the take lasts about 5 s ({take_end:.3f} s)")
check(intro["track_region"]["from_sec"] >= take_end,
      f"the MP3 starts after the take ({intro['track_region']['from_sec']:.3f} s)")
end = max(c["track_region"]["to_sec"] for c in clips)

check(doc["project"].get("export", {}).get("format") == "mp3"
      and doc["project"]["export"].get("channels") == 1,
      f"the export's choices kept in the project ({doc['project'].get('export')})")

chapters = sorted(doc["chapters"].values(), key=lambda c: c["from_sec"])
check([c["title"] for c in chapters] == ["Welcome", "The Interview"],
      f"the chapters' titles ({[c['title'] for c in chapters]})")

master = [doc["plugin_slots"][str(s)] for s in doc["project"]["master_plugin_slots"] if s is not None]
check(len(master) == 1 and master[0]["plugin_description_id"] == "MorvaneFX:Compressor",
      "the Compressor on the master")
if master:
    state = base64.b64decode(master[0]["plugin_state"])
    values = struct.unpack("<5d", state) if len(state) == 40 else ()
    # The threshold was moved down from its default of -20 dB; the rest are defaults.
    check(len(values) == 5 and -50 <= values[0] < -30 and values[1:] == (2.0, 10.0, 250.0, 5.0),
          f"the Compressor's state: its five parameters {values}")

probe = json.loads(subprocess.run(
    ["ffprobe", "-v", "error", "-show_chapters", "-show_format", "-show_streams", "-of", "json", mp3_path],
    check=True, capture_output=True, text=True).stdout)
found = [(c["tags"].get("title"), round(float(c["start_time"]), 3)) for c in probe["chapters"]]
wanted = [(c["title"], round(round(c["from_sec"] * 1000) / 1000, 3)) for c in chapters]
check(found == wanted, f"ffprobe's chapters {found} are the project's {wanted}")
# The container's duration counts whole MP3 frames, the encoder's delay and
# padding included (about 40 ms even for LAME's own files): what a listener
# hears is the decoded samples, which the LAME tag trims exactly.
rate = int(probe["streams"][0]["sample_rate"])
frames = subprocess.run(
    ["ffprobe", "-v", "error", "-select_streams", "a", "-show_entries", "frame=nb_samples", "-of", "csv=p=0",
     mp3_path], check=True, capture_output=True, text=True).stdout.split()
duration = sum(int(n) for n in frames) / rate
check(abs(duration - end) <= 1152 / rate,
      f"the MP3 plays for the project's {end:.4f} s within one frame ({duration:.4f} s decoded, "
      f"{float(probe['format']['duration']):.4f} s in the container)")

tag = ID3(mp3_path)
toc = tag.getall("CTOC")
check(len(toc) == 1 and toc[0].child_element_ids == ["CH1", "CH2"], "one CTOC frame listing CH1 and CH2")
chaps = sorted(tag.getall("CHAP"), key=lambda c: c.start_time)
read = [(c.element_id, c.start_time, c.end_time, str(c.sub_frames["TIT2"])) for c in chaps]
ms = [round(c["from_sec"] * 1000) for c in chapters]
check(read[:2] == [("CH1", ms[0], ms[1], "Welcome"), ("CH2", ms[1], read[-1][2], "The Interview")]
      and len(read) == 2 and abs(read[-1][2] / 1000 - end) < 0.05,
      f"mutagen's CHAP frames {read}")
sys.exit(1 if problems else 0)
PY
echo "show session passed; screenshots in $SHOTS"
