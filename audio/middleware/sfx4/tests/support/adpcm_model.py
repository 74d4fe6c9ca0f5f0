#!/usr/bin/python3
"""Model of the legacy 4-bit ADPCM block decoder in float32 (each step rounded to single
precision), written from its description, and a generator of random blocks for it.
Usage: adpcm_model.py gen SEED FOLDER BLOCKS   writes FOLDER/blocks.bin (BLOCKS random blocks:
                                               every filter 0-3 with every shift 0-15, and raw
                                               blocks) and FOLDER/out.bin (decoded samples)
       adpcm_model.py decode FOLDER            decodes FOLDER/blocks.bin into FOLDER/out.bin
Samples are little-endian float32; the history starts at 0."""
import random
import sys

import numpy as np

F = np.float32
FILTERS = [(F(0), F(0)), (F(0.9375), F(0)), (F(1.796875), F(-0.8125)), (F(1.53125), F(-0.859375))]


def generate(seed, count):
    rng = random.Random(seed)
    out = bytearray()
    coded = 0
    for _ in range(count):
        if rng.random() < 0.1:
            out.append(0xEE)
            for _ in range(30):
                out += rng.randrange(-32768, 32768).to_bytes(2, 'big', signed=True)
            continue
        # The first 64 coded blocks take every filter with every shift.
        shift = coded // 4 if coded < 64 else rng.randrange(16)
        out.append((coded % 4) << 4 | shift)
        coded += 1
        out += bytes(rng.randrange(256) for _ in range(14))
    return bytes(out)


def decode(data, h1=F(0), h2=F(0)):
    out = []
    pos = 0
    while pos < len(data):
        head = data[pos]
        if head == 0xEE:
            if pos + 61 > len(data):
                break
            h1 = F(int.from_bytes(data[pos + 1:pos + 3], 'big', signed=True))
            h2 = F(int.from_bytes(data[pos + 3:pos + 5], 'big', signed=True))
            for i in range(28):
                out.append(F(int.from_bytes(data[pos + 5 + 2 * i:pos + 7 + 2 * i], 'big', signed=True)))
            pos += 61
            continue
        if pos + 15 > len(data):
            break
        filt, shift = head >> 4, head & 15
        block = data[pos + 1:pos + 15]
        pos += 15
        if filt > 3:
            out += [F(0)] * 28
            continue
        c1, c2 = FILTERS[filt]
        for i in range(28):
            nib = block[i // 2] >> 4 if i % 2 == 0 else block[i // 2] & 15
            code = nib - 16 if nib >= 8 else nib
            q = F(0) if shift >= 13 else F(code * 4096 / (1 << shift))
            s = F(F(F(c1 * h1) + q) + F(c2 * h2))
            out.append(s)
            h2, h1 = h1, s
    return np.array(out, dtype='<f4')


def main():
    if sys.argv[1] == 'gen':
        seed, folder, count = int(sys.argv[2]), sys.argv[3], int(sys.argv[4])
        open(folder + '/blocks.bin', 'wb').write(generate(seed, count))
    else:
        folder = sys.argv[2]
    data = open(folder + '/blocks.bin', 'rb').read()
    decode(data).tofile(folder + '/out.bin')
    print('made')


if __name__ == '__main__':
    main()
