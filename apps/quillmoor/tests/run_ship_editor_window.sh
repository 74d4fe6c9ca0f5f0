#!/bin/bash
# From the spaceship to the creature editor in a window on a virtual X display, as a person goes:
# signed in through the sign-in panel against the local online service (online_service.py) and
# the web API service (web_api_service.py), whose sign-in answer brings the account's creature
# and its squad, and whose picture of that creature the client stores, the ship flies to the
# collection room; the navigation bar's EDITOR button flies it to the editor room, and arriving
# there opens the creature editor on the squad's first creature, whose screen shows its parts
# palette and name panel in the window; the game menu, opened with Escape, shades the editor's
# view, whose creature stays drawn under it; its LEAVE LEVEL leaves the editor, and the ship
# flies back to the collection room with its screens. Skipped (exit 77) where Xvfb, xdotool,
# import, openssl or Python's cryptography package is missing.
#   run_ship_editor_window.sh <quillmoor executable> <built data folder>
set -u
exe="$1"
data="$2"
WAIT_TENTHS=600
source "$(dirname "$0")/window_common.sh"
need_tools Xvfb xdotool import
fail() {
  echo "FAIL: $*"
  [ -n "${KEEP_SHOT:-}" ] && [ -f "$work/shot.png" ] && cp "$work/shot.png" "$KEEP_SHOT"
  [ -f "$work/log" ] && grep -iE "spaceship|web API|content sharing|editor:" "$work/log" | head -20 && tail -30 "$work/log"
  [ -f "$work/requests" ] && cat "$work/requests"
  exit 1
}
source "$(dirname "$0")/online_common.sh"
source "$(dirname "$0")/signin_common.sh"

# The editor's panels are checked over the editor camera's plain background.
start_signin_client -setting:EditorBackdropLevel=
wait_for panel_shown || fail "the window does not show the sign-in panel"

timeout 30 xdotool windowfocus --sync "$window" || fail "the window does not take the focus"
submit_signin "$account" "$password"
wait_for logged "online platform: logged in as $persona" ||
  fail "the sign-in did not complete: $(grep 'online platform' "$work/log")"
wait_for panel_gone || fail "the sign-in panel is still shown after the sign-in"
# Signed in, the web API signs in with the persona and the session's key, and is answered with
# the account.
wait_for grep -qx "/game/api api.account.auth $web_account accepted" "$work/web_requests" ||
  fail "the web API's sign-in was not accepted: $(cat "$work/web_requests" 2>/dev/null; grep 'web API\|content sharing' "$work/log")"
# The account received, the sign-in state hands over to the spaceship: its navigation bar shows
# (ship_navigation.py).
wait_for ship_shown || fail "the spaceship's navigation bar is not shown after the sign-in: $(cat "$work/web_requests")"

# The ship flies from the start to the collection room (the sample spaceship's camera paths);
# the bar's rooms take presses once it has arrived.
wait_for logged "spaceship: arrived in room 1" || fail "the ship did not arrive in the collection room"

