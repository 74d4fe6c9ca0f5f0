#!/usr/bin/env python3
# Checks, in one screenshot of the editor (a binary PPM, as ImageMagick's import writes it),
# that the hovered head is drawn widened by its width handle: the hovered part is drawn over in
# its white hover copy, which the knob of its handle joins, and the knob's place on the window
# is the one the editor's log gives. The head's pixels are those joined (side by side or one
# above the other) to the knob's, each bluish or grey (blue at least red, the white copy lit
# and shaded) and not the camera's background 333366; their box must be at least 1.4 times as
# wide as it is high.
# Worked out by hand from the head's shape (an ellipsoid 0.34 across, 0.4 long from back to
# front, eyes included, and 0.32 high, in its own units; at weight w of the handle its width
# channel is -0.5 + 1.5 w and every x is scaled by 1 + channel / 2) and its knob (a ball of
# radius 0.04 at most, 0.17 + 0.1 w out on the head's x axis):
# - the usual head (the handle at 1/3, channel 0) seen from any side or from a little above is
#   at most max(0.4, 0.17 + 0.0333 + 0.04 + 0.17) = 0.41 across its height of at least 0.32:
#   never more than 1.3 times as wide as high;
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
NEAR_KNOB = 3  # pixels round the logged place searched for the knob's first pixel
WIDER = 1.4


def main():
    path, kx, ky = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    w, h, data = read_ppm(path)

    def head_pixel(x, y):
        if not (0 <= x < w and 0 <= y < h):
            return False
        r, g, b = data[3 * (y * w + x):3 * (y * w + x) + 3]
        background = all(abs(c - e) <= TOLERANCE for c, e in zip((r, g, b), BACKGROUND))
        return b >= r and not background

    seed = next(((x, y) for d in range(NEAR_KNOB + 1) for y in range(ky - d, ky + d + 1)
                 for x in range(kx - d, kx + d + 1) if head_pixel(x, y)), None)
    if seed is None:
        sys.exit(f"handle: nothing of the white head or its knob within {NEAR_KNOB} pixels of ({kx}, {ky})")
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
    line = (f"handle: the white head round the knob at ({kx}, {ky}) is {width} x {height} pixels "
            f"({min(xs)}, {min(ys)})-({max(xs)}, {max(ys)}), {width / height:.2f} times as wide as high")
    if height < 10 or width < WIDER * height:
        sys.exit(f"{line}; at least {WIDER} wanted, over at least 10 rows")
    print(line)


main()
