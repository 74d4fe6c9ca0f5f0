#!/usr/bin/python3
"""Model of the offline mix in SubMixSendTest's three-voice scenario, in float32 as the mixer
computes it: sources looping their tables, Sends folding into SubMixes with gains ramped over
the first 64 frames of a block (step (new - old) / 65), a disconnected Send's last values
faded over 16 frames (x (16 - j) / 17), the intermediate SubMix sent on to the master, and
the master block converted to 16-bit big-endian samples as AiffWriter stores them.
Writes the sample data of the 200 blocks to argv[1]."""
import sys

import numpy as np

F = np.float32
N = 256
BLOCKS = 200


def table_a():
    k = np.arange(100)
    left = F(1) * ((k * 7) % 100).astype(F) / F(100) - F(0.5)
    right = ((k * 13) % 100).astype(F) / F(200)
    return np.stack([left, right]).astype(F)


def table_b():
    k = np.arange(77)
    return (((k * 5) % 77).astype(F) / F(77) * F(0.6) - F(0.3)).astype(F)[None, :]


def table_c():
    k = np.arange(64)
    return (((k * 3) % 64).astype(F) / F(64) - F(0.5)).astype(F)[None, :]


def block_of(table, f):
    idx = (np.arange(N) + N * f) % table.shape[1]
    return table[:, idx]


def fold(x, channels):
    """Channel folding at gain 1 into the SubMix layout (1 -> 2: 0.707 to both; 2 -> 2: as is)."""
    if x.shape[0] == channels:
        return x * F(1)
    assert x.shape[0] == 1 and channels == 2
    return np.stack([x[0] * F(0.707), x[0] * F(0.707)]).astype(F)


class Send:
    def __init__(self):
        self.gain = F(1)
        self.prev = None
        self.connected = True
        self.last = None
        self.restart = False

    def process(self, x, target):
        if self.prev is None or self.restart:
            self.prev = self.gain
            self.restart = False
        if self.gain == self.prev and self.prev == F(0):
            return
        if not self.connected:
            self.restart = True
            return
        target.contributions += 1
        folded = fold(x, 2)
        if self.gain == self.prev:
            gains = np.full(N, self.gain, dtype=F)
        else:
            step = F((self.gain - self.prev) / F(65))
            gains = np.full(N, self.gain, dtype=F)
            gains[:64] = self.prev + np.arange(64).astype(F) * step
        target.buffer = (target.buffer + folded * gains[None, :]).astype(F)
        self.prev = self.gain
        self.last = (x[:, N - 1] * self.gain).astype(F)

    def disconnect(self, target):
        if self.connected:
            target.carry = (target.carry + fold(self.last[:, None], 2)[:, 0]).astype(F)
            target.carry_pending = True
            self.last = None
        self.connected = False


class SubMix:
    def __init__(self):
        self.buffer = np.zeros((2, N), dtype=F)
        self.contributions = 0
        self.carry = np.zeros(2, dtype=F)
        self.carry_pending = False

    def process(self):
        if self.contributions == 0 and not self.carry_pending:
            return np.zeros((2, N), dtype=F)
        out = self.buffer.copy() if self.contributions else np.zeros((2, N), dtype=F)
        self.contributions = 0
        if self.carry_pending:
            for c in range(2):
                for j in range(16):
                    out[c, j] = F(out[c, j] + F(F(self.carry[c] * F(16 - j)) / F(17)))
            self.carry[:] = 0
            self.carry_pending = False
        self.buffer[:] = 0
        return out


def main():
    a, b, c = table_a(), table_b(), table_c()
    send_a, send_b, send_c, send_bus = Send(), Send(), Send(), Send()
    master, bus = SubMix(), SubMix()
    blocks = []
    for f in range(BLOCKS):
        # The commands of the frame's update, as the test posts them.
        if f == 40:
            send_a.gain = F(0.5)
        if f == 80:
            send_b.gain = F(0)
        if f == 100:
            send_c.gain = F(2)
        if f == 120:
            send_bus.gain = F(0.75)
        if f == 150:
            send_a.disconnect(master)
        if f == 170:
            send_b.gain = F(1)
        send_a.process(block_of(a, f), master)  # order 0
        send_b.process(block_of(b, f), master)  # order 0
        send_c.process(block_of(c, f), bus)  # order 1
        send_bus.process(bus.process(), master)  # order 2
        blocks.append(master.process())  # order 3
    samples = np.concatenate(blocks, axis=1)
    ints = np.trunc(np.clip(samples, F(-1), F(1)) * F(32767)).astype(np.int16)
    with open(sys.argv[1], "wb") as out:
        out.write(ints.T.astype(">i2").tobytes())


if __name__ == "__main__":
    main()
