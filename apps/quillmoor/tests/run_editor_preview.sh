#!/bin/bash
# The editor's preview in the running client, headless: the sample creature loaded in the
# Editors mode stands still in the build sub-mode (two frames half a second apart are the same),
# in the preview sub-mode ("editor mode preview") moves: two frames a quarter of a second apart
# show it both times in the view and differ, only where it stands; and in the paint sub-mode
# after it stands still again; the name panel shows in the build sub-mode, not in the preview,
# and again in the paint sub-mode after it; the status panel and the budget meter show in the
# build sub-mode; the console's export in the paint sub-mode opens the export dialog, centred
# over the dimmed screen.
# Every frame advances the clocks by 20 ms (-fixedFrameStep), so the frames asked for with
# "editor capture" lie at known moments after the switch; the view is the editor camera's plain background (0.2, 0.2,
# 0.4: 333366) without a backdrop level.
#   run_editor_preview.sh <quillmoor executable> <built data folder>
# With QM_KEEP=<folder> the run's files (log and frames) are copied there at the end.
set -u
exe="$1"
data="$2"
work="$(mktemp -d)"
trap 'kill $(jobs -p) 2>/dev/null; [ -n "${QM_KEEP:-}" ] && cp -r "$work" "$QM_KEEP"; rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/run" XDG_DATA_HOME="$work/share"
mkdir -p "$XDG_RUNTIME_DIR"
fail() {
  echo "FAIL: $*"
  [ -f "$work/preview.log" ] && grep "editor\|frame\|creature animation" "$work/preview.log" | tail -30
  exit 1
}
here="$(dirname "$0")"

source "$here/bounded_wait.sh"
# Waits (bounded: a minute) until the log holds the text (a fixed string).
wait_for() { poll_tenths 600 grep -qsF "$2" "$1"; }

# Waits (bounded: a minute) until the log holds the text (a fixed string) after the first line
# that holds the mark (a fixed string).
logged_after() {
  awk -v mark="$2" -v text="$3" 'index($0, mark) {seen = 1} seen && index($0, text) {found = 1}
    END {exit !found}' "$1" 2>/dev/null
}
wait_after() { poll_tenths 600 logged_after "$@"; }

# Whether the editor camera, after the first line that holds the mark (a fixed string), last
# said it is at rest: it eases toward its goals for about a second of frames after the model
# is framed, and every small step of it moves the pixels where the parts meet the skin.
camera_resting() {
  awk -v mark="$2" 'index($0, mark) {seen = 1} seen && /editor camera: at rest/ {rest = 1}
    seen && /editor camera: moving/ {rest = 0} END {exit !rest}' "$1" 2>/dev/null
}

# The editor's panels, checked on their own, are left out: the palette window down the left
# edge, the name panel along the top, and left of it the status panel and the budget meter.
panels=(--outside 0,40,120,440 --outside 199,8,439,32 --outside 4,8,96,32 --outside 102,8,194,32)
mkfifo "$work/console"
"$exe" -headless -nolauncher -noBackground "-userDataDir:$work/user" "-redirector:127.0.0.1:1" "-dataDir:$data" \
  -setting:EditorBackdropLevel= -fixedFrameStep:20 <"$work/console" >"$work/preview.out" 2>"$work/preview.log" &
client=$!
exec 3>"$work/console"
printf 'mode Editors\neditor load Editor!SampleCreature.crt\n' >&3
wait_for "$work/preview.log" "editor: preview model built" ||
  fail "the sample creature's preview model was not built"
# The boot state's opening movie, drawn over the view while it plays, ends first.
wait_for "$work/preview.log" "movie: stopped" || fail "the opening movie did not end"
# The camera has framed the creature and keeps still.
poll_tenths 600 camera_resting "$work/preview.log" "editor: preview model built" ||
  fail "the editor camera did not come to rest"
# Standing: in the build sub-mode its animation is off.
printf 'editor capture %s 5\neditor capture %s 30\n' "$work/build1.png" "$work/build2.png" >&3
wait_for "$work/preview.log" "written to $work/build2.png" ||
  fail "the build sub-mode's frames were not captured"
# Moving: the preview sub-mode starts its animation. Leaving the build sub-mode paints the
# creature's textures (the live bake); once that paint is done the view keeps still but for the
# creature, and the two frames are taken then.
printf 'editor mode preview\n' >&3
wait_after "$work/preview.log" "editor screen: mode 2" "block data: paint of the edited model" ||
  fail "the preview sub-mode did not paint the creature"
