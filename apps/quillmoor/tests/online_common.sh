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

# Starts a test service of this folder (ended with the script): $1 its script, $2 and $3 its
# certificate and key, $4 the name of its files in $work (<name>port, <name>requests,
# <name>service.log), $5 what to call it in a failure. Its process lands in $launched and its
# port in $launched_port.
service=""
web_service=""
launch_service() {
  "$python" "$(dirname "$0")/$1" "$2" "$3" "$work/${4}port" "$work/${4}requests" 2>"$work/${4}service.log" &
  launched=$!
  trap '[ -n "$service" ] && kill "$service" 2>/dev/null; [ -n "$web_service" ] && kill "$web_service" 2>/dev/null; cleanup' EXIT
  wait_for test -s "$work/${4}port" || fail "the $5 did not start: $(cat "$work/${4}service.log")"
  launched_port=$(cat "$work/${4}port")
}

# Starts the online service and waits for its port ($port).
start_service() {
  launch_service online_service.py "$pki/leaf.der" "$pki/leaf.key" "" "online service"
  service=$launched
  port=$launched_port
}

# The web API service's certificate, issued by the same test authority for "localhost" with
# SHA-256 (the web API's HTTP client checks it the modern way), and the authority in PEM, the
# form the web API's client reads: $pki/web.pem, $pki/web.key and $pki/ca.pem. Run after make_pki.
make_web_pki() {
  { openssl x509 -inform DER -in "$pki/ca.der" -out "$pki/ca.pem" &&
    openssl genrsa -out "$pki/web.key" 2048 &&
    openssl req -new -key "$pki/web.key" -subj "/CN=localhost" -out "$pki/web.csr" &&
    printf 'subjectAltName=DNS:localhost,IP:127.0.0.1\n' >"$pki/web.ext" &&
    openssl x509 -req -in "$pki/web.csr" -CA "$pki/ca.der" -CAform DER -CAkey "$pki/ca.key" -CAcreateserial \
      -sha256 -days 2 -extfile "$pki/web.ext" -out "$pki/web.pem"; } >"$pki/openssl-web.log" 2>&1 ||
    fail "the web API's certificate could not be made: $(cat "$pki/openssl-web.log")"
}

# Starts the web API service (web_api_service.py, ended with the script), waits for its port
# ($web_port) and builds a copy of the data ($web_data) whose App properties name it as the web
# API's host and the test authority as the one the web API's client trusts. $1: the built data
# folder; the client's data sources and its data builder are found from the executable ($exe).
start_web_service() {
  launch_service web_api_service.py "$pki/web.pem" "$pki/web.key" web_ "web API service"
  web_service=$launched
  web_port=$launched_port
  local src
  src="$(cd "$(dirname "$0")/../../.." && pwd)"
  web_data="$work/web_data"
  cp -r "$1" "$web_data" && cp -r "$src/data/default" "$work/web_source" || fail "the data could not be copied"
  printf 'prop string8 0x0AB1C3E8 "localhost:%s"\nprop string8 0x853A608B "%s"\n' "$web_port" "$pki/ca.pem" \
    >>"$work/web_source/Properties/AppProperties.txt"
  "$(dirname "$exe")/../../tools/make_default_data" "$work/web_source" "$web_data" >"$work/web_data.log" 2>&1 ||
    fail "the data naming the web API service could not be built: $(cat "$work/web_data.log")"
}
