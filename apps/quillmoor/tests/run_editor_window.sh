#!/bin/bash
# The editor walked through in a window on a virtual X display (Xvfb), steered with xdotool and
# looked at with ImageMagick's import, as a person does it: the console's "mode Editors" (typed
# while the opening movie plays, which entering the editor ends), whose new creature shows its
# new spine of eight vertebrae small in the view (not a blob filling it), with its two end
# handles at its ends, the tail's of which, dragged outward, adds a vertebra at the tail, and
# "editor load" of the sample creature; the editor screen shows the parts palette down the left
# edge (its first cell, the body, showing its vertebra in the swatch window's fill), and the
# pointer resting on that cell shows the palette's rollover with the part's name until it leaves
# the cell; a press on that cell and a drag out of the palette onto the creature's body adds the
# body part, a
# vertebra that joins the spine at its nearer end, which Ctrl+Z right after takes away and
# Ctrl+Y brings back, and which a click on the head after keeps (the
# window still shows the creature where the part went); the tail's cell dragged out onto the
# body adds a tail there, which a drag moves over the body and one of the rotation rings it
# shows while hovered turns, Ctrl+Z taking the turn back and Ctrl+Y turning it again; a click on
# the palette's second page tab shows its second page, and the window shows the tabs' new fills;
# the screen's buttons show the build mode's button checked and undo enabled, redo dimmed;
# a click on the paint button switches to the paint mode, which shows the paint palette's two
# colour pickers, a click on a colour picks it
# and marks it: picked white and then red, the creature's skin is drawn lit red as bright as it
# was lit white, and the palette's preview creature is repainted red; the paint cells show their
# paints' pictures and a click on one picks that paint; the ember paint's cell dragged out of the
# palette onto the creature paints it in that paint, lit, and the picked cell shows its selection
# frame; picker 1's red paints it red again;
# a click on the paint palette's sub-palette tab shows its sub-palette, and its template cell dragged
# onto the creature gives it the template's skin colours, lit; the colour sub-palette's tab shows
# its colour cells, and the teal's dragged onto the creature paints it teal; red picked once
# more paints it red; the console's export opens the export dialog, whose agreement lights its
# export button and whose cancel button closes it; the build button brings the parts palette
# back; a click on the name panel opens its text edit, whose typed keys (Ctrl+Z among them) do
# not reach the editor, and "Walker" typed with Enter names the creation; the save button asks
# first in the standard message box, shown with its title, text and two buttons, and Enter saves
# it, with two parts more, each part's place in the log, under a fresh
# key, and the status line tells it; the box telling that the creation was saved while the
# save waited shows, centred, with its title, text and button, until Enter closes it; the undo
# and redo buttons undo and redo the last paint, redo lit between; a second start loads it
# back by its key on the console with that many parts, each where it was saved (the tail where
# it was moved, turned), named Walker, red.
# Skipped (exit 77) where Xvfb, xdotool or import is missing.
#   run_editor_window.sh <quillmoor executable> <built data folder>
set -u
exe="$1"
data="$2"
WAIT_TENTHS=600 # wait_for waits up to 60 s here
source "$(dirname "$0")/window_common.sh"
need_tools Xvfb xdotool import
# What a failure prints of the log: the editor's and console's lines, and any report of the
# sanitizers or the crash handler with its stack.
fail() {
  echo "FAIL: $*"
  [ -f "$work/log" ] && grep "editor\|console" "$work/log" | tail -30
  [ -f "$work/log" ] && grep -A40 -m1 "Sanitizer\|runtime error\|crash" "$work/log"
  exit 1
}

start_display
# The walk-through tells the creature from its surroundings by the editor camera's background
# colour, so it runs without a backdrop level (the EditorBackdropLevel setting empty); the
# client run test checks the creature over its backdrop level.
args=(-nolauncher -noBackground "-dataDir:$data" "-userDataDir:$work/user" -setting:EditorBackdropLevel=)

start_client() {
  : >"$work/log"
  "$exe" "${args[@]}" </dev/null >"$work/out" 2>"$work/log" &
  client=$!
  wait_for logged "start-up done" || fail "the client did not start"
  # The boot state plays the opening movie (two seconds); the editor is asked for while it
  # plays, as a person in a hurry does, and entering the editor ends it (else it would stay
  # drawn over the editor and the cell checks below would see the movie).
  wait_for logged "movie: playing" || fail "the opening movie did not start"
  window=$(timeout 30 xdotool search --sync --name "Quillmoor" | head -1)
  [ -n "$window" ] || fail "no window named Quillmoor"
  timeout 30 xdotool windowfocus --sync "$window" || fail "the window does not take the focus"
  # The key left of 1 shows the UI's debug console, whose line takes the typed keys.
  xdotool key --window "$window" grave
  wait_for logged "console: the UI's debug console shown or hidden" || fail "the console did not open"
}
type_line() {
  xdotool type --window "$window" --delay 20 "$1"
  xdotool key --window "$window" Return
}
toggles() { grep -c "console: the UI's debug console shown or hidden" "$work/log"; }
toggled_past() { [ "$(toggles)" -gt "$1" ]; }
hide_console() {
  local shown
  shown=$(toggles)
  xdotool key --window "$window" grave
  wait_for toggled_past "$shown" || fail "the console did not close"
}
shot() { timeout 30 import -window "$window" -depth 8 "$work/shot.ppm" 2>/dev/null; }
# The pixel of the screenshot at x, y, "r g b".
pixel() {
  /usr/bin/python3 - "$work/shot.ppm" "$1" "$2" <<'PY'
import sys
import numpy as np
data = open(sys.argv[1], 'rb').read()
magic, size, top, pixels = data.split(b'\n', 3)
w, h = map(int, size.split())
p = np.frombuffer(pixels, dtype=np.uint8)[: w * h * 3].reshape(h, w, 3)
print(*p[int(sys.argv[3]), int(sys.argv[2])])
PY
}
# Whether the pixel at x, y of the screenshot is r, g, b, each channel within 2.
pixel_near() {
  local r g b d
  read -r r g b <<<"$(pixel "$1" "$2")"
  for d in $((r - $3)) $((g - $4)) $((b - $5)); do
    [ "${d#-}" -le 2 ] || return 1
  done
}
# The layouts give the first cell of the palette's first page (12, 57)-(108, 153) on the main
# window (worked out in editor_palette.py), in the fill 0x3A4656 = (58, 70, 86) round the
# vertebra it shows in its middle: (20, 65) is fill, 8 pixels in from the cell's corner.
cell_shown() {
  shot || return 1
  read -r r g b <<<"$(pixel 20 65)"
  [ "$r" -eq 58 ] && [ "$g" -eq 70 ] && [ "$b" -eq 86 ]
}

start_client
type_line "mode Editors"
wait_for logged "editor: palette 0a11e001 shown on window f006f308: 2 page views" ||
  fail "the editor's palette is not shown on its screen"
wait_for logged "movie: stopped" || fail "the opening movie did not end"
if logged "editor: the playing movie stopped as the editor entered"; then
  echo "the opening movie was still playing when the editor entered, which ended it"
