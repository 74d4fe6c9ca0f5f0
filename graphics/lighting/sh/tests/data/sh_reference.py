#!/usr/bin/env python3
"""Reference values of the spherical-harmonics tests, from scipy's basis.

scipy.special.sph_harm(m, l, azimuth, polar) is the complex basis with the Condon-Shortley
phase; the real basis without the phase is, for m > 0, sqrt(2) (-1)^m Re Y(l, m), for m < 0
sqrt(2) (-1)^m Im Y(l, |m|), and Re Y(l, 0) for m = 0. scipy.special.lpmv(m, l, x) carries
the phase, as the Legendre function under test does. Expansions of rotated functions and of
products are projections by quadrature: Gauss-Legendre nodes in cos(theta) and an even rule
in the azimuth, exact for the polynomial degrees involved.

Writes sh_reference.txt beside this script: one case per line, a name and numbers.
"""

import math
import os

import numpy as np
from scipy.special import lpmv, sph_harm


def real_y(l, m, polar, azimuth):
    if m > 0:
        return math.sqrt(2) * (-1) ** m * np.real(sph_harm(m, l, azimuth, polar))
    if m < 0:
        return math.sqrt(2) * (-1) ** m * np.imag(sph_harm(-m, l, azimuth, polar))
    return np.real(sph_harm(0, l, azimuth, polar))


def basis(order, polar, azimuth):
    out = []
    for i in range(order * order):
        l = math.isqrt(i)
        out.append(real_y(l, i - l * (l + 1), polar, azimuth))
    return out


def quadrature(points=24):
    x, wx = np.polynomial.legendre.leggauss(points)
    azimuth = np.arange(2 * points) * (math.pi / points)
    polar = np.arccos(x)
    P, A = np.meshgrid(polar, azimuth, indexing="ij")
    W = np.outer(wx, np.full(2 * points, math.pi / points))
    return P, A, W


def direction(polar, azimuth):
    return np.sin(polar) * np.cos(azimuth), np.sin(polar) * np.sin(azimuth), np.cos(polar)


def project(values, order, P, A, W):
    return [float(np.sum(W * values * y)) for y in basis(order, P, A)]


def evaluate(coefficients, order, polar, azimuth):
    return sum(c * y for c, y in zip(coefficients, basis(order, polar, azimuth)))


def main():
    rng = np.random.default_rng(143)
    lines = []

    def emit(name, values):
        lines.append(name + " " + " ".join("%.9g" % v for v in values))

    # Legendre values with the phase: l, m, x, value.
    for l, m, x in [(0, 0, 0.3), (1, 1, 0.3), (2, 1, -0.6), (3, 2, 0.25), (5, 3, 0.8), (7, 7, 0.1), (6, 0, -0.9)]:
        emit("legendre", [l, m, x, lpmv(m, l, x)])

    # Basis values: l, m, theta, phi, value.
    for l, m, theta, phi in [(0, 0, 0.4, 1.0), (1, -1, 1.1, 0.7), (1, 1, 0.9, 2.5), (2, -2, 0.6, 4.0), (3, 1, 2.2, 5.1),
                             (4, -3, 1.3, 0.2), (5, 4, 0.7, 3.3), (7, -6, 1.9, 1.4)]:
        emit("basis", [l, m, theta, phi, real_y(l, m, theta, phi)])

    # Semi-normalised values of order 8 at one direction: theta, phi, then the 64 values.
    theta, phi = 1.234, 2.345
    scaled = [math.sqrt(4 * math.pi / (2 * math.isqrt(i) + 1)) * v for i, v in enumerate(basis(8, theta, phi))]
    emit("scaled", [theta, phi] + scaled)

    # Rotations: order, the nine elements of M (rows), the input, the expected output, where
    # the output is the expansion of g(d) = f(M d).
    P, A, W = quadrature()
    X, Y, Z = direction(P, A)
    for order in range(1, 9):
        q, _ = np.linalg.qr(rng.normal(size=(3, 3)))
        if np.linalg.det(q) < 0:
            q[:, 0] = -q[:, 0]
        f = rng.uniform(-1, 1, order * order)
        rotated = q @ np.stack([X.ravel(), Y.ravel(), Z.ravel()])
        rx, ry, rz = (r.reshape(X.shape) for r in rotated)
        g = evaluate(f, order, np.arccos(np.clip(rz, -1, 1)), np.arctan2(ry, rx))
        emit("rotate", [order] + list(q.ravel()) + list(f) + project(g, order, P, A, W))

    # Products of order 4: a, b, the order-4 part of the product of the two functions.
    for _ in range(2):
        a = rng.uniform(-1, 1, 16)
        b = rng.uniform(-1, 1, 16)
        product = evaluate(a, 4, P, A) * evaluate(b, 4, P, A)
        emit("multiply4", list(a) + list(b) + project(product, 4, P, A, W))

    # The direction polynomials of order 5 at one direction: x, y, z, then Y of 25 indices.
    theta, phi = 0.8, -2.1
    emit("polynomial", list(direction(theta, phi)) + [float(v) for v in basis(5, theta, phi)])

    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "sh_reference.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
