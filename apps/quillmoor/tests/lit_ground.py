#!/usr/bin/env python3
# Checks that the sample level's sunlit ground is lit by the level's lighting setup
# (data/default/Properties/Lighting/LevelLighting.txt) through its lighting world:
#   lit_ground.py <png> ...
# The ground faces up (normal +z) and is vertex coloured in 2 m tiles (94, 138, 60) and
# (110, 154, 72) and a path (184, 154, 104). Facing up it sees the sky's band 0 and two thirds
# of the band-1 z coefficient, (0.37, 0.40, 0.49) + 2/3 (0.135, 0.15, 0.195) = (0.46, 0.50,
# 0.62), and the key light (0.95, 0.85, 0.65) (no ambient to take off, intensity 1) along
# (0.61, 0, -0.92), that is 0.92 / |(0.61, 0, -0.92)| = 0.83344 of it. Each tile colour times
# that light, in 8 bits, must cover at least 1000 pixels within 2 above the HUD (rows 0 to
# 359) of every picture; the built-in sun (0.85, 0.80, 0.68) would give red 8 to 15 lower.
# Where the sun's shadow map hides the sun (the wall's and the creatures' shadows, cast along
# the key light's direction), the ground sees the sky alone: each tile colour times (0.46,
# 0.50, 0.62) must cover at least 300 pixels.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_pixels import read_png

up = 0.92 / (0.61 ** 2 + 0.92 ** 2) ** 0.5
sky = [0.37 + 2 / 3 * 0.135, 0.40 + 2 / 3 * 0.15, 0.49 + 2 / 3 * 0.195]
sun = [0.95, 0.85, 0.65]
light = [sky[k] + sun[k] * up for k in range(3)]
tiles = [(94, 138, 60), (110, 154, 72), (184, 154, 104)]
wants = [tuple(min(255, round(t[k] * light[k])) for k in range(3)) for t in tiles]
shaded = [tuple(round(t[k] * sky[k]) for k in range(3)) for t in tiles]
failed = False
for path in sys.argv[1:]:
    w, h, pixel = read_png(path)
    targets = wants + shaded
    counts = [0] * len(targets)
    for y in range(min(h, 360)):
        for x in range(w):
            p = pixel(x, y)
            for i, want in enumerate(targets):
                if max(abs(p[k] - want[k]) for k in range(3)) <= 2:
                    counts[i] += 1
    print(path, ' '.join('%02x%02x%02x:%d' % (want + (n,)) for want, n in zip(targets, counts)))
    failed |= min(counts[:len(wants)]) < 1000 or min(counts[len(wants):]) < 300
sys.exit(1 if failed else 0)