fi
# The new creature the editor starts with gets a new spine: eight vertebrae of the block's own
# size 1, links 0.16 wide (the configuration) setting them 1.5 x 0.16 = 0.24 apart, centred on
# y 0 (the ends at -3.5 x 0.24 = -0.84 and 0.84) and a third of the volume's width 4 up (1.33).
wait_for logged "editor: the spine world holds 8 vertebrae of a new spine, from (0.00, -0.84, 1.33) to (0.00, 0.84, 1.33), sizes 1.00 to 1.00" ||
  fail "the new creature has no new spine of eight vertebrae: $(grep "editor: the spine world" "$work/log")"
# With the console hidden, one screenshot shows that spine as a small spine in the view, its
# skin at its middle and the background beside it (editor_new_spine.py works it out from the
# positions).
hide_console
new_spine_shown() { shot && python3 "$(dirname "$0")/editor_new_spine.py" "$work/shot.ppm" >"$work/spine" 2>&1; }
wait_for new_spine_shown || fail "the new creature's spine is not shown small in the view: $(cat "$work/spine")"
cat "$work/spine"
# Its two end handles stand beyond the ends of its skin, one at either end of it across the view,
# the arrows drawn in their cyan (editor_spine_handles.py works it out from the positions).
spine_handles_shown() {
  shot && python3 "$(dirname "$0")/editor_spine_handles.py" "$work/shot.ppm" >"$work/handles" 2>&1
}
wait_for spine_handles_shown || fail "the new spine's end handles are not shown at its ends: $(cat "$work/handles")"
cat "$work/handles"
# The tail's handle, the left one (the spine's +y, the tail's way, shows to the left), dragged
# outward. The pointer on its arrow picks it, which the editor logs; a press there starts the
# drag. The handles stand 0.65 beyond the end vertebrae, 7 x 0.24 = 1.68 apart, so their
# centres are about 2.98 units of the spine apart, and the pointer goes out along the line from
# the head's handle through the tail's in steps of about a tenth of a unit until the spine logs
# a vertebra added at the tail: past 2 x 0.08 = 0.16 beyond the handle (the link's half-width
# twice) the drag adds one. The release logs the spine's end vertebra let go with the parts'
# count, the spine's vertebrae and nothing else.
read -r tx ty hx hy <<<"$(sed -n 's/.*the left one centred at (\([0-9]*\), \([0-9]*\)), the right one at (\([0-9]*\), \([0-9]*\)).*/\1 \2 \3 \4/p' "$work/handles")"
[ -n "$hy" ] || fail "the handles' check told no centres: $(cat "$work/handles")"
tail_picked() {
  local at
  for at in "$tx $ty" "$((tx - 2)) $ty" "$((tx + 2)) $ty" "$tx $((ty - 2))" "$tx $((ty + 2))"; do
    xdotool mousemove --window "$window" 200 120 mousemove --window "$window" ${at}
    wait_tenths 20 logged "editor: the spine's tail end handle picked" && return 0
  done
  return 1
}
tail_picked || fail "the pointer on the tail's handle at ($tx, $ty) picked no handle: $(grep "editor: the spine" "$work/log")"
xdotool mousedown 1
wait_for logged "editor: the spine's tail end handle pressed, 8 vertebrae" ||
  { xdotool mouseup 1; fail "the press on the tail's handle started no drag: $(grep "editor: the spine" "$work/log")"; }
grown=""
for tenths in 1 2 3 4 5 6 7 8 9 10; do
  read -r mx my <<<"$(/usr/bin/python3 -c "
out = $tenths / 10 / 2.98  # of the distance between the handles
print(round($tx + ($tx - $hx) * out), round($ty + ($ty - $hy) * out))")"
  xdotool mousemove --window "$window" "$mx" "$my"
  if wait_tenths 10 logged "editor: the spine's tail end grew"; then
    grown=1
    break
  fi
done
xdotool mouseup 1
[ -n "$grown" ] || fail "dragging the tail's handle outward added no vertebra: $(grep "editor: the spine" "$work/log")"
let_go() { grep -q "editor: part [0-9a-f]* let go" "$work/log"; }
wait_for let_go || fail "the tail's handle was not let go: $(grep "editor: part\|editor: the spine" "$work/log")"
vertebrae=$(grep "editor: the spine's tail end grew" "$work/log" | tail -1 | sed -n 's/.*grew, \([0-9]*\) vertebrae.*/\1/p')
[ "${vertebrae:-0}" -ge 9 ] || fail "the spine grew to ${vertebrae:-no} vertebrae: $(grep "editor: the spine" "$work/log")"
grep "editor: part [0-9a-f]* let go" "$work/log" | tail -1 | grep -q "let go, $vertebrae parts" ||
  fail "the release does not count the added vertebra: $(grep "editor: part\|editor: the spine" "$work/log")"
echo "the tail's handle dragged outward grew the spine to $vertebrae vertebrae"
shown=$(toggles)
xdotool key --window "$window" grave
wait_for toggled_past "$shown" || fail "the console did not open again to load the sample creature"
type_line "editor load Editor!SampleCreature.crt"
wait_for logged "editor: model 0x496bfb26!0x92bea8a0.0x2b978c46 loaded, 11 parts" || fail "the sample creature did not load"
hide_console
wait_for cell_shown || { fail "the window does not show the palette's first cell: $(pixel 20 65)"; }
# The pointer resting on that cell, at its middle (60, 105), brings the palette's rollover: the
# editor logs where it shows it, and there the window shows the part's name, "Vertebra", in
# white text where the screenshot before showed far less white. The pointer leaving the cell
# takes it away again.
cp "$work/shot.ppm" "$work/before_rollover.ppm"
# The near-white pixels (every channel 200 or more) of a picture within (left, top)-(right, bottom).
white_in() {
  /usr/bin/python3 - "$@" <<'PY'
import sys
import numpy as np
data = open(sys.argv[1], 'rb').read()
magic, size, top, pixels = data.split(b'\n', 3)
w, h = map(int, size.split())
p = np.frombuffer(pixels, dtype=np.uint8)[: w * h * 3].reshape(h, w, 3)
l, t, r, b = (max(0, int(v)) for v in sys.argv[2:6])
print(int((p[t:b, l:r] >= 200).all(axis=2).sum()))
PY
}
xdotool mousemove --window "$window" 60 105
wait_for logged "editor: palette rollover shown at" ||
  fail "the pointer on the palette's first cell brought no rollover: $(grep "editor: palette" "$work/log" | tail -3)"
read -r rl rt rw rh <<<"$(grep "editor: palette rollover shown at" "$work/log" | tail -1 |
  sed -n 's/.*shown at (\(-*[0-9]*\), \(-*[0-9]*\)), \([0-9]*\) x \([0-9]*\).*/\1 \2 \3 \4/p')"
