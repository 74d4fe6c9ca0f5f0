#!/bin/bash
# The client in a window on a virtual X display whose X server goes away under it: once Xvfb
# has ended, the client says that its display is gone and ends by itself, within five seconds
# of the display's end, with a non-zero exit code.
# Skipped (exit 77) where Xvfb or xdotool is missing.
#   run_display_lost.sh <quillmoor executable> <built data folder>
set -u
exe="$1"
data="$2"
source "$(dirname "$0")/window_common.sh"
need_tools Xvfb xdotool
fail() { echo "FAIL: $*"; [ -f "$work/log" ] && tail -30 "$work/log"; exit 1; }

start_display
"$exe" -nolauncher -noBackground "-dataDir:$data" "-userDataDir:$work/user" </dev/null >"$work/out" 2>"$work/log" &
client=$!
wait_for logged "start-up done" || fail "the client did not start"
window=$(timeout 30 xdotool search --sync --name "Quillmoor" | head -1)
[ -n "$window" ] || fail "no window named Quillmoor"

# The X server ends; the client's next call to it finds the connection gone.
kill "$xvfb"
wait "$xvfb" 2>/dev/null
xvfb=""
wait_tenths 50 gone || fail "the client was still running five seconds after its display had gone"
wait "$client"
code=$?
client=""
[ "$code" -ne 0 ] || fail "the client ended with 0 without its display"
logged "desktop: the connection to the X display" || fail "the client did not say that its display was gone"

echo "1 passed, 0 failed"
