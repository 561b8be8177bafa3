#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Unsaved work survives a crash: the application is killed (SIGKILL) with an
# unsaved edit that was autosaved, started again on the same project, asked to
# recover, and the edit is back and saves into the project itself.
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
wait_for "the recovery question" window_named "Recover Unsaved Work"
DIALOG=$(window_named "Recover Unsaved Work" | head -n1)
shot 2-recover-question
eval "$(xdotool getwindowgeometry --shell "$DIALOG")"
# "Recover" is the bottom-right button.
xdotool mousemove $((X + WIDTH - 56)) $((Y + HEIGHT - 30)) click 1
question_closed() { ! window_named "Recover Unsaved Work" >/dev/null; }
wait_for "the question closes" question_closed
title_is show || fail "the window still names the project"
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
echo "crash recovery: done"
