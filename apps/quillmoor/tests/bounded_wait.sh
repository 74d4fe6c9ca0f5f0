# Sourced by the run scripts: a wait bounded by the clock, not by a count of polls, so that a
# poll that itself takes time (a screenshot, a grep of a long log on a busy machine) leaves a
# failing wait as long as its stated bound.

# Succeeds as soon as the command succeeds; fails once the given tenths of a second have passed
# without it. The command runs at least once, and once more after the bound if it started
# before it.
poll_tenths() {
  local tenths=$1
  shift
  local end=$(($(date +%s%N) + tenths * 100000000))
  until "$@"; do
    [ "$(date +%s%N)" -lt "$end" ] || return 1
    sleep 0.1
  done
}
