#!/bin/bash
# Signs in to the local online service (online_service.py) through the sign-in panel in a window
# on a virtual X display, as a person does: the window resized, the panel shown fitted to it, the
# account and the password typed into the panel's fields (xdotool), its button pressed. A wrong password is refused by the service and the
# panel shows the service's error; the right one signs in: the service's login answer names the
# account's one persona, the client signs in as it, the service's post-authentication answer and
# its notice of the session's user complete the sign-in, the signed-in client reports its network
# information, and the panel goes away. The web API then signs in (web_api_service.py, named as
# the web API's host in a copy of the data) with the persona and the session's key, its answer
# brings the account, and the spaceship's navigation bar is shown; its INVENTORY button opens the
# inventory screen, which asks for the part list of the signed-in player (the account, which is
# the persona's session user) and shows the service's three sample parts in their rarity colours and
# the first one's tooltip under the mouse, and the screen's close button closes it. Neither the
# password nor the web API's session key and token reach the client's log. With
# QM_INVENTORY_PICTURE set, the open inventory with the tooltip is copied there (a PNG).
# Skipped (exit 77) where Xvfb, xdotool, import, openssl or Python's cryptography package is
# missing. The game module's online object is made, online, at the start.
#   run_signin_window.sh <quillmoor executable> <built data folder>
set -u
exe="$1"
data="$2"
WAIT_TENTHS=600
source "$(dirname "$0")/window_common.sh"
need_tools Xvfb xdotool import
fail() {
  echo "FAIL: $*"
  [ -f "$work/log" ] && grep -iE "loot inventory|part list|web API" "$work/log" | head -20 && tail -30 "$work/log"
  [ -f "$work/requests" ] && cat "$work/requests"
  exit 1
}
source "$(dirname "$0")/online_common.sh"
source "$(dirname "$0")/signin_common.sh"

start_signin_client
wait_for panel_shown || fail "the window does not show the sign-in panel"

# The window resized to 1024 x 768: the device resets to that size and the stage is fitted to
# it again, one stage point a window pixel, so the panel's frame (signin_fitted.py) is the
# rectangle (312, 234)-(712, 534) of the window. The account field, empty, clicked at its
# middle (512, 336) takes the keyboard: the typed account shows in it.
fitted() { shot && /usr/bin/python3 "$(dirname "$0")/signin_fitted.py" "$work/shot.png" "$1"; }
xdotool windowsize "$window" 1024 768
wait_for logged "main window: sized to 1024 x 768, the device reset to that size" ||
  fail "the resize did not reset the device: $(grep 'main window' "$work/log")"
window_size
[ "$width x $height" = "1024 x 768" ] || fail "the window is $width x $height, not 1024 x 768"
wait_for fitted frame || fail "the resized window does not show the panel's frame fitted to it: $(fitted frame)"
fitted empty || fail "the account field is not empty before anything is typed"

timeout 30 xdotool windowfocus --sync "$window" || fail "the window does not take the focus"
type_into "${account_field[@]}" "$account"
wait_for fitted typed || fail "the account typed after a click on its field does not show in it: $(fitted typed)"
type_into "${password_field[@]}" "wrong-$password"
xdotool mousemove --window "$window" "${button[@]}" click 1
wait_for grep -qx "server 1 40 account $account refused" "$work/requests" ||
  fail "the service did not refuse the wrong password"
# The service's error (AUTH_ERR_INVALID_PASSWORD, 0x000C of component 1) reaches the panel.
wait_for logged "online platform: sign-in failed: 000C0001 : AUTH_ERR_INVALID_PASSWORD" ||
  fail "the refusal was not shown: $(grep 'online platform' "$work/log")"

# The error line shows the refusal's text.
wait_for panel_error || fail "the sign-in panel shows no error line"
# The refused sign-in starts over: the service asks for the account again, and the panel is
# given the remembered account (none), which empties the account field; the password field
# emptied itself when the button went.
asked_twice() { [ "$(grep -c 'online platform: the online service asks for the account' "$work/log")" -ge 2 ]; }
wait_for asked_twice || fail "the refused sign-in did not start over: $(grep 'online platform' "$work/log")"
submit_signin "$account" "$password"
wait_for logged "online platform: logged in as $persona" ||
  fail "the sign-in did not complete: $(grep 'online platform' "$work/log")"
