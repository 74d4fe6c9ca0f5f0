#!/usr/bin/env python3
"""Reference model of the two 4-bit ADPCM block formats, written from their definitions.

usage: xas_model.py xas0|xas1 OUTDIR SEED BLOCKS CHANNELS

Writes OUTDIR/in.bin (BLOCKS random valid blocks) and OUTDIR/out.bin (the decoded samples as
little-endian 32-bit floats, block by block, channel by channel). Every operation is rounded
to single precision, in the order the formats give:
  xas0: x[k] = n * 2^-(3 + shift) + c0 * x[k-1] + c1 * x[k-2]
  xas1: s[n] = c1 * s[n-1] + c2 * s[n-2] + code * scale
"""
import random
import struct
import sys

PAIRS = [(0.0, 0.0), (0.9375, 0.0), (1.796875, -0.8125), (1.53125, -0.859375)]


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def nibble(v):
    v &= 0x0F
    return v - 16 if v & 8 else v


def header_sample(low, high):
    v = (high << 8) | (low & 0xF0)
    if v >= 0x8000:
        v -= 0x10000
    return f32(v / 32768.0)


def xas0_block(rng, channels):
    block = bytearray(19 * channels)
    for i in range(channels):
        block[2 * i] = (rng.randrange(16) << 4) | rng.randrange(4)
        block[2 * i + 1] = rng.randrange(256)
        block[2 * channels + 2 * i] = (rng.randrange(16) << 4) | rng.randrange(13)
        block[2 * channels + 2 * i + 1] = rng.randrange(256)
    for j in range(4 * channels, 19 * channels):
        block[j] = rng.randrange(256)
    out = []
    for i in range(channels):
        b0, b1 = block[2 * i], block[2 * i + 1]
        s0, s1 = block[2 * channels + 2 * i], block[2 * channels + 2 * i + 1]
        c0, c1 = PAIRS[b0 & 0x0F]
        scale = 2.0 ** -(3 + (s0 & 0x0F))
        x = [header_sample(b0, b1), header_sample(s0, s1)]
        for r in range(15):
            byte = block[4 * channels + r * channels + i]
            for n in (nibble(byte >> 4), nibble(byte)):
                x.append(f32(f32(f32(n * scale) + f32(c0 * x[-1])) + f32(c1 * x[-2])))
        out.extend(x)
    return block, out


def xas1_block(rng, channels):
    blocks = bytearray()
    out = []
    for _ in range(channels):
        block = bytearray(rng.randrange(256) for _ in range(76))
        for k in range(4):
            block[4 * k] = (block[4 * k] & 0xF0) | rng.randrange(4)
        samples = []
        for k in range(4):
            h0, h1, h2, h3 = block[4 * k:4 * k + 4]
            c1, c2 = PAIRS[h0 & 0x0F]
            shift = h2 & 0x0F
            # The code sits in the top four bits of a 32-bit word; shifts 13-15 leave it unscaled.
            scale = 2.0 ** -(31 + shift) if shift <= 12 else 1.0
            s = [header_sample(h0, h1), header_sample(h2, h3)]
            for r in range(15):
                byte = block[16 + 4 * r + k]
                for code in (nibble(byte >> 4), nibble(byte)):
                    word = f32(code * 2.0 ** 28)
                    s.append(f32(f32(f32(c1 * s[-1]) + f32(c2 * s[-2])) + f32(word * scale)))
            samples.extend(s)
        blocks += block
        out.extend(samples)
    return blocks, out


def main():
    kind, outdir, seed, count, channels = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5])
    rng = random.Random(seed)
    make = xas0_block if kind == "xas0" else xas1_block
    data = bytearray()
    floats = []
    for _ in range(count):
        block, out = make(rng, channels)
        data += block
        floats.extend(out)
    with open(outdir + "/in.bin", "wb") as f:
        f.write(data)
    with open(outdir + "/out.bin", "wb") as f:
        f.write(struct.pack("<%df" % len(floats), *floats))
    print("made", count)


if __name__ == "__main__":
    main()
