# Shared by the scripts that run the client in a window on a virtual X display (sourced, not
# run): the tools they need, a work folder removed at the end with the client and the display,
# bounded waits, and a display of its own with the client's environment. The sourcing script
# defines fail (what it prints of the log) and may set WAIT_TENTHS (the bound of wait_for in
# tenths of a second, 300 unless set) before sourcing.

# Skips (exit 77) when a tool is missing.
need_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null 2>&1; then
      echo "SKIPPED: $tool is missing (scripts/setup installs it)"
      exit 77
    fi
  done
}

work="$(mktemp -d)"
# The client ends before its display, so that it ends as it does when asked to quit (one whose X
# server goes away first ends at once, without its own shutdown).
cleanup() {
  [ -n "${client:-}" ] && kill "$client" 2>/dev/null && wait_tenths 100 gone
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

source "$(dirname "${BASH_SOURCE[0]}")/bounded_wait.sh"
# Waits, at most the given tenths of a second, until the command succeeds (its output dropped).
wait_tenths() {
  local tenths=$1
  shift
  poll_tenths "$tenths" quietly "$@"
}
quietly() { "$@" >/dev/null 2>&1; }
wait_for() { wait_tenths "${WAIT_TENTHS:-300}" "$@"; }
logged() { grep -qF -- "$1" "$work/log"; }
gone() { ! kill -0 "$client" 2>/dev/null; }

# A display of its own (Xvfb names the first free one on the descriptor given), and the
# client's environment: its own runtime and data folders, SDL's dummy sound driver (no sound
# card in CI: it plays in real time into nothing), and no leak check (the X and D-Bus
# libraries SDL opens at run time keep memory to the end of the process, and SDL unloads the
# X ones first, so LeakSanitizer cannot even name them; the window layer's own memory is
# checked by its tests on SDL's off-screen driver).
start_display() {
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  xvfb=$!
  wait_for test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=":$(cat "$work/display")"
  wait_for xdotool getmouselocation || fail "the display $DISPLAY does not answer"
  export XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/share"
  mkdir -p "$XDG_RUNTIME_DIR"
  export SDL_AUDIODRIVER=dummy
  export LSAN_OPTIONS="detect_leaks=0"
}
