#!/usr/bin/python3
"""Reference values of the spine outline fixture, worked out apart from the program.

Two vertebrae in the side plane (y, z) with identity orientation: the head of size 0.5 at
(y, z) = (-0.5, 0) and the tail of size 0.8 at (0.5, 0.1). A vertebra's circle is centred at its
position lowered by 0.15993178 x size, of radius 0.22453699 x size. The outline starts at the
head's far point along -y and ends at the tail's far point along +y; the top outline runs over
the top: an arc on the head, the outer tangent, an arc on the tail; the bottom one likewise
below. Prints the tangent points, the path lengths, the cross segment at t = 0.5 and the
parameter and ratio of the point (0.1, 0.0).
"""
import numpy as np

def circle(y, z, size):
    return np.array([y, z - 0.15993178 * size]), 0.22453699 * size

c0, r0 = circle(-0.5, 0.0, 0.5)
c1, r1 = circle(0.5, 0.1, 0.8)

def tangent_normal(upper):
    # unit n with n . (c1 - c0) = r0 - r1: the outer tangent touches both circles along n
    d = c1 - c0
    l = np.linalg.norm(d)
    u = d / l
    a = np.arccos((r0 - r1) / l)
    s = 1 if upper else -1
    return np.array([u[0] * np.cos(s * a) - u[1] * np.sin(s * a), u[0] * np.sin(s * a) + u[1] * np.cos(s * a)])

def path(upper):
    n = tangent_normal(upper)
    T = c0 + r0 * n
    U = c1 + r1 * n
    theta = np.arctan2(n[1], n[0])
    # head arc from angle pi to theta (through the top or the bottom), tail arc from theta to 0
    if upper:
        a0, a1 = np.pi - theta, theta
    else:
        a0, a1 = theta + np.pi, -theta
    segs = [("arc", c0, r0, np.pi, -a0 if upper else a0), ("line", T, U), ("arc", c1, r1, theta, -a1 if upper else a1)]
    lengths = [r0 * abs(segs[0][4]), np.linalg.norm(U - T), r1 * abs(segs[2][4])]
    return segs, np.array(lengths), T, U

def point_at(p, t):
    segs, lengths, _, _ = p
    left = t * lengths.sum()
    for s, l in zip(segs, lengths):
        if left > l and s is not segs[-1]:
            left -= l
            continue
        f = left / l
        if s[0] == "arc":
            a = s[3] + s[4] * f
            return s[1] + s[2] * np.array([np.cos(a), np.sin(a)])
        return s[1] + (s[2] - s[1]) * f

top, bottom = path(True), path(False)
print("top T", top[2], "U", top[3], "length", top[1].sum())
print("bottom T", bottom[2], "U", bottom[3], "length", bottom[1].sum())
a, b = point_at(top, 0.5), point_at(bottom, 0.5)
print("t=0.5 top", a, "bottom", b, "half", np.linalg.norm(a - b) / 2)

# the parameter of a point: where the cross segment top(t)-bottom(t) passes through it
p = np.array([0.1, 0.0])
def side(t):
    a, b = point_at(top, t), point_at(bottom, t)
    return (a[0] - b[0]) * (p[1] - b[1]) - (a[1] - b[1]) * (p[0] - b[0])
lo, hi = 0.0, 1.0
for _ in range(60):
    mid = (lo + hi) / 2
    if side(mid) < 0:
        lo = mid
    else:
        hi = mid
t = (lo + hi) / 2
a, b = point_at(top, t), point_at(bottom, t)
print("point t", t, "ratio", np.linalg.norm(a - p) / np.linalg.norm(a - b))
