#!/usr/bin/env python3
"""Reference model of the skin's tangent frames, with numpy.

Input file lines:
  position <x> <y> <z>
  normal <x> <y> <z>
  uv <u> <v> <owner chart> <owner corner>
  corner <position> <normal> <uv>
Output: one line per uv: tangent (3) then bitangent (3); "skip" for uvs of no chart.
"""
import sys
import numpy as np


def main(src, dst):
    positions, normals, uvs, corners = [], [], [], []
    for line in open(src):
        f = line.split()
        if not f:
            continue
        if f[0] == 'position':
            positions.append(np.array([float(v) for v in f[1:4]]))
        elif f[0] == 'normal':
            normals.append(np.array([float(v) for v in f[1:4]]))
        elif f[0] == 'uv':
            uvs.append((float(f[1]), float(f[2]), int(f[3]), int(f[4])))
        elif f[0] == 'corner':
            corners.append((int(f[1]), int(f[2]), int(f[3])))

    def nxt(k):
        return k + 1 if k % 3 < 2 else k - 2

    def prv(k):
        return k - 1 if k % 3 > 0 else k + 2

    def unit(v):
        n = np.linalg.norm(v)
        return v / n if n > 0 else v

    with open(dst, 'w') as o:
        for u, v, chart, c0 in uvs:
            if chart == -1:
                o.write('skip\n')
                continue
            c1, c2 = nxt(c0), prv(c0)
            q = [uvs[corners[c][2]] for c in (c0, c1, c2)]
            p = [positions[corners[c][0]] for c in (c0, c1, c2)]
            n = normals[corners[c0][1]]
            e1, e2 = p[1] - p[0], p[2] - p[0]
            du1, dv1 = q[1][0] - q[0][0], q[1][1] - q[0][1]
            du2, dv2 = q[2][0] - q[0][0], q[2][1] - q[0][1]
            d = dv2 * du1 - dv1 * du2
            if d > 1e-7:
                t = (dv2 * e1 - dv1 * e2) / d
                t = t - (t @ n) * n
                tangent = unit(t)
                bitangent = np.cross(n, tangent)
            else:
                tangent = unit(np.cross(e2, n))
                bitangent = unit(np.cross(n, tangent))
            o.write(' '.join('%.9g' % x for x in list(tangent) + list(bitangent)) + '\n')


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
