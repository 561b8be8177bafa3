#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A two-person take as a user records it, on a real X display and the JACK
# server: two metronomes of different tempo and pitch stand for the host's and
# the guest's microphones on the application's inputs 1 and 2. A second track is
# added (it takes input 2 by itself) and armed beside the first, Ctrl+R records six
# seconds; each track's file must hold its own metronome's clicks and none of the
# other's. Screenshots of each step are kept for a person to look at.
#   multi_mic_session_test.sh <morvane executable> <screenshot folder>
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

# The host at 120 beats a minute on 440 Hz, the guest at 200 on 1320 Hz.
wait_for "the audio device opens" grep -q "audio device will start" "$LOG"
wait_for "the application's second input exists" sh -c "jack_lsp | grep -qx 'morvane:in_2'"
HOST_METRO="morvane_host_$$"
GUEST_METRO="morvane_guest_$$"
jack_metro -b 120 -f 440 -D 40 -n "$HOST_METRO" >/dev/null 2>&1 &
METRO=$!
jack_metro -b 200 -f 1320 -D 40 -n "$GUEST_METRO" >/dev/null 2>&1 &
GUEST_PID=$!
trap 'kill $GUEST_PID 2>/dev/null || true; end_session' EXIT
wait_for "the metronomes' ports exist" sh -c "jack_lsp | grep -q '$HOST_METRO:' && jack_lsp | grep -q '$GUEST_METRO:'"
jack_connect "$HOST_METRO:120_bpm" morvane:in_1
jack_connect "$GUEST_METRO:200_bpm" morvane:in_2

# Layout: menu bar 28, header 64 (with its separator), then the tracks area:
# its header bar is 80 high, then rows of 150; the header column is 360 wide.
LANES_TOP=$((28 + 64 + 1 + 80))
click 180 $((LANES_TOP + 400))   # focus, away from the lanes
click 30 148                     # the add-track button: the new track takes input 2
sleep 1
click 285 $((LANES_TOP + 150 + 61))  # ARM on the second track; a new project's is armed
xdotool mousemove $((X + 180)) $((Y + LANES_TOP + 400))
sleep 0.5
shot 1-two-armed-tracks

xdotool key ctrl+r
sleep 3
shot 2-recording
sleep 3
xdotool key ctrl+r               # ends both takes, and the transport with them
sleep 1.5
shot 3-takes

FOLDER="$ROOT/home/Music/Morvane/Recordings"
HOST_TAKE=$(ls "$FOLDER"/*-track-1.wav 2>/dev/null | head -n1 || true)
GUEST_TAKE=$(ls "$FOLDER"/*-track-2.wav 2>/dev/null | head -n1 || true)
[[ -n $HOST_TAKE && -n $GUEST_TAKE ]] || fail "no take for each track: $(ls "$FOLDER" 2>&1)"

python3 - "$HOST_TAKE" "$GUEST_TAKE" <<'PY' || fail "the takes do not hold their own inputs"
import sys, wave, struct

def clicks(path):
    """Onsets of sound after 100 ms of quiet, and each click's pitch."""
    with wave.open(path) as w:
        assert w.getnchannels() == 1, f"{path}: {w.getnchannels()} channels, wanted mono"
        rate, n = w.getframerate(), w.getnframes()
        x = struct.unpack(f"<{n}h", w.readframes(n))
    onsets, quiet, pitches = [], rate, []
    for i, s in enumerate(x):
        if abs(s) > 3000:
            if quiet >= rate // 10:
                onsets.append(i)
                piece = x[i:i + rate // 50]  # 20 ms
                crossings = sum(1 for a, b in zip(piece, piece[1:]) if (a < 0) != (b < 0))
                pitches.append(crossings / 2 / (len(piece) / rate))
            quiet = 0
        else:
            quiet += 1
    return n / rate, onsets, pitches

failed = False
for path, bpm, pitch in ((sys.argv[1], 120, 440), (sys.argv[2], 200, 1320)):
    seconds, onsets, pitches = clicks(path)
    wanted = seconds * bpm / 60
    print(f"{path.rsplit('/', 1)[-1]}: {seconds:.2f} s, {len(onsets)} clicks "
          f"(about {wanted:.1f} wanted), pitches {sorted(set(round(p, -1) for p in pitches))}")
    if abs(len(onsets) - wanted) > 1.5:
        failed = True
    if any(abs(p - pitch) > pitch * 0.15 for p in pitches):
        failed = True  # a click of the other microphone
sys.exit(1 if failed else 0)
PY
# Both takes are as long as each other: they started and ended at the same frame.
python3 - "$HOST_TAKE" "$GUEST_TAKE" <<'PY' || fail "the takes differ in length"
import sys, wave
lengths = {wave.open(p).getnframes() for p in sys.argv[1:]}
print("frames", lengths)
sys.exit(0 if len(lengths) == 1 else 1)
PY
echo "multi-microphone session passed; screenshots in $SHOTS"