# The bar's EDITOR button (180 x 40 at (612, 18) of the stage) pressed at its middle: the ship
# flies to the editor room, and arriving there opens the creature editor on the first creature
# of the account's squad (the service's creature 5001, MatchHero.Noun).
read -r -a editor_button <<<"$(stage_point 702 38)"
xdotool mousemove --window "$window" "${editor_button[@]}" click 1
wait_for logged "spaceship: moving from room 1 to room 3" || fail "the EDITOR button did not move the ship"
wait_for logged "spaceship: arrived in room 3" || fail "the ship did not arrive in the editor room"
# The hero's noun id: the FNV-1 hash of its lower-cased asset name.
hero=$("$python" -c 'h = 0x811C9DC5
for b in b"matchhero.noun": h = ((h * 0x01000193) & 0xFFFFFFFF) ^ b
print("0x%08X" % h)')
wait_for logged "spaceship navigation: the editor room opens the creature editor on squad creature $hero (creature 5001" ||
  fail "the editor room did not open the editor on the squad's creature $hero"
# The editor state starts the editor on it: the editor screen's parts palette is shown.
wait_for logged "editor: palette 0a11e001 shown on window f006f308: 2 page views" ||
  fail "the creature editor's screen was not shown"
# The creature edited is the one of the service's picture, stored under the key the log names:
# the editor loads its model by that key, named as the picture's creation header names it.
card=$(sed -n 's/.*content sharing: the creature card of 5001 stored as \([0-9a-f]*\)!\([0-9a-f]*\)$/0x\1!0x\2/p' "$work/log")
[ -n "$card" ] || fail "the creature's picture was not stored"
wait_for grep -qE "editor: model $card\.0x2b978c46 loaded, [0-9]+ parts, named \"Grazer\"" "$work/log" ||
  fail "the editor did not load the squad creature's model $card: $(grep 'editor: model' "$work/log")"
# The window shows the editor's screen over the editor camera's background (0.2, 0.2, 0.4:
# 333366; the run leaves the backdrop level out), each panel worked out from the data's layouts:
# its name panel holding a name (editor_name_panel.py), its status panel and budget meter
# (editor_budget_panels.py, the creature spending part of the budget), and its buttons as a
# creature opened in the build mode shows them, undo and redo dimmed (editor_buttons.py), and
# its parts palette with its three lit swatches (editor_palette.py). Nothing of the spaceship's
# screens is left over them: neither the navigation bar nor the party panel's invite button,
# which lay over the palette (ship_screens.py).
panels_shown() {
  shot && /usr/bin/python3 "$(dirname "$0")/editor_name_panel.py" "$work/shot.png" 333366 >"$work/panels" 2>&1 &&
    /usr/bin/python3 "$(dirname "$0")/editor_palette.py" "$work/shot.png" 333366 >>"$work/panels" 2>&1 &&
    /usr/bin/python3 "$(dirname "$0")/ship_screens.py" "$work/shot.png" gone >>"$work/panels" 2>&1 &&
    /usr/bin/python3 "$(dirname "$0")/editor_budget_panels.py" "$work/shot.png" 333366 partial >>"$work/panels" 2>&1 &&
    /usr/bin/python3 -c 'import sys; from PIL import Image; Image.open(sys.argv[1]).convert("RGB").save(sys.argv[2])' \
      "$work/shot.png" "$work/shot.ppm" &&
    /usr/bin/python3 "$(dirname "$0")/editor_buttons.py" "$work/shot.ppm" checked on on dim dim on >>"$work/panels" 2>&1
}
wait_for panels_shown || fail "the window does not show the editor's panels: $(cat "$work/panels")"
[ -n "${KEEP_SHOT:-}" ] && cp "$work/shot.png" "${KEEP_SHOT%.png}-editor.png"

# The creature stands where the game menu's panel will cover it. Turned side on and brought
# close, it reaches out beside the panel: a drag over the empty view from (600, 650) to
# (800, 650) of the stage orbits the camera, ten wheel notches there zoom it in to its closest
# distance, 5 (EditorCamera.txt; it starts at 6). Once the camera rests there the editor is
# captured for the menu's check.
rests=$(grep -c "editor camera: at rest, 5.000 from its target" "$work/log")
read -r -a drag_from <<<"$(stage_point 600 650)"
read -r -a drag_to <<<"$(stage_point 800 650)"
xdotool mousemove --window "$window" "${drag_from[@]}" mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove --window "$window" $((drag_from[0] + (drag_to[0] - drag_from[0]) * step / 10)) "${drag_from[1]}"
done
xdotool mouseup 1
for notch in 1 2 3 4 5 6 7 8 9 10; do xdotool click --window "$window" 4; done
camera_close() { [ "$(grep -c "editor camera: at rest, 5.000 from its target" "$work/log")" -gt "$rests" ]; }
wait_for camera_close || fail "the editor camera did not come to rest close to the creature: $(grep 'editor camera' "$work/log" | tail -3)"
shot && cp "$work/shot.png" "$work/editor.png" || fail "the window could not be captured"

# Escape opens the game menu over the editor (OptionsMM.swf, its 1024 x 768 stage fitted to the
# window): its menu at (372, 214) holds the "LEAVE LEVEL" item, 220 x 40 at (30, 168), offered
# in the editor state (game_menu.py). Under its shade the editor's view is still drawn: the
# creature beside the menu's panel, each pixel the shade over its colour before the menu, while
# the editor's panels, on the UI layer hidden while a modal screen is up, are gone
# (editor_under_menu.py). Pressed at its middle, (512, 402) of the stage, the menu
# closes and the editor is left: the creature unchanged (saved, in the screen's states 3 and 4),
# its screen runs the leave without a question, the state machine goes back to the spaceship,
# whose camera starts from the editor room and flies to the collection room.
xdotool key --window "$window" Escape
menu_shown() { shot && /usr/bin/python3 "$(dirname "$0")/game_menu.py" "$work/shot.png" >"$work/menu" 2>&1; }
wait_for menu_shown || fail "Escape does not show the game menu with LEAVE LEVEL offered: $(cat "$work/menu")"
under_menu() {
  shot && /usr/bin/python3 "$(dirname "$0")/editor_under_menu.py" "$work/editor.png" "$work/shot.png" >"$work/menu" 2>&1
}
wait_for under_menu || fail "the editor is not drawn under the game menu's shade: $(cat "$work/menu")"
[ -n "${KEEP_SHOT:-}" ] && cp "$work/shot.png" "${KEEP_SHOT%.png}-menu.png"
read -r -a leave_item <<<"$(stage_point 512 402)"
xdotool mousemove --window "$window" "${leave_item[@]}" click 1
wait_for grep -qE "editor screen: command 259 asked in state [34], unmodified" "$work/log" ||
  fail "LEAVE LEVEL did not ask the editor's screen to leave: $(grep "editor screen:" "$work/log" | tail -3)"
wait_for logged "spaceship: moving from room 3 to room 1" || fail "leaving the editor did not fly the ship from the editor room"
# The ship arrived in the collection room once before the editor: the arrival counted is the
# one after the move from the editor room.
arrived_back() { sed -n '/spaceship: moving from room 3 to room 1/,$p' "$work/log" | grep -qF "spaceship: arrived in room 1"; }
wait_for arrived_back || fail "the ship did not arrive back in the collection room"
# Back on the spaceship its screens are shown again: the navigation bar and the party panel's
# invite button, where they were before the editor (ship_screens.py).
back_shown() { shot && /usr/bin/python3 "$(dirname "$0")/ship_screens.py" "$work/shot.png" shown >"$work/panels" 2>&1; }
wait_for back_shown || fail "the spaceship's screens are not shown again: $(cat "$work/panels")"
# KEEP_SHOT names a file to keep the last capture in, to look at.
[ -n "${KEEP_SHOT:-}" ] && cp "$work/shot.png" "$KEEP_SHOT"
echo "1 passed, 0 failed"
