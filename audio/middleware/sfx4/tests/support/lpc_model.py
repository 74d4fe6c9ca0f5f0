#!/usr/bin/python3
"""Model of the legacy LPC speech decoder in float32, written from its description, and a
generator of random valid streams for it.
Usage: lpc_model.py SEED FOLDER [FRAMES]
Writes FOLDER/stream.bin (a random stream: header, FRAMES frames of 432 samples in both
coding modes, full or half rate, with escapes, zero runs and, with markers on, marker bytes
and patches) and FOLDER/out.bin (the model's decoded samples, little-endian float32), and
prints "made MARKERS HALFRATE" (MARKERS 1 when the stream carries marker bytes) and the bit
position at which each frame's bits end."""
import random
import sys

import numpy as np

F = np.float32
SUB = 108
FRAME = 432
HISTORY = 324

MAGNITUDES = [0.996776, 0.990327, 0.983879, 0.977431, 0.970982, 0.964534, 0.958085, 0.951637,
              0.930754, 0.90496, 0.879167, 0.853373, 0.827579, 0.801786, 0.775992, 0.750198,
              0.724405, 0.698611, 0.670635, 0.619048, 0.56746, 0.515873, 0.464286, 0.412698,
              0.361111, 0.309524, 0.257937, 0.206349, 0.154762, 0.103175, 0.051587]
TABLE_A = [F(0)] + [F(-m) for m in MAGNITUDES] + [F(0)] + [F(m) for m in reversed(MAGNITUDES)]
TABLE_B = TABLE_A[16:48]


class BitWriter:
    def __init__(self):
        self.out = bytearray()
        self.acc = 0
        self.n = 0

    def bits(self, value, n):
        for i in range(n):
            self.acc |= ((value >> i) & 1) << self.n
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                self.acc = 0
                self.n = 0

    def code(self, text):  # bits in reading order
        for ch in text:
            self.bits(int(ch), 1)

    def align(self):
        if self.n:
            self.out.append(self.acc)
            self.acc = 0
            self.n = 0

    def byte(self, b):
        self.align()
        self.out.append(b & 0xFF)


def encode_pulses(w, rng, mode, start, stride):
    pos = start
    state = 0
    while pos < SUB:
        if mode == 0:
            v = rng.choice([0, 0, -2, 2])
            w.code('0' if v == 0 else ('10' if v < 0 else '11'))
            pos += stride
            continue
        r = rng.random()
        if r < 0.05:  # zero run, sometimes past the subframe's end
            w.code('11111111' if state == 0 else '1111111')
            w.bits(rng.randrange(64), 6)
            pos += stride * 1000  # whatever remains is zero
            state = 0
            continue
        if r < 0.1:  # escape
            extra = rng.randrange(6)
            w.code('11111110' if state == 0 else '1111110')
            w.code('1' * extra + '0')
            w.code(rng.choice('01'))
            state = 1
        else:
            v = rng.choice([0, 0, 0, -1, 1, -1, 1, -2, 2, -3, 3, -4, 4, -5, 5, -6, 6])
            sign = '1' if v > 0 else '0'
            if v == 0:
                w.code('00')
                state = 0
            elif abs(v) == 1:
                w.code(('01' if v < 0 else '10') if state == 0 else '01' + sign)
                state = 0
            else:
                ladder = '1' * (abs(v) - 2) + '0' + sign
                w.code(('11' if state == 0 else '1') + ladder)
                state = 1
        pos += stride


ends = []  # the bit position where each generated frame's bits end


