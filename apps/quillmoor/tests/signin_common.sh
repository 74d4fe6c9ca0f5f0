# Shared by the window runs that sign in through the sign-in panel (sourced after
# window_common.sh and online_common.sh, not run): the client started against the local online
# and web API services, its window, the panel's look and the typing into it, and the spaceship's
# navigation bar the sign-in arrives at. The sourcing script defines fail.

# The service's one account (online_service.py).
account=pilot@quillmoor.test
password=Sample-Password-7
persona=SamplePilot
# A constant of the web API service, read from its own file (web_api_service.py) by
# web_api_constants.py: its account (ACCOUNT_ID, the online service's account and its persona's
# session user), the session key the web API signs in with (SESSION_KEY, the persona's
# session's) and the token it answers with (TOKEN).
web_constant() { /usr/bin/python3 "$(dirname "$0")/web_api_constants.py" "$1"; }
web_account=$(web_constant ACCOUNT_ID)
session_key=$(web_constant SESSION_KEY)
web_token=$(web_constant TOKEN)
[ -n "$web_account" ] && [ -n "$session_key" ] && [ -n "$web_token" ] ||
  { echo "FAIL: the web API service's account, session key or token could not be read"; exit 1; }

# Starts the services and the client against them (more switches in the arguments), and waits
# until its window ($window, $width x $height) asks for the account.
start_signin_client() {
  start_display
  make_pki
  start_service
  make_web_pki
  start_web_service "$data"
  : >"$work/log"
  "$exe" -nolauncher -noBackground "-dataDir:$web_data" "-userDataDir:$work/user" "-redirector:127.0.0.1:$port" \
    "-keldAuthority:$pki/ca.der" "$@" </dev/null >"$work/out" 2>"$work/log" &
  client=$!
  wait_for logged "start-up done" || fail "the client did not start"
  # The game module made the online object, online (the online platform had started first).
  wait_for logged "game module: the online object is made (online)" ||
    fail "the game module made no online object: $(grep 'game module\|Trundle' "$work/log")"
  window=$(timeout 30 xdotool search --sync --name "Quillmoor" | head -1)
  [ -n "$window" ] || fail "no window named Quillmoor"
  wait_for logged "online platform: the online service asks for the account" ||
    fail "the sign-in did not ask for the account: $(grep 'online' "$work/log")"
  window_size
}
# The window's size ($width x $height) and, from it, the panel's points: the sign-in movie's
# 1024 x 768 stage is fitted exactly to the window, a stage point (x, y) the window pixel
# (x w / 1024, y h / 768). The panel lies at (312, 234) of the stage (LoginScreen's layout): the
# account field at (44, 91), the password field at (44, 151), both 312 x 22, and the button at
# (150, 246), 100 x 32; each is clicked at its middle. Taken again after a resize.
window_size() {
  read -r width height <<<"$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {sub("x", " ", $2); print $2}')"
  [ -n "$height" ] || fail "the window has no size"
  read -r -a account_field <<<"$(on_stage 200 102)"
  read -r -a password_field <<<"$(on_stage 200 162)"
  read -r -a button <<<"$(on_stage 200 262)"
}
stage_point() { echo $(($1 * width / 1024)) $(($2 * height / 768)); }
on_stage() { stage_point $((312 + $1)) $((234 + $2)); }
shot() { timeout 30 import -window "$window" -depth 8 "$work/shot.png" 2>/dev/null; }
# The panel's look at the stage points of signin_panel.py (the field plates' fill, the button's,
# the error line's text).
panel_shown() { shot && /usr/bin/python3 "$(dirname "$0")/signin_panel.py" "$work/shot.png" shown; }
panel_gone() { shot && /usr/bin/python3 "$(dirname "$0")/signin_panel.py" "$work/shot.png" gone; }
panel_error() { shot && /usr/bin/python3 "$(dirname "$0")/signin_panel.py" "$work/shot.png" error; }
# The spaceship's navigation bar (ship_navigation.py).
ship_shown() { shot && /usr/bin/python3 "$(dirname "$0")/ship_navigation.py" "$work/shot.png"; }

# Clicks a field and types the text into it (a field that takes the press has the keyboard).
type_into() {
  xdotool mousemove --window "$window" "$1" "$2" click 1
  xdotool type --window "$window" --delay 20 "$3"
}
# Types the account ($1) and the password ($2) into the panel and presses its button.
submit_signin() {
  type_into "${account_field[@]}" "$1"
  type_into "${password_field[@]}" "$2"
  xdotool mousemove --window "$window" "${button[@]}" click 1
}
