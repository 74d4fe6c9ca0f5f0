#!/usr/bin/python3
"""Model of the legacy time-stretch node in float32, written from its description: segment by
segment over the whole input, then the frames left past the last whole segment.
Usage: timestretch_model.py SEED RATIO4096 FOLDER [H FRAMES]
Writes FOLDER/data.bin (time-stretch data: H, FRAMES input frames, random splice bytes 0..H;
H and FRAMES random unless given), FOLDER/in.bin (FRAMES noise samples) and FOLDER/out.bin
(the node's output for that input at ratio RATIO4096 / 4096, little-endian float32), and
prints "made H FRAMES OUTPUT_FRAMES DRIFT STEPS" (STEPS: one letter per step, k/r/d)."""
import random
import sys

import numpy as np

F = np.float32


def stretch(data, x, ratio):
    H = data[1]
    L = 2 * H
    left = int.from_bytes(data[2:6], 'big')
    cursor = 6
    drift = F(0)
    pos = 0
    out = []
    steps = ''
    length = F(L)
    while left >= L:
        step, off = 'k', 0
        if left >= 2 * L and cursor < len(data):
            off = min(data[cursor] + H, L)
            keep = F(F(drift + length) - F(ratio * length))
            if ratio < F(1):
                drop = F(F(drift + F(2 * L - off)) - F(F(F(2) * ratio) * length))
                if abs(keep) < abs(drop):
                    drift, cursor = keep, cursor + 1
                else:
                    step, drift, cursor = 'd', drop, cursor + 2
            else:
                rep = F(F(drift + F(L + off)) - F(ratio * length))
                cursor += 1
                if abs(keep) < abs(rep):
                    drift = keep
                else:
                    step, drift = 'r', rep
        a = x[pos:pos + L]
        xx = x[pos:pos + 2 * L]
        unit = F(F(1) / length)
        if step == 'k':
            out += list(a)
            pos += L
            left -= L
        elif step == 'r':
            out += list(a[:off])
            c = F(1)
            for j in range(L):
                out.append(F(F(F(F(1) - c) * a[j]) + F(c * xx[off + j])))
                c = F(c - unit)
            pos += L
            left -= L
        else:
            c = F(0)
            for j in range(L):
                out.append(F(F(F(F(1) - c) * a[j]) + F(c * xx[off + j])))
                c = F(c + unit)
            out += list(xx[L + off:2 * L])
            pos += 2 * L
            left -= 2 * L
        steps += step
    out += list(x[pos:pos + left])
    return np.array(out, dtype='<f4'), drift, steps


def main():
    seed, value, folder = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
    rng = random.Random(seed)
    H = int(sys.argv[4]) if len(sys.argv) > 4 else rng.randrange(1, 256)
    frames = int(sys.argv[5]) if len(sys.argv) > 5 else rng.randrange(2 * H, 40 * H + 1)
    L = 2 * H
    splices = bytes(rng.randrange(H + 1) for _ in range(frames // L + 1))
    data = bytes([0, H]) + frames.to_bytes(4, 'big') + splices
    x = np.array([rng.uniform(-20000, 20000) for _ in range(frames)], dtype='<f4')
    y, drift, steps = stretch(data, x, F(F(value) / F(4096)))
    open(folder + '/data.bin', 'wb').write(data)
    x.tofile(folder + '/in.bin')
    y.tofile(folder + '/out.bin')
    print('made', H, frames, len(y), repr(float(drift)), steps or '-')


main()
