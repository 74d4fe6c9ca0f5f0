#!/usr/bin/python3
"""A payload hidden in the low bits of a picture's samples, written and read independently
of the program, from the layout alone (Pillow decodes and encodes the pictures).

  picture_payload.py write <in.png> <out.png> <payload file> [pad|old]
  picture_payload.py read <in.png> <payload file> [checkpad]

Samples are the picture's bytes row by row, pixel by pixel, channel by channel. With k the
highest set bit of the sample count, a k-bit Galois register (shift right, exclusive-or the
mask when the bit shifted out was 1) starting at its mask visits the samples once per plane
(bits 0, 1, 2). Before each bit the whitening word w becomes w * 16777619 exclusive-or the
low byte of ((sample & hashmask) | (position & ~hashmask)); the bit stored is the data bit
exclusive-or bit 15 of w. Stream: marker 0x02450D16, length n, n bytes, marker, CRC-64
(ECMA-182, msb first, from all ones, no inversion), then zero padding to the end of the plane.
Exit status 0 on success, 1 when the picture has no valid payload or it does not fit.
"""
import sys
from PIL import Image

MARKER = 0x02450D16
MASK32 = 0xFFFFFFFF
TAPS = {2: 0x3, 3: 0x6, 4: 0xC, 5: 0x14, 6: 0x30, 7: 0x60, 8: 0xB8, 9: 0x110, 10: 0x240,
        11: 0x500, 12: 0xCA0, 13: 0x1B00, 14: 0x3500, 15: 0x6000, 16: 0xB400, 17: 0x12000,
        18: 0x20400, 19: 0x72000, 20: 0x90000, 21: 0x140000, 22: 0x300000}


def crc64(data, crc=0xFFFFFFFFFFFFFFFF):
    for byte in data:
        crc ^= byte << 56
        for _ in range(8):
            crc = ((crc << 1) ^ 0x42F0E1EBA9EA3693) if crc & (1 << 63) else (crc << 1)
            crc &= 0xFFFFFFFFFFFFFFFF
    return crc


class Full(Exception):
    pass


class Walk:
    def __init__(self, samples, old_whitening=False):
        self.s = samples
        k = len(samples).bit_length() - 1
        self.taps = TAPS[k]
        self.pos = self.taps
        self.bit = 1
        self.w = 0x811C9DC5
        self.hmask = 0xFFFFFFFE if old_whitening else 0xFFFFFFF8

    def _key(self):
        sample = self.s[self.pos]
        self.w = (self.w * 16777619) & MASK32
        self.w ^= ((sample & self.hmask) | (self.pos & ~self.hmask & MASK32)) & 0xFF
        return (self.w >> 15) & 1

    def _step(self):
        out = self.pos & 1
        self.pos >>= 1
        if out:
            self.pos ^= self.taps
        if self.pos == self.taps:
            self.bit <<= 1
            self.hmask = (self.hmask << 1) & MASK32

    def put(self, value):
        if self.bit >= 8:
            raise Full()
        stored = value ^ self._key()
        self.s[self.pos] = (self.s[self.pos] & ~self.bit) | (self.bit if stored else 0)
        self._step()

    def get(self):
        if self.bit >= 8:
            raise Full()
        value = (1 if self.s[self.pos] & self.bit else 0) ^ self._key()
        self._step()
        return value

    def put_bytes(self, data):
        for byte in data:
            for i in range(8):
                self.put((byte >> i) & 1)

    def get_bytes(self, n):
        out = bytearray()
        for _ in range(n):
            byte = 0
            for i in range(8):
                byte |= self.get() << i
            out.append(byte)
        return bytes(out)


def le(value, n):
    return value.to_bytes(n, 'little')


def write(samples, payload, pad, old=False):
    walk = Walk(samples, old)
    walk.put_bytes(le(MARKER, 4) + le(len(payload), 4) + payload + le(MARKER, 4) + le(crc64(payload), 8))
    if pad:
        plane = walk.bit
        while walk.bit == plane and walk.bit < 8:
            walk.put(0)


def read(samples, check_pad):
    for old in (False, True):
        walk = Walk(samples, old)
        head = walk.get_bytes(8)
        if int.from_bytes(head[:4], 'little') == MARKER:
            break
    else:
        raise Full()
    n = int.from_bytes(head[4:], 'little')
    payload = walk.get_bytes(n)
    tail = walk.get_bytes(12)
    if int.from_bytes(tail[:4], 'little') != MARKER or int.from_bytes(tail[4:], 'little') != crc64(payload):
        raise Full()
    if check_pad:
        plane = walk.bit
        if plane * 2 >= 8:
            raise Full()
        while walk.bit == plane:
            if walk.get() != 0:
                raise Full()
    return payload


def main():
    try:
        if sys.argv[1] == 'write':
            image = Image.open(sys.argv[2])
            image.load()
            samples = bytearray(image.tobytes())
            with open(sys.argv[4], 'rb') as f:
                payload = f.read()
            option = sys.argv[5] if len(sys.argv) > 5 else ''
            write(samples, payload, option == 'pad', option == 'old')
            Image.frombytes(image.mode, image.size, bytes(samples)).save(sys.argv[3])
        else:
            image = Image.open(sys.argv[2])
            image.load()
            payload = read(bytearray(image.tobytes()), len(sys.argv) > 4 and sys.argv[4] == 'checkpad')
            with open(sys.argv[3], 'wb') as f:
                f.write(payload)
    except Full:
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
