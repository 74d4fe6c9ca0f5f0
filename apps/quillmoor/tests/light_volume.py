#!/usr/bin/env python3
# Checks that the local-light pass draws the sample level's garden lamp as a light volume over
# the ground it reaches (data/default/AssetData/Xml/Test.Markerset.xml, marker 18):
#   light_volume.py <png> ...
# The lamp stands 1.5 above the ground (z = 0) with colour (0.9, 0.3, 0.6), diffuse power 1
# (the light data's default), radius 4 and inner radius 0 (a share of the radius: the light's
# inner distance is 0 x 4 = 0). The lamp post (2, -6, 2.5) is nearer the replay camera, so the
# lit models take it and the garden lamp is a volume. The volume adds the light to the ground's
# sun and sky as the lit models add their point light: the sunlit grass, tile colour x (sky +
# sun) as lit_ground.py works them out, becomes tile colour x (sky + sun + colour x s), with s =
# power x reach^2 x cos, reach = (radius - d) / (radius - inner distance) within [0, 1] (whole
# inside the inner distance), d the distance from the lamp to the ground's point and cos = 1.5 /
# d for ground that faces up. Under the lamp s is ((4 - 1.5) / 4)^2 = 0.390625; at a distance r
# along the ground s falls to a fraction q of that where reach^2 x 1.5 / d = q x 0.390625, d =
# sqrt(1.5^2 + r^2). (A volume that scaled the lit grass by 1 + colour x s instead, adding the
# light times the sun and the sky there, gives s a fifth too high: over 500 pixels more than 5 %
# above the peak.)
#
# Each pixel above the HUD (rows 0 to 359) is fitted to each grass tile as base + tile colour x
# colour x s (least squares in s over the three channels) and taken where every channel is
# within 2 of the fit. In every picture: at least 2,000 pixels with s of at least a quarter of
# the peak; at least 20 within 3 % of the peak and none above it by more than 5 %; and, the
# ground near the lamp being seen at about the same scale all over, the pixel counts at a half,
# three quarters and nine tenths of the peak against the count at a quarter are those of the
# ground under the lamp as an 8-bit picture shows it, each within 20 %: points spread evenly
# over the lamp's disk on either tile, the lit grass stored in 8 bits, the volume's share colour
# x s / (sky + sun) and the blended result each rounded to 8 bits (an 8-bit target blends in
# 8 bits), fitted as the picture's pixels are. (Without the rounding the ratios are (r_q /
# r_0.25)^2; the rounding's spread near the flat peak lifts the one at nine tenths by some
# fifth.) Without the volume no pixel is brightened this way.
import os, sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from png_pixels import read_png

HEIGHT, RADIUS, INNER_SHARE, POWER = 1.5, 4.0, 0.0, 1.0
INNER = INNER_SHARE * RADIUS
COLOUR = (0.9, 0.3, 0.6)
up = 0.92 / (0.61 ** 2 + 0.92 ** 2) ** 0.5
sky = [0.37 + 2 / 3 * 0.135, 0.40 + 2 / 3 * 0.15, 0.49 + 2 / 3 * 0.195]
sun = [0.95, 0.85, 0.65]
light = [sky[k] + sun[k] * up for k in range(3)]
tiles = [(94, 138, 60), (110, 154, 72)]
bases = [tuple(round(t[k] * light[k]) for k in range(3)) for t in tiles]


def falloff(r):
    d = (HEIGHT ** 2 + r ** 2) ** 0.5
    reach = min(1.0, max(0.0, (RADIUS - d) / max(RADIUS - INNER, 0.0001)))
    return POWER * reach ** 2 * HEIGHT / d


peak = falloff(0.0)


def fitted(p):
    # The pixel's s over the peak as the fit to the first grass tile it matches gives it, or None.
    for tile, base in zip(tiles, bases):
        g = [tile[k] * COLOUR[k] for k in range(3)]
        s = sum((p[k] - base[k]) * g[k] for k in range(3)) / sum(v * v for v in g)
        if s > 0 and max(abs(p[k] - round(base[k] + g[k] * s)) for k in range(3)) <= 2:
            return s / peak
    return None


def ratios_of(found):
    counts = {q: sum(1 for s in found if s >= q) for q in levels}
    return counts, {q: counts[q] / max(1, counts[0.25]) for q in levels[1:]}


levels = [0.25, 0.5, 0.75, 0.9]
model = []
POINTS = 20000
for i in range(POINTS):
    s = falloff(RADIUS * ((i + 0.5) / POINTS) ** 0.5)
    for base in bases:
        share = [round(255 * min(1.0, COLOUR[k] * s / light[k])) / 255 for k in range(3)]
        model.append(fitted([min(255, round(base[k] * (1 + share[k]))) for k in range(3)]))
wanted = ratios_of([s for s in model if s is not None])[1]
failed = False
for path in sys.argv[1:]:
    w, h, pixel = read_png(path)
    found = []
    for y in range(min(h, 360)):
        for x in range(w):
            s = fitted(pixel(x, y))
            if s is not None:
                found.append(s)
    counts, ratios = ratios_of(found)
    at_peak = sum(1 for s in found if 0.97 <= s <= 1.03)
    above = sum(1 for s in found if s > 1.05)
    print(path, 'peak %.4f:' % peak, ' '.join('%g:%d' % (q, counts[q]) for q in levels),
          'at the peak %d, above it %d;' % (at_peak, above),
          ' '.join('%g: %.3f (%.3f)' % (q, ratios[q], wanted[q]) for q in levels[1:]))
    failed |= counts[0.25] < 2000 or at_peak < 20 or above > 0
    failed |= any(abs(ratios[q] / wanted[q] - 1) > 0.2 for q in levels[1:])
sys.exit(1 if failed else 0)