[ -n "$rh" ] || fail "the rollover's place is not in the log: $(grep "editor: palette rollover" "$work/log" | tail -1)"
plain=$(white_in "$work/before_rollover.ppm" "$rl" "$rt" $((rl + rw)) $((rt + rh)))
rollover_shown() {
  shot && [ "$(white_in "$work/shot.ppm" "$rl" "$rt" $((rl + rw)) $((rt + rh)))" -ge $((plain + 30)) ]
}
wait_for rollover_shown ||
  fail "the window shows no rollover text at ($rl, $rt), $rw x $rh: $(white_in "$work/shot.ppm" "$rl" "$rt" $((rl + rw)) $((rt + rh))) white pixels, $plain before"
echo "the palette's rollover shows at ($rl, $rt), $rw x $rh: $(white_in "$work/shot.ppm" "$rl" "$rt" $((rl + rw)) $((rt + rh))) white pixels, $plain before"
xdotool mousemove --window "$window" 200 120
rollover_gone() {
  shot && [ "$(white_in "$work/shot.ppm" "$rl" "$rt" $((rl + rw)) $((rt + rh)))" -lt $((plain + 30)) ]
}
wait_for rollover_gone || fail "the rollover stays shown once the pointer left the cell"

# The head's width handle, dragged. The pointer over the head (along a row through the middle of
# the view, where the head shows) makes it the hovered part, which reveals its handles: the
# editor logs where its handle's knob shows on the window and where the handle's weight-1 end
# does. Over the knob the pointer picks the handle; a press there and a drag out past the end
# slide its weight from the sample's 0.8 to the end of its range, 1, where it is let go.
knob_line() { grep "of part 7b1c0002 shown at" "$work/log" | tail -1; }
# More knob lines than the $shown counted before (counted again at each poll).
knob_shown_again() { [ "$(grep -c "of part 7b1c0002 shown at" "$work/log")" -gt "$shown" ]; }
hover_head() {
  local shown x
  shown=$(grep -c "of part 7b1c0002 shown at" "$work/log")
  for x in 364 358 352 370 346 376; do
    xdotool mousemove --window "$window" 300 240 mousemove --window "$window" "$x" 200
    wait_tenths 20 knob_shown_again && return 0
  done
  return 1
}
place() { sed -n "s/.*$1 at (\([0-9-]*\), \([0-9-]*\)).*/\1 \2/p" <<<"$(knob_line)"; }
picked=""
for _ in 1 2 3; do
  hover_head || fail "the pointer over the head revealed no handle: $(grep "editor: handle" "$work/log")"
  read -r kx ky <<<"$(place "on the window")"
  xdotool mousemove --window "$window" "$kx" "$ky"
  if wait_tenths 50 logged "editor: handle 0 (channel 68945b85) of part 7b1c0002 picked at weight 0.800"; then
    picked=1
    break
  fi
done
[ -n "$picked" ] || fail "the pointer on the knob at ($kx, $ky) picked no handle: $(grep "editor: handle" "$work/log")"
read -r ex ey <<<"$(place "weight-1 end")"
xdotool mousedown 1
for step in 1 2 3 4; do
  xdotool mousemove --window "$window" $((kx + (ex - kx) * step)) $((ky + (ey - ky) * step))
done
wait_for logged "editor: handle 0 (channel 68945b85) of part 7b1c0002 dragged to the end of its range, weight 1.000" ||
  { xdotool mouseup 1; fail "dragging the knob out past the end did not take it there: $(grep "editor: handle" "$work/log")"; }
xdotool mouseup 1
wait_for logged "editor: handle 0 (channel 68945b85) of part 7b1c0002 let go at weight 1.000" ||
  fail "dragging the knob out did not set the handle's weight to 1: $(grep "editor: handle" "$work/log")"
# The head hovered again is drawn in its white hover copy, its knob at the end of the handle: one
# screenshot shows the knob drawn in its tuning's yellow and the head 1.4 times as wide as high
# at least, which the usual head never is (editor_handle.py works both out).
widened_shown() { shot && python3 "$(dirname "$0")/editor_handle.py" "$work/shot.ppm" "$kx" "$ky" >"$work/handle" 2>&1; }
widened=""
for _ in 1 2 3; do
  hover_head || break
  read -r kx ky <<<"$(place "on the window")"
  if wait_tenths 50 widened_shown; then
    widened=1
    break
  fi
done
[ -n "$widened" ] || fail "the head is not drawn widened: $(cat "$work/handle" 2>/dev/null) $(knob_line)"
cat "$work/handle"

# Press the body's swatch and drag it out of the palette (the palette ends at x 120) onto the
# creature's skinned body in the middle of the view at (330, 205), left of its head at
# (356, 198), where the part is let go: the part is added while the button is down, made where
# the pointer is, and taken onto the body's skin.
xdotool mousemove --window "$window" 60 105 mousedown 1
xdotool mousemove --window "$window" 90 120
xdotool mousemove --window "$window" 200 180
xdotool mousemove --window "$window" 330 205
wait_for logged "editor: part 7b1c0001 added from the palette, 12 parts" ||
  { xdotool mouseup 1; fail "dragging the swatch out of the palette added no part"; }
xdotool mouseup 1
wait_for logged "editor: part 7b1c0001 let go, 12 parts" ||
  fail "the added part was not placed: $(grep "editor: part" "$work/log")"
# The part is a vertebra (the sample's body segments are parts 7b1c0001), and a vertebra joins
# the spine at its end nearer where it is let go. The spine runs from its first vertebra, the
# one without a parent, at (0, 0, 0.6) by the tail, to its last at (0, -0.48, 0.6) by the head;
# the window shows the head (0, -0.6, 0.64) at x 363 and the first vertebra about 20 pixels left
# of it, so the pointer let go at x 330 is past the first: the added vertebra goes before it,
# its parent, and the release logs it on no part.
grep -q "editor: part 7b1c0001 let go, 12 parts, .*on part 00000000, joined the spine before its first vertebra" "$work/log" ||
  fail "the added vertebra did not join the spine: $(grep "editor: part" "$work/log")"
# Where the added part shows on the window, as its release logs it.
read -r px py <<<"$(sed -n "s/.*part 7b1c0001 let go, 12 parts, shown at (\([0-9-]*\), \([0-9-]*\)).*/\1 \2/p" "$work/log" | tail -1)"
[ -n "$px" ] || fail "the added part's release tells no place on the window: $(grep "editor: part" "$work/log")"
# The drag is an undo step of its own: with the console hidden, Ctrl+Z on the window right after
# it takes the added part away (11 parts) and Ctrl+Y brings it back (12 parts). Each waits for a
# new line of its kind, past those logged before the key.
steps() { grep -c "editor: $1 to step" "$work/log"; }
stepped_past() {
  [ "$(steps "$1")" -gt "$2" ] && grep "editor: $1 to step" "$work/log" | tail -1 | grep -q ", $3 parts"
}
before=$(steps undone)
xdotool key --window "$window" ctrl+z
wait_for stepped_past undone "$before" 11 ||
  fail "Ctrl+Z after the palette drag did not take the part away: $(grep "editor: undone\|editor: redone" "$work/log")"