def generate(seed, frames):
    rng = random.Random(seed)
    markers = seed % 2 == 1
    half = (seed // 2) % 2 == 1
    w = BitWriter()
    ends.clear()
    patch_next = False
    if markers:
        first = 0xEE if rng.random() < 0.5 else rng.randrange(0xEE)
        w.byte(first)
        patch_next = first == 0xEE
    w.bits(1 if half else 0, 1)
    v = rng.randrange(16)
    w.bits(v, 4)
    threshold = 32 - v
    w.bits(rng.randrange(16), 4)
    w.bits(rng.randrange(20), 6)
    for _ in range(frames):
        indexes = [rng.randrange(64) for _ in range(4)] + [rng.randrange(32) for _ in range(8)]
        for j, i in enumerate(indexes):
            w.bits(i, 6 if j < 4 else 5)
        mode = 1 if indexes[0] < threshold else 0
        for _ in range(4):
            w.bits(rng.randrange(256), 8)
            w.bits(rng.randrange(16), 4)
            w.bits(rng.randrange(40), 6)
            phase = 0
            if half:
                phase = rng.randrange(2)
                w.bits(phase, 1)
                w.bits(rng.randrange(2), 1)
            encode_pulses(w, rng, mode, phase, 2 if half else 1)
        ends.append(len(w.out) * 8 + w.n)
        if markers:
            w.align()
            if patch_next:
                count = rng.randrange(4)
                index = rng.randrange(FRAME - count + 1)
                w.out += index.to_bytes(2, 'big') + count.to_bytes(2, 'big')
                for _ in range(count):
                    w.out += rng.randrange(-32768, 32768).to_bytes(2, 'big', signed=True)
            m = 0xEE if rng.random() < 0.3 else rng.randrange(0xEE)
            w.byte(m)
            patch_next = m == 0xEE
    w.align()
    return bytes(w.out), markers, half


class BitReader:
    def __init__(self, data, pos):
        self.data = data
        self.pos = pos
        self.acc = 0
        self.n = 0

    def bits(self, n):
        while self.n < n:
            b = self.data[self.pos] if self.pos < len(self.data) else 0
            self.pos += 1
            self.acc |= b << self.n
            self.n += 8
        v = self.acc & ((1 << n) - 1)
        self.acc >>= n
        self.n -= n
        return v


def direct_form(k):
    b = [F(0)] * 13
    h = []
    for n in range(13):
        f = F(1) if n == 0 else F(0)
        nxt = [F(0)] * 13
        for m in range(12, 0, -1):
            f = F(f - F(k[m - 1] * b[m - 1]))
            nxt[m] = F(b[m - 1] + F(k[m - 1] * f))
        nxt[0] = f
        b = nxt
        h.append(f)
    c = []
    for n in range(1, 13):
        acc = h[n]
        for i in range(1, n):
            acc = F(acc - F(c[i - 1] * h[n - i]))
        c.append(acc)
    return c


def decode(data, markers, frames):
    r = BitReader(data, 0)
    patch = False
    if markers:
        patch = data[0] == 0xEE
        r.pos = 1
    half = r.bits(1)
    threshold = 32 - r.bits(4)
    gain = [F(F(r.bits(4) + 1) * F(8))]
    growth = F(F(1.04) + F(F(0.001) * F(r.bits(6))))
    for i in range(1, 64):
        gain.append(F(gain[-1] * growth))
    k = [F(0)] * 12
    syn = [F(0)] * 12
    hist = [F(0)] * HISTORY
    out = []
    for _ in range(frames):
        idx = [r.bits(6 if j < 4 else 5) for j in range(12)]
        delta = [F(F((TABLE_A[i] if j < 4 else TABLE_B[i]) - k[j]) / F(4)) for j, i in enumerate(idx)]
        mode = 1 if idx[0] < threshold else 0
        frame = [F(0)] * FRAME
        for s in range(4):
            lag = SUB + r.bits(8)
            pg = F(F(r.bits(4)) / F(15))
            g = gain[r.bits(6)]
            phase, fill = 0, 1
            if half:
                phase = r.bits(1)
                fill = r.bits(1)
            pulses = [F(0)] * (SUB + 10)
            stride = 2 if half else 1
            pos = phase if half else 0
            state = 0
            while pos < SUB:
                v = 0
                if mode == 0:
                    if r.bits(1):
                        v = 2 if r.bits(1) else -2
                elif r.bits(1) == 0:
                    if r.bits(1):
                        v = -1 if state == 0 else (1 if r.bits(1) else -1)
                    state = 0
                elif state == 0 and r.bits(1) == 0:
                    v = 1
                else:
                    ones = 0
                    while ones < 5 and r.bits(1):
                        ones += 1
                    if ones < 5:
                        v = 2 + ones if r.bits(1) else -(2 + ones)
                        state = 1
                    elif r.bits(1) == 0:
                        e = 7
                        while r.bits(1):
                            e += 1
                        v = e if r.bits(1) else -e
                        state = 1
                    else:
                        run = r.bits(6) + 7
                        for _ in range(run):
                            if pos >= SUB:
                                break
                            pulses[5 + pos] = F(0)
                            pos += stride
                        state = 0
                        continue
                pulses[5 + pos] = F(v)
                pos += stride
            if half and fill == 0:
                for n in range(1 - phase, SUB, 2):
                    p = lambda o: pulses[5 + n + o]
                    pulses[5 + n] = F(F(F(F(0.59738594) * F(p(-1) + p(1))) - F(F(0.11459156) * F(p(-3) + p(3))))
                                      + F(F(0.01803268) * F(p(-5) + p(5))))
                g = F(g * F(0.5))
            for i in range(SUB):
                back = SUB * s + i - lag
                past = frame[back] if back >= 0 else (hist[HISTORY + back] if back >= -HISTORY else F(0))
                frame[SUB * s + i] = F(F(g * pulses[5 + i]) + F(pg * past))
        hist = frame[FRAME - HISTORY:]
        bounds = [0, 12, 24, 36, FRAME]
        for step in range(4):
            k = [F(k[j] + delta[j]) for j in range(12)]
            c = direct_form(k)
            for n in range(bounds[step], bounds[step + 1]):
                y = frame[n]
                for i in range(12):
                    y = F(y + F(c[i] * syn[i]))
                syn = [y] + syn[:11]
                frame[n] = y
        if markers:
            r.acc = 0
            r.n = 0
            if patch:
                index = int.from_bytes(data[r.pos:r.pos + 2], 'big')
                count = int.from_bytes(data[r.pos + 2:r.pos + 4], 'big')
                r.pos += 4
                for i in range(count):
                    v = int.from_bytes(data[r.pos:r.pos + 2], 'big', signed=True)
                    r.pos += 2
                    if index + i < FRAME:
                        frame[index + i] = F(v)
            patch = r.pos < len(data) and data[r.pos] == 0xEE
            r.pos += 1
        out += frame
    return np.array(out, dtype='<f4')


def main():
    seed, folder = int(sys.argv[1]), sys.argv[2]
    frames = int(sys.argv[3]) if len(sys.argv) > 3 else 6
    data, markers, half = generate(seed, frames)
    open(folder + '/stream.bin', 'wb').write(data)
    decode(data, markers, frames).tofile(folder + '/out.bin')
    print('made %d %d' % (1 if markers else 0, 1 if half else 0), ' '.join(str(e) for e in ends))


main()
