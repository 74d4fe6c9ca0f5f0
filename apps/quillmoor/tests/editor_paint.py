#!/usr/bin/env python3
# Checks that the editor's creature took a picked colour: two screenshots of the editor (binary
# PPMs, as ImageMagick's import writes them), the first with the creature's skin colour white,
# the second after picking pure red (1, 0, 0). The lit shader gives a pixel albedo x light, with
# nothing added that the albedo does not scale, so where the white skin showed light L, the red
# skin shows (L's red, 0, 0); the rigid parts keep their own materials.
# The creature may have moved a little between the two (its pose and shading are live), so the
# check is of the creature's pixels as a whole, not pixel by pixel: those of the view (right of
# the palette window, x >= 120, the name panel (199, 8)-(439, 32), the screen's buttons
# (446, 3)-(634, 38) and the status panel (4, 8)-(96, 32) and budget meter (102, 8)-(194, 32)
# left of the name panel left out) more than 30 from
# the camera's background 333366 in some channel. In the red screenshot at least half of them
# must be lit red (green and blue within 3 of 0), their count within a fifth of the white
# creature's, and their red as bright as the white creature's light: the lower quartiles and the
# medians of the red channel within 8 (the eyes and the outline, mixed with the background, are
# the rest).
#   editor_paint.py <white.ppm> <red.ppm>   ->   "paint: ..."
# With --colour r,g,b (a paint's first colour, 0 to 1) the second screenshot is checked for that
# colour in place of pure red, channel by channel over the creature's pixels as a whole: the lit
# pass writes its target's sRGB form, so a channel the white creature showed at value W shows
# E = encode(a x decode(W)) on the painted one (a the colour's channel; encode and decode the
# sRGB curve of IEC 61966-2-1). The lower quartile and the median of each channel must lie within
# 8 of E of the white creature's lower quartile and median, the creature's size within a fifth.
#   editor_paint.py --colour 0.8,0.1,0.05 <white.ppm> <painted.ppm>
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from editor_pickers import read_ppm  # noqa: E402

BACKGROUND = (0x33, 0x33, 0x66)
PALETTE_RIGHT = 120
NAME_PANEL = (199, 8, 439, 32)
# The editor screen's two rows of buttons right of the name panel (CreatureEditorScreen).
BUTTONS = (446, 3, 634, 38)
# The status panel's and the budget meter's windows left of the name panel (CreatureEditorScreen).
HELPER_PANELS = ((4, 8, 96, 32), (102, 8, 194, 32))
TOLERANCE = 3


def creature_places(path):
    # The screenshot's size and its creature pixels with their places, (x, y, (r, g, b)) each.
    w, h, data = read_ppm(path)
    places = []
    for y in range(h):
        for x in range(PALETTE_RIGHT, w):
            if any(r[0] <= x < r[2] and r[1] <= y < r[3] for r in (NAME_PANEL, BUTTONS) + HELPER_PANELS):
                continue
            at = 3 * (y * w + x)
            pixel = tuple(data[at:at + 3])
            if max(abs(c - b) for c, b in zip(pixel, BACKGROUND)) > 30:
                places.append((x, y, pixel))
    return (w, h), places


def creature_pixels(path):
    size, places = creature_places(path)
    return size, [pixel for _, _, pixel in places]


def quantiles(values):
    # The lower quartile and the median.
    values = sorted(values)
    return values[len(values) // 4], values[len(values) // 2]


def drawn_white(path):
    _, pixels = creature_pixels(path)
    grey = [p for p in pixels if p[0] > 100 and all(abs(c - p[0]) <= TOLERANCE for c in p)]
    summary = f"{len(pixels)} creature pixels, {len(grey)} of them lit white"
    if len(pixels) < 500 or 4 * len(grey) < len(pixels):
        sys.exit(f"the creature is not drawn white: {summary}")
    print(f"white: {summary}")


def decode(v):
    x = v / 255
    return x / 12.92 if x <= 0.04045 else ((x + 0.055) / 1.055) ** 2.4


def encode(x):
    return 255 * (12.92 * x if x <= 0.0031308 else 1.055 * x ** (1 / 2.4) - 0.055)


def painted_in(white, painted, colour, name):
    # The painted creature's channels against the white one's through the colour.
    summary = f"{len(white)} creature pixels white, {len(painted)} in {name}"
    if 5 * abs(len(painted) - len(white)) > len(white):
        sys.exit(f"the creature is not the same size after the paint: {summary}")
    bad = []
    for c, share in enumerate(colour):
        expected = tuple(round(encode(share * decode(w))) for w in quantiles([p[c] for p in white]))
        shown = quantiles([p[c] for p in painted])
        summary += f"; channel {c}: {shown} where {expected} was expected"
        if any(abs(s - e) > 8 for s, e in zip(shown, expected)):
            bad.append(c)
    if bad:
        sys.exit(f"the creature is not lit in {name}: {summary}")
    print(f"paint: {summary}")


def main():
    args = sys.argv[1:]
    if len(args) == 2 and args[0] == "--white":
        drawn_white(args[1])
        return
    colour = (1.0, 0.0, 0.0)
    name = "red"
    if len(args) == 4 and args[0] == "--colour":
        colour = tuple(float(c) for c in args[1].split(","))
        name = "(" + ", ".join(args[1].split(",")) + ")"
        args = args[2:]
    if len(args) != 2 or len(colour) != 3 or max(colour) <= 0:
        sys.exit("editor_paint.py [--colour r,g,b] <white.ppm> <painted.ppm>")
    size, white = creature_pixels(args[0])
    size2, painted = creature_pixels(args[1])
    if size != size2:
        sys.exit(f"the screenshots differ in size: {size} and {size2}")
    if len(white) < 500:
        sys.exit(f"no creature in the white screenshot: {len(white)} pixels")
    if colour != (1.0, 0.0, 0.0):
        painted_in(white, painted, colour, name)
        return
    lit_red = [p for p in painted if p[1] <= TOLERANCE and p[2] <= TOLERANCE]
    summary = f"{len(white)} creature pixels white, {len(painted)} after the pick, {len(lit_red)} of them lit red"
    if 5 * abs(len(painted) - len(white)) > len(white):
        sys.exit(f"the creature is not the same size after the pick: {summary}")
    if 2 * len(lit_red) < len(painted):
        sys.exit(f"the creature is not painted red: {summary}")
    bright_white = quantiles([p[0] for p in white])
    bright_red = quantiles([p[0] for p in lit_red])
    summary += f", lower quartile and median of red {bright_red} where the white light's were {bright_white}"
    if any(abs(r - w) > 8 for r, w in zip(bright_red, bright_white)):
        sys.exit(f"the red creature is not lit as the white one was: {summary}")
    print(f"paint: {summary}")


if __name__ == "__main__":
    main()
