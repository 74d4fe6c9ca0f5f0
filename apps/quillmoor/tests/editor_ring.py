#!/usr/bin/env python3
# Finds, in one screenshot of the editor (a binary PPM, as ImageMagick's import writes it), the
# rotation ring a hovered part shows round the place the editor's log gives for it, and tells
# the ring's topmost pixel, where a press picks the ring, and the box of its pixels. The ring's model is drawn lit in the
# colour its handle gives it, (0.668, 0.747, 1.2): a blue well above its red, green a little
# above red, red and green at least a quarter lit; so a ring pixel has blue at least 180 and 70
# above red, green at most 40 above red, and red and green at least 60. None of the creature's
# tan, the hover copy's white or grey, the deform knob's yellow, the spine end handles' cyan
# (green some 200 above red) or the camera's background 333366 (blue 102) is so.
# The ring runs round the part, so its pixels are searched within NEAR of the logged place, and
# at least RING_PIXELS of them must be there (the ring, 0.3 across its middle line at the
# handle scale 1, is some 60 pixels across, its tube a pixel or two wide).
#   editor_ring.py <shot.ppm> <part x> <part y>   ->   "ring: ..., its top at (x, y), its box (...)-(...)"
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from editor_pickers import read_ppm  # noqa: E402

NEAR = 60
RING_PIXELS = 12


def ring_pixel(r, g, b):
    return b >= 180 and b - r >= 70 and g - r <= 40 and r >= 60 and g >= 60


def main():
    path, cx, cy = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    w, h, pixels = read_ppm(path)
    found = []
    for y in range(max(0, cy - NEAR), min(h, cy + NEAR + 1)):
        for x in range(max(0, cx - NEAR), min(w, cx + NEAR + 1)):
            i = 3 * (y * w + x)
            if ring_pixel(pixels[i], pixels[i + 1], pixels[i + 2]):
                found.append((y, x))
    if len(found) < RING_PIXELS:
        sys.exit(f"ring: {len(found)} ring pixels within {NEAR} of ({cx}, {cy}), fewer than {RING_PIXELS}")
    top_y, top_x = min(found)
    ys = [y for y, _ in found]
    xs = [x for _, x in found]
    print(f"ring: {len(found)} pixels round ({cx}, {cy}), its top at ({top_x}, {top_y}), "
          f"its box ({min(xs)}, {min(ys)})-({max(xs)}, {max(ys)})")


main()
