#!/usr/bin/python3
"""Reference values for the particle integration tests, worked out with numpy apart from our
code: ten steps of the inline integrator (trapezoid position, damped velocity) and of the
sub-stepped one (explicit position, then damped velocity, steps of at most 1/15 s), in float32.
Prints the positions and velocities the tests hold."""
import numpy as np

f = np.float32
force = np.array([0.0, 0.0, -9.8], dtype=f)

def inline(p, v, h, drag, n):
    h, drag = f(h), f(drag)
    for _ in range(n):
        nv = ((v + force * h) * (f(1) - drag * h)).astype(f)
        p = (p + (v + nv) * h * f(0.5)).astype(f)
        v = nv
    return p, v

def substepped(p, v, h, drag, n):
    h, drag = f(h), f(drag)
    for _ in range(n):
        left = h
        while left > 0:
            step = min(left, f(1.0) / f(15.0))
            left = f(left - step)
            p = (p + v * step).astype(f)
            v = ((v + force * step) * (f(1) - drag * step)).astype(f)
    return p, v

p0 = np.array([1.0, 2.0, 3.0], dtype=f)
v0 = np.array([4.0, 0.0, 5.0], dtype=f)
print("inline", [x.tolist() for x in inline(p0, v0, 0.05, 0.5, 10)])
print("substepped", [x.tolist() for x in substepped(p0, v0, 0.1, 2.0, 10)])
