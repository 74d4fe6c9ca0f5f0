#!/usr/bin/python3
# The curves of the behaviour time functions, from their formulas, at 101 points of x over
# [0, 1.2 D]: one "name x value" line each.
#   ramp: D = 2, s = 0.25, e = 0.25; smooth: D = 1, s = e = 0, a = b = 0.5;
#   damped: D = 1, f = 2, k from the envelope (ln 0.001 at T1), half-range cosine.
import numpy as np

def ramp(x, t0, t1):
    return np.where(x < t0, 0.0, np.where(x > t1, 1.0, (x - t0) / (t1 - t0)))

def ease(u, a, b):
    c = 1.0 / (2.0 - a - b)
    return np.where(u < a, c / a * u * u, np.where(u < 1.0 - b, (2.0 * u - a) * c, 1.0 - c / b * (1.0 - u) ** 2))

x = np.linspace(0.0, 2.4, 101)
for xi, v in zip(x, ramp(x, 0.5, 1.5)):
    print('ramp %.9g %.9g' % (xi, v))
x = np.linspace(0.0, 1.2, 101)
u = ramp(x, 0.0, 1.0)
for xi, v in zip(x, np.where((u <= 0) | (u >= 1), u, ease(u, 0.5, 0.5))):
    print('smooth %.9g %.9g' % (xi, v))
k = -np.log(0.001) / 1.0
for xi in x:
    value = 0.0 if xi <= 0 else 1.0 - (np.cos(2 * np.pi * 2.0 * xi) + 1.0) / 2.0 * np.exp(-k * xi)
    print('damped %.9g %.9g' % (xi, value))
