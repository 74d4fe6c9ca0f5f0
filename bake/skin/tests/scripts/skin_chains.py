#!/usr/bin/env python3
"""Expected values of the skin skeleton tests: the sphere chains of fixture links, the surface
radius of a linked pair, the Catmull-Rom points of a limb, the balls of a profiled part.
Run it to print the constants the tests hold."""
import math

ISO = 0.01


def reach(w, iso=ISO):
    return math.sqrt(1.0 - (iso / w) ** 0.25)


def link_spheres(a, ra, wa, b, rb, wb, s, iso=ISO):
    """The spheres between balls a and b of a link of blend s: (distance from a, radius)."""
    d = math.dist(a, b)
    ca = ra * reach(wa, iso) + 1e-6
    cb = rb * reach(wb, iso) + 1e-6
    k = (ca - cb) / d
    out = []
    if abs(k) > 1e-6:
        q = 1 - d * k / ca
        n = math.ceil(math.log(q) / math.log((1 - k * s) / (1 + k * s)))
        e = q ** (1.0 / n)
        for i in range(1, n):
            out.append(((1 - e ** i) * ca / k, ca * e ** i / reach(wa, iso)))
    else:
        n = math.ceil(d * (k * s + 1) / (2 * s * ca))
        E = d / (2 * ca * n - d * k)
        for i in range(1, n):
            out.append((2 * i * E * ca / (E * k + 1), ca / reach(wa, iso)))
    return out


def field(p, balls, iso=ISO):
    total = 0.0
    for c, r, w in balls:
        t = sum((p[i] - c[i]) ** 2 for i in range(3)) / (r * r) - 1
        if t < 0:
            total += w * t ** 4
    return total - iso


def root_along(balls, origin, direction, hi):
    lo = 0.0
    for _ in range(80):
        mid = 0.5 * (lo + hi)
        p = [origin[i] + direction[i] * mid for i in range(3)]
        if field(p, balls) >= 0:
            lo = mid
        else:
            hi = mid
    return lo


def catmull_rom(p0, p1, p2, p3, t):
    return [0.5 * (2 * p1[i] + (p2[i] - p0[i]) * t + (2 * p0[i] - 5 * p1[i] + 4 * p2[i] - p3[i]) * t * t +
                   (3 * p1[i] - p0[i] - 3 * p2[i] + p3[i]) * t ** 3) for i in range(3)]


if __name__ == "__main__":
    print("sphere radius 1, weight 1: surface radius", repr(1 * reach(1.0) + 0))
    # Equal balls of radius 0.5 at x = 0 and x = 2, blend 0.3.
    chain = link_spheres((0, 0, 0), 0.5, 1, (2, 0, 0), 0.5, 1, 0.3)
    print("equal pair chain:", len(chain), [round(x, 7) for x, _ in chain], "radius", chain[0][1])
    ca = 0.5 * reach(1.0) + 1e-6
    n = len(chain) + 1
    E = 2 / (2 * ca * n)
    print("spacing 2 E cA =", 2 * E * ca)
    balls = [((0, 0, 0), 0.5, 1), ((2, 0, 0), 0.5, 1)] + [((x, 0, 0), r, 1) for x, r in chain]
    for x in (0.5, 0.75, 0.8, 1.0, 1.1, 1.25, 1.5):
        print("pair surface radius at x=%.2f" % x, root_along(balls, (x, 0, 0), (0, 1, 0), 2.0))
    # Unequal balls: radius 0.6 at 0, 0.3 at (1.5, 0, 0), blend 0.3.
    chain = link_spheres((0, 0, 0), 0.6, 1, (1.5, 0, 0), 0.3, 1, 0.3)
    print("tapered chain:", [(round(x, 6), round(r, 6)) for x, r in chain])
    # A limb from S = (0, 0, 0) with length 1.4 along -Y (E = (0, -1.4, 0)), no neighbours.
    S, E_ = (0, 0, 0), (0, -1.4, 0)
    print("limb points:", [[round(v, 6) for v in catmull_rom(S, S, E_, E_, k * 0.06666667)] for k in (1, 7, 14)])
