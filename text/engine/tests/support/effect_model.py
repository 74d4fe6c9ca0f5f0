#!/usr/bin/env python3
"""A model of the glyph effect programs, written from their description rather than from the
renderer: it runs a few programs over one fixture glyph image (5 x 4 grey pixels at left 1,
top 3, advance 8) and writes, for each, the result box and both canvases, for the renderer's
test to compare with. Usage: effect_model.py <output file>."""
import math
import struct
import sys

IMAGE = [[0, 64, 255, 64, 0], [32, 200, 255, 200, 32], [0, 128, 255, 128, 0], [10, 0, 90, 0, 250]]
LEFT, TOP, ADVANCE = 1, 3, 8.0
CURVES = {
    1: [0, 3, 6, 12, 24, 44, 72, 100, 128, 158, 184, 214, 230, 242, 248, 252, 255],
    2: [0, 20, 40, 62, 80, 102, 120, 144, 162, 180, 200, 218, 230, 242, 248, 252, 255],
    3: [0, 3, 6, 12, 24, 38, 56, 76, 94, 112, 136, 154, 176, 194, 216, 235, 255],
}


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def bits(x):
    return struct.unpack("<I", struct.pack("<f", x))[0]


def real(word):
    return struct.unpack("<f", struct.pack("<I", word))[0]


def signed(word):
    return word - (1 << 32) if word & 0x80000000 else word


def div255(x):
    return (x + 1 + ((x + 1) >> 8)) >> 8


ARGS = {1: 2, 2: 1, 3: 1, 4: 2, 5: 2, 6: 2, 7: 1, 8: 4, 9: 1, 10: 1, 11: 0, 12: 0, 13: 0, 14: 0, 15: 2, 16: 3,
        17: 0, 18: 1}


