#!/usr/bin/env python3
# Checks, in one screenshot of the editor (a binary PPM, as ImageMagick's import writes it), that
# a new creature's spine shows as a small spine in the view and not as a blob filling it. The
# view is the window right of the palette window (x >= 120) and below the name panel (y >= 40);
# the creature's pixels there are those not in the camera's background 333366 (within 3).
# Worked out from the positions: the new spine is eight vertebrae of the block's own size, 0.24
# apart along y, its ends at y -0.84 and 0.84, a third of the volume's width (4 / 3) up; the
# camera looks at it from 20 degrees off its side, so the ends' centres are 1.68 x cos 20 = 1.58
# apart across the view, and the skin round the vertebrae adds as much to its length as to its
# height. So the creature's pixels are one piece, clear of the view's edges (a blob filling
# the view meets them), whose box is at least 1.5 times as wide as high (a ball's is 1), and
# which covers at most a sixth of the view; the middle of that box is the spine's skin, lit (no
# channel below 41, the bound the walk-through's lit check uses); one box height above and below
# that middle is the background.
#   editor_new_spine.py <shot.ppm>   ->   "new spine: ..."
import os
import sys
from collections import deque

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from editor_pickers import VIEW_LEFT, VIEW_TOP, view_creature  # noqa: E402

WIDER = 1.5
LIT = 41


def main():
    w, h, rgb, background, shown = view_creature(sys.argv[1])

    if not shown:
        sys.exit("new spine: the view shows nothing but the background")
    # One piece: every shown pixel joined to the first, side by side or one above the other.
    wanted = set(shown)
    seen = {shown[0]}
    queue = deque([shown[0]])
    while queue:
        x, y = queue.popleft()
        for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
            if n in wanted and n not in seen:
                seen.add(n)
                queue.append(n)
    if len(seen) != len(shown):
        sys.exit(f"new spine: the view shows {len(shown)} pixels in more than one piece ({len(seen)} in the first)")
    xs = [p[0] for p in shown]
    ys = [p[1] for p in shown]
    left, right, top, bottom = min(xs), max(xs), min(ys), max(ys)
    box = f"({left}, {top})-({right}, {bottom})"
    if left <= VIEW_LEFT or top <= VIEW_TOP or right >= w - 1 or bottom >= h - 1:
        sys.exit(f"new spine: the creature's box {box} meets the view's edges")
    width, height = right - left + 1, bottom - top + 1
    if width < WIDER * height:
        sys.exit(f"new spine: the creature's box {box} is {width} wide and {height} high, not a spine")
    view = (w - VIEW_LEFT) * (h - VIEW_TOP)
    if width * height * 6 > view:
        sys.exit(f"new spine: the creature's box {box} covers more than a sixth of the view")
    mx, my = (left + right) // 2, (top + bottom) // 2
    if background(mx, my) or min(rgb(mx, my)) < LIT:
        sys.exit(f"new spine: the middle of the box {box}, ({mx}, {my}), is not the lit skin: {rgb(mx, my)}")
    for y in (my - height, my + height):
        if not (VIEW_TOP <= y < h) or not background(mx, y):
            shown_there = rgb(mx, y) if VIEW_TOP <= y < h else "outside the view"
            sys.exit(f"new spine: ({mx}, {y}), one box height off the spine's middle, is not the background: "
                     f"{shown_there}")
    print(f"new spine: shown in the box {box}, {width} x {height}, its skin {rgb(mx, my)} at its middle "
          f"({mx}, {my}), the background above and below")


if __name__ == "__main__":
    main()
