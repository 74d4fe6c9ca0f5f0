#!/usr/bin/env python3
# Checks, in one screenshot of the editor's paint mode (a binary PPM, as ImageMagick's import
# writes it), a part painted blue on a creature whose skin is red: the walk-through painted the
# part with the paint's first colour picker 1's blue, column 4 of row 1 (tools/make_picker_layout
# .py: 0066ff, the colour (0, 0.4, 1)), then picked red for the skin again. The preview draws a
# painted part's first paint colour over its rectangle of the creature's diffuse texture, each
# channel encoded with the sRGB curve as the bake's placeholders are (bake/BakePlaceholders.h):
# (0, 170, 255); the lit shader gives a pixel that albedo x its light, with nothing added that
# the albedo does not scale, so the part's pixels are (0, Lg x 170 / 255, Lb) and the skin's
# (Lr, 0, 0) for the light L there. The light's green over its blue lies between that of the
# shader's sky alone and of its sun alone: the ambient and sky (0.28, 0.30, 0.36) + s (0.18, 0.20,
# 0.26) give 0.806 to 0.833, the sun (0.85, 0.80, 0.68) 1.176, so a part pixel's green over blue
# lies between 0.806 x 170 / 255 = 0.537 and 1.176 x 170 / 255 = 0.784 (0.52 to 0.80 here, for
# the rounding). The creature's pose and shading are live, so the check is of its pixels as a
# whole (editor_paint.py's creature pixels): at least 100 of them the part's (red within 3 of 0,
# blue above 40), nine in ten of those with blue from 60 to 249 (not clipped) in that band of
# green over blue, their blue's upper quartile at least 150 (lit, not in shade), and at least
# half of the others lit red (green and blue within 3 of 0).
#   editor_part_paint.py <screenshot.ppm>            ->   "part paint: ..."
# With --points, it prints places on the creature to point at, "x y" a line: the middle of its
# pixels first, then pixels of it ever farther from there.
#   editor_part_paint.py --points <screenshot.ppm>
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from editor_paint import creature_places  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tools"))
import make_picker_layout as layout  # noqa: E402


def encode_srgb(c):
    c = min(max(c, 0.0), 1.0)
    e = 12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055
    return int(min(max(e, 0.0), 1.0) * 255 + 0.5)


BLUE = tuple(encode_srgb(((layout.choice_colour(4, 1) >> s) & 0xFF) / 255) for s in (16, 8, 0))


def creature(path):
    return creature_places(path)[1]


def points(path):
    found = creature(path)
    if not found:
        sys.exit("no creature in the screenshot")
    cx = sum(x for x, _, _ in found) / len(found)
    cy = sum(y for _, y, _ in found) / len(found)
    nearest = sorted(found, key=lambda p: (p[0] - cx) ** 2 + (p[1] - cy) ** 2)
    print(int(nearest[0][0]), int(nearest[0][1]))
    for i in range(1, 8):
        x, y, _ = nearest[min(len(nearest) - 1, i * len(nearest) // 12)]
        print(x, y)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "--points":
        points(sys.argv[2])
        return
    if len(sys.argv) != 2:
        sys.exit("editor_part_paint.py [--points] <screenshot.ppm>")
    pixels = [p for _, _, p in creature(sys.argv[1])]
    part = [p for p in pixels if p[0] <= 3 and p[2] > 40]
    rest = [p for p in pixels if not (p[0] <= 3 and p[2] > 40)]
    red = [p for p in rest if p[1] <= 3 and p[2] <= 3]
    ratio = BLUE[1] / BLUE[2]
    low, high = 0.806 * ratio - 0.015, 1.176 * ratio + 0.015
    bright = [p for p in part if 60 <= p[2] <= 249]
    hue = [p for p in bright if low <= p[1] / p[2] <= high]
    blues = sorted(p[2] for p in part)
    upper = blues[3 * len(blues) // 4] if blues else 0
    summary = (f"{len(pixels)} creature pixels, {len(part)} of them the part's lit {BLUE} "
               f"({len(hue)} of {len(bright)} bright ones in its hue, blue's upper quartile {upper}), "
               f"{len(red)} of the other {len(rest)} lit red")
    if len(part) < 100:
        sys.exit(f"no part drawn in its paint: {summary}")
    if 10 * len(hue) < 9 * len(bright):
        sys.exit(f"the part is not in its paint's colour: {summary}")
    if upper < 150:
        sys.exit(f"the painted part is not lit: {summary}")
    if 2 * len(red) < len(rest):
        sys.exit(f"the rest of the creature is not red: {summary}")
    print(f"part paint: {summary}")


if __name__ == "__main__":
    main()
