#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Unsaved work survives a crash: the application is killed (SIGKILL) with an
# unsaved edit that was autosaved, started again on the same project, asked to
# recover, and the edit is back and saves into the project itself. The question
# is left open for longer than the autosave's period each time, since an
# autosave written meanwhile must not replace the work it offers. The same holds
# for an autosave that another program wrote (a changed copy of the project),
# opened through File › Open and through Open Recent's "Reopen Last Project".
#   crash_recovery_test.sh <morvane executable> <project to copy> <screenshot folder>
# Skips (exit 77) without an X display or xdotool.
set -euo pipefail
APP=$1
SOURCE_PROJECT=$2
SHOTS=$3
. "$(dirname "$0")/session_support.sh"
require_display_and xdotool import
SESSION_KILL_SIGNAL=KILL
begin_session

PROJECT=$ROOT/show.morvane
AUTOSAVE=$ROOT/.show.morvane.autosave
cp "$SOURCE_PROJECT" "$PROJECT"
tracks_in() { python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))["track_order"]))' "$1"; }
first_track_name() {
  python3 -c 'import json, sys; d = json.load(open(sys.argv[1])); print(d["tracks"][str(d["track_order"][0])]["name"])' "$1"
}
# The project with its first track renamed, written as the autosave by hand and
# dated after the project, as a crash would leave it.
write_autosave_renaming_to() {
  python3 - "$PROJECT" "$AUTOSAVE" "$1" <<'PY'
import json, os, sys, time
project, autosave, name = sys.argv[1:]
d = json.load(open(project))
d["tracks"][str(d["track_order"][0])]["name"] = name
json.dump(d, open(autosave, "w"), indent=2)
now = time.time()
os.utime(project, (now - 60, now - 60))
PY
}
# Answers "Recover" (the bottom-right button) after the autosave's period has
# passed with the question open.
recover_after_a_while() {
  wait_for "the recovery question" window_named "Recover Unsaved Work"
  local dialog
  dialog=$(window_named "Recover Unsaved Work" | head -n1)
  shot "$1"
  sleep 6  # the autosave's period is 5 s
  eval "$(xdotool getwindowgeometry --shell "$dialog")"
  xdotool mousemove $((X + WIDTH - 56)) $((Y + HEIGHT - 30)) click 1
  wait_for "the question closes" question_closed
}
question_closed() { ! window_named "Recover Unsaved Work" >/dev/null; }
[[ $(tracks_in "$PROJECT") == 1 ]] || fail "the project to copy has one track"

start_application "$PROJECT"
click() {
  eval "$(xdotool getwindowgeometry --shell "$MAIN")"
  xdotool mousemove $((X + $1)) $((Y + $2)) click 1
}
click 30 148  # the add-track button: an unsaved change
wait_for "the change is autosaved (every 5 s)" test -s "$AUTOSAVE"
[[ $(tracks_in "$AUTOSAVE") == 2 ]] || fail "the autosave holds the new track"
shot 1-unsaved
kill -9 "$PID"
wait "$PID" 2>/dev/null || true
PID=

# The next start on the project offers the work back.
start_application "$PROJECT"
recover_after_a_while 2-recover-question
# The recovered work is the project's unsaved state: its name, marked.
wait_for "the window names the project, marked unsaved" title_is "• show"
click 640 400
shot 3-recovered

# "Save" writes the recovered work into the project and removes the autosave;
# quitting then asks nothing and leaves no autosave.
xdotool key ctrl+s
saved_with_two_tracks() { [[ $(tracks_in "$PROJECT") == 2 ]]; }
wait_for "the project is saved with the new track" saved_with_two_tracks
autosave_gone() { [[ ! -e $AUTOSAVE ]]; }
wait_for "the autosave is removed" autosave_gone
xdotool key ctrl+q
wait_for_exit
[[ ! -e $AUTOSAVE ]] || fail "a clean exit leaves no autosave"

# Another program's autosave, the project opened through File › Open.
write_autosave_renaming_to "Recovered Host"
start_application
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
xdotool windowfocus --sync "$MAIN"
open_dialog ctrl+o
xdotool type --delay 10 "$PROJECT"
xdotool key Return
recover_after_a_while 4-recover-opened
shot 5-recovered-opened
xdotool windowfocus --sync "$MAIN"
xdotool key ctrl+s
named_recovered() { [[ $(first_track_name "$PROJECT") == "$1" ]]; }
wait_for "the recovered name is saved" named_recovered "Recovered Host"
wait_for "the autosave is removed" autosave_gone
xdotool key ctrl+q
wait_for_exit

# Once more through Open Recent's "Reopen Last Project".
write_autosave_renaming_to "Recovered Again"
start_application
xdotool windowfocus --sync "$MAIN"
xdotool key ctrl+shift+o
recover_after_a_while 6-recover-recent
xdotool windowfocus --sync "$MAIN"
xdotool key ctrl+s
wait_for "the name recovered from the recent project is saved" named_recovered "Recovered Again"
wait_for "the autosave is removed" autosave_gone
xdotool key ctrl+q
wait_for_exit
echo "crash recovery: done"
