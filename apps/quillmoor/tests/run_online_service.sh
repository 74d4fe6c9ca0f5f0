#!/bin/bash
# Runs the real client against a local online service (online_service.py): with the test
# authority named by -keldAuthority, the online SDK reaches the redirector named by
# -redirector over SSL 3.0, asks it for the server of its service, connects to that server,
# pre-authenticates and pings, and is connected; without the authority the redirector's
# certificate is not trusted, the handshake ends and the program goes on offline.
# Skipped (exit 77) where openssl or Python's cryptography package is missing.
#   run_online_service.sh <quillmoor executable> <built data folder>
set -u
exe="$1"
data="$2"
# The work folder, bounded waits (here up to 60 s) and the client's clean-up come from the
# window scripts' shared part; this run needs no display.
WAIT_TENTHS=600
source "$(dirname "$0")/window_common.sh"
fail() { echo "FAIL: $*"; exit 1; }
source "$(dirname "$0")/online_common.sh"
export XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/share"
mkdir -p "$XDG_RUNTIME_DIR"
make_pki
start_service

# Runs the client with the extra arguments until the online services have reported (or the
# bound) and, when $until names a log line, until that line too; then ends it with "quit 0" on
# its console.
until=""
run_client() {
  rm -f "$work/console"
  mkfifo "$work/console"
  : >"$work/log"
  "$exe" -headless -nolauncher -noBackground "-userDataDir:$work/user" "-dataDir:$data" "-redirector:127.0.0.1:$port" \
    "$@" <"$work/console" >"$work/out" 2>"$work/log" &
  client=$!
  exec 4>"$work/console"
  wait_for logged "start-up done" || fail "the client did not start: $(tail -5 "$work/log")"
  wait_for grep -q "online services: connected\|online services: sign-in failed" "$work/log" ||
    fail "the online services did not report: $(grep "online services\|network:" "$work/log")"
  [ -z "$until" ] || wait_for grep -qF "$until" "$work/log" ||
    fail "the client did not log \"$until\": $(grep "online services\|online platform" "$work/log")"
  printf 'quit 0\n' >&4
  exec 4>&-
  wait "$client"
  code=$?
  client=""
  [ "$code" -eq 0 ] || fail "quit 0 ended the client with $code"
}

# Once connected, the sign-in state starts the online platform's sign-in for the sign-in
# screen, and the online service's login manager asks for the account.
until="online platform: the online service asks for the account"
run_client "-keldAuthority:$pki/ca.der"
until=""
logged "network: deployment authority read from $pki/ca.der" ||
  fail "the test authority was not read: $(grep "network:" "$work/log")"
logged "online services: connected to the online service through 127.0.0.1:$port" ||
  fail "the client did not connect: $(grep "online services" "$work/log"; cat "$work/requests")"
# The redirector was asked for the server of the client's service; that server saw the Util
# component's pre-authentication (9, 7), then its ping (9, 2).
expected=$'redirector 5 1 service quillmoor-pc\nserver 9 7\nserver 9 2'
[ "$(grep -v "^server 9 22$" "$work/requests")" = "$expected" ] ||
  fail "the online service saw other requests: $(cat "$work/requests")"

logged "online platform: sign-in started" ||
  fail "the sign-in state did not start the sign-in: $(grep "online platform" "$work/log")"

# Without the authority the redirector's certificate is untrusted: the client ends the
# handshake before any request, and goes on offline.
: >"$work/requests"
run_client
logged "online services: sign-in failed, no online service reached through 127.0.0.1:$port" ||
  fail "the client did not go on offline: $(grep "online services" "$work/log")"
[ "$(cat "$work/requests")" = "redirector refused: the client closed the connection in the handshake" ] ||
  fail "the untrusted redirector saw other requests: $(cat "$work/requests")"

echo "1 passed, 0 failed"
