#!/usr/bin/env python3
"""Features and costs of the placement scorers for the cases of PlacementScorerTest.cpp.

Run it and copy its lines into the test's tables. Points: Q the node's third point, A its
anchor (the parent node's third point), B its child point (the child node's third point),
N the grandparent's third point (None without one), P the candidate, O and D the ray.
The unit of a zero-length vector is the zero vector.
"""
import math

def sub(a, b): return [a[i] - b[i] for i in range(3)]
def dot(a, b): return sum(a[i] * b[i] for i in range(3))
def length(a): return math.sqrt(dot(a, a))
def unit(a):
    n = length(a)
    return [0.0, 0.0, 0.0] if n == 0 else [x / n for x in a]

def features(P, O, D, Q, A, B, N, rmin, rmax):
    X = [1.0, 0.0, 0.0]
    toA, toB = length(sub(P, A)), length(sub(P, B))
    f = [0.0] * 14
    f[1] = length(sub(P, Q))
    f[2] = toA
    f[3] = toB
    f[4] = abs(toA - length(sub(Q, A)))
    f[5] = abs(toB - length(sub(Q, B)))
    f[6] = dot(D, sub(A, P))
    f[7] = abs(dot(D, sub(P, Q)))
    f[8] = dot(unit(sub(N, A)), unit(sub(P, A))) if N else 0.0
    f[9] = abs(dot(X, sub(Q, P)))
    f[10] = dot(unit(sub(O, Q)), X)
    outside = not (rmin <= toA <= rmax) or not (rmin <= toB <= rmax)
    f[11] = abs(toA + 10 * toB) if outside else 0.0
    f[12] = dot(unit(sub(Q, A)), unit(sub(O, A)))
    f[13] = abs(dot(unit(sub(N, A)), unit(sub(Q, A))) - f[8]) if N else 0.0
    return f

def plain(f, w): return sum(w[n] * f[n] for n in range(1, 14) if n not in (2, 3))
def full(f, w): return sum(w[n] * f[n] for n in range(1, 14))
def blended(f, own, blend):
    s1, s2 = full(f, own), full(f, blend)
    return s1 + (s2 - s1) * f[12]
def centre(cost, P, D):
    c = abs(D[1]) / math.sqrt(D[0] ** 2 + D[1] ** 2)
    return 10 * abs(P[0]) + c * (cost - 10 * abs(P[0]))

W2 = [0, 1.0, 0.5, 0.25, 2.0, 3.0, 0.1, 0.2, 0.3, 0.4, 0.6, 0.05, 0.7, 0.8]
OWN1 = [0, 0.5, 1.5, 2.5, 0.2, 0.4, 0.6, 0.8, 1.0, 1.2, 1.4, 0.01, 0.3, 0.9]
BLEND = [0, 2.0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.02, 1.1, 1.3]

D0 = [x / length([0.3, 0.8, -0.5]) for x in [0.3, 0.8, -0.5]]
CASES = {
    "general": dict(P=[0.4, 1.2, 0.7], O=[3.0, -6.0, 4.0], D=D0, Q=[0.5, 1.0, 1.0], A=[0.2, 0.0, 1.5],
                    B=[0.8, 1.5, 0.3], N=[0.0, -0.5, 2.0], rmin=0.5, rmax=2.0),
    "no grandparent": dict(P=[0.4, 1.2, 0.7], O=[3.0, -6.0, 4.0], D=D0, Q=[0.5, 1.0, 1.0], A=[0.2, 0.0, 1.5],
                           B=[0.8, 1.5, 0.3], N=None, rmin=0.5, rmax=2.0),
    "outside the reach": dict(P=[0.4, 1.2, 0.7], O=[3.0, -6.0, 4.0], D=D0, Q=[0.5, 1.0, 1.0],
                              A=[0.2, 0.0, 1.5], B=[0.8, 1.5, 0.3], N=[0.0, -0.5, 2.0], rmin=0.5, rmax=1.0),
    "candidate at Q": dict(P=[0.5, 1.0, 1.0], O=[3.0, -6.0, 4.0], D=D0, Q=[0.5, 1.0, 1.0], A=[0.2, 0.0, 1.5],
                           B=[0.8, 1.5, 0.3], N=[0.0, -0.5, 2.0], rmin=0.5, rmax=2.0),
    "candidate at A, Q on A": dict(P=[0.2, 0.0, 1.5], O=[3.0, -6.0, 4.0], D=D0, Q=[0.2, 0.0, 1.5],
                                   A=[0.2, 0.0, 1.5], B=[0.8, 1.5, 0.3], N=[0.0, -0.5, 2.0], rmin=0.0, rmax=5.0),
}

for name, c in CASES.items():
    f = features(**c)
    print(name)
    print("  features", ", ".join("%.7g" % x for x in f[1:]))
    print("  kind 2 %.7g  kind 1 %.7g  kind 2 centre-line %.7g" %
          (plain(f, W2), blended(f, OWN1, BLEND), centre(plain(f, W2), c["P"], c["D"])))
