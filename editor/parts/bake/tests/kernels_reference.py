#!/usr/bin/python3
"""Reference results of the skinned texture-coordinate projections, worked out apart from the
program with numpy in 32-bit floats (the cylindrical and radial angle in numpy's longdouble).

For every projection variant (0-7, 8 = the box with packed normals), weight kind (0 single,
1 two floats, 2 three floats, 3 four bytes / 255, 4 four floats) and blend-index encoding (7
four bytes, 8 two shorts, 9 four shorts) it draws a small random vertex set and prints it with
the expected (u, v) pairs. Floats are printed in hexadecimal (exact). Writes to the standard
output:
  case P W I | params su sv a b k | palette n + n lines of 12 | positions n + lines of 3 |
  normals n type + lines (3 floats, or one word) | weights n width + lines | indices n width +
  lines | tuples n + lines of 4 | expected n + lines of 2
"""
import numpy as np

f32 = np.float32
rng = np.random.default_rng(20261219)
BONES = 4
ANGLE = f32(1.2732406)
PACKED = f32(0.007874016)
UBYTE = f32(0.003921569)


def h(x):
    return float(f32(x)).hex()


def bones_of(stored, enc):
    if enc == 8:
        return [stored[0] // 3, stored[1] // 3, 0, 0]
    return [s // 3 for s in stored]


def weights_of(raw, kind):
    if kind == 0:
        return [f32(1), f32(0), f32(0), f32(0)]
    if kind == 3:
        return [f32(b) * UBYTE for b in raw]
    w = [f32(x) for x in raw] + [f32(0)] * 4
    return w[:4]


def skin(palette, bones, weights, count, p, n):
    blend = weights[0] * palette[bones[0]]
    for k in range(1, count):
        blend = blend + weights[k] * palette[bones[k]]
    pos = [f32(blend[r, 0] * p[0] + blend[r, 1] * p[1] + blend[r, 2] * p[2] + blend[r, 3]) for r in range(3)]
    nor = [f32(blend[r, 0] * n[0] + blend[r, 1] * n[1] + blend[r, 2] * n[2]) for r in range(3)]
    return pos, nor


def sign(x):
    return f32(1) if x > 0 else (f32(-1) if x < 0 else f32(0))


def box(p, n, su, sv, k):
    ax, ay, az = abs(n[0]), abs(n[1]), abs(n[2])
    X = f32(1 if ax >= ay and ax >= az else 0)
    Y = f32(1 if ay >= ax and ay >= az else 0)
    Z = f32(1 if az >= ay and az >= ax else 0)
    sx, sy, sz = sign(n[0]), sign(n[1]), sign(n[2])
    u = (p[1] * sx * X + p[0] * Z - p[0] * sy * Y) * su
    v = -(p[2] * sx * sx * X + p[1] * sz * Z + p[2] * sy * sy * Y) * sv
    return f32(u * k), f32(v * k)


def angle(first, a, second, b, su, k):
    L = np.longdouble
    d1 = L(first) - L(a)
    d2 = L(second) - L(b)
    r = np.sqrt(d1 * d1 + d2 * d2)
    theta = np.arccos(d1 / r) if r > 0 else L(0)
    return f32(f32(theta * L(su) * L(ANGLE)) * k), r


def project(P, p, n, su, sv, a, b, k):
    one = f32(1)
    x, y, z = p
    if P == 0:
        return f32((su * x + a) * k), f32((one - (b + sv * y)) * k)
    if P == 1:
        return f32((su * x + a) * k), f32((one - (b + sv * z)) * k)
    if P == 2:
        return f32((su * y + a) * k), f32((one - (b + sv * z)) * k)
    if P in (3, 8):
        return box(p, n, su, sv, k)
    if P == 4:
        u, _ = angle(x, a, y, b, su, k)
        return u, f32((one - sv * z) * k)
    if P == 5:
        u, r = angle(x, a, y, b, su, k)
        return u, f32((one - sv * f32(r)) * k)
    if P == 6:
        u, _ = angle(y, a, z, b, su, k)
        return u, f32((one - sv * x) * k)
    u, _ = angle(z, a, x, b, su, k)
    return u, f32((one - sv * y) * k)


def case(P, W, I, out):
    su, sv, a, b = (f32(x) for x in rng.uniform(-1.5, 1.5, 4))
    k = f32(rng.uniform(0.5, 2))
    palette = rng.uniform(-1, 1, (BONES, 3, 4)).astype(f32)
    npos, nnor, nw, ni, nt = 5, 4, 4, 4, 7
    positions = rng.uniform(-2, 2, (npos, 3)).astype(f32)
    if P == 8:
        normals = [int(x) for x in rng.integers(0, 2**32, nnor, dtype=np.uint64)]
    else:
        normals = rng.uniform(-1, 1, (nnor, 3)).astype(f32)
    count = [1, 2, 3, 4, 4][W]
    if W == 0:
        weights = [[f32(0.5)] for _ in range(nw)]
    elif W == 3:
        weights = [[int(x) for x in rng.integers(0, 256, 4)] for _ in range(nw)]
    else:
        weights = [[f32(x) for x in rng.uniform(0, 1, count)] for _ in range(nw)]
    width = 2 if I == 8 else 4
    indices = [[int(x) for x in rng.integers(0, 3 * BONES, width)] for _ in range(ni)]
    tuples = [[int(rng.integers(0, npos)), int(rng.integers(0, nnor)), int(rng.integers(0, nw)), int(rng.integers(0, ni))]
              for _ in range(nt)]
    expected = []
    for t in tuples:
        p = positions[t[0]]
        if P == 3:
            n = normals[t[1]]
        elif P == 8:
            word = normals[t[1]]
            n = [f32(float((word >> (8 * i)) & 0xFF) * float(PACKED) - 1.0) for i in range(3)]
        else:
            n = [f32(0), f32(0), f32(1)]
        pos, nor = skin(palette, bones_of(indices[t[3]], I), weights_of(weights[t[2]], W), count, p, n)
        expected.append(project(P, pos, nor, su, sv, a, b, k))
    out.append(f"case {P} {W} {I}")
    out.append("params " + " ".join(h(x) for x in (su, sv, a, b, k)))
    out.append(f"palette {BONES}")
    out += [" ".join(h(x) for x in m.reshape(12)) for m in palette]
    out.append(f"positions {npos}")
    out += [" ".join(h(x) for x in v) for v in positions]
    if P == 8:
        out.append(f"normals {nnor} 7")
        out += [str(w) for w in normals]
    else:
        out.append(f"normals {nnor} 3")
        out += [" ".join(h(x) for x in v) for v in normals]
    out.append(f"weights {nw} {len(weights[0])}")
    out += [" ".join(str(x) if W == 3 else h(x) for x in w) for w in weights]
    out.append(f"indices {ni} {width}")
    out += [" ".join(str(x) for x in s) for s in indices]
    out.append(f"tuples {nt}")
    out += [" ".join(str(x) for x in t) for t in tuples]
    out.append(f"expected {nt}")
    out += [f"{h(u)} {h(v)}" for u, v in expected]


lines = []
for P in range(9):
    for W in range(5):
        for I in (7, 8, 9):
            case(P, W, I, lines)
print("\n".join(lines))
