#!/usr/bin/env python3
"""Expected values of the export mesh tests: the v flip and clamp of appended coordinates,
weights from packed and float forms, positions and normals under a transform."""
import math


def v_after(v):
    return min(max(v + 1.0, 0.0), 1.0)


if __name__ == "__main__":
    for v in (-0.25, 0.5, -2.0, 0.0):
        print("v", v, "->", v_after(v))
    # Packed weights (bytes / 255).
    print("packed", [b / 255 for b in (255, 128, 0, 51)])
    # Scale 2, rotation 90 degrees about z (row vectors: p R), translation (1, 0, 0).
    R = [[0, 1, 0], [-1, 0, 0], [0, 0, 1]]
    def row(p):
        return [sum(p[i] * R[i][j] for i in range(3)) for j in range(3)]
    for p in ([1, 0, 0], [0, 2, 3]):
        q = row(p)
        print("position", p, "->", [2 * q[0] + 1, 2 * q[1], 2 * q[2]])
    n = row([0, 0, 3])
    s = math.sqrt(sum(c * c for c in n) + 1e-8)
    print("normal", [c / s for c in n])
