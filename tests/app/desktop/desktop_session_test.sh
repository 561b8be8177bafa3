#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The application on a real X display, driven as a user drives it: keys and
# clicks through xdotool, screenshots of each step for a person to look at.
#   desktop_session_test.sh <morvane executable> <screenshot folder>
# Skips (exit 77) without an X display or xdotool.
set -euo pipefail
APP=$1
SHOTS=$2
. "$(dirname "$0")/session_support.sh"
require_display_and xdotool import
begin_session
start_application
# Keys go where the pointer clicked last, as for a user: the tracks area.
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
shot 1-start

# Ctrl+S on a project never saved asks where, and writes the file there.
open_dialog ctrl+s
shot 2-save-dialog
# Without a suffix: the dialog adds ".morvane".
xdotool type --delay 10 "$ROOT/first"
xdotool key Return
wait_for "the project is saved" test -s "$ROOT/first.morvane"
wait_for "the title names the saved project" title_is first

# Ctrl+N: a new untitled project.
xdotool key ctrl+n
wait_for "a new project is untitled" title_is Morvane

# Ctrl+O and a typed path open a project.
cp "$ROOT/first.morvane" "$ROOT/second show.morvane"
open_dialog ctrl+o
shot 3-open-dialog
xdotool type --delay 10 "$ROOT/second show.morvane"
xdotool key Return
wait_for "the opened project names the window" title_is "second show"
# A click in the tracks area brings the focus back from the dialog.
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
shot 4-opened

# An unsaved change (the master gain slider dragged down), then quitting: the
# dialog asks first; "Cancel" keeps the application running.
eval "$(xdotool getwindowgeometry --shell "$MAIN")"
# The slider sits at the right end of the master meter, right of the centred
# time display, at full gain.
KNOB_X=$((X + WIDTH / 2 + 370)) KNOB_Y=$((Y + 48))
xdotool mousemove "$KNOB_X" "$KNOB_Y" mousedown 1 mousemove_relative -- -30 0 sleep 0.2 \
  mousemove_relative -- -30 0 mouseup 1
sleep 0.5
xdotool key ctrl+q
wait_for "quitting with unsaved changes asks first" window_named "Unsaved Changes"
DIALOG=$(window_named "Unsaved Changes" | head -n1)
shot 5-unsaved-changes
eval "$(xdotool getwindowgeometry --shell "$DIALOG")"
# "Cancel" sits left of "Save" at the bottom right.
xdotool mousemove $((X + WIDTH - 16 - 80 - 12 - 30)) $((Y + HEIGHT - 30)) click 1
sleep 1
kill -0 "$PID" || fail "Cancel quit the application"
! window_named "Unsaved Changes" >/dev/null || fail "the dialog stays after Cancel"

# Quitting again and "Continue without Saving" ends the application cleanly.
xdotool key ctrl+q
wait_for "the dialog asks again" window_named "Unsaved Changes"
DIALOG=$(window_named "Unsaved Changes" | head -n1)
eval "$(xdotool getwindowgeometry --shell "$DIALOG")"
xdotool mousemove $((X + 40)) $((Y + HEIGHT - 30)) click 1
for _ in $(seq 300); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
kill -0 "$PID" 2>/dev/null && fail "the application did not quit"
STATUS=0; wait "$PID" || STATUS=$?
PID=
[[ $STATUS -eq 0 ]] || fail "exit status $STATUS"
grep -q "^application about to exit with status code 0$" "$LOG" || fail "no exit line"
echo "desktop session passed; screenshots in $SHOTS"
