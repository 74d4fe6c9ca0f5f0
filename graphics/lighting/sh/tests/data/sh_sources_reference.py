#!/usr/bin/env python3
"""Reference values of the light-source tests, worked with numpy apart from the code.

Prints the values that SHLightSourcesTest.cpp holds:
- the cap zonal vector at x = 0.5 as 2pi * integral from x to 1 of Y(l,0) by numerical
  quadrature (scipy's Legendre polynomials and the orthonormal constants);
- a spherical light of colour 1 and intensity 2 at distance 3 along +z with radius 1, seen
  from the origin: the first 16 coefficients of the projected cap (apparent half-angle from
  tan = radius / distance), as 2 * integral of the cap times Y(l,0);
- the band-0 sum of a uniform cross cube map of value 65535 with N = 16 under the stated
  weight 4/65535/N^2/(1+s^2+t^2);
- two texels of the 32 x 32 sphere-light table from the cap integrals and the clamped-cosine
  convolution, evaluated by numpy's Legendre series.
"""

import math

import numpy as np
from scipy.integrate import quad
from scipy.special import eval_legendre


def k0(l):
    return math.sqrt((2 * l + 1) / (4 * math.pi))


def cap(x, bands=7):
    return [2 * math.pi * k0(l) * quad(lambda t: eval_legendre(l, t), x, 1)[0] for l in range(bands)]


def series(x, z):
    return sum(z[l] * k0(l) * eval_legendre(l, x) for l in range(len(z)))


print("cone 0.5:", ["%.7f" % v for v in cap(0.5)])
c = math.sqrt(9 / (1 + 9))
print("sphere light c:", c, "zonal:", ["%.7f" % (2 * v) for v in cap(c, 4)])

n = 16
s = (np.arange(n) + 0.5) * 2 / n - 1
S, T = np.meshgrid(s, s)
total = 6 * np.sum(4.0 / 65535 / n / n / (1 + S * S + T * T)) * 65535
print("cube band 0 of a uniform 65535 image:", "%.7f" % (total * k0(0)))


def texel(i, j, rows=32, columns=32):
    x = 1.0 if i == rows - 1 else (i + 0.5) / rows
    z = cap(x)
    conv = [z[0], 2 / 3 * z[1], 0.25 * z[2], 0, -z[4] / 24, 0, 0]
    cc = (j + 0.5) / columns * 2 - 1
    red = min(max(series(cc, conv), 0), 1)
    green = min(max(series(cc, z), 0), 1)
    return (255 << 24) | (round(red * 255) << 16) | (round(green * 255) << 8)


for i, j in [(0, 31), (16, 20), (8, 3)]:
    print("table", i, j, hex(texel(i, j)))
