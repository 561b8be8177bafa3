# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the desktop session tests. Uses $SHOTS, $LOG, $PID, $MAIN and $METRO of the
# test that sources it.

# Skips the test (exit 77) without an X display or without one of the tools named.
require_display_and() {
  [[ -n ${DISPLAY:-} ]] || { echo "no X display"; exit 77; }
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$tool missing (./scripts/setup installs it)"; exit 77; }
  done
}

# Skips the test (exit 77) without a JACK server to talk to.
require_jack_server() {
  jack_lsp >/dev/null 2>&1 || { echo "no JACK server"; exit 77; }
}

# A temporary ROOT with a home for the application and the named folders in it,
# and the screenshot folder; sets LOG, PID and METRO. At exit the application
# (sent $SESSION_KILL_SIGNAL, TERM unless set) and the metronome are stopped if
# still running, and ROOT is removed.
begin_session() {
  ROOT=$(mktemp -d)
  mkdir -p "$ROOT/home/Music" "$SHOTS"
  for folder in "$@"; do mkdir -p "$ROOT/$folder"; done
  LOG=$ROOT/out.log
  : >"$LOG"
  PID=
  METRO=
  trap end_session EXIT
}

end_session() {
  if [[ -n $PID ]]; then
    kill "-${SESSION_KILL_SIGNAL:-TERM}" "$PID" 2>/dev/null || true
    # ROOT goes only once the application has stopped writing into it (a
    # last autosave, say); one that does not end is killed.
    for _ in $(seq 100); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$PID" 2>/dev/null || true
    wait "$PID" 2>/dev/null || true
  fi
  [[ -n $METRO ]] && kill "$METRO" 2>/dev/null || true
  rm -rf "$ROOT"
}

fail() {
  echo "FAILED: $*"
  import -window root "$SHOTS/failure.png" 2>/dev/null || true
  # Where the keyboard went, for a key that did nothing.
  local focus
  focus=$(xdotool getwindowfocus 2>/dev/null) || focus=none
  echo "keyboard focus: $focus ($(xdotool getwindowname "$focus" 2>/dev/null)); main window: ${MAIN:-none}"
  [[ -n $PID ]] && for window in $(xdotool search --all --onlyvisible --pid "$PID" --name . 2>/dev/null); do
    echo "window $window: $(xdotool getwindowname "$window" 2>/dev/null)"
  done
  echo "--- application output:"; grep -v "plugin added\|scanning" "$LOG" | tail -60
  exit 1
}

# Waits up to 30 s for a condition (a shell command).
wait_for() {
  local what=$1; shift
  for _ in $(seq 300); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.1
  done
  fail "$what"
}

# Clicks a point of the main window: x and y from its top left corner, which
# the test reads into X and Y (xdotool getwindowgeometry --shell).
click() { xdotool mousemove $((X + $1)) $((Y + $2)) click 1; }

window_named() { xdotool search --all --onlyvisible --pid "$PID" --name "^$1\$"; }
title_is() { [[ $(xdotool getwindowname "$MAIN") == "$1" ]]; }
shot() { sleep 0.5; import -window root "$SHOTS/$1.png"; }
focus_left_main() { [[ $(xdotool getwindowfocus 2>/dev/null) != "$MAIN" ]]; }

# Presses keys that open a file dialog and waits until it has the keyboard (a
# busy machine may take a while), so that what is typed next goes to it.
open_dialog() {
  xdotool key "$1"
  wait_for "the file dialog opens" focus_left_main
  sleep 0.5
}

# Starts the application with a home of its own under $ROOT and waits for its
# main window; sets PID and MAIN. Given a project's path, it is opened at start
# and names the window.
start_application() {
  local title=Morvane
  [[ $# -gt 0 ]] && title=$(basename "$1" .morvane)
  HOME=$ROOT/home XDG_CONFIG_HOME=$ROOT/config XDG_DATA_HOME=$ROOT/data XDG_CACHE_HOME=$ROOT/cache \
    QT_QPA_PLATFORM=xcb "$APP" "$@" >"$LOG" 2>&1 &
  PID=$!
  wait_for "the main window shows" grep -q "main window shown" "$LOG"
  wait_for "the main window is named $title" window_named "$title"
  MAIN=$(window_named "$title" | head -n1)
}

# Waits until the application has ended by itself (after Ctrl+Q, say).
wait_for_exit() {
  wait_for "the application quits" sh -c "! kill -0 $PID"
  wait "$PID" || fail "the application ended with status $?"
  PID=
}

# Once the application's audio device is open, starts a metronome of the test's
# own on the JACK server and connects it to the application's first input; sets
# METRO to its process.
connect_metronome() {
  local name=$1
  wait_for "the audio device opens" grep -q "audio device will start" "$LOG"
  wait_for "the application's input port exists" sh -c "jack_lsp | grep -qx 'morvane:in_1'"
  jack_metro -b 120 -n "$name" >/dev/null 2>&1 &
  METRO=$!
  wait_for "the metronome's port exists" sh -c "jack_lsp | grep -q '$name:'"
  jack_connect "$name:120_bpm" morvane:in_1
}