before=$(steps redone)
xdotool key --window "$window" ctrl+y
wait_for stepped_past redone "$before" 12 ||
  fail "Ctrl+Y after the palette drag did not bring the part back: $(grep "editor: undone\|editor: redone" "$work/log")"

# A plain click on the head (it shows along a row through the middle of the view) ends a
# gesture on another part: the added part stays, as the release's count and the save's show.
# The head was let go once already (after its handle's drag): a click's release is a new line.
head_releases() { grep -c "editor: part 7b1c0002 let go" "$work/log"; }
released_before=$(head_releases)
head_released() { [ "$(head_releases)" -gt "$released_before" ]; }
head_clicked() {
  local x
  for x in 364 358 352 370 346 376; do
    xdotool mousemove --window "$window" "$x" 200 click 1
    wait_tenths 20 head_released && return 0
  done
  wait_for head_released
}
head_clicked || fail "no click on the head reached it: $(grep "editor: part" "$work/log")"
grep "editor: part 7b1c0002 let go" "$work/log" | tail -1 | grep -q "editor: part 7b1c0002 let go, 12 parts" ||
  fail "a click on the head lost the added part: $(grep "editor: part" "$work/log")"
# One screenshot after the click shows the creature drawn where the added part is: the pixel
# there is not the view's background, with no backdrop level the editor camera's clear colour
# (0.2, 0.2, 0.4) = (51, 51, 102) (EditorCamera.txt), within 2 in each channel; and it is lit,
# not black. The
# editor's lighting world has no setup, so its lit shader takes its built-in light: a white
# surface is 255 x ((0.28, 0.30, 0.36) + (0.18, 0.20, 0.26) s + (0.85, 0.80, 0.68) d) with the
# sky and sun terms s and d in [0, 1], at least (71, 76, 91). The bound here, no channel below
# 0.18 x 255 x 0.9 = 41, leaves room for a surface darker than white and a pixel at an edge,
# and fails a part drawn black or near it.
lit() { local r g b; read -r r g b <<<"$(pixel "$px" "$py")"; [ "$r" -ge 41 ] && [ "$g" -ge 41 ] && [ "$b" -ge 41 ]; }
part_shown() { shot && ! pixel_near "$px" "$py" 51 51 102 && lit; }
wait_for part_shown || fail "the window shows no lit creature where the added part is, at ($px, $py): $(pixel "$px" "$py")"
echo "the added part is drawn lit at ($px, $py) after the click on the head: $(pixel "$px" "$py")"

# The tail, the third cell of the palette's first page, centred at (60, 345) (editor_palette.py),
# pressed and dragged out of the palette onto the body at (320, 205), below its back, where it
# is let go: a part that is not a vertebra, which stays on the part it is let go on and shows
# the rotation rings its block asks for (about its own x, y and z axes) while it is hovered.
xdotool mousemove --window "$window" 60 345 mousedown 1
xdotool mousemove --window "$window" 90 330
xdotool mousemove --window "$window" 200 250
xdotool mousemove --window "$window" 320 205
wait_for logged "editor: part 7b1c0003 added from the palette, 13 parts" ||
  { xdotool mouseup 1; fail "dragging the tail's cell out of the palette added no part: $(grep "editor: part" "$work/log")"; }
xdotool mouseup 1
tail_let_go() { grep -q "editor: part 7b1c0003 let go, 13 parts, shown at" "$work/log"; }
wait_for tail_let_go || fail "the added tail was not placed: $(grep "editor: part" "$work/log")"
read -r qx qy <<<"$(sed -n "s/.*part 7b1c0003 let go, 13 parts, shown at (\([0-9-]*\), \([0-9-]*\)).*/\1 \2/p" "$work/log" | tail -1)"
# Each gesture that lets the tail go says where it left it and how it is turned ("placed", or
# "turned" after a turn by its ring): its block, place, turn and size.
place_of() { grep "editor: part $1: 7b1c0003 at" "$work/log" | tail -1 | sed 's/.*: \(7b1c0003 at .*size [0-9.]*\).*/\1/'; }
changes() { grep -c "editor: part $1: 7b1c0003 at" "$work/log"; }
changed_past() { [ "$(changes "$1")" -gt "$2" ]; }
dropped=$(place_of placed)
[ -n "$dropped" ] || fail "the tail's drop told no place: $(grep "editor: part" "$work/log")"
# Moved: pressed where it shows and dragged over the body up onto its back at (340, 178), where
# it is let go; it stands somewhere else there.
before=$(changes placed)
xdotool mousemove --window "$window" "$qx" "$qy" mousedown 1
for step in 1 2 3 4 5; do
  xdotool mousemove --window "$window" $((qx + (340 - qx) * step / 5)) $((qy + (178 - qy) * step / 5))
done
xdotool mouseup 1
wait_for changed_past placed "$before" || fail "dragging the tail moved nothing: $(grep "editor: part" "$work/log")"
moved=$(place_of placed)
[ "${moved%%, turned*}" != "${dropped%%, turned*}" ] || fail "the tail stayed where it was dropped: $moved"
echo "the tail dropped: $dropped; moved: $moved"
read -r mx my <<<"$(grep "editor: part 7b1c0003 let go, 13 parts, shown at" "$work/log" | tail -1 | sed -n 's/.*shown at (\([0-9-]*\), \([0-9-]*\)).*/\1 \2/p')"
# The pointer on the tail where it now shows hovers it, which reveals its rings round it
# (editor_ring.py finds them on a screenshot): the pointer on the rings' top picks the ring
# there.
xdotool mousemove --window "$window" "$mx" "$my"
ring_shown() { shot && python3 "$(dirname "$0")/editor_ring.py" "$work/shot.ppm" "$mx" "$my" >"$work/ring" 2>&1; }
wait_for ring_shown || fail "the hovered tail shows no ring: $(cat "$work/ring")"
cat "$work/ring"
read -r rx ry x0 y0 x1 y1 <<<"$(sed -n 's/.*its top at (\([0-9]*\), \([0-9]*\)), its box (\([0-9]*\), \([0-9]*\))-(\([0-9]*\), \([0-9]*\)).*/\1 \2 \3 \4 \5 \6/p' "$work/ring")"
rings_picked() { grep -c "editor: ring [0-9a-f]* of part 7b1c0003 picked" "$work/log"; }
# More rings picked than the $picked counted before (counted again at each poll).
picked_again() { [ "$(rings_picked)" -gt "$picked" ]; }
ring_picked() {
  local at picked
  picked=$(rings_picked)
  for at in "$rx $ry" "$rx $((ry + 1))" "$rx $((ry + 2))" "$((rx - 1)) $((ry + 1))" "$((rx + 1)) $((ry + 1))"; do
    xdotool mousemove --window "$window" ${at}
    wait_tenths 20 picked_again && return 0
  done
  return 1
}
ring_picked || fail "the pointer on the ring's top at ($rx, $ry) picked no ring: $(grep "editor: ring" "$work/log")"
# Turned: the ring pressed there and dragged a quarter of the way round the rings on the window,
# from their top to their right-hand side, in steps along the ellipse of their box; let go, the
# tail stands where it was and is turned otherwise.
before=$(changes turned)
xdotool mousedown 1
for step in 1 2 3 4 5 6; do
  read -r ax ay <<<"$(/usr/bin/python3 -c "
