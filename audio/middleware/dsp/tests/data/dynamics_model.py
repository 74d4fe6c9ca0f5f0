#!/usr/bin/python3
# Model of the compressor and limiter gain computer in float32 numpy, written from its
# description: one-pole mean-magnitude envelope, linear attack and release of the exponent
# with a hold band, gains (envelope / upper) ^ exponent by a polynomial log2 and 2^y.
#
# dynamics_model.py power ENVELOPES EXPONENTS INVERSE_UPPER OUT
#   float32 files in; writes the gains as float32.
# dynamics_model.py block IN OUT CHANNELS BLOCKS UPPER LOWER TARGET ATTACK RELEASE LINKED
#   IN holds BLOCKS blocks, each CHANNELS x 256 float32 planar; OUT the same shape.
import sys

import numpy as np

F = np.float32


def log2(d):
    m, e = np.frexp(d)  # d = m 2^e, m in [0.5, 1)
    f = (m * F(2)).astype(np.float32) - F(1)
    e = (e - 1).astype(np.float32)
    low = f * (F(1.4426899) + f * (F(-0.7211659) + f * F(0.4786848)))
    high = (f * f) * (f * f) * (F(-0.34730548) + f * (F(0.2418737) + f * (F(-0.13753124) + f * (F(0.05206469) - f * F(0.009310496)))))
    return e + (low + high)


def exp2(y):
    n = np.rint(np.where(y < 0, y + F(0.99999994), y)).astype(np.float32)
    b = (n - y) * F(0.6931472)
    b2 = b * b
    e = F(1) - b + F(0.4999999) * b2 - F(0.1666653) * b2 * b + b2 * b2 * (
        F(0.041657347) - F(0.00830136) * b + F(0.001329882) * b2 - F(0.0001413161) * b2 * b)
    return np.ldexp(e, n.astype(np.int32)).astype(np.float32)


def power(envelopes, exponents, inverse_upper):
    d = (envelopes * F(inverse_upper)).astype(np.float32)
    safe = np.where(d > 0, d, F(1))
    return np.where(d > 0, exp2(exponents * log2(safe)), F(0)).astype(np.float32)


def main():
    if sys.argv[1] == "power":
        env = np.fromfile(sys.argv[2], dtype=np.float32)
        exps = np.fromfile(sys.argv[3], dtype=np.float32)
        power(env, exps, float(sys.argv[4])).tofile(sys.argv[5])
        return
    src, out = sys.argv[2], sys.argv[3]
    channels, blocks = int(sys.argv[4]), int(sys.argv[5])
    upper, lower, target = F(sys.argv[6]), F(sys.argv[7]), F(sys.argv[8])
    attack, release = max(int(sys.argv[9]), 1), max(int(sys.argv[10]), 1)
    linked = sys.argv[11] == "1"
    attack_step, release_step = F(target / F(attack)), F(target / F(release))
    x = np.fromfile(src, dtype=np.float32).reshape(blocks, channels, 256)
    envelope = [F(0)] * channels
    exponent = [F(0)] * channels
    y = np.zeros_like(x)
    for b in range(blocks):
        gains = np.zeros((channels, 256), dtype=np.float32)
        for c in range(channels):
            envs = np.zeros(256, dtype=np.float32)
            exps = np.zeros(256, dtype=np.float32)
            e, p = envelope[c], exponent[c]
            for k in range(256):
                m = abs(F(0.003) * x[b, c, k] + F(1e-18))
                e = F(F(0.997) * e + m)
                if e > upper:
                    if p > target:
                        p = F(p + attack_step)
                elif e < lower:
                    p = F(p - release_step) if p < release_step else F(0)
                envs[k], exps[k] = e, p
            envelope[c], exponent[c] = e, p
            gains[c] = power(envs, exps, F(1) / upper)
        if linked:
            gains[:] = gains.min(axis=0)
        y[b] = x[b] * gains
    y.astype(np.float32).tofile(out)


main()
