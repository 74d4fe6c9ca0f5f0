#!/bin/bash
# Runs the real client in a window on a virtual X display (Xvfb), steered with xdotool and
# looked at with ImageMagick's import: the window opens at the size the main window asks for,
# a screenshot shows the frame the back buffer holds (presented through a Vulkan swap chain, and
# by the CPU blit where SDL cannot load Vulkan), keys typed reach the developer console,
# a click reaches the input trigger manager at its window co-ordinates, a resize sends WM_SIZE
# and resets the device, "quit 3" ends the client with 3, closing the window asks through the
# game UI's quit dialog and keeps the window open for the answer; the sample replay plays in the window, its controls' Open button asks through the desktop's file
# chooser (zenity) and plays the chosen replay from its start, and its key 8 makes it eight times
# as fast.
# Skipped (exit 77) where Xvfb, xdotool, import, zenity or xclip is missing.
#   run_window.sh <quillmoor executable> <built data folder> <close_request helper>
set -u
exe="$1"
data="$2"
closer="$3"
source "$(dirname "$0")/window_common.sh"
need_tools Xvfb xdotool import zenity xclip
fail() { echo "FAIL: $*"; [ -f "$work/log" ] && tail -30 "$work/log"; exit 1; }

# The same for work that takes its time (a bake in the checked build): up to two minutes.
wait_long() { wait_tenths 1200 "$@"; }
# The client's exit code, once it has ended by itself (bounded).
ended() {
  wait_for gone || fail "$1"
  wait "$client"
  code=$?
  client=""
}

start_display
export QM_PRESENTED_FRAME="$work/frame.ppm"
args=(-nolauncher -noBackground "-dataDir:$data" "-userDataDir:$work/user")

