#!/usr/bin/python3
"""Reference model of two part-chain rules, written from their description with numpy:
the targets of the ancestors of a dragged end (and the rigid move of their other children),
and the radial push of the parts attached to a segment whose muscle scale changes.
Prints the expected values the chain tests use."""
import numpy as np

np.set_printoptions(precision=9)


def propagate(rest, target, chain, end_part_index=None, on_centre_rule=True):
    """chain: indices from the moved end up to the root. Returns new targets of the
    ancestors between them (end and root keep theirs) and each ancestor's move."""
    root = chain[-1]
    moved = chain[0]
    out = {}
    for p in chain[1:-1]:
        on_centre = on_centre_rule and abs(target[p][0]) < 0.001
        use_x = (not on_centre) or p == end_part_index
        d = rest[moved] - rest[root]
        l0 = np.linalg.norm(d) + 1e-12
        n = d / l0
        m = n.dot(rest[p] - rest[root])
        j = m * n
        s = np.linalg.norm(j) + 1e-12
        if m < 0:
            s = -s
        v = target[moved] - target[root]
        if not use_x:
            v[0] = 0
        l1 = np.linalg.norm(v)
        ratio = (l1 + 1e-12) / l0
        along = v / l1 * (s * ratio) if l1 > 0 else np.zeros(3)
        t = rest[p] - (rest[root] + j) + along + target[root]
        if not use_x:
            t[0] = 0
        out[p] = (t, t - target[p])
    return out


def stretch_attached(a_pos, b_pos, ra, rb, a, b, s):
    axis = b_pos - a_pos
    length = np.linalg.norm(axis) + 1e-12
    u = axis / length
    rel = s - a_pos
    w = u.dot(rel)
    if w < 0:
        return a_pos + rel * (a / ra)
    if w > length:
        return b_pos + (s - b_pos) * (b / rb)
    t = w / length
    k = (t * (b - a) + a) / (t * (rb - ra) + ra)
    foot = a_pos + u * w
    return foot + (s - foot) * k


def main():
    R, M, E = 0, 1, 2
    rest = {R: np.array([0.5, 0, 1.0]), M: np.array([1.0, 0.3, 1.2]), E: np.array([1.5, 0, 0.5])}
    target = {k: v.copy() for k, v in rest.items()}
    target[E] = np.array([2.0, 0.4, 0.8])
    for p, (t, delta) in propagate(rest, target, [E, M, R]).items():
        print("off centre: middle target", t, "move", delta)

    rest[M] = np.array([0.0, 0.3, 1.2])
    target = {k: v.copy() for k, v in rest.items()}
    target[E] = np.array([2.0, 0.4, 0.8])
    for p, (t, delta) in propagate(rest, target, [E, M, R]).items():
        print("on centre: middle target", t)

    rest[M] = np.array([1.0, 0.3, 1.2])
    target = {k: v.copy() for k, v in rest.items()}
    target[E] = target[R].copy()
    for p, (t, delta) in propagate(rest, target, [E, M, R]).items():
        print("end on root: middle target", t)

    a_pos, b_pos = np.array([0, 0, 1.0]), np.array([0, 2.0, 1.0])
    for s in ([0, -0.5, 1.2], [0.3, 0.5, 1.0], [0.2, 3.0, 0.8]):
        print("attached", s, "->", stretch_attached(a_pos, b_pos, 1.0, 0.5, 2.0, 1.0, np.array(s)))


main()
