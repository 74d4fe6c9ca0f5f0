#!/bin/bash
# The whole program's memory over ten minutes of replays: the release client, headless, plays the
# sample replay again and again (-replayLoops) at eight times its speed until more than 600 s of
# replay time have played, and the process's resident size (VmRSS) is read as each playing starts
# (its "replay state: playing" line). The first two playings warm up; from the third on, the
# last reading must be within 10 MB of the first. The figures are printed either way.
#   run_replay_memory.sh <release quillmoor executable> <built data folder>
# Run it on a release build: a sanitized client keeps freed memory aside and takes far longer.
set -u
exe="$1"
data="$2"
work="$(mktemp -d)"
cleanup() {
  [ -z "${code:-}" ] && [ -s "$work/pid" ] && kill "$(cat "$work/pid")" 2>/dev/null
  [ -n "${follower:-}" ] && kill "$follower" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/share"
mkdir -p "$XDG_RUNTIME_DIR"
fail() { echo "FAIL: $*"; exit 1; }

replay="$data/Replays/Sample.replay"
[ -f "$replay" ] || fail "the data has no sample replay"
# The sample replay is 11.9 s long: 52 playings are 618.8 s of replay time.
playings=52
warmup=2
most_growth_kb=$((10 * 1024))

# The client's pid for its resident size, and a last log line with its exit code once it ends.
: >"$work/log"
(
  "$exe" -headless -nolauncher -noBackground "-userDataDir:$work/user" "-redirector:127.0.0.1:1" \
    "-dataDir:$data" -multipleInstances "-replay:$replay" -quitAtReplayEnd "-replayLoops:$((playings - 1))" \
    -replaySpeed:8 </dev/null 2>>"$work/log" &
  echo $! >"$work/pid"
  wait $!
  echo "run ended with $?" >>"$work/log"
) &

# Each playing's start as the log tells it, read as it is written, until the client ends. A
# playing at x8 takes a few seconds, loading its level included: a log that stays silent for two
# minutes is a client that hangs.
exec 3< <(tail -n +1 -f "$work/log" 2>/dev/null)
follower=$!
starts=0
code=
readings=()
while true; do
  IFS= read -r -t 120 -u 3 line
  status=$?
  [ "$status" -gt 128 ] && fail "the client wrote nothing for 120 s after $starts playings: $(tail -5 "$work/log")"
  [ "$status" -eq 0 ] || fail "the log ended before the run did"
  case "$line" in
  "run ended with "*)
    code=${line#run ended with }
    break
    ;;
  *"replay state: playing Sample.replay,"*)
    starts=$((starts + 1))
    if [ "$starts" -gt "$warmup" ]; then
      rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$(cat "$work/pid")/status" 2>/dev/null)
      [ -n "$rss" ] || fail "the client was gone at playing $starts: $(tail -5 "$work/log")"
      readings+=("$rss")
    fi
    ;;
  esac
done
[ "$code" -eq 0 ] || fail "the client ended with $code after $starts playings: $(grep "replay" "$work/log" | tail -5)"
[ "$starts" -eq "$playings" ] || fail "$starts playings started, not $playings: $(grep "replay" "$work/log" | tail -5)"
played=$(grep -c "replay state: Sample.replay played to its end" "$work/log")
[ "$played" -eq "$playings" ] || fail "$played playings reached their end, not $playings"
# The replay time played, from the length each start names.
seconds=$(grep -o "replay state: playing Sample.replay, [0-9.]* s" "$work/log" | awk '{ t += $5 } END { print t }')
awk -v t="$seconds" 'BEGIN { exit !(t >= 600) }' || fail "only $seconds s of replay time played"

first=${readings[0]}
last=${readings[${#readings[@]} - 1]}
least=$first
most=$first
for r in "${readings[@]}"; do
  [ "$r" -lt "$least" ] && least=$r
  [ "$r" -gt "$most" ] && most=$r
done
growth=$((last - first))
echo "$seconds s of replay time; resident size at the starts of playings $((warmup + 1)) to $playings: first $first kB, last $last kB" \
  "(growth $growth kB), least $least kB, most $most kB"
echo "readings (kB): ${readings[*]}"
[ "$growth" -le "$most_growth_kb" ] || fail "the resident size grew by $growth kB over the replays (at most $most_growth_kb)"
echo "PASS"
