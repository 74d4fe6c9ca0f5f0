#!/usr/bin/env python3
# Checks that the editor's creature took a picked colour: two screenshots of the editor (binary
# PPMs, as ImageMagick's import writes them) of the same view, the first with the creature's
# skin colour white, the second after picking pure red (1, 0, 0). The lit shader gives a pixel
# albedo x light, with nothing added that the albedo does not scale, so where the white skin
# showed light L (the white screenshot's pixel itself), the red skin shows (L's red, 0, 0); the
# rigid parts keep their own materials and show as before.
# The creature's pixels are those of the view (right of the palette window, x >= 120, the name
# panel (199, 8)-(439, 32) left out) more than 30 from the camera's background 333366 in some
# channel in the white screenshot. Of them at least half must show lit red (each channel within
# 3), and all but 10 % of the others be as before (within 3): the rest are the outline's pixels,
# which the creature covers in part, mixing it with the background.
#   editor_paint.py <white.ppm> <red.ppm>   ->   "paint: ..."
# With --same, it only checks that the two screenshots show the same view: every pixel right of
# the palette window alike (the walk-through's wait for the white creature's frame to settle).
#   editor_paint.py --same <a.ppm> <b.ppm>
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from editor_pickers import read_ppm  # noqa: E402

BACKGROUND = (0x33, 0x33, 0x66)
PALETTE_RIGHT = 120
NAME_PANEL = (199, 8, 439, 32)
TOLERANCE = 3


def near(a, b):
    return all(abs(x - y) <= TOLERANCE for x, y in zip(a, b))


def same_view(first, second):
    w, h, a = read_ppm(first)
    w2, h2, b = read_ppm(second)
    if (w, h) != (w2, h2):
        sys.exit(f"the screenshots differ in size: {w} x {h} and {w2} x {h2}")
    left = 3 * PALETTE_RIGHT
    differ = sum(a[3 * y * w + left:3 * (y + 1) * w] != b[3 * y * w + left:3 * (y + 1) * w] for y in range(h))
    if differ:
        sys.exit(f"the view differs in {differ} rows")
    print("the view is the same")


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--same":
        same_view(sys.argv[2], sys.argv[3])
        return
    if len(sys.argv) != 3:
        sys.exit("editor_paint.py <white.ppm> <red.ppm>")
    w, h, white = read_ppm(sys.argv[1])
    w2, h2, red = read_ppm(sys.argv[2])
    if (w, h) != (w2, h2):
        sys.exit(f"the screenshots differ in size: {w} x {h} and {w2} x {h2}")
    creature = lit_red = unchanged = 0
    for y in range(h):
        for x in range(PALETTE_RIGHT, w):
            if NAME_PANEL[0] <= x < NAME_PANEL[2] and NAME_PANEL[1] <= y < NAME_PANEL[3]:
                continue
            at = 3 * (y * w + x)
            before = tuple(white[at:at + 3])
            if max(abs(c - b) for c, b in zip(before, BACKGROUND)) <= 30:
                continue
            creature += 1
            after = tuple(red[at:at + 3])
            if near(after, (before[0], 0, 0)):
                lit_red += 1
            elif near(after, before):
                unchanged += 1
    other = creature - lit_red - unchanged
    summary = f"{creature} creature pixels: {lit_red} lit red, {unchanged} as before, {other} neither"
    if creature < 500:
        sys.exit(f"no creature in the white screenshot: {summary}")
    if 2 * lit_red < creature or 100 * other > 10 * creature:
        sys.exit(f"the creature is not painted red: {summary}")
    print(f"paint: {summary}")


if __name__ == "__main__":
    main()