printf 'editor capture %s 10\neditor capture %s 22\n' "$work/preview1.png" "$work/preview2.png" >&3
wait_for "$work/preview.log" "written to $work/preview2.png" ||
  fail "the preview sub-mode's frames were not captured"
# Back in the paint sub-mode it stands still again. The creation is named there: the export
# below needs a name.
printf 'editor mode paint\neditor rename Walker\neditor capture %s 150\neditor capture %s 175\n' \
  "$work/paint1.png" "$work/paint2.png" >&3
wait_for "$work/preview.log" "written to $work/paint2.png" || fail "the paint sub-mode's frames were not captured"
# The export asked for on the console in the paint sub-mode, not agreed to yet, opens the
# export dialog over the screen; a frame 30 frames on shows it (editor_dialogs.py works out
# its place and look from its layout, against the frame before it opened).
printf 'colladaexport\neditor capture %s 30\n' "$work/export.png" >&3
wait_for "$work/preview.log" "written to $work/export.png" || fail "the export dialog's frame was not captured"
printf 'quit 6\n' >&3
exec 3>&-
wait "$client"
code=$?
[ "$code" -eq 6 ] || fail "the preview run ended with $code"
grep -q "editor screen: mode 2" "$work/preview.log" || fail "the editor did not switch to its preview sub-mode"
grep -q "editor: the preview's creature plays its idle animation" "$work/preview.log" ||
  fail "the preview's creature plays no animation"
for f in build1 build2 preview1 preview2 paint1 paint2 export; do
  grep -q "frame [0-9]* written to $work/$f.png" "$work/preview.log" || fail "no frame written to $f.png"
done
still=$(python3 "$here/editor_preview_motion.py" "${panels[@]}" --still "$work/build1.png" "$work/build2.png" \
  333366 100 2>&1) || fail "the creature does not stand still in the build sub-mode: $still"
# The creature sways about where it stood in the build sub-mode (the camera frames it the same
# way): every changed pixel lies within 16 pixels of its box there, also once the live bake is
# done, and outside that area both frames show the plain background: nothing else is drawn.
moving=$(python3 "$here/editor_preview_motion.py" "${panels[@]}" --within "$work/build1.png" 16 --clear --moves 50 \
  "$work/preview1.png" "$work/preview2.png" 333366 100 2>&1) ||
  fail "the creature does not move in the preview sub-mode: $moving"
painted=$(python3 "$here/editor_preview_motion.py" "${panels[@]}" --still "$work/paint1.png" "$work/paint2.png" \
  333366 100 2>&1) || fail "the creature does not stand still in the paint sub-mode: $painted"
# The name panel along the top shows in the build sub-mode and goes in the preview, where the
# view's background takes its place.
shown=$(python3 "$here/editor_panel_place.py" "$work/build1.png" shown 333366 2>&1) ||
  fail "the build sub-mode does not show the name panel: $shown"
hidden=$(python3 "$here/editor_panel_place.py" "$work/preview2.png" hidden 333366 2>&1) ||
  fail "the preview sub-mode still shows the name panel: $hidden"
# Leaving the preview brings the panel back.
back=$(python3 "$here/editor_panel_place.py" "$work/paint1.png" shown 333366 2>&1) ||
  fail "the paint sub-mode after the preview does not show the name panel: $back"
# The status panel shows what is left of the part budget, and the meter's bar how much of the
# budget the sample creature's parts use: some of it, not all.
helpers=$(python3 "$here/editor_budget_panels.py" "$work/build1.png" 333366 partial 2>&1) ||
  fail "the build sub-mode does not show the status panel and the budget meter: $helpers"
grep -q "export dialog's layout" "$work/preview.log" && fail "the export dialog's layout is not in the data"
grep -q "export failed" "$work/preview.out" && fail "the export opened no dialog: $(tail -3 "$work/preview.out")"
dialog=$(/usr/bin/python3 "$here/editor_dialogs.py" export "$work/export.png" "$work/paint2.png" 2>&1) ||
  fail "the export dialog is not shown over the screen: $dialog"
echo "build sub-mode: $still"
echo "preview sub-mode: $moving"
echo "paint sub-mode: $painted"
echo "$shown"
echo "$hidden"
echo "$back"
echo "$helpers"
echo "$dialog"
