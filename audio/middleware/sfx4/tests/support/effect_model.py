#!/usr/bin/python3
"""Model of the legacy software-effect filter nodes in float32, written from their
description. Usage: effect_model.py TYPE P1 P2 P3 RATE IN OUT
IN holds little-endian float32 samples (16-bit scale); OUT receives the node's output for
them as one run (the nodes keep their state across blocks). TYPE is 1 (one-pole low pass),
2/3/4 (9-tap FIR low/high/band pass), 5 (resonator), 6 (gain) or 7 (echo).
With TYPE "taps" (P1 = 2, 3 or 4 as the FIR type, P2, P3 the edges in Hz), prints the FIR's
five taps and the magnitude of its response at 0 Hz and at the Nyquist frequency (numpy)."""
import sys

import numpy as np

F = np.float32
PI = F(3.14159265)
TWO_PI = F(6.2831855)


def fast_sine(x):
    x = F(x)
    while x > TWO_PI:
        x = F(x - TWO_PI)
    x2 = F(x * x); x3 = F(x2 * x); x5 = F(x3 * x2); x7 = F(x5 * x2)
    x9 = F(x7 * x2); x11 = F(x9 * x2); x13 = F(x11 * x2)
    r = F(x - x3 / F(6)); r = F(r + x5 / F(120)); r = F(r - x7 / F(5040)); r = F(r + x9 / F(362880))
    r = F(r - x11 / F(39916800)); r = F(r + x13 / F(6227020800))
    return r


def fast_cosine(x):
    x = F(x)
    while x > TWO_PI:
        x = F(x - TWO_PI)
    x2 = F(x * x); x4 = F(x2 * x2); x6 = F(x4 * x2); x8 = F(x6 * x2); x10 = F(x8 * x2); x12 = F(x10 * x2)
    r = F(F(1) - x2 / F(2)); r = F(r + x4 / F(24)); r = F(r - x6 / F(720)); r = F(r + x8 / F(40320))
    r = F(r - x10 / F(3628800)); r = F(r + x12 / F(479001600))
    return r


def fir_taps(kind, low, high, rate):
    fl = F(F(low) * F(2) / F(rate))
    fh = F(F(high) * F(2) / F(rate))
    if kind in (3, 4) and fl > F(0.8):
        fl = F(0.8)
    c = [F(0)] * 5
    c[4] = fl if kind == 3 else (F(fh - fl) if kind == 4 else fh)
    for i in range(1, 5):
        t = F(F(i) * PI)
        if kind == 4:
            tap = F(F(F(2) * fast_cosine(F(t * F(fh + fl)) / F(2))) * fast_sine(F(t * F(fh - fl)) / F(2))) / t
        else:
            tap = fast_sine(F(t * (fl if kind == 3 else fh))) / t
        c[4 - i] = F(tap)
    for j in range(5):
        c[j] = F(c[j] * F(F(0.54) - F(0.46) * fast_cosine(F(F(j) * PI) / F(4))))
        if kind == 3:
            c[j] = F(-c[j])
    if kind == 3:
        c[4] = F(c[4] + F(1))
    s = F(c[0] - c[1] + c[2] - c[3] + c[4]) if kind == 3 else F(c[0] + c[1] + c[2] + c[3] + c[4])
    norm = abs(F(F(2) * s - c[4]))
    if norm == 0:
        return None
    return [F(v / norm) for v in c]


def run(kind, p1, p2, p3, rate, x):
    y = np.zeros(len(x), dtype=F)
    if kind == 1:
        k = F(F(2) * F(F(p2) * F(256)) / F(F(rate) * F(256)))
        b = F(F(F(p3) * k) / F(256))
        a = F(F(F(p3) * F(F(1) - k)) / F(256))
        prev = F(0)
        for n, v in enumerate(x):
            prev = F(F(a * prev) + F(b * v))
            y[n] = prev
    elif kind in (2, 3, 4):
        low, high = {2: (0, p1), 3: (p1, 0), 4: (p2, p3)}[kind]
        c = fir_taps(kind, low, high, rate)
        h = [F(0)] * 8
        for n, v in enumerate(x):
            if c is None:
                y[n] = v
            else:
                y[n] = F(F(F(F(c[0] * F(v + h[7])) + F(c[1] * F(h[0] + h[6]))) + F(c[2] * F(h[1] + h[5])))
                         + F(c[3] * F(h[2] + h[4]))) + F(c[4] * h[3])
            h = [v] + h[:7]
    elif kind == 5:
        R = F(rate)
        if not (R * F(0.63661975) > F(p2)) or not (p1 > 0) or not (F(p1) < R / F(2)):
            y[:] = x
        else:
            r = F(F(1) - F(F(p2) * PI) / R)
            cos_psi = F(F(fast_cosine(F(F(F(2) * PI) * F(p1)) / R) * F(F(2) * r)) / F(F(1) + F(r * r)))
            u = F(-cos_psi * cos_psi)
            term = F(u / F(2))
            root = F(F(1) + term)
            for factor in (-0.25, -0.5, -0.625, -0.7, -0.75, -0.7857):
                term = F(F(term * u) * F(factor))
                root = F(root + term)
            g = F(F(F(root * F(F(1) - F(r * r))) * F(p3)) / F(256))
            a1 = F(F(F(2) * r) * cos_psi)
            a2 = F(r * r)
            y1 = y2 = F(0)
            for n, v in enumerate(x):
                out = F(F(F(g * F(v + F(1e-20))) + F(a1 * y1)) - F(a2 * y2))
                y2, y1 = y1, out
                y[n] = out
    elif kind == 6:
        g = F(F(p1) / F(256))
        y[:] = x * g
    elif kind == 7:
        g = F(F(p1 >> 1) * F(0.007874016))
        want = max(3, rate * (p2 >> 4) // 1000)
        p = want
        while p < 2 or any(p % d == 0 for d in range(2, int(p ** 0.5) + 1)):
            p += 1
        ring = np.zeros(16 * p, dtype=F)
        pos = 0
        for n, v in enumerate(x):
            d = ring[pos]
            s = F(F(F(g * d) + v) + F(1e-20))
            y[n] = F(d - F(g * s))
            ring[pos] = s
            pos = (pos + 1) % len(ring)
    return y


def main():
    if sys.argv[1] == 'taps':
        kind, low, high, rate = int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
        c = fir_taps(kind, low, high, rate)
        full = np.array(c + c[3::-1], dtype=np.float64)
        at0 = abs(np.polyval(full, 1.0))
        at_nyquist = abs(np.polyval(full, -1.0))
        print(' '.join('%.9g' % v for v in c), '%.9g %.9g' % (at0, at_nyquist))
        return
    kind, p1, p2, p3, rate = (int(v) for v in sys.argv[1:6])
    x = np.fromfile(sys.argv[6], dtype='<f4')
    run(kind, p1, p2, p3, rate, x).astype('<f4').tofile(sys.argv[7])
    print('made')


main()
