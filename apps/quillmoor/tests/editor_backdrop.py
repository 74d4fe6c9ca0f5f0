#!/usr/bin/env python3
# Checks two captures of the same editor frame, one on the camera's background (333366, no
# backdrop level) and one over the sample backdrop level (Test.Level):
#   - the creature stays in front: of the view's pixels that are not the background in the
#     first (the creature's, right of the palette at x 120 and below the name panel at y 40),
#     at least 90 in 100 are the same in the second, each channel within 3 (the rest are its
#     edges and its see-through parts, blended over what lies behind);
#   - the level's floor lies behind it: the view's lowest 30 rows (the floor between the camera
#     and the creature, which stands in the middle third) are the floor's lit tiles. The tiles
#     are 0x5E8A3C and 0x6E9A48 (make_game_graphics' sample level); an upward surface is lit by
#     the level's sky, (0.46, 0.50, 0.62), and its key light, (0.95, 0.85, 0.65) at
#     cos = 0.92 / |(0.61, 0, -0.92)| = 0.8334 (Properties/Lighting/LevelLighting.txt): the
#     light (1.2517, 1.2084, 1.1617) gives the tiles (117.7, 166.8, 69.7) and
#     (137.7, 186.1, 83.6). Each pixel there is one of them, no channel below by more than 3
#     (rounding) nor above by more than 24 (the lamp post's warm pool reaches the near floor),
#     green the largest channel, and both tiles are there (each on 5 in 100 of the pixels or
#     more, within 6 of its colour): the tiled floor, not one flat colour.
#   editor_backdrop.py <plain.png> <backdrop.png>   ->   "backdrop: ..."
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_pixels import read_png

BACKGROUND = (0x33, 0x33, 0x66)
VIEW_LEFT, VIEW_TOP = 120, 40
LIGHT = (0.46 + 0.95 * 0.8334, 0.50 + 0.85 * 0.8334, 0.62 + 0.65 * 0.8334)
TILES = [tuple(c * l for c, l in zip(tile, LIGHT)) for tile in ((0x5E, 0x8A, 0x3C), (0x6E, 0x9A, 0x48))]

if len(sys.argv) != 3:
    sys.exit("editor_backdrop.py <plain.png> <backdrop.png>")
w, h, plain = read_png(sys.argv[1])
w2, h2, backdrop = read_png(sys.argv[2])
if (w, h) != (w2, h2):
    sys.exit(f"backdrop: the captures differ in size: {w} x {h} and {w2} x {h2}")

creature = [(x, y) for y in range(VIEW_TOP, h) for x in range(VIEW_LEFT, w) if plain(x, y) != BACKGROUND]
if len(creature) < 100:
    sys.exit(f"backdrop: the plain capture shows no creature ({len(creature)} pixels)")
same = sum(1 for x, y in creature if max(abs(a - b) for a, b in zip(plain(x, y), backdrop(x, y))) <= 3)
if 10 * same < 9 * len(creature):
    sys.exit(f"backdrop: only {same} of the creature's {len(creature)} pixels are drawn as on the plain background")

band = [(x, y) for y in range(h - 30, h) for x in range(VIEW_LEFT, w)]
near = [0, 0]
for x, y in band:
    c = backdrop(x, y)
    deviations = [[ci - ti for ci, ti in zip(c, tile)] for tile in TILES]
    if not any(min(d) >= -3 and max(d) <= 24 for d in deviations) or c[1] <= max(c[0], c[2]):
        sys.exit(f"backdrop: ({x}, {y}) is {c[0]}, {c[1]}, {c[2]}, no lit floor tile "
                 f"({', '.join('%.0f %.0f %.0f' % t for t in TILES)}); the plain capture has {plain(x, y)}")
    for i, d in enumerate(deviations):
        near[i] += max(abs(v) for v in d) <= 6
if any(20 * n < len(band) for n in near):
    sys.exit(f"backdrop: the floor's two tiles are not both shown: {near[0]} and {near[1]} of {len(band)} pixels")
print(f"backdrop: {same} of the creature's {len(creature)} pixels in front as on the plain background; "
      f"the lowest 30 rows the lit floor, {near[0]} and {near[1]} pixels of its two tiles")
