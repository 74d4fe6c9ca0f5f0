#!/usr/bin/env python3
# Checks, in one screenshot of the editor (a binary PPM, as ImageMagick's import writes it), that
# a new creature's spine shows its two end handles, one at either end. The handles' arrows are
# drawn lit in the cyan (0.2, 0.9, 1) of their shown state, so their pixels are those whose green
# and blue both stand well above their red (the skin's grey and white have the three nearly
# equal; the background 333366 has green equal to red). Worked out from the positions: the spine
# runs across the view (the camera looks at it from 20 degrees off its side), and each handle
# stands 0.65 beyond its end vertebra's middle along the spine, past the end of the skin round
# it, so the creature's outermost columns on the left and on the right are the handles': the
# leftmost and the rightmost column of the creature's box (everything not the background,
# right of the palette window, x >= 120, and below the name panel, y >= 40) each hold handle
# pixels, each end holds a handle of at least 20 pixels, and the middle half of the box, the
# skin, holds none. The line it prints ends with where each end's handle pixels are centred.
#   editor_spine_handles.py <shot.ppm>   ->   "spine handles: ..."
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from editor_pickers import VIEW_LEFT, VIEW_TOP, view_creature  # noqa: E402

ABOVE_RED = 40
LEAST = 20


def main():
    w, h, rgb, background, shown = view_creature(sys.argv[1])

    def handle(x, y):
        r, g, b = rgb(x, y)
        return g - r > ABOVE_RED and b - r > ABOVE_RED

    if not shown:
        sys.exit("spine handles: the view shows nothing but the background")
    left = min(p[0] for p in shown)
    right = max(p[0] for p in shown)
    top = min(p[1] for p in shown)
    bottom = max(p[1] for p in shown)
    box = f"({left}, {top})-({right}, {bottom})"
    handles = [p for p in shown if handle(*p)]
    quarter = (right - left) / 4
    ends = {"left": [p for p in handles if p[0] < left + quarter],
            "right": [p for p in handles if p[0] > right - quarter]}
    middle = len(handles) - len(ends["left"]) - len(ends["right"])
    if middle:
        sys.exit(f"spine handles: {middle} handle pixels in the middle half of the creature's box {box}")
    for name, column in (("left", left), ("right", right)):
        if len(ends[name]) < LEAST:
            sys.exit(f"spine handles: {len(ends[name])} handle pixels at the {name} end of the creature's box {box}")
        if not any(x == column for x, _ in ends[name]):
            sys.exit(f"spine handles: the {name}most column of the creature's box {box}, x {column}, is not a handle's")
    centres = {name: centre(ends[name]) for name in ends}
    print(f"spine handles: {len(ends['left'])} pixels of the handle at the left end of the creature's box {box}, "
          f"{len(ends['right'])} at the right end, none between; the left one centred at {centres['left']}, "
          f"the right one at {centres['right']}")


def centre(points):
    # The mean of the pixels, rounded to whole pixels.
    return (round(sum(x for x, _ in points) / len(points)), round(sum(y for _, y in points) / len(points)))


if __name__ == "__main__":
    main()