import math
a = math.pi / 2 * (1 - $step / 6)
print(round(($x0 + $x1) / 2 + ($x1 - $x0) / 2 * math.cos(a)), round(($y0 + $y1) / 2 - ($y1 - $y0) / 2 * math.sin(a)))")"
  xdotool mousemove --window "$window" "$ax" "$ay"
done
xdotool mouseup 1
wait_for changed_past turned "$before" || fail "dragging the ring turned nothing: $(grep "editor: part\|editor: ring" "$work/log")"
turned=$(place_of turned)
[ "${turned#*, turned}" != "${moved#*, turned}" ] || fail "the ring's drag left the tail as it was turned: $turned"
echo "the tail turned by its ring: $turned"
# Ctrl+Z takes the turn back: the tail stands and is turned as it was moved; Ctrl+Y turns it
# again. Each step lists every part as it leaves it.
before=$(steps undone)
xdotool key --window "$window" ctrl+z
wait_for stepped_past undone "$before" 13 || fail "Ctrl+Z after the turn undid nothing: $(grep "editor: undone\|editor: redone" "$work/log")"
grep "editor: undone part" "$work/log" | tail -13 | grep -qF "$moved" ||
  fail "Ctrl+Z did not take the turn back: $(grep "editor: undone part" "$work/log" | tail -13 | grep 7b1c0003)"
before=$(steps redone)
xdotool key --window "$window" ctrl+y
wait_for stepped_past redone "$before" 13 || fail "Ctrl+Y after the undone turn redid nothing: $(grep "editor: undone\|editor: redone" "$work/log")"
grep "editor: redone part" "$work/log" | tail -13 | grep -qF "$turned" ||
  fail "Ctrl+Y did not turn the tail again: $(grep "editor: redone part" "$work/log" | tail -13 | grep 7b1c0003)"
echo "Ctrl+Z took the tail's turn back and Ctrl+Y turned it again"

# The page tabs (4, 410)-(116, 436) on the window hold one tab per page view, 56 wide each:
# a click at (88, 423), the middle of the second, shows the second page.
xdotool mousemove --window "$window" 88 423 click 1
wait_for logged "editor: palette page 1 shown by its tab (was page 0)" ||
  fail "a click on the second page tab did not show the second page"
# The window shows the tabs' new fills at their own places (editor_palette.py works them out
# from the layouts): the second tab, now the selected page's, in 0x6C7C96 = (108, 124, 150) at
# its middle (88, 423), the first in the others' 0x2A303C = (42, 48, 60) at (32, 423).
tabs_shown() {
  shot || return 1
  pixel_near 88 423 108 124 150 && pixel_near 32 423 42 48 60
}
wait_for tabs_shown ||
  fail "the window does not show the tabs' new fills: the second tab $(pixel 88 423), the first $(pixel 32 423)"

# The screen's two rows of buttons right of the name panel (their places read from the layout by
# editor_buttons.py), in the palette tabs' fills: in the build mode its build button is the
# checked one, in the selected tab's fill, the others in the tabs' fill; undo is enabled (the
# steps before), redo dimmed (the turn was redone, nothing is left to redo). The pointer stands
# away from the buttons.
xdotool mousemove --window "$window" 520 430
buttons_shown() { shot && /usr/bin/python3 "$(dirname "$0")/editor_buttons.py" "$work/shot.ppm" "$@" >"$work/buttons" 2>&1; }
wait_for buttons_shown checked on on on dim on || fail "the buttons are not shown as in the build mode: $(cat "$work/buttons")"
cat "$work/buttons"
# The paint mode, by a click on its button (the middle of (510, 3)-(570, 19)), shows the paint
# palette in the palettes' place with its two colour pickers, each cell in the colour
# editor_pickers.py works out from the layouts and the pickers' rule; its button is the checked
# one now.
xdotool mousemove --window "$window" 540 11 click 1
wait_for logged "editor screen: mode 1 (paint)" || fail "a click on the paint button did not switch to the paint mode"
xdotool mousemove --window "$window" 520 430
wait_for buttons_shown on checked on on dim on || fail "the buttons are not shown as in the paint mode: $(cat "$work/buttons")"
cat "$work/buttons"
# A press on the palette cell at x, y dragged out past the palette's right edge and let go on the
# creature in the middle of the view.
drag_to_creature() {
  xdotool mousemove --window "$window" "$1" "$2" mousedown 1
  xdotool mousemove --window "$window" $(($1 + 14)) $(($2 + 15))
  xdotool mousemove --window "$window" 200 180
  xdotool mousemove --window "$window" 330 205
  xdotool mouseup 1
}
pickers_shown() { shot && python3 "$(dirname "$0")/editor_pickers.py" "$work/shot.ppm" "$@" >"$work/pickers" 2>&1; }
wait_for pickers_shown || fail "the window does not show the colour pickers: $(cat "$work/pickers")"
# A click on picker 1's white, column 0 of row 0 at (7, 282)-(23, 296) on the window, paints the
# whole creature's first skin colour white: the view is kept as the white creature's light.
xdotool mousemove --window "$window" 15 289 click 1
wait_for logged "editor: the creature painted: skin colour 1 ffffff" ||
  fail "a click on the white cell painted nothing: $(grep "editor: colour\|editor: the creature" "$work/log")"
# The creature's skin is built in the paint mode, so the pick goes onto the skin and the live
# set bakes the paint again.
wait_for logged "editor: colour 1 picked on the built skin, its paint baking" ||
  fail "the white pick did not bake the built skin's paint: $(grep "editor: colour" "$work/log")"
wait_for logged "painted (1.00, 1.00, 1.00)" || fail "the creature's preview was not painted white"
# The white creature as the window shows it: a screenshot once the view shows some of its
# pixels lit white (editor_paint.py reads the view right of the palette window, x >= 120).
white_shown() {
  shot && cp "$work/shot.ppm" "$work/white.ppm" &&
    python3 "$(dirname "$0")/editor_paint.py" --white "$work/white.ppm" >"$work/paint" 2>&1
}
wait_for white_shown || fail "the creature is not drawn white: $(cat "$work/paint")"
# A click on picker 1's pure red, column 1 of row 1 at (25, 298)-(41, 312) on the window, picks
# it: the panel takes the colour as the paint's first, and the mark stands round the cell; the
# creature's first skin colour becomes red, and its skin is drawn lit red as bright as it was
# lit white (editor_paint.py).
xdotool mousemove --window "$window" 33 305 click 1
wait_for logged "editor: colour 1 picked: ff0000" ||
  fail "a click on the red cell picked no colour: $(grep "editor: colour" "$work/log")"
wait_for pickers_shown --marked 1,1 || fail "the picked cell is not marked: $(cat "$work/pickers")"
wait_for logged "editor: the creature painted: skin colour 1 ff0000" ||
  fail "the red pick did not paint the creature: $(grep "editor: the creature" "$work/log")"
