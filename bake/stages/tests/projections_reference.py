#!/usr/bin/env python3
"""Expected texture coordinates of the projection fixtures in TexCoordProjectionsTest.cpp.

Prints, per kind, the (u, v) pairs of the fixture corners: rigid with scale 1, and skinned
(two bones, two float weights) with scale 1. Worked out in double precision from the
formulas: planar u = (p0 a + p2) s, v = (1 - (p3 + p1 b)) s; cylinders and polar
u = acos(dx / r) p0 (4 / 3.14159) s (0 on the axis), v = (1 - p1 w) s or (1 - p1 r) s; box by
the normal's dominant axes.
"""
import math

K = 1.2732406  # 4 / 3.14159 as the float the code uses
PARAMS = (0.5, 0.25, 0.125, -0.75)
POSITIONS = [(0.5, -1.25, 2.0), (1.5, 0.75, -0.5), (-2.0, 3.0, 1.0), (0.25, 0.5, -1.5), (3.0, -2.0, 0.75)]
NORMALS = [(1, 0, 0), (0, -1, 0), (0, 0, 1), (1, 1, 0), (-0.5, 0.2, -0.9)]
# Skinning: bone 0 moves by (1, 0, 0); bone 1 scales by 2 and moves by (0, 0, -1). Corner i
# uses bones (0, 1) with weights (1 - w, w).
BONES = [((1, 0, 0, 1), (0, 1, 0, 0), (0, 0, 1, 0)), ((2, 0, 0, 0), (0, 2, 0, 0), (0, 0, 2, -1))]
WEIGHTS = [0.0, 0.25, 0.5, 1.0, 0.75]


def sign(x):
    return (x > 0) - (x < 0)


def project(kind, p, n, s=1.0):
    p0, p1, p2, p3 = PARAMS
    x, y, z = p
    if kind <= 2:
        a, b = [(x, y), (x, z), (y, z)][kind]
        return ((p0 * a + p2) * s, (1 - (p3 + p1 * b)) * s)
    if kind == 3:
        nx, ny, nz = n
        ax, ay, az = abs(nx), abs(ny), abs(nz)
        X = 1 if ax >= ay and ax >= az else 0
        Y = 1 if ay >= ax and ay >= az else 0
        Z = 1 if az >= ax and az >= ay else 0
        sx, sy, sz = sign(nx), sign(ny), sign(nz)
        u = (X * sx * y + Z * x - Y * sy * x) * p0 * s
        v = -(X * sx * sx * z + Z * sz * y + Y * sy * sy * z) * p1 * s
        return (u, v)
    dx, dy, w = {4: (y - p2, z - p3, x), 5: (z - p2, x - p3, y), 6: (x - p2, y - p3, z), 7: (x - p2, y - p3, None)}[kind]
    r = math.sqrt(dx * dx + dy * dy)
    u = math.acos(max(-1.0, min(1.0, dx / r))) * p0 * K * s if r > 0 else 0.0
    v = (1 - p1 * (r if kind == 7 else w)) * s
    return (u, v)


def skin(p, n, w):
    out_p, out_n = [0.0] * 3, [0.0] * 3
    for bone, weight in zip(BONES, (1 - w, w)):
        for row in range(3):
            a, b, c, t = bone[row]
            out_p[row] += weight * (a * p[0] + b * p[1] + c * p[2] + t)
            out_n[row] += weight * (a * n[0] + b * n[1] + c * n[2])
    return out_p, out_n


def fmt(pairs):
    return ", ".join("{%.9g, %.9g}" % pair for pair in pairs)


print("// rigid, scale 1")
for kind in range(8):
    print("{%d, {%s}}," % (kind, fmt(project(kind, p, n) for p, n in zip(POSITIONS, NORMALS))))
print("// skinned, scale 1")
for kind in range(8):
    pairs = []
    for p, n, w in zip(POSITIONS, NORMALS, WEIGHTS):
        sp, sn = skin(p, n, w)
        pairs.append(project(kind, sp, sn))
    print("{%d, {%s}}," % (kind, fmt(pairs)))
