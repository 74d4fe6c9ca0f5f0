#!/usr/bin/env python3
"""Writes a legacy chunked stream of 16-bit PCM for the tests: an "SCHl" header chunk (the
"PT" tag list: channels, rate, codec 8, total frames), one "SCDl" chunk per block (frame
word, one offset per channel from the end of the offset table, then each channel's samples,
little-endian) and an "SCEl" end chunk; and, beside it, the samples as int16 interleaved.

usage: chunked_stream.py out.stream out.samples channels rate frames_per_chunk chunks
The signal: channel c, frame n -> round(12000 * sin(0.01 * (n + 1) * (c + 1))).
"""
import math
import struct
import sys


def chunk(tag, body):
    return tag + struct.pack('<I', 8 + len(body)) + body


def header(channels, rate, frames):
    tags = bytes([130, 1, channels]) + bytes([132, 2]) + struct.pack('>H', rate) + bytes([160, 1, 8])
    tags += bytes([133, 4]) + struct.pack('>I', frames) + bytes([255])
    return chunk(b'SCHl', b'PT\0\0' + tags)


def main():
    out, samples_out = sys.argv[1], sys.argv[2]
    channels, rate, per_chunk, chunks = (int(v) for v in sys.argv[3:7])
    total = per_chunk * chunks
    signal = [[round(12000 * math.sin(0.01 * (n + 1) * (c + 1))) for n in range(total)] for c in range(channels)]
    data = header(channels, rate, total)
    for k in range(chunks):
        part = [struct.pack('<%dh' % per_chunk, *signal[c][k * per_chunk:(k + 1) * per_chunk]) for c in range(channels)]
        offsets = b''.join(struct.pack('<I', sum(len(p) for p in part[:c])) for c in range(channels))
        data += chunk(b'SCDl', struct.pack('<I', per_chunk) + offsets + b''.join(part))
    data += chunk(b'SCEl', b'')
    with open(out, 'wb') as f:
        f.write(data)
    with open(samples_out, 'wb') as f:
        f.write(b''.join(struct.pack('<%dh' % channels, *(signal[c][n] for c in range(channels))) for n in range(total)))


if __name__ == '__main__':
    main()