red_shown() { shot && python3 "$(dirname "$0")/editor_paint.py" "$work/white.ppm" "$work/shot.ppm" >"$work/paint" 2>&1; }
wait_for red_shown || fail "the creature is not drawn red: $(cat "$work/paint")"
cat "$work/paint"

# The paint palette's page shows its three paints along its top row, each cell the paint's
# picture, its first colour over its second (editor_paint_cells.py works the cells' places out
# from the layouts and the page, their colours from the paints' lists); a click on the second
# cell, the ember paint's at (42, 87)-(78, 123) on the window, picks that paint.
xdotool mousemove --window "$window" 60 105 click 1
wait_for logged "editor: paint 4a0b4001 picked" ||
  fail "a click on the ember paint's cell picked no paint: $(grep "editor: paint" "$work/log")"
# The cells editor_paint_cells.py checks with its options before the screenshot, and its item
# list after it.
cells_shown() { shot && python3 "$(dirname "$0")/editor_paint_cells.py" "$@" >"$work/cells" 2>&1; }
wait_for cells_shown "$work/shot.ppm" || fail "the paint cells do not show their paints: $(cat "$work/cells")"
cat "$work/cells"
# The cell at x, y dragged onto the creature: the drop's line in the log, then the creature's
# preview painted in the colour r, g, b.
drop_paints() {
  drag_to_creature "$1" "$2"
  wait_for logged "$3" || fail "dropping the cell at ($1, $2) on the creature painted nothing: $(grep "dropped" "$work/log")"
  wait_for logged "editor: preview painted ($4)" ||
    fail "the creature's preview was not painted ($4): $(grep "editor: preview painted" "$work/log")"
}
# A press on the ember paint's cell dragged out of the palette (past its right edge) and let go
# on the creature drops the paint on it: the ember paint is a whole paint, whose list gives the
# creature's skin colours, the first (0.8, 0.1, 0.05); the window shows the creature lit in that
# colour as bright as it was lit white (editor_paint.py --colour).
drop_paints 60 105 "editor: paint 4a0b4001 dropped on the creature: skin colour 1 (0.80, 0.10, 0.05)" "0.80, 0.10, 0.05"
ember_shown() {
  shot && python3 "$(dirname "$0")/editor_paint.py" --colour 0.8,0.1,0.05 "$work/white.ppm" "$work/shot.ppm" \
    >"$work/paint" 2>&1
}
wait_for ember_shown || fail "the creature is not drawn in the ember paint: $(cat "$work/paint")"
cat "$work/paint"
# The ember paint's cell, picked by the click before the drag, shows its selection frame, a ring
# round its picture in the frame's fill, and the other two cells none (editor_cell_frame.py).
frame_shown() { shot && python3 "$(dirname "$0")/editor_cell_frame.py" "$work/shot.ppm" 4a0b4001 >"$work/frame" 2>&1; }
wait_for frame_shown || fail "the picked paint cell shows no selection frame: $(cat "$work/frame")"
cat "$work/frame"
[ -n "${EDITOR_PAINT_PICTURE:-}" ] && convert "$work/shot.ppm" "$EDITOR_PAINT_PICTURE"
# Picker 1's red again paints the skin red.
xdotool mousemove --window "$window" 33 305 click 1
picked_red_again() { [ "$(grep -cF "editor: the creature painted: skin colour 1 ff0000" "$work/log")" -ge 2 ]; }
wait_for picked_red_again || fail "the red pick did not paint the skin again"
red_again_shown() { [ "$(grep -cF "editor: preview painted (1.00, 0.00, 0.00)" "$work/log")" -ge 2 ]; }
wait_for red_again_shown || fail "the preview was not painted red again: $(grep "editor: preview painted" "$work/log")"
# The paint palette's preview creature, above the pickers, was repainted in the red picked.
wait_for logged "editor: the palette's preview creature painted ff0000" ||
  fail "the palette's preview creature was not repainted red: $(grep "preview creature" "$work/log")"
# The sub-palette selector along the paint palette's bottom, (4, 410)-(116, 436) on the window,
# holds three tabs, each a third of its 112 (the palette's own pages, its paint sub-palette and
# its colour sub-palette), the tab strip's inset of 2 inside each: (6, 39), (43, 76) and
# (80, 114) across. A click at (59, 423), the middle of the second, shows the paint
# sub-palette, and the window shows the tabs' new fills as the page tabs' (selector_shown): the
# second tab's the chosen one's, the first the others'.
selector_shown() {
  shot || return 1
  pixel_near "$1" 423 108 124 150 && pixel_near 22 423 42 48 60
}
xdotool mousemove --window "$window" 59 423 click 1
wait_for logged "editor: palette 4a0b0002: sub-palette 4a0b0003 shown by its tab" ||
  fail "a click on the sub-palette's tab did not show it: $(grep "sub-palette" "$work/log")"
wait_for selector_shown 59 ||
  fail "the window does not show the sub-palette tabs' new fills: the second $(pixel 59 423), the first $(pixel 22 423)"
# The sub-palette's page stands where the palette's own page stood: its third cell, the
# sample creature's paint template at (78, 87)-(114, 123) on the window, pressed, dragged out of
# the palette and let go on the creature gives the creature the sample creature's skin slots,
# the first its tan (0.55, 0.4, 0.25) (the template item's list), and the window shows the
# creature lit in that colour as bright as it was lit white (editor_paint.py --colour).
drag_to_creature 96 105
wait_for logged "editor: paint template 92bea8a0" ||
  fail "dropping the sub-palette's template cell on the creature did nothing: $(grep "editor: paint\|editor: palette" "$work/log")"
grep -F "editor: paint template 92bea8a0" "$work/log" | grep -qF "dropped on the creature: skin colour 1 (0.55, 0.40, 0.25)" ||
  fail "the template dropped gave the creature other skin colours: $(grep "editor: paint template" "$work/log")"
template_shown() {
  shot && python3 "$(dirname "$0")/editor_paint.py" --colour 0.55,0.4,0.25 "$work/white.ppm" "$work/shot.ppm" \
    >"$work/paint" 2>&1
}
wait_for template_shown || fail "the creature is not drawn in the template's skin colours: $(cat "$work/paint")"
cat "$work/paint"
# A click at (97, 423), the middle of the selector's third tab, shows the colour sub-palette,
# whose page holds three colour items along its top row, each cell its colour alone
# (editor_paint_cells.py with the page's item list, its nested panel's container 5 lower than
# the palette's own); the teal's, the first at (2, 92)-(38, 128) on the window, pressed,
# dragged out of the palette and let go on the creature paints its first skin colour teal
# (0.1, 0.6, 0.55) (the item's list), and the creature's preview is painted in it.
xdotool mousemove --window "$window" 97 423 click 1
wait_for logged "editor: palette 4a0b0002: sub-palette 4a0b0004 shown by its tab" ||
  fail "a click on the colour sub-palette's tab did not show it: $(grep "sub-palette" "$work/log")"
