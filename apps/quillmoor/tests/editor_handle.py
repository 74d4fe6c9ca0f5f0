#!/usr/bin/env python3
# Checks, in one screenshot of the editor (a binary PPM, as ImageMagick's import writes it),
# that the hovered head is drawn widened by its width handle and that the handle's knob is drawn
# in its tuning's colour. The hovered part is drawn over in its white hover copy; the knob of
# its handle sits where the editor's log places it on the window, drawn lit in the colour of its
# display state (the default data's deform-handle tuning: (1, 0.9, 0.3) shown, (1, 0.85, 0.1)
# revealed), so yellow: red and green each more than twice its blue, green at least half its
# red. At least KNOB_PIXELS of the pixels within NEAR_KNOB of the logged place must be so
# (the knob, a ball of radius 0.04, is some 7 pixels across there; the lit white copy, the
# creature's tan body and the camera's background 333366 never are). The head's pixels are
# those joined (side by side or one above the other) to the first head pixel found near the
# knob, each bluish or grey (blue at least red, the white copy lit and shaded), not the
# background and not a spine end handle's cyan arrow, which may stand beside the head (green
# and blue both more than 40 above red, which the white copy's grey never is); their box must be
# at least 1.4 times as wide as it is high.
# Worked out by hand from the head's shape (an ellipsoid 0.34 across, 0.4 long from back to
# front, eyes included, and 0.32 high, in its own units; at weight w of the handle its width
# channel is -0.5 + 1.5 w and every x is scaled by 1 + channel / 2):
# - the usual head (the handle at 1/3, channel 0) seen from any side or from a little above is
#   at most 0.4 across its height of at least 0.32: never more than 1.25 times as wide as high;
# - at weight 1 (channel 1) the head is 0.51 across: seen from the front 1.59 times as wide as
#   high, and still 1.4 times while it turns less than 50 degrees from the camera
#   (2 sqrt(0.255^2 cos^2 t + 0.2^2 sin^2 t) >= 0.448).
#   editor_handle.py <shot.ppm> <knob x> <knob y>   ->   "handle: ..."
import os
import sys
from collections import deque

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from editor_pickers import read_ppm  # noqa: E402

BACKGROUND = (0x33, 0x33, 0x66)
TOLERANCE = 3
NEAR_KNOB = 3  # pixels round the logged place where the knob's pixels are counted
KNOB_PIXELS = 5
NEAR_HEAD = 8  # pixels round the logged place searched for the head's first pixel
WIDER = 1.4
ARROW_ABOVE_RED = 40


def main():
    path, kx, ky = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    w, h, data = read_ppm(path)

    def head_pixel(x, y):
        if not (0 <= x < w and 0 <= y < h):
            return False
        r, g, b = data[3 * (y * w + x):3 * (y * w + x) + 3]
        background = all(abs(c - e) <= TOLERANCE for c, e in zip((r, g, b), BACKGROUND))
        arrow = g - r > ARROW_ABOVE_RED and b - r > ARROW_ABOVE_RED
        return b >= r and not background and not arrow

    def knob_pixel(x, y):
        if not (0 <= x < w and 0 <= y < h):
            return False
        r, g, b = data[3 * (y * w + x):3 * (y * w + x) + 3]
        return r > 2 * b and g > 2 * b and 2 * g >= r

    near = [(x, y) for y in range(ky - NEAR_KNOB, ky + NEAR_KNOB + 1)
            for x in range(kx - NEAR_KNOB, kx + NEAR_KNOB + 1)]
    knob = [p for p in near if knob_pixel(*p)]
    if len(knob) < KNOB_PIXELS:
        shown = data[3 * (ky * w + kx):3 * (ky * w + kx) + 3] if 0 <= kx < w and 0 <= ky < h else b""
        sys.exit(f"handle: the knob at ({kx}, {ky}) is not drawn in its yellow: {len(knob)} of {len(near)} "
                 f"pixels round it are, at least {KNOB_PIXELS} wanted (its pixel is {tuple(shown)})")
    seed = next(((x, y) for d in range(NEAR_HEAD + 1) for y in range(ky - d, ky + d + 1)
                 for x in range(kx - d, kx + d + 1) if head_pixel(x, y)), None)
    if seed is None:
        sys.exit(f"handle: nothing of the white head within {NEAR_HEAD} pixels of its knob at ({kx}, {ky})")
    seen = {seed}
    todo = deque([seed])
    while todo:
        x, y = todo.popleft()
        for n in ((x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)):
            if n not in seen and head_pixel(*n):
                seen.add(n)
                todo.append(n)
    xs = [x for x, _ in seen]
    ys = [y for _, y in seen]
    width, height = max(xs) - min(xs) + 1, max(ys) - min(ys) + 1
    line = (f"handle: the knob at ({kx}, {ky}) is drawn yellow ({len(knob)} of {len(near)} pixels round it); "
            f"the white head beside it is {width} x {height} pixels "
            f"({min(xs)}, {min(ys)})-({max(xs)}, {max(ys)}), {width / height:.2f} times as wide as high")
    if height < 10 or width < WIDER * height:
        sys.exit(f"{line}; at least {WIDER} wanted, over at least 10 rows")
    print(line)


main()
