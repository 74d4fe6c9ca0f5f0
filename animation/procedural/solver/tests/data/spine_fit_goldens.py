#!/usr/bin/env python3
"""Least-squares goldens of the spine curve fit on the bent test run.

The run: spine joints s0..s6 at (0, -0.2 (k + 1), 1 + 0.05 (k + 1)^2) under a root, fitted
from the tail s6 (lower end, P_B) up to s0 (upper end, P_A). Node parameters are the rest
arc-length fractions; the fit solves, in least squares over the nodes s5..s0, for the tangent
and curvature coefficients D_B, D_A, K_B, K_A of the quintic Hermite curve
S(t) = H0 P_B + H1 P_A + H2 D_B + H3 D_A + H4 K_B + H5 K_A.
Prints the rows pasted into SpineCurveTest.cpp.
"""
import numpy as np

pts = [np.array([0.0, -0.2 * (k + 1), 1 + 0.05 * (k + 1) ** 2]) for k in range(7)]
chain = list(reversed(pts))  # s6 (P_B) .. s0 (P_A)
pb, pa = chain[0], chain[-1]
seg = [np.linalg.norm(chain[i + 1] - chain[i]) for i in range(6)]
rest = sum(seg)


def basis(t):
    return [1 - 10 * t**3 + 15 * t**4 - 6 * t**5, 10 * t**3 - 15 * t**4 + 6 * t**5,
            t - 6 * t**3 + 8 * t**4 - 3 * t**5, -4 * t**3 + 7 * t**4 - 3 * t**5,
            (t**2 - 3 * t**3 + 3 * t**4 - t**5) / 2, (t**3 - 2 * t**4 + t**5) / 2]


rows, rhs, run = [], [], 0.0
for i in range(6):
    run += seg[i] / rest
    h = basis(run)
    rows.append(h[2:])
    rhs.append(chain[i + 1] - h[0] * pb - h[1] * pa)
x = np.linalg.lstsq(np.array(rows), np.array(rhs), rcond=None)[0]
for name, row in zip(["D_B", "D_A", "K_B", "K_A"], x):
    print("{%.7ff, %.7ff, %.7ff}, // %s" % (row[0], row[1], row[2], name))
