#!/usr/bin/python3
"""Model of the gains of the two 2D panners in float32, written from their description:
vector base amplitude panning between adjacent speakers on the unit circle, blended with a
source at the listener. Writes, as little-endian float32, for each case of the grid below:
Pan2D: for outputs 2, 4, 6, azimuth 0..355 step 5, radius 0, .25, .5, .75, 1: five slots
(centre level 0.5, main level 0.8, front 30, rear 110 degrees);
Pan2D1: for inputs 1, 2, 4, 6, outputs 2, 4, 6, pan angle 0..355 step 5, distance -1.25, -.5,
0, .5, 1.25, size 0, .45, .8, twist 0, 40, 200 (no source lands exactly on the circle
unclamped, where the square root of 1 - r^2 turns one rounding step into 3e-4): five slots per panned input (centre level 0.5, main
0.8, front 30, rear 110, mode 2).
argv[1] receives the Pan2D table, argv[2] the Pan2D1 table."""
import math
import sys

import numpy as np

F = np.float32
DEG = F(0.017453292)
PI = F(math.pi)
TWO_PI = F(6.2831855)
CENTRE, MAIN = F(0.5), F(0.8)
FRONT, REAR = F(30) * DEG, F(110) * DEG
AZIMUTHS = [F(a) for a in range(0, 360, 5)]
RADII = [F(r) for r in (0, 0.25, 0.5, 0.75, 1)]


def inverse(a, b):
    m = np.array([[a[0], b[0]], [a[1], b[1]]], dtype=np.float64)
    return np.linalg.inv(m).astype(F)


def wrap(theta):
    t = np.fmod(theta + FRONT, TWO_PI)
    if t < 0:
        t += TWO_PI
    return F(t - FRONT)


def vbap(theta, pairs, slots_of, six, slots, scale):
    """Adds the pair gains for direction theta (already wrapped), unit power x scale."""
    if theta < FRONT:
        p = 0
    elif theta < REAR:
        p = 1
    elif theta < TWO_PI - REAR:
        p = 2
    else:
        p = 3
    g = pairs[p] @ slots_of[1](theta)
    g0, g1, gc = F(g[0]), F(g[1]), F(0)
    if p == 0 and six:
        t = CENTRE * min(g0, g1)
        g0, g1, gc = g0 - t, g1 - t, t * F(2) * F(np.cos(FRONT))
    power = F(np.sqrt(g0 * g0 + g1 * g1 + gc * gc))
    if power > 0:
        a, b = slots_of[0][p]
        slots[a] += g0 * scale / power
        slots[b] += g1 * scale / power
        slots[1] += gc * scale / power


def pan2d(outputs, azimuth, radius):
    az = azimuth * DEG
    s = np.zeros(5, dtype=F)
    if outputs == 2:
        x = (F(np.sin(az)) + F(1)) / F(2)
        s[0] = MAIN * np.sqrt(F(1) - x)
        s[2] = MAIN * np.sqrt(x)
        return s
    six = outputs == 6
    unit = lambda t: np.array([np.sin(t), np.cos(t)], dtype=F)
    c = CENTRE if six else F(0)
    b = (F(1) - c) / (F(2) * F(np.cos(FRONT)))
    r = F(1) / (F(2) * F(np.cos(PI - REAR)))
    d = F(1) / F(np.sqrt(F(2) * r * r + F(2) * b * b + c * c))
    k = F(np.sqrt(F(1) - radius * radius))
    s[:] = [k * b * d, k * c * d, k * b * d, k * r * d, k * r * d]
    pairs = [inverse(unit(-FRONT), unit(FRONT)), inverse(unit(FRONT), unit(REAR)),
             inverse(unit(REAR), unit(-REAR)), inverse(unit(-REAR), unit(-FRONT))]
    vbap(wrap(az), pairs, ([(0, 2), (2, 4), (4, 3), (3, 0)], unit), six, s, radius)
    return s * (MAIN / F(np.sqrt(np.sum(s * s))))


