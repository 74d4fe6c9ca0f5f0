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
#
# The lit models' point light, the lamp post (data/default/AssetData/Xml/Test.Markerset.xml,
# marker 12: at (2, -6, 2.5), colour (1, 0.8, 0.5), power 1, radius 6 and the light data's
# inner radius 0.2, a share of the radius: an inner distance of 1.2), lights the ground on its
# vertices (the tiles' corners, at even coordinates) as tile colour x (light + colour x s), s =
# power x reach^2 x cos, reach = (radius - d) / (radius - inner distance) within [0, 1], d the
# distance from the lamp to the corner and cos = 2.5 / d; inside a tile s runs between its
# corners' values. At the lamp's foot (2, -6) s is (3.5 / 4.8)^2 = 0.5317, at the four corners
# 2 m from it (d = 3.2016) 0.2654. Each sunlit pixel above the HUD is fitted to each tile as
# tile x (light + colour x s) (least squares in s) and taken where every channel is within 2:
# in every picture none lies above the foot's value by more than 5 %, and at least 20 come
# within a tenth of the near corners' value or above it (the replay's camera sees the ground
# round those corners; 92 to 653 pixels in captures whose moments move with the build's speed
# and the post's sway). A light fading from its centre (reach 1 - d / radius) gives 0.3403 at
# the foot, 0.1699 at the near corners and 0.0910 at the diagonal ones, so only ground within
# some 1.2 m of the foot, which the pictures do not show, would reach that.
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
LAMP, LAMP_COLOUR, LAMP_POWER, LAMP_RADIUS, LAMP_INNER_SHARE = (2.0, -6.0, 2.5), (1.0, 0.8, 0.5), 1.0, 6.0, 0.2
lamp_inner = LAMP_INNER_SHARE * LAMP_RADIUS


def lamp_light(x, y):
    # s at the ground's corner (x, y, 0).
    d = ((x - LAMP[0]) ** 2 + (y - LAMP[1]) ** 2 + LAMP[2] ** 2) ** 0.5
    reach = min(1.0, max(0.0, (LAMP_RADIUS - d) / max(LAMP_RADIUS - lamp_inner, 0.0001)))
    return LAMP_POWER * reach ** 2 * LAMP[2] / d


lamp_foot, lamp_near = lamp_light(2, -6), lamp_light(2, -4)
failed = False
for path in sys.argv[1:]:
    w, h, pixel = read_png(path)
    targets = wants + shaded
    counts = [0] * len(targets)
    lamp_lit = []
    for y in range(min(h, 360)):
        for x in range(w):
            p = pixel(x, y)
            for i, want in enumerate(targets):
                if max(abs(p[k] - want[k]) for k in range(3)) <= 2:
                    counts[i] += 1
            for t in tiles:
                base = [t[k] * light[k] for k in range(3)]
                g = [t[k] * LAMP_COLOUR[k] for k in range(3)]
                s = sum((p[k] - base[k]) * g[k] for k in range(3)) / sum(v * v for v in g)
                if s > 0.02 and max(abs(p[k] - min(255, round(base[k] + g[k] * s))) for k in range(3)) <= 2:
                    lamp_lit.append(s)
                    break
    near = sum(1 for s in lamp_lit if s >= 0.9 * lamp_near)
    above = sum(1 for s in lamp_lit if s > 1.05 * lamp_foot)
    print(path, ' '.join('%02x%02x%02x:%d' % (want + (n,)) for want, n in zip(targets, counts)),
          '; the lamp post: %d pixels, %d near its near corners\' %.4f, %d above its foot\'s %.4f, brightest %.4f'
          % (len(lamp_lit), near, lamp_near, above, lamp_foot, max(lamp_lit, default=0.0)))
    failed |= min(counts[:len(wants)]) < 1000 or min(counts[len(wants):]) < 300
    failed |= near < 20 or above > 0
sys.exit(1 if failed else 0)
