# Shared by the run tests against the local online service (sourced after window_common.sh,
# not run): the test authority and the services' certificate, and the service itself
# (online_service.py), whose redirector port lands in $port and whose requests are logged one
# a line in $work/requests. Skips (exit 77) where openssl or Python's cryptography package is
# missing. The sourcing script defines fail.
python=/usr/bin/python3
need_tools openssl "$python"
"$python" -c 'import cryptography' 2>/dev/null ||
  { echo "SKIPPED: Python's cryptography package is missing (scripts/setup installs it)"; exit 77; }

# The test authority and the services' certificate, RSA and signed with SHA-1 (what the
# client's certificate check reads), for the host the client dials (its common name and DNS
# name): $pki/ca.der is the authority the client is given.
make_pki() {
  pki="$work/pki"
  mkdir -p "$pki"
  { openssl genrsa -out "$pki/ca.key" 2048 &&
    openssl req -x509 -new -key "$pki/ca.key" -sha1 -days 2 \
      -subj "/C=GB/O=Quillmoor Tests/OU=Sign-in/CN=Quillmoor Sign-in Test Authority" \
      -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
      -outform DER -out "$pki/ca.der" &&
    openssl genrsa -out "$pki/leaf.key" 2048 &&
    openssl req -new -key "$pki/leaf.key" -subj "/CN=127.0.0.1" -out "$pki/leaf.csr" &&
    printf 'subjectAltName=DNS:127.0.0.1\n' >"$pki/leaf.ext" &&
    openssl x509 -req -in "$pki/leaf.csr" -CA "$pki/ca.der" -CAform DER -CAkey "$pki/ca.key" -CAcreateserial \
      -sha1 -days 2 -extfile "$pki/leaf.ext" -outform DER -out "$pki/leaf.der"; } >"$pki/openssl.log" 2>&1 ||
    fail "the test authority could not be made: $(cat "$pki/openssl.log")"
}

# Starts the service (ended with the script) and waits for its port.
service=""
start_service() {
  "$python" "$(dirname "$0")/online_service.py" "$pki/leaf.der" "$pki/leaf.key" "$work/port" "$work/requests" \
    2>"$work/service.log" &
  service=$!
  trap '[ -n "$service" ] && kill "$service" 2>/dev/null; cleanup' EXIT
  wait_for test -s "$work/port" || fail "the online service did not start: $(cat "$work/service.log")"
  port=$(cat "$work/port")
}
