#!/usr/bin/env python3
"""A plain model of the audio layer's effect plug-ins, written from their formulas, used by the
tests as an outside reference. Single-precision steps are rounded with struct, as the plug-ins
compute in floats.

    effect_plugins.py KIND RATE FACTOR PARAMS IN OUT

KIND is crusher, delay, chorus, ring or meter; PARAMS the parameter values separated by
commas; IN holds float32 little-endian samples channel after channel, each a whole number of
256-frame blocks, preceded by a u32 channel count. OUT receives the output in the same form;
for the meter, the 18 published values after each block instead.
"""
import math
import struct
import sys

BLOCK = 256
WRAP = 0x10000000


def f32(x):
    return struct.unpack('<f', struct.pack('<f', x))[0]


def mix(x, y, m):
    if m == 0.0:
        return x
    if m == 1.0:
        return y
    return f32(f32(x * f32(1.0 - m)) + f32(y * m))


def phase_step(cycles):
    return int(cycles * 268435456.0) % WRAP


def crusher(channels, params, rate, factor):
    depth, m = params[0], params[1]
    bits = 16 if depth >= 16 else (0 if depth <= 0 else int(depth))
    if bits == 16:
        return channels
    mask = (0xFFFF << (16 - bits)) & 0xFFFF
    out = []
    for ch in channels:
        o = []
        for x in ch:
            if m == 0.0:
                o.append(x)
                continue
            v = int(f32(x * 32767.0))  # truncation toward zero
            v = max(-32768, min(32767, v))
            w = (v & 0xFFFF) & mask
            if w >= 0x8000:
                w -= 0x10000
            q = f32(w / 32767.0)
            o.append(q if m == 1.0 else f32(f32(q * m) + f32(x * f32(1.0 - m))))
        out.append(o)
    return out


def delay(channels, params, rate, factor):
    m = params[0]
    out = []
    for c, ch in enumerate(channels):
        d = min(max(params[2 * c + 1], 0.0), 60.0)
        g = params[2 * c + 2]
        n = int(d * rate * factor)
        if n == 0:
            out.append(list(ch))
            continue
        buf = [0.0] * n
        pos = 0
        o = []
        for x in ch:
            y = buf[pos]
            buf[pos] = f32(f32(y * g) + x)
            o.append(mix(x, y, m))
            pos = (pos + 1) % n
        out.append(o)
    return out


def chorus_table():
    return [math.floor(65536.0 * math.sin(2.0 * math.pi * k / 4096.0)) for k in range(4096)]


def chorus(channels, params, rate, factor):
    table = chorus_table()
    r = rate * factor
    out = []
    for c, ch in enumerate(channels):
        m, d, g, f, p = params[5 * c:5 * c + 5]
        if d == 0.0:
            out.append(list(ch))
            continue
        if f == 0.0 or p == 0.0:
            f = p = 0.0
        sweep = math.ceil(f * r)
        n = int(math.ceil(d * r) + math.ceil(2.0 * p) + sweep + 1)
        buf = [0.0] * n
        w = 0
        rd = int(math.ceil(p + sweep + 1)) % n
        phase = 0x0C000000
        inc = phase_step(f / rate)
        depth = int(p)
        o = []
        for x in ch:
            if w >= n:
                w = 0
            if rd >= n:
                rd = 0
            if p == 0.0:
                y = buf[rd]
            else:
                k = table[phase >> 16] * depth
                off = k >> 16
                frac = (k & 0xFFFF) / 65536.0
                if off < 0:
                    frac = 1.0 - frac
                tap = (rd + off) % n
                a = buf[tap]
                b = buf[tap + 1 if tap + 1 < n else 0]
                y = a + (b - a) * frac
                phase = (phase + inc) % WRAP
            buf[w] = y * g + x
            o.append(mix(x, y, m))
            w += 1
            rd += 1
        out.append(o)
    return out


def ring(channels, params, rate, factor):
    f, wet = params[0], params[1]
    if f == 0.0:
        return channels
    table = [math.sin(2.0 * math.pi * k / 4096.0) for k in range(4096)]
    inc = phase_step(factor * f / rate)
    frames = len(channels[0])
    out = [[0.0] * frames for _ in channels]
    stored = 0
    for start in range(0, frames, BLOCK):
        phase = stored
        for c, ch in enumerate(channels):
            phase = stored
            for i in range(start, start + BLOCK):
                x = ch[i]
                out[c][i] = mix(x, x * table[phase >> 16], wet)
                phase = (phase + inc) % WRAP
        stored = phase
    return out


def meter(channels, params, rate, factor):
    window = int(rate * 0.01)
    positions = {1: [1], 2: [0, 2], 4: [0, 2, 3, 4]}.get(len(channels), [0, 1, 2, 3, 4, 5])
    n = min(len(channels), 6)
    sums = [0.0] * n
    peaks = [0.0] * n
    largest = [0.0] * n
    rms = [0.0] * n
    published = [0.0] * n
    counter = 0
    frames = len(channels[0])
    rows = []
    for start in range(0, frames, BLOCK):
        for i in range(start, start + BLOCK):
            for c in range(n):
                x = channels[c][i]
                peaks[c] = max(peaks[c], abs(x))
                largest[c] = max(largest[c], abs(x))
                sums[c] += x * x
            counter += 1
            if counter >= window:
                for c in range(n):
                    published[c] = peaks[c]
                    peaks[c] = 0.0
                    rms[c] = f32(math.sqrt(sums[c] / window))
                    sums[c] = 0.0
                counter = 0
        values = [0.0] * 18
        for c in range(n):
            values[positions[c]] = rms[c]
            values[6 + positions[c]] = published[c]
            values[12 + positions[c]] = largest[c]
        rows.append(values)
    return [[v for row in rows for v in row]]


def main():
    kind, rate, factor, params, source, target = sys.argv[1:7]
    rate = float(rate)
    factor = float(factor)
    params = [f32(float(v)) for v in params.split(',')] if params else []
    data = open(source, 'rb').read()
    count = struct.unpack_from('<I', data, 0)[0]
    samples = struct.unpack_from('<%df' % ((len(data) - 4) // 4), data, 4)
    frames = len(samples) // count
    channels = [list(samples[c * frames:(c + 1) * frames]) for c in range(count)]
    out = {'crusher': crusher, 'delay': delay, 'chorus': chorus, 'ring': ring, 'meter': meter}[kind](
        channels, params, rate, factor)
    with open(target, 'wb') as f:
        f.write(struct.pack('<I', len(out)))
        for ch in out:
            f.write(struct.pack('<%df' % len(ch), *ch))


if __name__ == '__main__':
    main()
