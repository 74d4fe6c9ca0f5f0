#!/usr/bin/env python3
"""A texture read back at each pixel of an image that covers it exactly, with clamped
addressing: pixel (x, y) samples (u, v) = ((x + 0.5) / OW, (y + 0.5) / OH).

usage: bilinear.py point|corner|linear TW TH OW OH texel...   (texels A8R8G8B8 hex, rows top first)
point takes the texel under the pixel centre, corner the one under the pixel's top left
corner (u, v) = (x / OW, y / OH).
Prints OH lines of OW A8R8G8B8 hex words.
"""
import math
import sys

mode = sys.argv[1]
tw, th, ow, oh = (int(a) for a in sys.argv[2:6])
texels = [int(t, 16) for t in sys.argv[6:]]
assert len(texels) == tw * th


def channel(t, s):
    return (t >> s) & 0xFF


def texel(x, y):
    x = min(max(x, 0), tw - 1)
    y = min(max(y, 0), th - 1)
    return texels[y * tw + x]


for y in range(oh):
    row = []
    for x in range(ow):
        u = (x + 0.5) / ow * tw
        v = (y + 0.5) / oh * th
        if mode == "corner":
            row.append("%08X" % texel(x * tw // ow, y * th // oh))
            continue
        if mode == "point":
            row.append("%08X" % texel(math.floor(u), math.floor(v)))
            continue
        s, t = u - 0.5, v - 0.5
        x0, y0 = math.floor(s), math.floor(t)
        fx, fy = s - x0, t - y0
        out = 0
        for shift in (0, 8, 16, 24):
            value = (channel(texel(x0, y0), shift) * (1 - fx) * (1 - fy) +
                     channel(texel(x0 + 1, y0), shift) * fx * (1 - fy) +
                     channel(texel(x0, y0 + 1), shift) * (1 - fx) * fy +
                     channel(texel(x0 + 1, y0 + 1), shift) * fx * fy)
            out |= int(math.floor(value + 0.5)) << shift
        row.append("%08X" % out)
    print(" ".join(row))
