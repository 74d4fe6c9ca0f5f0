#!/usr/bin/env python3
"""Expected values of the paint colour tests: HSV through colorsys (hue in degrees), and the
sRGB bytes of linear colours. Prints the constants the tests hold."""
import colorsys
import math


def srgb_byte(c):
    c = min(max(c, 0.0), 1.0)
    e = 12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055
    return min(255, max(0, round(max(e, 0.0) * 255)))


if __name__ == "__main__":
    for rgb in [(1, 0, 0), (0, 0, 1), (0.5, 0.5, 0.5), (1, 0, 0.5), (0.2, 0.7, 0.4), (0.9, 0.3, 0.6)]:
        h, s, v = colorsys.rgb_to_hsv(*rgb)
        print("rgb", rgb, "hsv", (h * 360, s, v))
    for hsv in [(120, 1, 1), (30, 1, 0.8), (200, 0.25, 0.6), (330, 1, 1)]:
        print("hsv", hsv, "rgb", colorsys.hsv_to_rgb(hsv[0] / 360, hsv[1], hsv[2]))
    for c in (1.0, 0.5, 0.0002, 0.0, 0.25):
        print("srgb", c, srgb_byte(c))