# The service saw, besides the keep-alive pings and the client metrics: the redirector's
# exchange, the pre-authentication, the refused and the accepted login, the persona's login, the
# post-authentication, and, once signed in, the network information.
wait_for grep -qx "server 30722 20" "$work/requests" || fail "the signed-in client sent no network information"
expected="redirector 5 1 service quillmoor-pc
server 9 7
server 1 40 account $account refused
server 1 40 account $account accepted
server 1 110 persona $persona
server 9 8
server 30722 20"
[ "$(grep -v "^server 9 2$\|^server 9 22$" "$work/requests")" = "$expected" ] ||
  fail "the service saw other requests"
wait_for panel_gone || fail "the sign-in panel is still shown after the sign-in"
# Signed in, the web API signs in with the persona and the session's key, and is answered with
# the account.
wait_for grep -qx "/game/api api.account.auth $web_account accepted" "$work/web_requests" ||
  fail "the web API's sign-in was not accepted: $(cat "$work/web_requests" 2>/dev/null; grep 'web API\|content sharing' "$work/log")"
# The account received, the sign-in state hands over to the spaceship: its navigation bar shows
# (ship_navigation.py).
wait_for ship_shown || fail "the spaceship's navigation bar is not shown after the sign-in: $(cat "$work/web_requests")"

# The bar's INVENTORY button (150 x 40 at (822, 18) of the stage) pressed at its middle: the
# inventory screen shows (inventory_screen.py) over the darkened ship and asks the web API for
# the part list again (the parts and the tooltip are checked below); its close button (40 x 40
# at (968, 16)) pressed at its middle: the bar shows again.
part_lists() { grep -c "^/game/api api.inventory.getPartList$" "$work/web_requests"; }
lists_before=$(part_lists)
read -r -a inventory_button <<<"$(stage_point 897 38)"
xdotool mousemove --window "$window" "${inventory_button[@]}" click 1
inventory_shown() { shot && /usr/bin/python3 "$(dirname "$0")/inventory_screen.py" "$work/shot.png"; }
wait_for inventory_shown || fail "the inventory screen is not shown after INVENTORY was pressed"
ship_shown && fail "the navigation bar is still shown undimmed over the inventory"
asked_again() { [ "$(part_lists)" -gt "$lists_before" ]; }
wait_for asked_again || fail "the inventory did not ask for the part list: $(cat "$work/web_requests")"
# The service's answer (its three sample parts, loot rigblocks of the data) reaches the loot
# inventory whole, as the part list of the account the web API signed in as.
wait_for grep -qE "loot inventory: the part list of account [0-9]+ gave 3 parts, 0 left out" "$work/log" ||
  fail "the loot inventory did not get the service's three sample parts"
grep -q "loot inventory: the part list of account $web_account gave" "$work/log" ||
  fail "the part list was not asked for the web API's account $web_account: $(grep 'part list of account' "$work/log")"
# The service's three sample parts reach the loot inventory and fill the first three slots in
# their rarity colours (inventory_parts.py); the mouse over the first slot shows its tooltip.
parts_shown() { shot && /usr/bin/python3 "$(dirname "$0")/inventory_parts.py" "$work/shot.png" slots; }
wait_for parts_shown || fail "the sample parts are not shown in their slots: $(/usr/bin/python3 "$(dirname "$0")/inventory_parts.py" "$work/shot.png" slots)"
read -r -a first_slot <<<"$(stage_point 76 116)"
xdotool mousemove --window "$window" "${first_slot[@]}"
tooltip_shown() { shot && /usr/bin/python3 "$(dirname "$0")/inventory_parts.py" "$work/shot.png" tooltip; }
wait_for tooltip_shown || fail "the first slot's loot tooltip is not shown under the mouse"
[ -n "${QM_INVENTORY_PICTURE:-}" ] && cp "$work/shot.png" "$QM_INVENTORY_PICTURE"
read -r -a close_button <<<"$(stage_point 988 36)"
xdotool mousemove --window "$window" "${close_button[@]}" click 1
inventory_gone() { shot && ! /usr/bin/python3 "$(dirname "$0")/inventory_screen.py" "$work/shot.png" && /usr/bin/python3 "$(dirname "$0")/ship_navigation.py" "$work/shot.png"; }
wait_for inventory_gone || fail "the inventory screen did not close"
grep -qF -- "$password" "$work/log" "$work/out" && fail "the password reached the client's log"
grep -qF -- "$session_key" "$work/log" "$work/out" && fail "the web API's session key reached the client's log"
grep -qF -- "$web_token" "$work/log" "$work/out" && fail "the web API's token reached the client's log"

echo "1 passed, 0 failed"
