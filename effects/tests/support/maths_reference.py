#!/usr/bin/python3
"""Reference values for the effects maths tests, worked out with numpy apart from our code:
curve sampling, the Hermite segment of a path and the attractor pull. Prints the values the
tests hold."""
import numpy as np

def sample(curve, t):
    return float(np.interp(t, np.linspace(0.0, 1.0, len(curve)), curve))

print("curve", [sample([0.0, 2.0, 1.0, 5.0], t) for t in (0.0, 0.1, 0.5, 0.9, 1.0)])

def hermite(p0, v0, p1, v1, span, u):
    h00 = 2*u**3 - 3*u**2 + 1
    h10 = u**3 - 2*u**2 + u
    h01 = -2*u**3 + 3*u**2
    h11 = u**3 - u**2
    pos = h00*p0 + h10*span*v0 + h01*p1 + h11*span*v1
    # derivative with respect to time
    d00 = (6*u**2 - 6*u) / span
    d10 = 3*u**2 - 4*u + 1
    d01 = (-6*u**2 + 6*u) / span
    d11 = 3*u**2 - 2*u
    vel = d00*p0 + d10*v0 + d01*p1 + d11*v1
    return pos, vel

p0 = np.array([0.0, 0.0, 0.0]); v0 = np.array([1.0, 0.0, 0.0])
p1 = np.array([2.0, 4.0, 0.0]); v1 = np.array([0.0, 1.0, 0.0])
pos, vel = hermite(p0, v0, p1, v1, 2.0, 0.25)
print("hermite", pos.tolist(), vel.tolist())

vec = np.array([3.0, 0.0, 4.0]); d = np.linalg.norm(vec)
pull = sample([0.0, 10.0], min(d / 10.0, 1.0)) * 2.0
print("attractor", (np.array([1.0, 1.0, 1.0]) + vec / d * pull).tolist())
