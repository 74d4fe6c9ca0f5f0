#!/usr/bin/python3
"""Reference values for the object graphics tests, worked out apart from our code in double
precision: the wind sway of a point about a pivot, and the world placement of attachments
under an owner through the attach-point modes 2 (centre of the bounds), 3 (top of the bounds)
and 7 (a stored offset). Plain Python (row vectors: a point p is carried by a matrix M as
p M). Prints the tables the tests hold."""
import math
import random

def matmul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]

def vecmat(v, m):
    return [sum(v[k] * m[k][j] for k in range(3)) for j in range(3)]

def transpose(m):
    return [[m[j][i] for j in range(3)] for i in range(3)]

def euler_rows(ax, ay, az):
    # Turning about the fixed x, then y, then z axes, as a row-vector matrix Rx Ry Rz.
    cx, sx, cy, sy, cz, sz = math.cos(ax), math.sin(ax), math.cos(ay), math.sin(ay), math.cos(az), math.sin(az)
    rx = [[1, 0, 0], [0, cx, sx], [0, -sx, cx]]
    ry = [[cy, 0, -sy], [0, 1, 0], [sy, 0, cy]]
    rz = [[cz, sz, 0], [-sz, cz, 0], [0, 0, 1]]
    return matmul(matmul(rx, ry), rz)

def quat_rows(q):
    # The rotation of a unit quaternion (x, y, z, w) for row vectors: v' = v M, equal to
    # q v q* (the column-vector matrix transposed).
    x, y, z, w = q
    col = [[1 - 2 * (y * y + z * z), 2 * (x * y - w * z), 2 * (x * z + w * y)],
           [2 * (x * y + w * z), 1 - 2 * (x * x + z * z), 2 * (y * z - w * x)],
           [2 * (x * z - w * y), 2 * (y * z + w * x), 1 - 2 * (x * x + y * y)]]
    return transpose(col)

def sway(p, c, degrees, flex, w, t):
    r = euler_rows(*[d * math.pi / 180.0 for d in degrees])
    l = vecmat([p[i] - c[i] for i in range(3)], transpose(r))
    a = w * flex * 0.05
    phase = c[0] * c[1]
    s = math.sin(t + phase)
    horizontal = l[0] ** 2 + l[1] ** 2
    nx, ny = (l[0] / math.sqrt(horizontal), l[1] / math.sqrt(horizontal)) if horizontal > 0 else (0.0, 0.0)
    k = (l[2] * a) ** 2
    moved = [l[0] + k * math.sin(s), l[1] + k * math.sin(3 * s),
             l[2] + 0.5 * a * a * horizontal * math.sin(5 * math.sin(phase + 1.5 * t) + 3 * nx * ny)]
    back = vecmat(moved, r)
    return [c[i] + back[i] for i in range(3)]

def f(v):
    return "{" + ", ".join("%.7gf" % x for x in v) + "}"

rng = random.Random(156)
print("// point, pivot, pivot degrees, flex, wind, time -> swayed point")
cases = [([1, 2, 5], [0, 0, 0], [0, 0, 0], 1.0, 2.0, 0.5),
         ([0.5, -1, 3], [0.5, -1, 0], [0, 0, 0], 2.0, 3.0, 1.25)]  # straight above the pivot
for _ in range(3):
    cases.append(([rng.uniform(-4, 4) for _ in range(3)], [rng.uniform(-2, 2) for _ in range(3)],
                  [rng.uniform(-90, 90) for _ in range(3)], rng.uniform(0.1, 3), rng.uniform(0, 5),
                  rng.uniform(0, 10)))
for p, c, d, fl, w, t in cases:
    print("{%s, %s, %s, %.7gf, %.7gf, %.7gf, %s}," % (f(p), f(c), f(d), fl, w, t, f(sway(p, c, d, fl, w, t))))

print("// owner position, orientation, scale, bounds min, max, mode, offset, local position, local scale"
      " -> world position, world rows (scaled)")
for mode in (2, 3, 7, 2):
    q = [rng.uniform(-1, 1) for _ in range(4)]
    n = math.sqrt(sum(x * x for x in q))
    q = [x / n for x in q]
    pos = [rng.uniform(-10, 10) for _ in range(3)]
    scale = rng.uniform(0.5, 2)
    lo = [rng.uniform(-2, 0) for _ in range(3)]
    hi = [rng.uniform(0.1, 3) for _ in range(3)]
    offset = [rng.uniform(-1, 1) for _ in range(3)]
    local = [rng.uniform(-1, 1) for _ in range(3)]
    local_scale = rng.uniform(0.5, 1.5)
    if mode == 2:
        frame = [(lo[i] + hi[i]) / 2 for i in range(3)]
    elif mode == 3:
        frame = [0.0, 0.0, hi[2]]
    else:
        frame = offset
    r = quat_rows(q)
    # local (scale, identity rotation, position), then the frame offset, then the owner.
    p_frame = [local[i] + frame[i] for i in range(3)]
    world = [scale * x for x in vecmat(p_frame, r)]
    world = [world[i] + pos[i] for i in range(3)]
    rows = [[local_scale * scale * r[i][j] for j in range(3)] for i in range(3)]
    print("{%s, %s, %.7gf, %s, %s, %d, %s, %s, %.7gf, %s, %s}," % (
        f(pos), f(q), scale, f(lo), f(hi), mode, f(offset), f(local), local_scale, f(world),
        f(rows[0] + rows[1] + rows[2])))

# The program's generator from seed 7: state' = state * 214013 + 2531011, result bits 16-30.
state = 7
draws = []
for _ in range(4):
    state = (state * 214013 + 2531011) & 0xFFFFFFFF
    draws.append(((state >> 16) & 0x7FFF) / 32767.0)
print("// entry 731 after seeding 7: fourth, third, second, first draw")
print(f(list(reversed(draws))))
