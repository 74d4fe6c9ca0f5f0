#!/usr/bin/env python3
"""Reference model of the skin blob field, in double precision with numpy.

Input file lines:
  iso <value>
  blob <cx> <cy> <cz> <strength> <radius>
  point <px> <py> <pz> <qx> <qy> <qz> <max step>
Output, one line per point: the field value minus iso, the gradient (3), the second-derivative
entries xx xy xz yy yz zz, the projection system (9, row-major), its right-hand side (3) and
the point after one projection step (3).

Per blob with d = p - c, R2 = r^2, t = |d|^2 / R2 - 1 and k = s / R2, when |d|^2 < R2:
value s t^4; gradient 8 k t^3 d; matrix 8 k t^3 I + 24 k / R2 t^2 d d^T.
"""
import sys
import numpy as np


def field(blobs, iso, p):
    f = -iso
    g = np.zeros(3)
    h = np.zeros((3, 3))
    for c, s, r in blobs:
        s = max(s, 0.0)
        r2 = max(r, 0.0) ** 2
        d = p - c
        d2 = float(d @ d)
        if r2 == 0.0 or not d2 < r2:
            continue
        t = d2 / r2 - 1.0
        k = s / r2
        f += s * t ** 4
        g += 8.0 * k * t ** 3 * d
        h += 8.0 * k * t ** 3 * np.eye(3) + 24.0 * k / r2 * t ** 2 * np.outer(d, d)
    return f, g, h


def system(blobs, iso, p, q):
    f, g, h = field(blobs, iso, p)
    d = q - p
    c = np.cross(d, g)
    jac = np.zeros((3, 3))
    for i in range(3):
        j, k = (i + 1) % 3, (i + 2) % 3
        # c_i = d_j g_k - d_k g_j; d moves with -p, g with h.
        jac[i] = d[j] * h[k] - d[k] * h[j]
        jac[i][j] -= g[k]
        jac[i][k] += g[j]
    first = 2
    if abs(c[1]) > abs(c[first]):
        first = 1
    if abs(c[0]) > abs(c[first]):
        first = 0
    low, high = [(1, 2), (0, 2), (0, 1)][first]
    second = low if abs(jac[low] @ jac[first]) < abs(jac[high] @ jac[first]) else high
    m = np.array([g, jac[first], jac[second]])
    rhs = np.array([f, c[first], c[second]])
    return f, g, h, m, rhs


def main():
    iso = 0.0
    blobs = []
    points = []
    with open(sys.argv[1]) as source:
        for line in source:
            w = line.split()
            if not w:
                continue
            if w[0] == 'iso':
                iso = float(w[1])
            elif w[0] == 'blob':
                blobs.append((np.array([float(x) for x in w[1:4]]), float(w[4]), float(w[5])))
            elif w[0] == 'point':
                v = [float(x) for x in w[1:]]
                points.append((np.array(v[0:3]), np.array(v[3:6]), v[6]))
    out = []
    for p, q, max_step in points:
        f, g, h, m, rhs = system(blobs, iso, p, q)
        step = np.linalg.solve(m, rhs)
        length = float(np.linalg.norm(step))
        if length > max_step:
            step *= max_step / length
        moved = p - step
        values = [f, *g, h[0][0], h[0][1], h[0][2], h[1][1], h[1][2], h[2][2], *m.flatten(), *rhs, *moved]
        out.append(' '.join('%.9e' % v for v in values))
    with open(sys.argv[2], 'w') as sink:
        sink.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