wait_for selector_shown 97 ||
  fail "the window does not show the colour tab chosen: the third $(pixel 97 423), the first $(pixel 22 423)"
wait_for cells_shown --sub-palette "$work/shot.ppm" ItemsColours.txt ||
  fail "the colour cells do not show their colours: $(cat "$work/cells")"
cat "$work/cells"
drop_paints 20 110 "editor: colour 4a0b4101 dropped on the creature: skin colour 1 (0.10, 0.60, 0.55)" "0.10, 0.60, 0.55"
# Picker 1's red, beside the sub-palette, paints the skin red once more: the creature is saved
# in a colour it did not load with, so the second start can tell that the paint was saved.
xdotool mousemove --window "$window" 33 305 click 1
picked_red_thrice() { [ "$(grep -cF "editor: the creature painted: skin colour 1 ff0000" "$work/log")" -ge 3 ]; }
wait_for picked_red_thrice || fail "the red pick beside the sub-palette did not paint the skin"
# The paint palette's book (PaintPaletteBook.txt) holds the paint palette and its colours, so
# its tab row, the tab layout's button area (0, -16)-(120, -2) on the paint palette's window,
# (0, 24)-(120, 38) on the main window, holds two generated tabs, the window layer's plain
# 56 x 24 buttons. Two fit across the 120 but not in the row's 14 high: both shrink by 14 / 24
# to 32.67 x 14, with the gap (120 - 2 x 32.67) / 3 = 18.22, so the second spans
# 2 x 18.22 + 32.67 = 69.11 to 101.78 across. A click at (85, 31), its middle, shows the colour
# palette's panel in the paint palette's place, and the layout's selection marker
# (108, 124, 150) moves under it, from 3 left of it to 3 right of it (66.11 to 104.78) at y 38
# to 40, while the line piece left of it (96, 104, 120) runs there from x 0 under the first
# tab; both tabs stand out of the view's clear colour (51, 51, 102).
grep -q "editor: palette tabs: 2 tabs built in area 72df4cee on window f006f309, 2 palettes" "$work/log" ||
  fail "the paint palette's book built no two tabs: $(grep "palette tabs" "$work/log")"
xdotool mousemove --window "$window" 85 31 click 1
wait_for logged "editor: palette tabs on window f006f309: tab 1 chosen, palette 4a0b0004 shown (was tab 0)" ||
  fail "a click on the paint book's second tab did not show the colour palette: $(grep "palette tabs" "$work/log")"
book_tab_shown() {
  shot || return 1
  pixel_near 85 39 108 124 150 && pixel_near 30 39 96 104 120 && ! pixel_near 85 31 51 51 102 &&
    ! pixel_near 34 31 51 51 102
}
wait_for book_tab_shown ||
  fail "the window does not show the second book tab chosen: marker $(pixel 85 39), line $(pixel 30 39), tabs $(pixel 85 31) $(pixel 34 31)"

# The export asked for on the console in the paint mode (the creation named first: the export
# needs a name) opens the export dialog centred over the dimmed window, its export button
# dimmed (editor_dialogs.py works out its place and look from its layout, against a shot before
# it opened, over the 3D view, the pointer resting on the empty view meanwhile); a click on its agreement button
# lights the export button, and a click on its cancel button closes the dialog.
xdotool mousemove --window "$window" 520 430
shot && cp "$work/shot.ppm" "$work/before_export.ppm"
shown=$(toggles)
xdotool key --window "$window" grave
wait_for toggled_past "$shown" || fail "the console did not open to export"
type_line "editor rename Walker"
type_line "colladaexport"
wait_for logged "console: colladaexport" || fail "the console did not take the export"
hide_console
dialog_shown() {
  shot && /usr/bin/python3 "$(dirname "$0")/editor_dialogs.py" export "$work/shot.ppm" "$work/before_export.ppm" view "$@" \
    >"$work/dialog" 2>&1
}
wait_for dialog_shown || fail "the window does not show the export dialog: $(cat "$work/dialog"); $(tail -2 "$work/out")"
cat "$work/dialog"
read -r ax ay cx cy <<<"$(sed -n 's/.*agree at \([0-9]*\),\([0-9]*\),.*cancel at \([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p' "$work/dialog")"
[ -n "$cy" ] || fail "the dialog's check told no button places: $(cat "$work/dialog")"
xdotool mousemove --window "$window" "$ax" "$ay" click 1
wait_for dialog_shown agreed || fail "the agreement did not light the export button: $(cat "$work/dialog")"
cat "$work/dialog"
xdotool mousemove --window "$window" "$cx" "$cy" click 1
xdotool mousemove --window "$window" 520 430
dialog_gone() {
  shot && /usr/bin/python3 "$(dirname "$0")/editor_dialogs.py" export-gone "$work/shot.ppm" "$work/before_export.ppm" \
    >"$work/dialog" 2>&1
}
wait_for dialog_gone || fail "the cancel button did not close the export dialog: $(cat "$work/dialog")"
cat "$work/dialog"

# The build button (the middle of (446, 3)-(506, 19)) brings the build mode back.
xdotool mousemove --window "$window" 476 11 click 1
wait_for logged "editor screen: mode 0 (build)" || fail "a click on the build button did not switch back to the build mode"
# The name: a click on the name panel (the middle of (199, 8)-(439, 32)) opens its text edit,
# which takes the typed keys; they do not reach the editor's shortcuts: Ctrl+Z typed into it
# undoes no step of the editor's (the edit's own undo takes it), which the name's end, typed
# after it, shows (the keys arrive in order). The old name is rubbed out and "Walk" typed; a
# click inside the name field while typing keeps the editing (the caret then sent to the end),
# "er" finishes the name and Enter ends the editing, which names the creation "Walker".
xdotool mousemove --window "$window" 319 20 click 1
wait_for logged "editor: the name box is editing the name" || fail "a click on the name panel did not open its text edit"
before=$(steps undone)
xdotool key --window "$window" ctrl+z
xdotool key --window "$window" --repeat 40 --delay 20 BackSpace
xdotool type --window "$window" --delay 40 "Walk"
xdotool mousemove --window "$window" 319 20 click 1
xdotool key --window "$window" End
xdotool type --window "$window" --delay 40 "er"
xdotool key --window "$window" Return
wait_for logged 'editor: the name box named the creation "Walker"' ||
  fail "the typed name did not name the creation: $(grep "editor: the name box" "$work/log")"
grep -q 'editor: the name box named the creation "Walk"$' "$work/log" &&
  fail "a click inside the name field ended the editing: $(grep "editor: the name box" "$work/log")"
[ "$(steps undone)" -eq "$before" ] || fail "Ctrl+Z typed into the name reached the editor: $(grep "editor: undone" "$work/log" | tail -2)"
# The status line is empty before the save.
xdotool mousemove --window "$window" 520 430
status_shown() { shot && /usr/bin/python3 "$(dirname "$0")/editor_status.py" "$work/shot.ppm" "$1" >"$work/status" 2>&1; }
wait_for status_shown empty || fail "the status line is not empty before the save: $(cat "$work/status")"
# The save button (the middle of (574, 22)-(634, 38)) asks first, the creation being changed:
# Enter gives the box's answer "Save" (its enter button), and the creation is saved under a fresh
# key, which the log tells, with its two parts more. Each saved part's line is kept for the
# second start to compare with.
xdotool mousemove --window "$window" 604 30 click 1
wait_for logged "editor screen: command 257 asked in state 0, modified" ||
  fail "a click on the save button asked for no save of the changed creation: $(grep "editor screen: command" "$work/log")"
