#!/usr/bin/env python3
"""Repacks standard layer-3 frames written without a bit reservoir (lame --nores) into
ZoLayer3 granule records: the header byte from version, rate, mode and extension, the
granule bit, MPEG-1 granule 1's scale-factor selection moved to its start, each granule's
side information, and its main data cut by part2_3_length, padded to a byte.

  zolayer3_convert.py <frames.mp3> <out.bin> [records|zl31] [first granule] [granule count]

records: the granule records back to back; zl31: one "ZL31" granule step per record (a marker
byte 0, no patch: one channel pair); l32: one L32 block per record, each with the 2-byte
header (channels bit, block size) and mode 0, offset 0, no PCM samples; zl30: "ZL30" blocks of
two granule entries (flag byte 0, no patch: one channel pair), the last one of one when the
count is odd.
"""
import sys


class Bits:
    def __init__(self, data, pos=0):
        self.data, self.pos = data, pos

    def read(self, n):
        v = 0
        for _ in range(n):
            v = v << 1 | (self.data[self.pos >> 3] >> (7 - (self.pos & 7))) & 1
            self.pos += 1
        return v


class Writer:
    def __init__(self):
        self.bits = []

    def write(self, v, n):
        self.bits += [(v >> (n - 1 - i)) & 1 for i in range(n)]

    def tobytes(self):
        b = self.bits + [0] * (-len(self.bits) % 8)
        return bytes(int(''.join(map(str, b[i:i + 8])), 2) for i in range(0, len(b), 8))


RATES = {3: [44100, 48000, 32000], 2: [22050, 24000, 16000], 0: [11025, 12000, 8000]}
BITRATES = {1: [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320],
            2: [0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160]}


def granules(mp3):
    at = 0
    while at + 4 <= len(mp3):
        h = int.from_bytes(mp3[at:at + 4], 'big')
        if h >> 21 != 0x7FF:
            break
        version, protect = (h >> 19) & 3, not (h >> 16) & 1
        rate_index, padding = (h >> 10) & 3, (h >> 9) & 1
        mode, ext = (h >> 6) & 3, (h >> 4) & 3
        rate = RATES[version][rate_index]
        kbits = BITRATES[1 if version == 3 else 2][(h >> 12) & 15]
        length = (144000 if version == 3 else 72000) * kbits // rate + padding
        mpeg1 = version == 3
        channels = 1 if mode == 3 else 2
        side = Bits(mp3, (at + 4 + (2 if protect else 0)) * 8)
        side_bytes = (17 if channels == 1 else 32) if mpeg1 else (9 if channels == 1 else 17)
        main_begin = side.read(9 if mpeg1 else 8)
        assert main_begin == 0, 'frames must not use the reservoir'
        side.read((5 if channels == 1 else 3) if mpeg1 else (1 if channels == 1 else 2))
        scfsi = [side.read(4) for _ in range(channels)] if mpeg1 else [0, 0]
        width = 59 if mpeg1 else 63
        main = Bits(mp3, (at + 4 + (2 if protect else 0) + side_bytes) * 8)
        for gr in range(2 if mpeg1 else 1):
            infos = []
            for ch in range(channels):
                start = side.pos
                infos.append((side.read(width), side.data, start))
            out = Writer()
            out.write(version, 2), out.write(rate_index, 2), out.write(mode, 2), out.write(ext, 2)
            out.write(gr, 1)
            if mpeg1 and gr == 1:
                for ch in range(channels):
                    out.write(scfsi[ch], 4)
            for value, _, _ in infos:
                out.write(value, width)
            for value, _, _ in infos:
                part23 = value >> (width - 12)
                for _ in range(part23):
                    out.write(main.read(1), 1)
            yield out.tobytes()
        at += length


def main():
    mp3 = open(sys.argv[1], 'rb').read()
    form = sys.argv[3] if len(sys.argv) > 3 else 'records'
    first = int(sys.argv[4]) if len(sys.argv) > 4 else 0
    count = int(sys.argv[5]) if len(sys.argv) > 5 else 1 << 30
    records = list(granules(mp3))[first:first + count]
    if form == 'zl31':
        records = [b'\x00' + r for r in records]
    elif form == 'zl30':
        records = [bytes([len(records[i:i + 2])]) + b''.join(b'\x00' + r for r in records[i:i + 2])
                   for i in range(0, len(records), 2)]
    elif form == 'l32':
        def block(r):
            two = (r[0] >> 2) & 3 != 3
            size = 2 + len(r)
            assert size < 4096
            return (size | (0x4000 if two else 0)).to_bytes(2, 'big') + r
        records = [block(r) for r in records]
    open(sys.argv[2], 'wb').write(b''.join(records))
    print(len(records))


if __name__ == '__main__':
    main()
