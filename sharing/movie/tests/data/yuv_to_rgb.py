#!/usr/bin/env python3
"""Writes yuv_to_rgb.bin: a small planar YUV 4:2:0 frame and its 32-bit B, G, R, A pixels under
studio-range ITU-R BT.601, each term rounded to the nearest integer (halves away from zero)
before the sum is clamped to 0..255.

Layout: u32 width, u32 height (little-endian), the Y, U and V planes, then the pixels.
"""

import math
import os
import random
import struct

WIDTH, HEIGHT = 18, 6


def nearest(x):
    return int(math.copysign(math.floor(abs(x) + 0.5), x))


def clamp(x):
    return max(0, min(255, x))


def pixel(y, u, v):
    luma = nearest(1.164 * (y - 16))
    b = luma + nearest(2.018 * (u - 128))
    g = luma + nearest(-0.391 * (u - 128)) + nearest(-0.813 * (v - 128))
    r = luma + nearest(1.596 * (v - 128))
    return bytes([clamp(b), clamp(g), clamp(r), 255])


def main():
    rng = random.Random(20261228)
    cw, ch = WIDTH // 2, HEIGHT // 2
    y = [rng.randrange(256) for _ in range(WIDTH * HEIGHT)]
    u = [rng.randrange(256) for _ in range(cw * ch)]
    v = [rng.randrange(256) for _ in range(cw * ch)]
    # The first row pair holds the range ends: black, white, above white and the chroma extremes.
    y[0:8] = [16, 16, 235, 235, 255, 255, 0, 0]
    u[0:4] = [128, 128, 128, 0]
    v[0:4] = [128, 128, 128, 255]
    out = bytearray()
    for row in range(HEIGHT):
        for x in range(WIDTH):
            c = (row // 2) * cw + x // 2
            out += pixel(y[row * WIDTH + x], u[c], v[c])
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "yuv_to_rgb.bin"), "wb") as f:
        f.write(struct.pack("<II", WIDTH, HEIGHT) + bytes(y) + bytes(u) + bytes(v) + bytes(out))


if __name__ == "__main__":
    main()
