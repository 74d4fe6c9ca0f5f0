#!/usr/bin/env python3
"""Writes a legacy chunked stream of 16-bit PCM for the tests: an "SCHl" header chunk (the
"PT" tag list: channels, rate, codec 8, total frames), one "SCDl" chunk per block (frame
word, one offset per channel from the end of the offset table, then each channel's samples,
little-endian) and an "SCEl" end chunk; and, beside it, the samples as int16 interleaved.

usage: chunked_stream.py out.stream out.samples channels rate frames_per_chunk chunks [H]
The signal: channel c, frame n -> round(12000 * sin(0.01 * (n + 1) * (c + 1))).
With H (1 to 255), the header carries time-stretch data for every channel (tags 152 to 155,
164, 165): segments of 2H frames over the whole stream, every splice byte H // 2.

usage: chunked_stream.py adpcm out.stream out.samples channels rate frames_per_chunk chunks
The same signal coded as 4-bit ADPCM (codec 10; frames_per_chunk a multiple of 28): each
channel's part of a chunk starts with the decoder history (two native 16-bit values, the
latest first) and holds coded blocks chosen for the least squared error. out.samples
receives the decoded frames (interleaved float32 at 16-bit scale).

usage: chunked_stream.py layer3 out.stream frames.mp3 granules_per_chunk
A layer-3 stream from standard frames written without a bit reservoir (lame --nores): the
codec tests' converter repacks them into granule records; each chunk holds a lead byte 0 and
the record for each of its granules, both channels reading from offset 0. Its frames: 576 per
granule, less the decoder's lead-in of 1105 in the first chunk; later chunks continue.
"""
import math
import os
import struct
import sys

LEAD_IN = 1105
STRETCH_TAGS = [152, 153, 154, 155, 164, 165]


def chunk(tag, body):
    return tag + struct.pack('<I', 8 + len(body)) + body


def header(channels, rate, frames, codec=8, stretch=None):
    tags = bytes([130, 1, channels]) + bytes([132, 2]) + struct.pack('>H', rate) + bytes([160, 1, codec])
    tags += bytes([133, 4]) + struct.pack('>I', frames)
    if stretch:
        segments = frames // (2 * stretch)
        data = bytes([0, stretch]) + struct.pack('>I', frames) + bytes([stretch // 2]) * segments
        assert len(data) < 256, 'time-stretch data too long for one tag'
        for c in range(channels):
            tags += bytes([STRETCH_TAGS[c], len(data)]) + data
    return chunk(b'SCHl', b'PT\0\0' + tags + bytes([255]))


def layer3(out, mp3_path, per_chunk):
    sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../../codecs/tests/data'))
    import zolayer3_convert
    mp3 = open(mp3_path, 'rb').read()
    records = list(zolayer3_convert.granules(mp3))
    h = int.from_bytes(mp3[:4], 'big')
    version, mode = (h >> 19) & 3, (h >> 6) & 3
    rate = zolayer3_convert.RATES[version][(h >> 10) & 3]
    channels = 1 if mode == 3 else 2
    data = header(channels, rate, len(records) * 576 - LEAD_IN, 23)
    for g in range(0, len(records), per_chunk):
        part = records[g:g + per_chunk]
        frames = len(part) * 576 - (LEAD_IN if g == 0 else 0)
        word = frames | (0 if g == 0 else 0x80000000)
        body = struct.pack('<I', word) + struct.pack('<I', 0) * channels + b''.join(b'\0' + r for r in part)
        data += chunk(b'SCDl', body)
    data += chunk(b'SCEl', b'')
    with open(out, 'wb') as f:
        f.write(data)


def adpcm_block(x, h1, h2):
    """The coded block (filter, shift, 28 codes) nearest x from history h1, h2."""
    import adpcm_model
    best = None
    for filt in range(4):
        c1, c2 = (float(v) for v in adpcm_model.FILTERS[filt])
        for shift in range(13):
            step = 4096 / (1 << shift)
            a, b, err, codes = h1, h2, 0.0, []
            for v in x:
                p = c1 * a + c2 * b
                code = max(-8, min(7, round((v - p) / step)))
                s = p + code * step
                err += (v - s) ** 2
                codes.append(code & 15)
                a, b = s, a
            if best is None or err < best[0]:
                best = (err, filt, shift, codes)
    _, filt, shift, codes = best
    return bytes([filt << 4 | shift]) + bytes(codes[i] << 4 | codes[i + 1] for i in range(0, 28, 2))


def adpcm(out, samples_out, channels, rate, per_chunk, chunks):
    import numpy as np
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    import adpcm_model
    assert per_chunk % 28 == 0
    total = per_chunk * chunks
    signal = [[round(12000 * math.sin(0.01 * (n + 1) * (c + 1))) for n in range(total)] for c in range(channels)]
    decoded = np.zeros((total, channels), dtype='<f4')
    history = [(0, 0)] * channels
    data = header(channels, rate, total, 10)
    for k in range(chunks):
        parts = []
        for c in range(channels):
            h1, h2 = history[c]
            coded = b''
            for b in range(k * per_chunk, (k + 1) * per_chunk, 28):
                block = adpcm_block(signal[c][b:b + 28], *((float(v) for v in decoded[b - 2:b, c][::-1])
                                                          if b > k * per_chunk else (h1, h2)))
                coded += block
                start = k * per_chunk
                decoded[start:b + 28, c] = adpcm_model.decode(coded, np.float32(h1), np.float32(h2))
            last = decoded[(k + 1) * per_chunk - 2:(k + 1) * per_chunk, c]
            history[c] = tuple(max(-32768, min(32767, int(round(float(v))))) for v in last[::-1])
            parts.append(struct.pack('<hh', h1, h2) + coded)
        offsets = b''.join(struct.pack('<I', sum(len(p) for p in parts[:c])) for c in range(channels))
        data += chunk(b'SCDl', struct.pack('<I', per_chunk) + offsets + b''.join(parts))
    data += chunk(b'SCEl', b'')
    with open(out, 'wb') as f:
        f.write(data)
    decoded.tofile(samples_out)


def main():
    if sys.argv[1] == 'adpcm':
        adpcm(sys.argv[2], sys.argv[3], *(int(v) for v in sys.argv[4:9]))
        return
    if sys.argv[1] == 'layer3':
        layer3(sys.argv[2], sys.argv[3], int(sys.argv[4]))
        return
    out, samples_out = sys.argv[1], sys.argv[2]
    channels, rate, per_chunk, chunks = (int(v) for v in sys.argv[3:7])
    stretch = int(sys.argv[7]) if len(sys.argv) > 7 else None
    total = per_chunk * chunks
    signal = [[round(12000 * math.sin(0.01 * (n + 1) * (c + 1))) for n in range(total)] for c in range(channels)]
    data = header(channels, rate, total, 8, stretch)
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
