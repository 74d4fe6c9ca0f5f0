#!/usr/bin/python3
# Impulse-response files for the reverb tests, and a numpy model of what the reverb makes of
# a signal.
#
#   ir_files.py write <file> <kind> <B> <length> <G> [retained] [seed]
#     kind noise (decaying noise), taps (a few taps) or impulse (a unit impulse at 0).
#     Header: eight big-endian words (1, 48000, G, length, 0, B, retained bins, S), the
#     progress word 1 at 32, zeros to 48, then per partition and IR channel a record of
#     S + 8 big-endian 16-bit values: divisor D, seven zeros, the first retained bins (all
#     B + 1 when nothing is cut, S = 2B + 2; else S = 2 x retained) of numpy's rfft of the
#     partition zero-padded to 2B, times D, rounded.
#
#   ir_files.py model <file> <Cin> <Cout> <frames> <seed> <input> <expected>
#     Writes Cin channels of uniform noise (float32, planar) to <input> and to <expected>
#     (float64, planar, Cout channels) the convolution of input channel (o, or 0 for one
#     input) with the quantised IR channel (o, or 0 for one IR channel) as the partitioned
#     overlap-add computes it: per period the half spectrum of the zero-padded input block
#     times every partition's spectrum against the matching older block, summed, transformed
#     back with twice numpy's irfft and overlap-added; delayed by 2B - 256 frames.
import sys

import numpy as np


def make_ir(kind, length, channel, seed):
    rng = np.random.default_rng(seed * 16 + channel)
    if kind == "noise":
        t = np.arange(length)
        return rng.normal(0.0, 0.4, length) * np.exp(-t / max(1.0, length / 5.0))
    h = np.zeros(length)
    if kind == "taps":
        for position, gain in ((0, 0.5), (length // 3, -0.3), (length // 2 + 7, 0.25), (length - 1, 0.1)):
            h[position] += gain * (1.0 + 0.1 * channel)
    else:
        h[0] = 1.0
    return h


def write(path, kind, b, length, g, retained, seed):
    f = (length + b - 1) // b
    s = 2 * b + 2 if retained >= b else 2 * retained
    out = bytearray()
    for word in (1, 48000, g, length, 0, b, retained, s, 1, 0, 0, 0):
        out += int(word).to_bytes(4, "big")
    irs = [np.concatenate((make_ir(kind, length, c, seed), np.zeros(f * b - length))) for c in range(g)]
    for j in range(f):
        for c in range(g):
            spectrum = np.fft.rfft(irs[c][j * b:(j + 1) * b], 2 * b)
            values = np.column_stack((spectrum.real, spectrum.imag)).ravel()[:s]
            peak = np.max(np.abs(values))
            d = 1 if peak == 0 else int(max(1, min(32767, np.floor(32767 / peak))))
            q = np.clip(np.round(values * d), -32768, 32767).astype(np.int64)
            out += np.array([d] + [0] * 7 + list(q), dtype=">i2").tobytes()
    with open(path, "wb") as handle:
        handle.write(out)


def read(path):
    data = open(path, "rb").read()
    words = [int.from_bytes(data[4 * i:4 * i + 4], "big") for i in range(8)]
    g, length, b, s = words[2], words[3], words[5], words[7]
    f = (length + b - 1) // b
    values = np.frombuffer(data[48:48 + f * g * (s + 8) * 2], dtype=">i2").astype(np.float64)
    records = values.reshape(f, g, s + 8)
    spectra = np.zeros((f, g, b + 1), dtype=np.complex128)
    for j in range(f):
        for c in range(g):
            v = records[j, c, 8:] / records[j, c, 0]
            spectra[j, c, :s // 2] = v[0::2] + 1j * v[1::2]
    return b, g, spectra


def model(path, cin, cout, frames, seed, input_path, expected_path):
    b, g, spectra = read(path)
    f = spectra.shape[0]
    rng = np.random.default_rng(seed)
    x = rng.uniform(-0.5, 0.5, (cin, frames)).astype(np.float32)
    x.tofile(input_path)
    periods = (frames + b - 1) // b
    delay = 2 * b - 256
    y = np.zeros((cout, (periods + f + 2) * b + delay))
    for o in range(cout):
        xi = np.concatenate((x[0 if cin == 1 else o].astype(np.float64), np.zeros(periods * b - frames)))
        blocks = [np.fft.rfft(xi[p * b:(p + 1) * b], 2 * b) for p in range(periods)]
        for p in range(periods + f):
            total = np.zeros(b + 1, dtype=np.complex128)
            for j in range(f):
                if 0 <= p - j < periods:
                    total += blocks[p - j] * spectra[j, 0 if g == 1 else o]
            y[o, delay + p * b:delay + p * b + 2 * b] += 2.0 * np.fft.irfft(total, 2 * b)
    y[:, :frames].astype("<f8").tofile(expected_path)


if __name__ == "__main__":
    if sys.argv[1] == "write":
        kind, b, length, g = sys.argv[3], int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6])
        retained = int(sys.argv[7]) if len(sys.argv) > 7 else b
        seed = int(sys.argv[8]) if len(sys.argv) > 8 else 1
        write(sys.argv[2], kind, b, length, g, retained, seed)
    else:
        model(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), int(sys.argv[5]), int(sys.argv[6]), sys.argv[7],
              sys.argv[8])
