#!/usr/bin/env python3
"""Reference for the layer-3 stages after the Huffman decode, straight from the standards'
formulas in double precision: requantisation with reordering of short windows, and alias
reduction with IMDCT, windows, overlap-add and frequency inversion.

  layer3_model.py requantise <folder> <seed> <row> <block type> <mixed>
      writes in.bin (int32: global gain, scalefac_scale, preflag, subblock gains x3,
      22 long scale factors, 13 x 3 short scale factors, 576 values) and out.bin (576 float32)
  layer3_model.py hybrid <folder> <seed> <block type> <mixed>
      writes in.bin (two granules of 576 float32 spectra) and out.bin (two granules of
      576 float32 time samples, subband-major), the history starting at zero
"""
import math
import sys

import numpy as np

LONG = {
    0: [0, 4, 8, 12, 16, 20, 24, 30, 36, 44, 52, 62, 74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576],
    3: [0, 6, 12, 18, 24, 30, 36, 44, 54, 66, 80, 96, 116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576],
}
SHORT = {
    0: [0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192],
    3: [0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192],
}
PRETAB = [0] * 11 + [1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0]
ALIAS = [-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037]


def requantise(folder, rng, row, block_type, mixed):
    gg = int(rng.integers(140, 220))
    sfs = int(rng.integers(0, 2))
    preflag = int(rng.integers(0, 2)) if block_type != 2 else 0
    sbg = [int(v) for v in rng.integers(0, 8, 3)]
    sfl = [int(v) for v in rng.integers(0, 16, 22)]
    sfl[21] = 0
    sfsh = rng.integers(0, 16, (13, 3))
    sfsh[12] = 0
    values = rng.integers(-40, 41, 576)
    values[rng.integers(0, 576, 30)] = rng.integers(-8206, 8207, 30)
    mpeg1 = row < 3
    long_bands = 22 if block_type != 2 else (0 if not mixed else (8 if mpeg1 else 6))
    out = np.zeros(576)
    gain = 2.0 ** ((gg - 210) / 4.0)
    mult = 1.0 if sfs else 0.5

    def pw(q):
        return math.copysign(abs(q) ** (4.0 / 3.0), q)

    line = 0
    for sfb in range(long_bands):
        scale = gain * 2.0 ** (-mult * (sfl[sfb] + preflag * PRETAB[sfb]))
        for i in range(LONG[row][sfb], LONG[row][sfb + 1]):
            out[i] = pw(int(values[i])) * scale
        line = LONG[row][sfb + 1]
    if long_bands < 22:
        first = 3 if mixed else 0
        for sfb in range(first, 13):
            start, end = SHORT[row][sfb], SHORT[row][sfb + 1]
            width = end - start
            for w in range(3):
                scale = gain * 2.0 ** (-2.0 * sbg[w] - mult * int(sfsh[sfb][w]))
                for f in range(width):
                    # coded order band, window, line; output order band, line, window
                    out[3 * start + 3 * f + w] = pw(int(values[3 * start + w * width + f])) * scale
    header = [gg, sfs, preflag] + sbg + sfl + [int(v) for v in sfsh.flatten()]
    np.concatenate([np.array(header, dtype=np.int32), values.astype(np.int32)]).astype('<i4').tofile(folder + '/in.bin')
    out.astype('<f4').tofile(folder + '/out.bin')


def window(block_type):
    i = np.arange(36)
    long_win = np.sin(np.pi / 36 * (i + 0.5))
    if block_type == 0:
        return long_win
    w = np.zeros(36)
    if block_type == 1:
        w[:18] = long_win[:18]
        w[18:24] = 1.0
        w[24:30] = np.sin(np.pi / 12 * (np.arange(24, 30) - 18 + 0.5))
    else:
        w[6:12] = np.sin(np.pi / 12 * (np.arange(6, 12) - 6 + 0.5))
        w[12:18] = 1.0
        w[18:] = long_win[18:]
    return w


def imdct(x):
    n = 2 * len(x)
    i = np.arange(n)[:, None]
    k = np.arange(n // 2)[None, :]
    return (np.cos(np.pi / (2 * n) * (2 * i + 1 + n / 2) * (2 * k + 1)) * x[None, :]).sum(axis=1)


def hybrid(folder, rng, block_type, mixed):
    spectra = rng.normal(0.0, 3000.0, (2, 576))
    history = np.zeros(576)
    outs = []
    cs = [1 / math.sqrt(1 + c * c) for c in ALIAS]
    ca = [c / math.sqrt(1 + c * c) for c in ALIAS]
    for g in range(2):
        xr = spectra[g].astype(np.float32).astype(np.float64)
        boundaries = 31 if block_type != 2 else (1 if mixed else 0)
        for sb in range(1, boundaries + 1):
            for i in range(8):
                a, b = xr[18 * sb - 1 - i], xr[18 * sb + i]
                xr[18 * sb - 1 - i] = a * cs[i] - b * ca[i]
                xr[18 * sb + i] = b * cs[i] + a * ca[i]
        out = np.zeros(576)
        for sb in range(32):
            x = xr[18 * sb:18 * sb + 18]
            if block_type == 2 and not (mixed and sb < 2):
                z = np.zeros(36)
                sw = np.sin(np.pi / 12 * (np.arange(12) + 0.5))
                for w in range(3):
                    z[6 + 6 * w:18 + 6 * w] += imdct(x[w::3]) * sw
            else:
                z = imdct(x) * window(0 if block_type == 2 else block_type)
            out[18 * sb:18 * sb + 18] = z[:18] + history[18 * sb:18 * sb + 18]
            history[18 * sb:18 * sb + 18] = z[18:]
            if sb % 2:
                out[18 * sb + 1:18 * sb + 18:2] *= -1
        outs.append(out)
    spectra.astype('<f4').tofile(folder + '/in.bin')
    np.concatenate(outs).astype('<f4').tofile(folder + '/out.bin')


def main():
    kind, folder, seed = sys.argv[1], sys.argv[2], int(sys.argv[3])
    rng = np.random.default_rng(seed)
    args = [int(a) for a in sys.argv[4:]]
    if kind == 'requantise':
        requantise(folder, rng, *args)
    elif kind == 'hybrid':
        hybrid(folder, rng, *args)
    else:
        sys.exit('unknown case ' + kind)
    print('made')


if __name__ == '__main__':
    main()
