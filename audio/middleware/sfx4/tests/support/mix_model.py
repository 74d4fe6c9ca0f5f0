#!/usr/bin/python3
"""Model, in float32, of legacy streams heard through the bridge, written from the
descriptions of the legacy voices, the legacy mixer and the bridge, and a comparison with an
offline recording of the bridge's six channels.

Usage: mix_model.py RECORDING FRAMES STREAM...
RECORDING: an AIFF file of the six channels (output channel k = block k of the bridge's mix
buffer), 16-bit big-endian after an 82-byte header: trunc(clip(x, -1, 1) x 32767).
STREAM: SAMPLES,CHANNELS,START,CHANGE,VOLUME: SAMPLES holds the stream's decoded frames
(interleaved float32 at 16-bit scale), heard from frame START of the recording; at frame CHANGE
(a block start; -1 for none) the float volume of every member becomes VOLUME. Streams are
given in the order their voices were allocated. Every channel volume is 1.0 before the change,
the volume byte 127, no envelope, pitch and rate unchanged (no resampling).
Prints "same FRAMES" when every 16-bit sample of the six blocks agrees, or the first
difference."""
import math
import sys

import numpy as np

F = np.float32
BLOCK = 256
SPEAKER_ANGLES = [0.0, 45.0, 135.0, 225.0, 315.0]
BLOCK_OF_CHANNEL = [1, 2, 4, 3, 0, 5]  # legacy output channel -> block of the mix buffer
DEFAULT_AZIMUTH = {1: [0], 2: [-32, 32], 4: [-32, 32, -96, 96]}  # x 256 angle units


def speaker_table():
    """One row of 256 gains (0-255) per speaker: each column panned between the two speakers
    enclosing its azimuth with sin and cos of the position between them."""
    n = len(SPEAKER_ANGLES)
    table = [[0] * 256 for _ in range(n)]
    for col in range(256):
        az = col * 360.0 / 256.0
        lower = None
        for s in range(n):
            if SPEAKER_ANGLES[s] <= az:
                lower = s
        upper = (lower + 1) % n
        lo, hi = SPEAKER_ANGLES[lower], SPEAKER_ANGLES[upper]
        if upper == 0:
            hi += 360.0
        t = (az - lo) / (hi - lo)
        table[upper][col] = round(255 * math.sin(t * math.pi / 2))
        table[lower][col] = round(255 * math.cos(t * math.pi / 2))
    return table


def output_gains(table, azimuth):
    col = (azimuth & 0xFFFF) >> 8
    return [F(table[s][col]) / F(255) for s in range(len(SPEAKER_ANGLES))] + [F(0)]


def main_gains(out, volume):
    effective = F(127) * F(127) * F(volume) / F(16129)
    return [F(127) * effective / F(127) * g for g in out]


HEADER = 82


def to16(x):
    return np.trunc(np.clip(x, F(-1), F(1)) * F(32767)).astype(np.int32)


def main():
    recording = np.frombuffer(open(sys.argv[1], 'rb').read()[HEADER:], dtype='>i2').astype(np.int32)
    frames = int(sys.argv[2])
    table = speaker_table()
    mix = [np.zeros(frames, dtype=F) for _ in range(6)]
    for stream in sys.argv[3:]:
        path, channels, start, change, volume = stream.split(',')
        channels, start, change, volume = int(channels), int(start), int(change), F(volume)
        data = np.fromfile(path, dtype='<f4').reshape(-1, channels)
        for m in range(channels):
            before = main_gains(output_gains(table, DEFAULT_AZIMUTH[channels][m] * 256), 1.0)
            after = main_gains(output_gains(table, DEFAULT_AZIMUTH[channels][m] * 256), volume)
            x = data[:, m]
            end = min(frames, start + len(x))
            for c in range(6):
                gain = np.full(end - start, before[c], dtype=F)
                if 0 <= change - start < end - start:
                    k = change - start
                    delta = (after[c] - before[c]) / F(17)
                    for j in range(min(16, end - start - k)):
                        gain[k + j] = before[c] + F(j + 1) * delta
                    gain[k + 16:] = after[c]
                if not gain.any():
                    continue
                mix[c][start:end] = mix[c][start:end] + x[:end - start] * gain
    expected = np.zeros((frames // BLOCK, 6, BLOCK), dtype=F)
    for c in range(6):
        scaled = mix[c] * F(3.05e-5)
        expected[:, BLOCK_OF_CHANNEL[c], :] = scaled[:frames // BLOCK * BLOCK].reshape(-1, BLOCK)
    # The file interleaves the six channels frame by frame.
    b = recording[:expected.size].reshape(-1, BLOCK, 6).transpose(0, 2, 1)
    a = to16(expected)
    diff = np.argwhere(a != b)
    if len(diff):
        blk, ch, i = diff[0]
        print('differs at block %d channel block %d frame %d: model %d, recording %d (%d samples differ)'
              % (blk, ch, i, a[blk, ch, i], b[blk, ch, i], len(diff)))
        return
    print('same %d' % (expected.shape[0] * BLOCK))


if __name__ == '__main__':
    main()
