#!/usr/bin/env python3
"""Pixels a triangle covers under the top-left fill rule, with pixel centres on whole
screen coordinates (y down).

usage: coverage.py WIDTH HEIGHT x0 y0 x1 y1 x2 y2
Prints HEIGHT lines of WIDTH characters: '#' covered, '.' not.
"""
import sys
from fractions import Fraction as F

w, h = int(sys.argv[1]), int(sys.argv[2])
v = [(F(sys.argv[3 + 2 * i]), F(sys.argv[4 + 2 * i])) for i in range(3)]


def cross(a, b, p):
    return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0])


# Walk the triangle clockwise as seen on the screen.
if cross(v[0], v[1], v[2]) < 0:
    v = [v[0], v[2], v[1]]
edges = [(v[0], v[1]), (v[1], v[2]), (v[2], v[0])]


def top_left(a, b):
    # Clockwise on the screen: a top edge runs left to right, a left edge runs up.
    return (a[1] == b[1] and b[0] > a[0]) or b[1] < a[1]


for y in range(h):
    row = ""
    for x in range(w):
        p = (F(x), F(y))
        inside = True
        for a, b in edges:
            c = cross(a, b, p)
            if c < 0 or (c == 0 and not top_left(a, b)):
                inside = False
        row += "#" if inside else "."
    print(row)