def unit(t):
    return np.array([np.cos(t), np.sin(t)], dtype=F)


SPEAKERS = [unit(FRONT), np.array([1, 0], dtype=F), unit(-FRONT), unit(REAR), unit(-REAR)]
PAIRS = [inverse(SPEAKERS[0], SPEAKERS[2]), inverse(SPEAKERS[0], SPEAKERS[3]),
         inverse(SPEAKERS[3], SPEAKERS[4]), inverse(SPEAKERS[4], SPEAKERS[2])]


def pan2d1(inputs, outputs, angle, distance, size, twist):
    speakers, pairs = SPEAKERS, PAIRS
    panned = 5 if inputs == 6 else inputs
    n = F(1) / F(np.sqrt(F(panned)))
    phi = -angle * DEG
    psi = phi - twist * DEG
    p = distance * unit(phi)

    def source(offset_angle, sign=F(1)):
        q = (p + sign * size * unit(offset_angle)).astype(F)
        r2 = F(q[0] * q[0] + q[1] * q[1])
        if r2 > 1:
            q = (q / F(np.sqrt(r2))).astype(F)
            r2 = F(1)
        return q, r2, F(np.arctan2(q[1], q[0]))

    if panned == 1:
        q, r2, _ = source(F(0), F(0))
        sources = [(q, r2, phi if distance > 0 else phi + PI)]
    elif panned == 2:
        sources = [source(psi + PI / F(2)), source(psi + PI / F(2), F(-1))]
    elif panned == 4:
        sources = [source(psi + FRONT), source(psi - FRONT), source(psi + REAR), source(psi - REAR)]
    else:
        sources = [source(psi + FRONT), source(psi), source(psi - FRONT), source(psi + REAR), source(psi - REAR)]
    five = outputs == 6
    rows = []
    for q, r2, a in sources:
        s = np.zeros(5, dtype=F)
        if outputs == 2:
            c = (q[1] + F(1)) / F(2)
            s[0], s[2] = c, F(1) - c
            rows.append(s * (MAIN * n / F(np.sqrt(c * c + (F(1) - c) ** 2))))
            continue
        d = [F(1) - F(np.hypot(q[0] - sp[0], q[1] - sp[1])) / F(2) for sp in speakers]
        front = (q[0] + F(1)) / F(2)
        rear = F(1) - front
        front = F(0) if abs(front) < 0.0005 else front
        rear = F(0) if abs(rear) < 0.0005 else rear
        inside = F(np.sqrt(max(F(0), F(1) - r2)))
        dc = d[1] * CENTRE if five else F(0)
        fp = d[0] * d[0] + d[2] * d[2] + dc * dc
        if fp > 0:
            k = F(np.sqrt(front / fp)) * inside
            s[0], s[1], s[2] = d[0] * k, dc * k, d[2] * k
        rp = d[3] * d[3] + d[4] * d[4]
        if rp > 0:
            k = F(np.sqrt(rear / rp)) * inside
            s[3], s[4] = d[3] * k, d[4] * k
        vbap(wrap(a), pairs, ([(0, 2), (0, 3), (3, 4), (4, 2)], unit), five, s, r2)
        total = F(np.sqrt(np.sum(s * s)))
        rows.append(s * (MAIN * n / total) if total > 0 else s)
    return rows


def main():
    out = []
    for outputs in (2, 4, 6):
        for az in AZIMUTHS:
            for r in RADII:
                out.append(pan2d(outputs, az, r))
    np.concatenate(out).astype('<f4').tofile(sys.argv[1])
    out = []
    for inputs in (1, 2, 4, 6):
        for outputs in (2, 4, 6):
            for angle in AZIMUTHS:
                for distance in (-1.25, -0.5, 0, 0.5, 1.25):
                    for size in (0, 0.45, 0.8):
                        for twist in (0, 40, 200):
                            out.extend(pan2d1(inputs, outputs, angle, F(distance), F(size), F(twist)))
    np.concatenate(out).astype('<f4').tofile(sys.argv[2])


main()