wait_for logged 'editor screen: message box 811778da shown' || fail "the save button did not ask first: $(grep "editor screen: message box" "$work/log" | tail -3)"
# The question is the standard message box: centred on the window with its title, its text and
# its two buttons, the first and the third ("Not now" and "Save"), editor_dialogs.py working
# out where from the standard layout.
ask_shown() { shot && /usr/bin/python3 "$(dirname "$0")/editor_dialogs.py" standard-box "$work/shot.ppm" 13 >"$work/ask" 2>&1; }
wait_for ask_shown
shown=$?
[ -n "${EDITOR_ASK_PICTURE:-}" ] && convert "$work/shot.ppm" "$EDITOR_ASK_PICTURE"
[ "$shown" -eq 0 ] || fail "the window does not show the save question's box: $(cat "$work/ask")"
cat "$work/ask"
xdotool key --window "$window" Return
saved_line() { grep -q "editor: creation saved under 0x40626200!0x[0-9a-f]*, 4 records, 13 parts" "$work/log"; }
wait_for saved_line || fail "the creature with the added parts was not saved: $(grep "editor: creation\|save" "$work/log")"
saved=$(sed -n 's/.*editor: creation saved under 0x40626200!\(0x[0-9a-f]*\), 4 records, 13 parts.*/\1/p' "$work/log" | tail -1)
echo "the save button saved the creation under 0x40626200!$saved"
sed -n 's/.*editor: saved part //p' "$work/log" >"$work/saved_places"
[ "$(wc -l <"$work/saved_places")" -eq 13 ] || fail "the save did not list its 13 parts: $(cat "$work/saved_places")"
# The status line tells it, with the name (the log keeps the text, editor_status.py finds a line
# of white text where the layout puts it).
wait_for logged 'editor screen: status "The creation was saved as "Walker"."' ||
  fail "the status line did not tell the save: $(grep "editor screen: status" "$work/log")"
wait_for status_shown text || fail "the window does not show the status line: $(cat "$work/status")"
cat "$work/status"
# The creation was saved while the save command waited: the editor's box 3cc9f2f3 tells it,
# centred on the window with its title, its text and its one button (editor_dialogs.py works
# out where from the message box's layout), and Enter, the button's key, goes on and closes it.
wait_for logged 'editor screen: message box 3cc9f2f3 shown' ||
  fail "the saved creation brought no box: $(grep "editor screen: message box" "$work/log" | tail -3)"
box_shown() { shot && /usr/bin/python3 "$(dirname "$0")/editor_dialogs.py" box "$work/shot.ppm" >"$work/box" 2>&1; }
wait_for box_shown
shown=$?
[ -n "${EDITOR_BOX_PICTURE:-}" ] && convert "$work/shot.ppm" "$EDITOR_BOX_PICTURE"
[ "$shown" -eq 0 ] || fail "the window does not show the saved creation's box: $(cat "$work/box")"
cat "$work/box"
xdotool key --window "$window" Return
box_gone() { shot && ! /usr/bin/python3 "$(dirname "$0")/editor_dialogs.py" box "$work/shot.ppm" >/dev/null 2>&1; }
wait_for box_gone || fail "Enter did not close the saved creation's box"
# The undo and redo buttons (the middles of (446, 22)-(506, 38) and (510, 22)-(570, 38)) step
# the history back and forward, as Ctrl+Z and Ctrl+Y do: the last step, the red pick beside the
# colour sub-palette. Every step since the first paint holds the 13 parts, the added vertebra
# and tail among them, so both tell 13 parts. Redo is dimmed before the undo, enabled after it
# and dimmed again once redone.
wait_for buttons_shown checked on on on dim on || fail "the buttons are not shown as before the undo: $(cat "$work/buttons")"
before=$(steps undone)
xdotool mousemove --window "$window" 476 30 click 1
wait_for stepped_past undone "$before" 13 || fail "the undo button undid nothing: $(grep "editor: undone\|editor: redone" "$work/log")"
xdotool mousemove --window "$window" 520 430
wait_for buttons_shown checked on on on on on || fail "the redo button is not enabled after the undo: $(cat "$work/buttons")"
before=$(steps redone)
xdotool mousemove --window "$window" 540 30 click 1
wait_for stepped_past redone "$before" 13 || fail "the redo button redid nothing: $(grep "editor: undone\|editor: redone" "$work/log")"
xdotool mousemove --window "$window" 520 430
wait_for buttons_shown checked on on on dim on || fail "the redo button is not dimmed once redone: $(cat "$work/buttons")"
grep "editor: undone to step\|editor: redone to step" "$work/log"
shown=$(toggles)
xdotool key --window "$window" grave
wait_for toggled_past "$shown" || fail "the console did not open to quit"
type_line "quit 3"
wait_for gone || fail "the client did not quit"
wait "$client"
code=$?
client=""
[ "$code" -eq 3 ] || fail "the client ended with $code"

# A second start loads the saved creature back with its thirteen parts.
start_client
type_line "mode Editors"
wait_for logged "editor: palette 0a11e001 shown" || fail "the editor did not start again"
# The editor takes no creation dropped on its screen, so the console loads it by its key.
type_line "editor load 0x40626200!$saved.crt"
wait_for logged "editor: model 0x40626200!$saved.0x2b978c46 loaded, 13 parts, named \"Walker\"" ||
  fail "the saved creature did not load back with its added part: $(grep "editor: model" "$work/log")"
# Every part comes back as it was saved: block, place, turn and size, line for line.
sed -n 's/.*editor: loaded part //p' "$work/log" >"$work/loaded_places"
diff "$work/saved_places" "$work/loaded_places" >"$work/places_diff" ||
  fail "the loaded parts are not the saved ones: $(cat "$work/places_diff")"
grep -q ": 7b1c0001 at " "$work/loaded_places" || fail "the added vertebra did not come back: $(cat "$work/loaded_places")"
grep -qF ": $turned" "$work/loaded_places" || fail "the tail did not come back where it was moved and turned: $(cat "$work/loaded_places")"
# It comes back in the skin colour it was last given, red (it loaded in the sample's tan).
wait_for logged "drawn with material 0xd480ecff, painted (1.00, 0.00, 0.00)" ||
  fail "the saved creature did not come back red: $(grep "editor: preview model" "$work/log")"
type_line "quit 4"
wait_for gone || fail "the client did not quit"
wait "$client"
code=$?
client=""
[ "$code" -eq 4 ] || fail "the client ended with $code"
echo "editor walk-through: two parts added from the palette, the tail moved and turned, the creature painted red, saved and loaded back (13 parts, red)"
