#!/usr/bin/env python3
"""Reference model of the skin bone weights, with numpy.

Input file lines (any order):
  joint <x> <y> <z> <incident bone>...
  bone <first joint> <second joint> <owner>
  torso <px> <py> <pz> <scale> <r6> <r7> <r8>     leading torso records (position, scale, rotation row 3)
  position <x> <y> <z> <nx> <ny> <nz> <position corner>
  corner <position> <twin>
  contrib <position> <tag> <weight>
  passes <n>
  falloff <x>
Output: one line per position: four bone numbers then four weights.
"""
import sys
import numpy as np


def main(src, dst):
    joints, bones, torso, positions, corners, contribs = [], [], [], [], [], {}
    passes, falloff = 0, 0.0
    for line in open(src):
        f = line.split()
        if not f:
            continue
        if f[0] == 'joint':
            joints.append((np.array([float(v) for v in f[1:4]]), [int(v) for v in f[4:]]))
        elif f[0] == 'bone':
            bones.append((int(f[1]), int(f[2]), int(f[3])))
        elif f[0] == 'torso':
            v = [float(x) for x in f[1:]]
            torso.append((np.array(v[0:3]), v[3], np.array(v[4:7])))
        elif f[0] == 'position':
            v = [float(x) for x in f[1:7]]
            positions.append((np.array(v[0:3]), np.array(v[3:6]), int(f[7])))
        elif f[0] == 'corner':
            corners.append((int(f[1]), int(f[2])))
        elif f[0] == 'contrib':
            contribs.setdefault(int(f[1]), []).append((int(f[2]), float(f[3])))
        elif f[0] == 'passes':
            passes = int(f[1])
        elif f[0] == 'falloff':
            falloff = float(f[1])

    nb = len(bones)

    def share(w, joint, c):
        inc = joints[joint][1]
        for b in inc:
            o = bones[b][2]
            if o < 64:
                w[o] += c / len(inc)

    results = []
    for i, (v, _, _) in enumerate(positions):
        w = np.zeros(nb)
        for tag, c in contribs.get(i, []):
            if tag & 0x80000000:
                share(w, tag & 0x7FFFFFFF, c)
                continue
            a, b, owner = bones[tag]
            A, B = joints[a][0], joints[b][0]
            ab = B - A
            g = min(max(float((v - A) @ ab) / float(ab @ ab), 0.0), 1.0)
            near, f = (a, g) if g <= 0.5 else (b, 1.0 - g)
            if c * 2 * f > 0:
                w[owner] += c * 2 * f
            if (1 - 2 * f) * c > 0:
                share(w, near, (1 - 2 * f) * c)
        if falloff > 0:
            best = int(np.argmax(w))
            s = len(torso)
            if best < s and s > 1:
                w[:] = 0
                for m in range(max(best - 2, 0), min(best + 2, s - 1) + 1):
                    p, scale, row = torso[m]
                    centre = p + row * (scale * -0.15993178)
                    radius = max(scale * 0.22453699, 0.04)
                    d = np.linalg.norm(v - centre) - radius
                    w[m] = 1.0 if d < 0 else falloff / (falloff + d)
        top = [(0, 0.0)] * 4
        for n in range(nb):
            for e in range(4):
                if top[e][1] < w[n]:
                    top.insert(e, (n, w[n]))
                    top.pop()
                    break
        total = sum(t[1] for t in top)
        if total > 0:
            results.append([(b, wt / total) for b, wt in top])
        else:
            results.append([(top[0][0], 1.0)] + top[1:])

    def nxt(k):
        return k + 1 if k % 3 < 2 else k - 2

    def prv(k):
        return k - 1 if k % 3 > 0 else k + 2

    for _ in range(passes):
        out = []
        for i, (_, ni, start) in enumerate(positions):
            acc = {}
            order = []

            def add(entry, factor):
                for b, wt in entry:
                    if not wt > 0:
                        break
                    if b not in acc:
                        acc[b] = 0.0
                        order.append(b)
                    acc[b] += wt * factor

            k = start
            while True:
                n = corners[nxt(k)][0]
                dot = float(positions[n][1] @ ni)
                if dot > 0.866:
                    add(results[n], dot * dot)
                p = prv(k)
                e = corners[p][1]
                if e == p or e == start:
                    break
                k = e
            total = sum(acc.values())
            if total > 0:
                for b in acc:
                    acc[b] *= 0.7 / total
            add(results[i], 0.3)
            ranked = sorted(order, key=lambda b: -acc[b])[:4]
            entry = [(b, acc[b]) for b in ranked] + [(results[i][j][0], 0.0) for j in range(len(ranked), 4)]
            total = sum(wt for _, wt in entry)
            out.append([(b, wt / total) for b, wt in entry])
        results = out

    with open(dst, 'w') as o:
        for entry in results:
            o.write(' '.join(str(b) for b, _ in entry) + ' ' + ' '.join('%.9g' % wt for _, wt in entry) + '\n')


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
