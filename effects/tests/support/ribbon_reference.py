#!/usr/bin/python3
"""Reference vertices of the ribbon's normal kernel, worked out with numpy apart from our code:
section centres carried to world space, camera-facing sides carried along the trail, widths
with taper, texture coordinates and packed colours, for fixed trails of 2, 5 and 51 points.

Writes effects/components/tests/data/ribbon_reference.txt (one "case" line, then one line per
vertex: x y z colour-hex u v). With --check it compares instead (exit 1 on a difference)."""
import math
import os
import sys

import numpy as np

def curve(keys, t):
    keys = np.asarray(keys, dtype=np.float64)
    if keys.ndim == 1:
        return float(np.interp(t, np.linspace(0.0, 1.0, len(keys)), keys))
    return np.array([np.interp(t, np.linspace(0.0, 1.0, len(keys)), keys[:, i]) for i in range(keys.shape[1])])

def unit(v):
    return v / math.sqrt(float(v @ v) + 1e-8)

def byte(x):
    return int(math.floor(min(max(x, 0.0), 1.0) * 255.0 + 0.5))

def pack(rgb, a):
    return byte(a) << 24 | byte(rgb[0]) << 16 | byte(rgb[1]) << 8 | byte(rgb[2])

# The description shared by the cases (the test sets the same).
WIDTH = [1.0, 0.5]
OFFSET = [0.1]
TAPER, FADE = 0.2, 0.3
COLOR = [(1.0, 0.5, 0.25), (0.5, 1.0, 0.25)]
ALPHA = [0.8]
LENGTH_COLOR = [(1.0, 1.0, 1.0), (0.5, 0.5, 0.5)]
LENGTH_ALPHA = [1.0, 0.5]
START_ALPHA, END_ALPHA = [0.9], [0.7]
SEGMENT_LENGTH = 1.0
USCALE = 1.5
COLOR_PARAM = np.array([1.0, 0.8, 0.6])
AGE, LIFE = 0.5, 2.0
ANGLE = math.radians(30.0)
ROTATION = np.array([[math.cos(ANGLE), math.sin(ANGLE), 0.0], [-math.sin(ANGLE), math.cos(ANGLE), 0.0], [0, 0, 1.0]])
SCALE = 1.5
POSITION = np.array([1.0, 2.0, 3.0])
VIEW_AXIS = np.array([0.0, 0.6, 0.8])

def world(p):
    return SCALE * (p @ ROTATION) + POSITION

def trail(n):
    """Points along a bent line, newest first, with alphas falling towards the old end."""
    pts = [np.array([0.9 * k, 0.3 * math.sin(0.7 * k), 0.05 * k * k / max(n, 1)]) for k in range(n)]
    alphas = [1.0 - 0.5 * k / max(n - 1, 1) for k in range(n)]
    return pts, alphas

CASES = [
    # name, points, segments, trail full, head offset from point 0, curve phase, uv phase
    ("two", 2, 50, False, 0.0, 0.0, 0.1),
    ("five", 5, 4, True, 0.4, 0.0, 0.0),
    ("fiftyone", 51, 50, False, 0.5, 0.25, 0.2),
]

def kernel(n, segments, full, head_offset, curve_phase, uv_phase):
    pts, alphas = trail(n)
    head = pts[0] + np.array([-head_offset, 0.0, 0.0])
    partial = float(np.linalg.norm(head - pts[0])) / SEGMENT_LENGTH
    S = n - 1
    spacing = 1.0 / S if full else (1.0 if S < 2 else 1.0 / (S + partial - 1.0))
    step = 0.0 if partial == 0.0 else partial / (n - 1)
    lifeT = AGE / LIFE
    centre_colour = curve(COLOR, lifeT) * COLOR_PARAM
    centre_alpha = curve(ALPHA, lifeT)

    def sample(v):
        if v < step:
            f = v / step
            return head + (pts[0] - head) * f, 1.0 + (alphas[0] - 1.0) * f
        x = min(max(v - step, 0.0), 1.0) * (n - 1)
        i = min(int(x), n - 1)
        f = x - i
        if f > 0 and i + 1 < n:
            return pts[i] + (pts[i + 1] - pts[i]) * f, alphas[i] + (alphas[i + 1] - alphas[i]) * f
        return pts[i], alphas[i]

    sections = []
    for k in range(S + 1):
        pos = min(max(k * spacing, 0.0), 1.0)
        lt = pos - curve_phase
        if lt < 0:
            lt += 1.0
        elif lt > 1:
            lt -= 1.0
        p, pa = sample(k / S)
        lc = curve(LENGTH_COLOR, lt)
        la = curve(LENGTH_ALPHA, lt)
        width = curve(WIDTH, lt)
        offset = curve(OFFSET, lt)
        a = la * centre_alpha * (1.0 - FADE * pos)
        if k == 0:
            a *= curve(START_ALPHA, lifeT)
        if k == S:
            a *= curve(END_ALPHA, lifeT)
        half = width * (1.0 - TAPER * pos) * SCALE * 0.5
        sections.append(dict(centre=world(p), colour=centre_colour * lc, alpha=a * pa, half=half, offset=offset))
    side = None
    for k, s in enumerate(sections):
        if k == 0:
            d = unit(sections[1]["centre"] - s["centre"])
            side = unit(np.cross(VIEW_AXIS, d))
        else:
            d = unit(s["centre"] - sections[k - 1]["centre"])
            side = unit(np.cross(unit(np.cross(d, side)), d))
        mid = s["centre"] + side * s["offset"]
        s["mid"], s["A"], s["B"] = mid, mid - side * s["half"], mid + side * s["half"]
        s["packed"] = pack(s["colour"], s["alpha"])
    out = []
    for k in range(1, S + 1):
        a, b = sections[k - 1], sections[k]
        u0 = USCALE * ((k - 1) / segments) + uv_phase
        u1 = u0 + 1.0 / segments
        for base, quad in ((0.0, (a["A"], a["mid"], b["mid"], b["A"])), (0.5, (a["mid"], a["B"], b["B"], b["mid"]))):
            uvs = ((u0, base), (u0, base + 0.5), (u1, base + 0.5), (u1, base))
            for p, uv, c in zip(quad, uvs, (a, a, b, b)):
                out.append((p, c["packed"], uv))
    return out

def render():
    lines = []
    for name, n, segments, full, head_offset, curve_phase, uv_phase in CASES:
        vertices = kernel(n, segments, full, head_offset, curve_phase, uv_phase)
        lines.append("case %s %d" % (name, len(vertices)))
        for p, c, uv in vertices:
            lines.append("%.6f %.6f %.6f %08x %.6f %.6f" % (p[0], p[1], p[2], c, uv[0], uv[1]))
    return "\n".join(lines) + "\n"

if __name__ == "__main__":
    path = os.path.join(os.path.dirname(__file__), "..", "..", "components", "tests", "data", "ribbon_reference.txt")
    text = render()
    if "--check" in sys.argv:
        sys.exit(0 if open(path).read() == text else 1)
    open(path, "w").write(text)
