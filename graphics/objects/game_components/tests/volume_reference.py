#!/usr/bin/env python3
"""Brute-force reference of the volume slicing: every slice plane against the twelve edges of
a hexahedron (the unit box through a random affine map). Writes tests/data/volume_slices.txt: per case the view, anchor, spacing and
eight corners, then per plane its depth and the points where it crosses an edge (position and
texture coordinate), as a set in no particular order. The sweep under test must give the same
points per plane. Run: python3 volume_reference.py > data/volume_slices.txt"""
import math
import random
import sys

EDGES = [(0, 1), (2, 3), (4, 5), (6, 7), (0, 2), (1, 3), (4, 6), (5, 7), (0, 4), (1, 5), (2, 6), (3, 7)]


def det3(m):
    return (m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
            m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]))


def corners(rng):
    """The unit box through a random affine map (a convex hexahedron, as the sweep needs)."""
    while True:
        m = [[rng.uniform(0.5, 1.5) if r == c else rng.uniform(-0.4, 0.4) for c in range(3)] for r in range(3)]
        if abs(det3(m)) > 0.2:
            break
    t = [rng.uniform(-0.5, 0.5) for _ in range(3)]
    out = []
    for c in range(8):
        unit = [1.0 if (c >> a) & 1 else -1.0 for a in range(3)]
        pos = [sum(m[r][k] * unit[k] for k in range(3)) + t[r] for r in range(3)]
        tex = [1.0 if (c >> a) & 1 else 0.0 for a in range(3)]
        out.append((pos, tex))
    return out


def unit(rng):
    while True:
        v = [rng.gauss(0, 1) for _ in range(3)]
        n = math.sqrt(sum(x * x for x in v))
        if n > 1e-3:
            return [x / n for x in v]


def main():
    rng = random.Random(158)
    cases = 100
    out = []
    print = out.append
    print(str(cases))
    for _ in range(cases):
        box = corners(rng)
        view = unit(rng)
        anchor = [rng.uniform(-0.5, 0.5) for _ in range(3)]
        spacing = rng.uniform(0.15, 0.5)
        # Corner depths in single precision, as the program holds the corners.
        depth = [sum(p * v for p, v in zip(pos, view)) for pos, _ in box]
        a = sum(p * v for p, v in zip(anchor, view))
        far, near = max(depth), min(depth)
        k = math.floor((far - a) / spacing)
        planes = []
        while a + k * spacing >= near:
            p = a + k * spacing
            points = []
            for i, j in EDGES:
                if (depth[i] - p) * (depth[j] - p) < 0:
                    t = (depth[i] - p) / (depth[i] - depth[j])
                    points.append([box[i][0][x] + (box[j][0][x] - box[i][0][x]) * t for x in range(3)] +
                                  [box[i][1][x] + (box[j][1][x] - box[i][1][x]) * t for x in range(3)])
            planes.append((p, points))
            k -= 1
        print(" ".join("%.9g" % x for x in view + anchor + [spacing]))
        for pos, tex in box:
            print(" ".join("%.9g" % x for x in pos + tex))
        print(str(len(planes)))
        for p, points in planes:
            print("%.9g %d" % (p, len(points)))
            for q in points:
                print(" ".join("%.9g" % x for x in q))
    text = "\n".join(out) + "\n"
    if len(sys.argv) > 2 and sys.argv[1] == "--check":
        with open(sys.argv[2]) as f:
            sys.exit(0 if f.read() == text else 1)
    sys.stdout.write(text)


main()
