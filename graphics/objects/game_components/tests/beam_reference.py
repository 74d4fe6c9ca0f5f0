#!/usr/bin/env python3
"""numpy model of the beam's band: Hermite points between the end points with end tangents that
leave the line at a slope and roll around it, the side vector across the view, and the jitter
of the multiplicative generator (each state the previous x 663608941 mod 2^32, read signed).
Writes tests/data/beam_vertices.txt: per case its settings, then the two vertices of every
point (position x y z, texture u v). Run: python3 beam_reference.py > data/beam_vertices.txt;
with --check it compares its output with the file instead."""
import sys

import numpy as np

M = 663608941


def signed(x):
    return x - (1 << 32) if x >= (1 << 31) else x


def band(a, b, segments, slope, strength, roll, offset, seed, view, scale, position, width, repeat):
    a, b, view, position = (np.array(v, dtype=np.float64) for v in (a, b, view, position))
    d = b - a
    length = np.linalg.norm(d)
    direction = d / (length + 1e-6)
    v1 = np.array([direction[1], -direction[0], 0.0])
    n1 = np.linalg.norm(v1)
    v1 = v1 / n1 if n1 > 0 else np.array([0.0, 1.0, 0.0])
    v3 = np.cross(v1, direction)

    def tangent(k):
        return strength[k] * length * (np.cos(slope[k]) * direction +
                                       np.sin(slope[k]) * (np.sin(roll[k]) * v1 + np.cos(roll[k]) * v3))

    ta, tb = tangent(0), tangent(1)
    side = np.cross(view, direction)
    side = side / np.sqrt(side @ side + 1e-8)
    w = width * scale
    out = []
    state = seed
    for i in range(segments + 1):
        u = i / segments
        g = []
        for _ in range(3):
            g.append(signed(state))
            state = (state * M) % (1 << 32)
        p = ((2 * u**3 - 3 * u**2 + 1) * a + (3 * u**2 - 2 * u**3) * b + (u**3 - 2 * u**2 + u) * ta +
             (u**3 - u**2) * tb + offset * np.array(g, dtype=np.float64) / 2.0**31)
        p = p * scale + position
        out.append(list(p + side * w / 2) + [u * repeat, 1.0])
        out.append(list(p - side * w / 2) + [u * repeat, 0.0])
    return out


def main():
    cases = [
        # end A, end B, segments, slopes, strengths, rolls, offset, view, scale, position, width, repeat
        ([0, 0, 0], [4, 2, 1], 3, [0.785398163, 0.785398163], [2, 2], [0.3, 1.1], 0.0, [0, 0, 1], 2.0, [1, 0, 0],
         1.0, 1.0),
        ([1, -1, 0], [-2, 3, 2], 5, [0.4, 1.2], [1, 3], [2.0, -0.5], 0.5, [0.6, 0, 0.8], 1.0, [0, 0, 0], 0.5, 2.0),
    ]
    lines = [str(len(cases))]
    for a, b, segments, slope, strength, roll, offset, view, scale, position, width, repeat in cases:
        lines.append(" ".join("%.9g" % x for x in a + b + [segments] + slope + strength + roll + [offset] + view +
                              [scale] + position + [width, repeat]))
        for v in band(a, b, segments, slope, strength, roll, offset, 1, view, scale, position, width, repeat):
            lines.append(" ".join("%.7g" % x for x in v))
    text = "\n".join(lines) + "\n"
    if len(sys.argv) > 1 and sys.argv[1] == "--check":
        with open(sys.argv[2] if len(sys.argv) > 2 else "data/beam_vertices.txt") as f:
            sys.exit(0 if f.read() == text else 1)
    sys.stdout.write(text)


main()