start_client() {
  : >"$work/log"
  "$exe" "${args[@]}" </dev/null >"$work/out" 2>"$work/log" &
  client=$!
  wait_for logged "start-up done" || fail "the client did not start"
  window=$(timeout 30 xdotool search --sync --name "Quillmoor" | head -1)
  [ -n "$window" ] || fail "no window named Quillmoor"
}
type_line() {
  xdotool type --window "$window" --delay 20 "$1"
  xdotool key --window "$window" Return
}
# numpy on two PPM images: the largest difference of a channel, in 1/255 steps.
difference() {
  /usr/bin/python3 - "$1" "$2" <<'PY'
import sys
import numpy as np
def read(path):
    data = open(path, 'rb').read()
    magic, size, top, pixels = data.split(b'\n', 3)
    w, h = map(int, size.split())
    kind = np.uint8 if int(top) < 256 else '>u2'
    return np.frombuffer(pixels, dtype=kind)[: w * h * 3].reshape(h, w, 3).astype(float) / int(top)
a, b = read(sys.argv[1]), read(sys.argv[2])
print(999 if a.shape != b.shape else int(round(np.abs(a - b).max() * 255)))
PY
}
# A pixel of an image that the UI leaves to the scene, "r g b": a tenth of the way in from
# the top left (the sign-in panel, shown once the offline sign-in fails, covers the centre).
backdrop() {
  /usr/bin/python3 - "$1" <<'PY'
import sys
import numpy as np
data = open(sys.argv[1], 'rb').read()
magic, size, top, pixels = data.split(b'\n', 3)
w, h = map(int, size.split())
p = np.frombuffer(pixels, dtype=np.uint8)[: w * h * 3].reshape(h, w, 3)[h // 10, w // 10]
print(*p)
PY
}
shot() { timeout 30 import -window "$window" -depth 8 "$work/shot.ppm" 2>/dev/null; }
# The window shows the frame last presented: a back buffer taken, then a screenshot, within
# 1/255 of it. Waited for, since a frame presented between the two (the sign-in panel coming,
# say) makes the pair differ.
matches_back_buffer() {
  cp "$work/frame.ppm" "$work/frame-now.ppm" && shot &&
    [ "$(difference "$work/shot.ppm" "$work/frame-now.ppm")" -le 1 ]
}
# The debug console's pane shows its newest line on the screen: in the pane's rows (the console
# lies along the bottom of the window, 200 high, the pane from 16 to 176 of it), left of the
# sign-in panel, pixels of the pane's fill (61, 81, 127) = 0x3D517F and at least 40 of a line's
# text colour (167, 184, 255) = 0xA7B8FF, within 1/255 a channel.
console_line_shown() {
  shot || return 1
  /usr/bin/python3 - "$work/shot.ppm" <<'PY'
import sys
import numpy as np
data = open(sys.argv[1], 'rb').read()
magic, size, top, pixels = data.split(b'\n', 3)
w, h = map(int, size.split())
p = np.frombuffer(pixels, dtype=np.uint8)[: w * h * 3].reshape(h, w, 3).astype(int)
pane = p[h - 200 + 16 : h - 200 + 176, : w // 4]
def count(colour):
    return int((np.abs(pane - np.array(colour)).max(axis=2) <= 1).sum())
sys.exit(0 if count((61, 81, 127)) > 0 and count((167, 184, 255)) >= 40 else 1)
PY
}
# Waits until the window shows the colour (within 1/255 a channel).
shows() {
  shot || return 1
  read -r r g b <<<"$(backdrop "$work/shot.ppm")"
  [ $((r - $1)) -le 1 ] && [ $(($1 - r)) -le 1 ] && [ $((g - $2)) -le 1 ] && [ $(($2 - g)) -le 1 ] &&
    [ $((b - $3)) -le 1 ] && [ $(($3 - b)) -le 1 ]
}

start_client
logged "desktop window: SDL video on x11" || fail "the desktop window did not start"
# The main window's default rectangle is 640 x 480 with a caption and a 1-pixel border: a
# client area of 638 x 458.
geometry=$(xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}')
[ "$geometry" = "638x458" ] || fail "the window is $geometry, not 638x458"

# The key left of 1 shows the UI's debug console, whose line takes the typed keys (the key's
# own character stays out of it); the clear colour 0.2, 0.4, 0.6 is (51, 102, 153).
timeout 30 xdotool windowfocus --sync "$window" || fail "the window does not take the focus"
xdotool key --window "$window" grave
wait_for logged "console: the UI's debug console shown or hidden" || fail "the key did not show the UI's debug console"
type_line "camera -bg 0.2,0.4,0.6"
wait_for logged "console: camera -bg 0.2,0.4,0.6" || fail "typed keys did not reach the console: $(grep 'console:' "$work/log")"
wait_for shows 51 102 153 || fail "the window does not show the clear colour: $(backdrop "$work/shot.ppm")"
# The typed line's echo is drawn in the console's pane, on the screen.
wait_for console_line_shown || fail "the debug console's pane shows no line on the screen"
# Lavapipe makes surfaces on X11 windows: the frame reaches the window through the Direct3D
# layer's Vulkan swap chain, not the CPU blit.
logged "present: frames shown through a Vulkan swap chain on the window's surface" ||
  fail "the frames are not shown through a swap chain: $(grep 'present:' "$work/log")"
wait_for matches_back_buffer ||
  fail "the screenshot differs from the back buffer by $(difference "$work/shot.ppm" "$work/frame-now.ppm")/255"
# The player's gamma reaches the swap chain: with gamma 2 the ramp is x^0.5, which shows the
# clear colour (0.2, 0.4, 0.6) as (114, 161, 198) (sqrt(i / 255) x 65535, the top byte, worked
# out in Python); gamma 1 shows it as it is again.
type_line "prop gammaRamp 2"
wait_for shows 114 161 198 || fail "the swap chain does not show the frame through the gamma ramp: $(backdrop "$work/shot.ppm")"
type_line "prop gammaRamp 1"
wait_for shows 51 102 153 || fail "gamma 1 does not show the frame as drawn: $(backdrop "$work/shot.ppm")"

# A left button held at (123, 45) of the client area, as the input layer under the trigger
# manager reads it. The click takes the keyboard from the UI's debug console: the key hides it
# and shows it again, which gives its line the keyboard back; while the line has it, the trigger
# manager gives the game no buttons.
xdotool mousemove --window "$window" 123 45 mousedown 1
xdotool key --window "$window" grave grave
type_line "input"
wait_for logged "input: pointer 123,45, buttons down: left, the game reads: none" ||
  fail "the click did not reach the input layer: $(grep 'input:' "$work/log")"
xdotool mouseup 1

# A resize: WM_SIZE, and the device resets to the new client size; the frame follows.
xdotool windowsize "$window" 800 600
wait_for logged "main window: sized to 800 x 600, the device reset to that size" || fail "the resize did not reset the device"
wait_for shows 51 102 153 || fail "the resized window does not show the frame"
# The window shows the colour at any size: wait for a frame presented at the new size.
presented_size() { head -2 "$work/frame.ppm" | tail -1 | grep -qx "$1 $2"; }
wait_for presented_size 800 600 || fail "the back buffer is not 800 x 600: $(head -2 "$work/frame.ppm" | tail -1)"

type_line "quit 3"
ended "quit 3 did not end the client"
[ "$code" -eq 3 ] || fail "quit 3 ended the client with $code"

# The window's close button: WM_CLOSE. Once the game UI is up its quit dialog asks first, and
# the window stays open for the answer; the console's quit then ends the run with 0.
start_client
wait_for logged "GameClient: the game UI started" || fail "the game UI did not start"
"$closer" "$window" || fail "the close request could not be sent"
wait_for logged "game UI: the window's close waits for the quit dialog's answer" ||
  fail "the close did not ask through the quit dialog: $(grep 'game UI\|main window' "$work/log" | tail -5)"
gone && fail "the close ended the client without the dialog's answer"
timeout 30 xdotool windowfocus --sync "$window" || fail "the window does not take the focus"
xdotool key --window "$window" grave
wait_for logged "console: the UI's debug console shown or hidden" || fail "the key did not show the UI's debug console"
type_line "quit 0"
ended "quit 0 did not end the client the dialog kept open"
[ "$code" -eq 0 ] || fail "quit 0 ended the client with $code"

# Where SDL cannot load Vulkan for the window there is no surface: the CPU blit shows the
# frames, the same pixels.
SDL_VULKAN_LIBRARY=/nonexistent/libvulkan.so.1 start_client
# The line comes with the first frame presented, which may follow start-up by a while.
wait_for logged "present: frames shown by a CPU blit of the back buffer" ||
  fail "without a surface the frames are not blitted: $(grep 'present:' "$work/log")"
timeout 30 xdotool windowfocus --sync "$window" || fail "the window does not take the focus"
xdotool key --window "$window" grave
type_line "camera -bg 0.6,0.4,0.2"
wait_for shows 153 102 51 || fail "the blitted window does not show the clear colour: $(backdrop "$work/shot.ppm")"
wait_for matches_back_buffer ||
  fail "the blitted screenshot differs from the back buffer by $(difference "$work/shot.ppm" "$work/frame-now.ppm")/255"
type_line "quit 0"
ended "quit 0 did not end the blitting client"

# A bake in the window: the block-data manager starts with its bake stages, and the editor's
# save of the sample creature paints the edited model through the paint system (its textures
# at least 64 x 64), lets go of the paint request once done, and bakes the saved creature.
# This client's data folder is a copy: the bake publishes into it.
cp -r "$data" "$work/data"
args[2]="-dataDir:$work/data"
start_client
logged "block data manager: bake stages ready" || fail "the bake stages did not start: $(grep 'block data' "$work/log")"
timeout 30 xdotool windowfocus --sync "$window" || fail "the window does not take the focus"
xdotool key --window "$window" grave
wait_for logged "console: the UI's debug console shown or hidden" || fail "the key did not show the UI's debug console"
for line in "mode Editors" "editor load Editor!SampleCreature.crt" "editor save 0x00005a11"; do
  type_line "$line"
  wait_for logged "console: $line" || fail "the console did not run \"$line\": $(grep 'console:' "$work/log")"
done
wait_for logged "block data: paint of the edited model" ||
  fail "the editor's save painted nothing: $(grep 'block data\|paint\|editor' "$work/log")"
grep -Eq "paint bakes: 0x[0-9a-f]{8}!0x[0-9a-f]{8} painted, diffuse (6[4-9]|[7-9][0-9]|[1-9][0-9]{2,}) x " "$work/log" &&
  grep -Eq "block data: paint of the edited model 0x[0-9a-f]{8}!0x[0-9a-f]{8} done" "$work/log" ||
  fail "the edited model's paint did not end done: $(grep 'block data\|paint bakes' "$work/log")"
wait_for logged "editor: creation saved under 0x40626200!0x00005a11" ||
  fail "the save did not end: $(grep 'editor' "$work/log")"
# The save queues the creature's own bake: its creature job builds the skin from the saved
# model and hands the paint request to the queue, whose painting ends the bake with status 0.
wait_long logged "block data: bake of 0x40626200!0x00005a11 finished, status 0" ||
  fail "the creature's bake did not end with status 0: $(grep 'block data: bake\|bake stages\|paint bakes' "$work/log")"
grep -Eq "bake stages: creature 0x40626200!0x00005a11 skin [1-9][0-9]* vertices" "$work/log" &&
  grep -Eq "paint bakes: 0x40622900!0x00005a11 painted, diffuse (6[4-9]|[7-9][0-9]|[1-9][0-9]{2,}) x " "$work/log" ||
  fail "the creature's bake built no skin or painted nothing: $(grep 'bake stages\|paint bakes' "$work/log")"
grep -q "finished, status 1" "$work/log" && fail "a bake ended without a result: $(grep 'finished, status' "$work/log")"
# The baked models carry the parts of their own models: the head, the tail and the two feet.
logged "bake stages: creature 0x40626200!0x00005a11 parts: 4 of 11 give the models their meshes" ||
  fail "the creature's baked models took no part meshes: $(grep 'bake stages' "$work/log")"
# Beside its rig job each of the eleven parts (none hidden, as the line above counts) got its
# model in the part world.
logged "bake stages: creature 0x40626200!0x00005a11 parts: 11 of 11 instanced into the part world in " ||
  fail "the creature's parts were not instanced: $(grep 'bake stages' "$work/log")"
grep -q "could not be saved" "$work/log" && fail "a baked record was not saved: $(grep 'could not be saved' "$work/log")"
# The sample data's models inherit the sprite flag, so the bake ends with the creature's
# billboard sprites: four sheets drawn from its part-set model (0x40627100) and stored.
logged "block data: 0x40626200!0x00005a11 sprites baking" ||
  fail "the creature's bake asked for no sprites: $(grep 'block data' "$work/log")"
wait_long logged "bake stages: sprites of 0x40627100!0x00005a11: 4 of 4 sheets stored, half extent " ||
  fail "the creature's sprite sheets were not stored: $(grep 'sprite' "$work/log")"
# "baker -bake <key> -force -toData" bakes it again and publishes its records into the data
# folder's PreBaked/Creature/, its model copied as its "bem" record (type 0x1a99b06b) and its
# colour map among them, the model's own record left behind.
type_line "baker -bake 0x40626200!0x00005a11.0x2b978c46 -force -toData"
wait_long logged "block data: 0x40626200!0x00005a11 published, " ||
  fail "the creature was not published: $(grep 'block data\|baker' "$work/log")"
published="$work/data/PreBaked/Creature"
ls "$published" | grep -q '0x40626200!0x00005a11\.0x1a99b06b$' &&
  [ -s "$published/0x40622900!0x00005a11.0x2f4e681c" ] &&
  ! ls "$published" | grep -q '\.0x2b978c46$' ||
  fail "the published records are not the creature's: $(ls "$published")"
# Among them the sheets of the first bake's sprites, whole and drawn (sprite_sheets.py: sizes
# and clear corners worked out by hand).
/usr/bin/python3 "$(dirname "$0")/sprite_sheets.py" "$published" 5a11 4062 ||
  fail "the published sprite sheets are not the creature's: $(ls "$published")"
# The sample building, a model of four parts and no creature: "baker -bake ... -toData" of its
# key queues its geometry bake, whose parts the bake renderer draws into the bake targets; the
# colour map is read back, stored under the model's texture group (0x2900), the bake ends with
# status 0 and its records are published into PreBaked/Building/ once the saves started during
# the bake have ended, the colour map saved during it among them. Baked again with -force
# -toData, it is published again; the colour map read back from there is the whole 256 x 256
# chain, and its level 0 shows the parts where the render's framing puts them, each in the plain
# colour of its own material (walls, roof, door and chimney; baked_colour_map.py).
type_line "baker -bake 0x40637e00!0x367e1aaf.0x2399be55 -toData"
wait_long logged "block data: bake of 0x40636200!0x367e1aaf finished, status 0" ||
  fail "the building's bake did not end with status 0: $(grep 'block data: bake\|bake stages\|bake textures\|bake render' "$work/log")"
logged "bake stages: geometry of 0x40636200!0x367e1aaf: 4 parts," &&
  logged "bake stages: the geometry of 0x40636200!0x367e1aaf is ready, 4 parts; its render starts" &&
  logged "bake textures: map 0 stored as 0x40632900!0x367e1aaf, 256 x 256, 9 levels of format 2" ||
  fail "the building's geometry, render or colour map is missing: $(grep 'bake stages\|bake textures' "$work/log")"
# Once its maps are stored the bake writes its model: the level-of-detail model of its four
# placed parts under the "~" group (one level from the distance d of its list: 0.8 d, 0.96 d
# and (0.8 d) squared, of kind 2) and the baked meshes under the model's own group, each with
# the texture set of the colour map; both records are read back from the graphics cache
# through the graphics factory, and only then, once the writes have ended, does the bake finish.
lod_level() {
  grep -o "bake writes: the level-of-detail model of 0x40636200!0x367e1aaf has one level, .*" "$work/log" | head -1 |
    /usr/bin/python3 -c '
import re, sys
m = re.search(r"one level, ([0-9.]+) to ([0-9.]+) \(([0-9.]+) squared\), kind 2$", sys.stdin.read().strip())
near, far, square = map(float, m.groups()) if m else (0, 0, 0)
sys.exit(0 if near > 0 and abs(far - 1.2 * near) < 0.011 and abs(square - near * near) < 0.02 * near + 0.006 else 1)'
}
lod_level || fail "the building's level of detail is not one level from its distance: $(grep 'bake writes' "$work/log")"
logged "bake writes: level-of-detail model of 0x40636200!0x367e1aaf, 4 mesh(es), written as 0x40637e00!0x367e1aaf" &&
  logged "bake writes: baked meshes of 0x40636200!0x367e1aaf, 4 mesh(es), written as 0x40636200!0x367e1aaf" ||
  fail "the building's model writes are missing: $(grep 'bake writes\|bake textures' "$work/log")"
for group in 0x40636200 0x40637e00; do
  grep -Eq "bake writes: $group!0x367e1aaf read back, [1-9][0-9]* geometries, [1-9][0-9]* vertices, texture set 0x40632900\$" "$work/log" ||
    fail "the building's model $group does not read back with its colour map: $(grep 'bake writes' "$work/log")"
done
written_first() {
  local ended finished
  ended=$(grep -n "bake writes: the writes of 0x40636200!0x367e1aaf have ended" "$work/log" | head -1 | cut -d: -f1)
  finished=$(grep -n "block data: bake of 0x40636200!0x367e1aaf finished, status 0" "$work/log" | head -1 | cut -d: -f1)
  [ -n "$ended" ] && [ -n "$finished" ] && [ "$ended" -lt "$finished" ]
}
written_first || fail "the building's bake finished before its writes ended: $(grep 'bake writes\|finished, status' "$work/log")"
# Its settings name no draw parameter (0x05B9A4FB), so the final draw is handed the float of bit
# pattern 0x40B1A842, 5.5517893 (Python's struct).
grep -Eq "bake render: [0-9]+ mesh\(es\) into the final colour target, .*, draw parameter 5\.5518" "$work/log" ||
  fail "the building's final draw was not handed the default parameter: $(grep 'bake render' "$work/log")"
wait_long logged "block data: 0x40636200!0x367e1aaf published, " &&
  [ -f "$work/data/PreBaked/Building/0x40632900!0x367e1aaf.0x2f4e681c" ] ||
  fail "the building's first publishing left out the colour map its bake saved: $(ls "$work/data/PreBaked/Building")"
# and the model records its bake wrote.
for group in 0x40636200 0x40637e00; do
  [ -f "$work/data/PreBaked/Building/$group!0x367e1aaf.0x00e6bce5" ] ||
    fail "the building's publishing left out its model $group: $(ls "$work/data/PreBaked/Building")"
done
type_line "baker -bake 0x40636200!0x367e1aaf.0x2399be55 -force -toData"
published_twice() { [ "$(grep -c 'block data: 0x40636200!0x367e1aaf published, ' "$work/log")" -ge 2 ]; }
wait_long published_twice ||
  fail "the building was not published: $(grep 'block data\|baker' "$work/log")"
/usr/bin/python3 "$(dirname "$0")/baked_colour_map.py" "$work/data/PreBaked/Building/0x40632900!0x367e1aaf.0x2f4e681c" building ||
  fail "the building's colour map does not read back or does not show the building: $(ls "$work/data/PreBaked/Building")"
# Baked with the high-detail model present (-hires), each placed part also leaves a high-detail
# copy, and those four are written under the part-set group ("q", 0x40637100) before the baked
# meshes. Each part's stored material object (its bake colours) gives its draw batch an override
# set of its own, four in all, and each part's material names the projection of its bake
# texture coordinates, so the four parts' material groups are laid out by it.
type_line "baker -bake 0x40636200!0x367e1aaf.0x2399be55 -force -hires"
finished_thrice() { [ "$(grep -c 'block data: bake of 0x40636200!0x367e1aaf finished, status 0' "$work/log")" -ge 3 ]; }
wait_long finished_thrice ||
  fail "the building's high-detail bake did not end with status 0: $(grep 'block data: bake\|bake writes' "$work/log")"
logged "bake writes: high-detail meshes of 0x40636200!0x367e1aaf, 4 mesh(es), written as 0x40637100!0x367e1aaf" ||
  fail "the building's high-detail meshes were not written: $(grep 'bake writes' "$work/log")"
grep -Eq "bake stages: geometry of 0x40636200!0x367e1aaf: 4 parts, [0-9]+ attachments, 4 override sets" "$work/log" ||
  fail "the building's high-detail bake built no override sets from its parts' material objects: $(grep 'bake stages: geometry' "$work/log")"
logged "bake textures: high-detail coordinates of 0x40636200!0x367e1aaf: 4 parts, 4 material groups by their projection" ||
  fail "the building's parts were not laid out by their materials' projection: $(grep 'bake textures: high-detail' "$work/log")"
type_line "quit 0"
ended "quit 0 did not end the painting client"
args[2]="-dataDir:$data"

# The sample replay in the window: it plays in the replay state, the key 8 makes it eight
# times as fast (the replay's own key bindings), and it ends the run with 0 once played.
args+=("-replay:$data/Replays/Sample.replay" -quitAtReplayEnd)
start_client
wait_for logged "replay state: playing Sample.replay" ||
  fail "the sample replay did not reach the replay state: $(grep 'replay\|pre-dungeon' "$work/log")"
# What the chooser's location entry holds, copied (Ctrl+A, Ctrl+C) and read back from the
# clipboard; empty until the copy has arrived.
copied() { timeout 10 xclip -o -selection clipboard 2>/dev/null; }
copy_arrived() { [ -n "$(copied)" ]; }
# The chooser has closed (it took a path).
chooser_gone() { ! xdotool getwindowname "$chooser" >/dev/null 2>&1; }
# Types the path into the chooser's location entry and, once the entry holds the whole of it,
# takes it with Return. A path that did not all arrive is typed again over what the entry holds,
# and so is one whose Return the chooser let pass (it stays open).
choose() {
  local attempt
  timeout 30 xdotool windowfocus --sync "$chooser" || fail "the file chooser does not take the focus"
  # Ctrl+L brings up the location entry with the focus (once: pressed in the entry, it hides it).
  xdotool key ctrl+l
  for attempt in 1 2 3; do
    chooser_gone && return 0
    timeout 30 xdotool windowfocus --sync "$chooser" || chooser_gone ||
      fail "the file chooser does not take the focus"
    # What an earlier round copied is not taken for this one's.
    : | xclip -selection clipboard >/dev/null 2>&1
    xdotool key ctrl+a
    xdotool type --delay 20 "$1"
    xdotool key ctrl+a ctrl+c
    wait_for copy_arrived || continue
    [ "$(copied)" = "$1" ] || continue
    # The selection dropped first.
    xdotool key End Return
    wait_tenths 100 chooser_gone && return 0
  done
  return 1
}
# The controls' Open button (the bar's last, at 578-616 x 4-28 of the client area) brings up
# the desktop's chooser; the path typed there is played again from its start.
timeout 30 xdotool windowfocus --sync "$window" || fail "the window does not take the focus"
xdotool mousemove --window "$window" 597 16 click 1
# (Once it is shown: before that it cannot take the focus.)
chooser=$(timeout 30 xdotool search --sync --onlyvisible --name "^Open$" | head -1)
[ -n "$chooser" ] || fail "the Open button did not bring up the file chooser"
choose "$data/Replays/Sample.replay" || fail "the file chooser did not take the path typed into it"
played_twice() { [ "$(grep -c 'replay state: playing Sample.replay' "$work/log")" -ge 2 ]; }
wait_for played_twice || fail "the replay chosen in the file chooser did not play: $(grep 'replay\|chooser' "$work/log")"
timeout 30 xdotool windowfocus --sync "$window" || fail "the window does not take the focus"
xdotool key --window "$window" 8
wait_for logged "replay state: speed x8.00" || fail "the key 8 did not change the replay's speed: $(grep 'replay' "$work/log")"
ended "the replay did not end the client"
[ "$code" -eq 0 ] || fail "the replay ended the client with $code"
logged "replay state: Sample.replay played to its end" || fail "the replay did not play to its end"

echo "1 passed, 0 failed"
