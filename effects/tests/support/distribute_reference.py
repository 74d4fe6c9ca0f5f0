#!/usr/bin/python3
"""Reference values of the distribute's two geometric helpers, worked out with numpy apart from
our code: the square-to-disc mapping (Shirley's concentric map onto a ring) and the cube-face
direction decoding, over grids of inputs.

Writes effects/components/tests/DistributeReference.inc (C++ initialisers the test holds).
With --check it compares instead (exit 1 on a difference)."""
import os
import sys

import numpy as np

def square_to_disc(u, v, inner):
    a, b = 2.0 * u - 1.0, 2.0 * v - 1.0
    if a > -b:
        if a > b:
            r, phi = a, (np.pi / 4) * (b / a)
        else:
            r, phi = b, (np.pi / 4) * (2.0 - a / b)
    elif a < b:
        r, phi = -a, (np.pi / 4) * (4.0 + b / a)
    else:
        r = -b
        phi = (np.pi / 4) * (6.0 - a / b) if b != 0 else 0.0
        if b == 0:
            r = 0.0
    radius = r * inner + 1.0 - inner
    return radius * np.cos(phi), radius * np.sin(phi)

def face_direction(x, y, face):
    axes = {0: 2, 1: 2, 2: 0, 3: 0, 4: 1, 5: 1}[face]
    # The face axis carries the sign; the other two follow the rows (0 1 2), (1 2 0), (2 0 1).
    n = np.array([x, y, 1.0]) / np.sqrt(x * x + y * y + 1.0)
    sign = -1.0 if face % 2 else 1.0
    rows = [(0, 1, 2), (1, 2, 0), (2, 0, 1)][face // 2]
    out = np.zeros(3)
    out[rows[0]] = n[0] * sign
    out[rows[1]] = n[1]
    out[rows[2]] = n[2] * sign
    assert rows[2] == axes
    return out

def render():
    lines = ["// Written by effects/tests/support/distribute_reference.py; do not edit.",
             "// {u, v, inner, x, y}",
             "constexpr float kDiscReference[][5] = {"]
    for inner in (1.0, 0.4):
        for u in (0.1, 0.3, 0.5, 0.7, 0.9):
            for v in (0.1, 0.3, 0.5, 0.7, 0.9):
                x, y = square_to_disc(u, v, inner)
                lines.append("    {%.2ff, %.2ff, %.2ff, %.6ff, %.6ff}," % (u, v, inner, x, y))
    lines.append("};")
    lines.append("// {x, y, face, out x, out y, out z}")
    lines.append("constexpr float kFaceReference[][6] = {")
    for face in range(6):
        for x in (-0.5, 0.25, 1.0):
            for y in (-1.0, 0.0, 0.75):
                o = face_direction(x, y, face)
                lines.append("    {%.2ff, %.2ff, %d.0f, %.6ff, %.6ff, %.6ff}," % (x, y, face, o[0], o[1], o[2]))
    lines.append("};")
    return "\n".join(lines).replace("-0.000000f", "0.000000f") + "\n"

if __name__ == "__main__":
    path = os.path.join(os.path.dirname(__file__), "..", "..", "components", "tests", "DistributeReference.inc")
    text = render()
    if "--check" in sys.argv:
        sys.exit(0 if open(path).read() == text else 1)
    open(path, "w").write(text)
