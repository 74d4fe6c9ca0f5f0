#!/usr/bin/env python3
"""Reference clipper for the polygon clipper's table: the same one-pass slab clipping written
out in Python with every step rounded to 32-bit floats, run over random convex polygons.
Writes data/ClipperCases.inc; --check compares it with the file instead."""
import math
import os
import random
import struct
import sys


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def crossing(P, Q, t):
    col = 0
    for s in (0, 8, 16, 24):
        a = (P[2] >> s) & 255
        b = (Q[2] >> s) & 255
        col |= ((a + math.trunc(f32((b - a) * t))) & 255) << s
    def mix(i):
        return f32(P[i] + f32(f32(Q[i] - P[i]) * t))
    return (mix(0), mix(1), col, mix(3), mix(4))


def clip(rect, verts):
    x0, y0, x1, y1 = rect
    out = []
    prev = [verts[-1], verts[-1]]

    def stage(axis, lo, hi, Q, sink):
        P = prev[axis]
        p, q = P[axis], Q[axis]

        def cross(k):
            sink(crossing(P, Q, f32(f32(p - k) / f32(p - q))))
        if q < lo:
            if p > hi:
                cross(hi)
            elif p >= lo:
                cross(lo)
        elif q > hi:
            if p < lo:
                cross(lo)
            elif p <= hi:
                cross(hi)
        else:
            if p < lo:
                cross(lo)
            elif p > hi:
                cross(hi)
            sink(Q)
        prev[axis] = Q

    def xs(v):
        stage(0, x0, x1, v, out.append)

    def ys(v):
        stage(1, y0, y1, v, xs)
    for v in verts:
        ys(v)
    if verts[-1][1] < y0 or verts[-1][1] > y1:
        ys(verts[0])
    return out


def convex(rng):
    n = rng.randint(3, 7)
    cx, cy = rng.uniform(-5, 25), rng.uniform(-5, 25)
    r = rng.uniform(2, 15)
    angles = sorted(rng.uniform(0, 2 * math.pi) for _ in range(n))
    verts = []
    for a in angles:
        x = round((cx + r * math.cos(a)) * 4) / 4
        y = round((cy + r * math.sin(a)) * 4) / 4
        verts.append((x, y, rng.getrandbits(32), round(rng.random() * 64) / 64, round(rng.random() * 64) / 64))
    return verts


def fmt(v):
    return '{%r, %r, 0x%08Xu, %r, %r}' % (float(v[0]), float(v[1]), v[2], float(v[3]), float(v[4]))


def main():
    rng = random.Random(182)
    rect = (0.0, 0.0, 20.0, 16.0)
    lines = ['// Made by clip_reference.py: random convex polygons clipped to (0, 0, 20, 16).']
    for _ in range(40):
        verts = convex(rng)
        out = clip(rect, verts)
        lines.append('{{%s}, {%s}},' % (', '.join(fmt(v) for v in verts), ', '.join(fmt(v) for v in out)))
    text = '\n'.join(lines) + '\n'
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'data', 'ClipperCases.inc')
    if '--check' in sys.argv:
        with open(path) as f:
            if f.read() != text:
                print('ClipperCases.inc differs from the reference clipper output')
                return 1
        return 0
    with open(path, 'w') as f:
        f.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main())