def kernel(shape, size, strength, scale):
    n = min(size, 13)
    first = -(n // 2) if n >= 0 else 0
    flat = size < 5 or shape == 1
    factor = strength * scale if (flat and shape != 0) else scale
    out = []
    for dy in range(first, first + n):
        for dx in range(first, first + n):
            corner = dx in (first, first + n - 1) and dy in (first, first + n - 1)
            if flat:
                w = 255.0
                if shape == 0 and size == 3 and corner:
                    w = math.trunc(strength * 255.0)
                elif shape == 0 and size == 4 and corner:
                    w = 0
            else:
                d = 1.0 - (dx * dx + dy * dy) / float((n // 2) ** 2)
                w = math.trunc(max(0.0, d) * strength * 255.0)
            if factor != 1.0:
                w = math.trunc(w * factor)
            out.append((dx, dy, int(min(255, max(0, w)))))
    return out


def run(program):
    st = dict(minWeight=2, colour=0xFF000000, ox=0, oy=0, ml=0, mr=0, maxSpread=12, smooth=1,
              kshape=0, ksize=3, kstrength=0.5, kscale=1.0, target=1)
    border = 12
    h, w = len(IMAGE), len(IMAGE[0])
    cw, ch = w + 2 * border, h + 2 * border
    cov = [[0] * cw for _ in range(ch)]
    col = [[0] * cw for _ in range(ch)]
    ox0 = cw // 2 - w // 2 - LEFT
    oy0 = ch // 2 + TOP - h // 2
    box = None  # [minX, minY, maxX, maxY]
    cov_empty = True
    spread = 0

    def widen(x0, y0, x1, y1):
        nonlocal box
        if box is None:
            box = [x0, y0, x1, y1]
        else:
            box = [min(box[0], x0), min(box[1], y0), max(box[2], x1), max(box[3], y1)]

    def place(entries, draw):
        nonlocal cov_empty
        x0 = LEFT + ox0 + st["ox"]
        y0 = oy0 + st["oy"] - TOP
        copy = draw and cov_empty
        for dx, dy, wt in entries:
            if not draw and wt < st["minWeight"]:
                continue
            px, py = x0 + dx, y0 + dy
            if px < 0 or py < 0 or px >= cw or py >= ch:
                continue
            for j in range(min(h, ch - py)):
                for i in range(min(w, cw - px)):
                    v = IMAGE[j][i]
                    if copy:
                        cov[py + j][px + i] = v
                        continue
                    c = wt if v == 255 else div255(v * wt)
                    d = cov[py + j][px + i]
                    cov[py + j][px + i] = 255 - div255((255 - d) * (255 - c))
        grow_l = 0 if draw else st["ksize"] // 2
        grow_r = 0 if draw else st["ksize"] - st["ksize"] // 2
        widen(x0 - grow_l, y0 - grow_l, x0 + w + grow_r, y0 + h + grow_r)
        cov_empty = False

    def S(table, x, y):
        x = min(max(x, 0), cw - 1)
        y = min(max(y, 0), ch - 1)
        return table[y][x]

    pc = 0
    while pc < len(program):
        op = program[pc]
        n = ARGS.get(op)
        if n is None:
            pc += 1
            continue
        a = program[pc + 1:pc + 1 + n]
        if op == 1:
            border, st["maxSpread"] = a[0], signed(a[1])
        elif op == 2:
            st["minWeight"] = signed(a[0])
        elif op == 3:
            st["colour"] = a[0] | 0xFF000000 if (a[0] >> 24) == 0 else a[0]
        elif op == 4:
            st["ox"], st["oy"] = signed(a[0]), signed(a[1])
        elif op == 5:
            st["ml"], st["mr"] = signed(a[0]), signed(a[1])
        elif op == 8:
            st["kshape"], st["ksize"], st["kstrength"], st["kscale"] = signed(a[0]), signed(a[1]), real(a[2]), real(a[3])
        elif op == 9:
            st["target"] = signed(a[0])
        elif op in (11, 12):
            place(kernel(st["kshape"], st["ksize"], st["kstrength"], st["kscale"]), False)
        elif op == 13:
            place([(0, 0, 255)], True)
        elif op == 14:
            grid = cov if st["target"] == 1 else col
            for row in grid:
                row[:] = [0] * cw
            if st["target"] == 1:
                cov_empty = True
        elif op == 15 and st["target"] == 1:
            curve = CURVES.get(signed(a[0]), CURVES[3])
            for j in range(ch):
                for i in range(cw):
                    v = cov[j][i]
                    if v:
                        k, r = v // 16, v % 16
                        cov[j][i] = round(curve[k] + r * (curve[k + 1] - curve[k]) / 16)
        elif op == 16 and st["target"] == 1 and not cov_empty:
            radius, strength, passes = real(a[0]), real(a[1]), signed(a[2])
            r = round(radius)
            for _ in range(passes):
                table = [[0] * cw for _ in range(ch)]
                for j in range(ch):
                    run_sum = 0
                    for i in range(cw):
                        run_sum += cov[j][i]
                        table[j][i] = run_sum + (table[j - 1][i] if j else 0)
                weight = strength / float((2 * r + 1) ** 2)
                for j in range(ch):
                    for i in range(cw):
                        b = (S(table, i + r, j + r) - S(table, i - r - 1, j + r) - S(table, i + r, j - r - 1) +
                             S(table, i - r - 1, j - r - 1))
                        cov[j][i] = min(255, round(weight * b))
            spread += math.trunc(passes * radius * strength * 0.5)
        elif op == 17:
            alpha, rgb = st["colour"] >> 24, st["colour"] & 0xFFFFFF
            for j in range(ch):
                for i in range(cw):
                    q = cov[j][i]
                    fa = q if alpha == 255 else div255(q * alpha)
                    if fa == 255:
                        col[j][i] = 0xFF000000 | rgb
                    elif fa:
                        src, dst = (fa << 24) | rgb, col[j][i]
                        if dst == 0:
                            col[j][i] = src
                        else:
                            out = (fa + div255((dst >> 24) * (255 - fa))) << 24
                            for shift in (0, 8, 16):
                                c = div255(((src >> shift) & 255) * fa) + div255(((dst >> shift) & 255) * (255 - fa))
                                out |= min(c, 255) << shift
                            col[j][i] = out
        pc += 1 + n

    if box is None:
        box = [ox0, oy0, ox0, oy0]
    s = min(spread, st["maxSpread"])
    x0, y0 = max(box[0] - s, 0), max(box[1] - s, 0)
    x1, y1 = min(box[2] + s, cw), min(box[3] + s, ch)
    width, height = x1 - x0, y1 - y0
    left, top, adv = x0 - ox0, oy0 - y0, ADVANCE
    if width and adv:
        left += st["ml"]
        adv = st["mr"] + st["ml"] + ADVANCE
    return (width, height, left, top, adv), cov, col


CASES = {
    "outline": [3, 0xFF00FF00, 8, 0, 3, bits(0.5), bits(1.0), 11, 17, 14, 3, 0xFF0000FF, 13, 17, 5, 1, 0],
    "shadow": [3, 0x00102030, 4, 2, 1, 13, 16, bits(2.0), bits(1.1), 2, 17, 14, 3, 0xC0FFFFFF, 4, 0, 0, 13, 17, 5, 1, 0],
    "round": [2, 40, 8, 2, 7, bits(0.9), bits(0.8), 11, 15, 1, bits(0.0), 17],
    "curves": [13, 15, 3, 0, 15, 2, 0, 3, 0x80FF8040, 17, 13, 3, 0x40102030, 17],
    "flat4": [8, 0, 4, bits(0.5), bits(1.0), 12, 17],
}


def main():
    lines = []
    for name, program in CASES.items():
        result, cov, col = run(program)
        lines.append("case %s %s" % (name, " ".join(str(w) for w in program)))
        lines.append("result %d %d %d %d %g" % result)
        lines.append("coverage %d %d %s" % (len(cov[0]), len(cov), " ".join(str(v) for row in cov for v in row)))
        lines.append("colour %s" % " ".join("%x" % v for row in col for v in row))
    open(sys.argv[1], "w").write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
