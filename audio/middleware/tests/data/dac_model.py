#!/usr/bin/env python3
"""Model of the Dac's 16-bit output for a looping sine table, checked against a WAV file.

Usage: dac_model.py FILE SILENT_FRAMES FRAMES CHANNELS FREQUENCY AMPLITUDE RATE

The model: SILENT_FRAMES frames of silence (the start-up countdown), then the source's
frames in order. Each frame's value x is the float32 of AMPLITUDE * sin(2 pi f i / RATE)
over a table of RATE / f frames; channels 0 and 1 carry it (front left and right folded
to stereo unchanged). The first rendered 128 frames are multiplied by i / 128 (float32);
samples are clamped to [-1, 1] and written as round-half-even(float32(x * 32767)).
Prints "match N" or the first difference.
"""
import math
import struct
import sys
import wave


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def main():
    path, silent, frames, channels = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
    frequency, amplitude, rate = float(sys.argv[5]), float(sys.argv[6]), float(sys.argv[7])
    period = int(round(rate / frequency))
    table = [f32(amplitude * math.sin(2.0 * math.pi * frequency * i / rate)) for i in range(period)]
    with wave.open(path, "rb") as w:
        if w.getnchannels() != channels or w.getsampwidth() != 2 or w.getnframes() != frames:
            print("format %d channels %d bytes %d frames" % (w.getnchannels(), w.getsampwidth(), w.getnframes()))
            return 1
        data = w.readframes(frames)
    samples = struct.unpack("<%dh" % (frames * channels), data)
    for frame in range(frames):
        if frame < silent:
            expected = 0
        else:
            k = frame - silent
            x = min(max(table[k % period], -1.0), 1.0)
            if k < 128:
                x = f32(x * f32(k / 128.0))
            expected = int(round(f32(x * 32767.0)))
        for c in range(channels):
            got = samples[frame * channels + c]
            want = expected if c < 2 else 0
            if got != want:
                print("frame %d channel %d: %d, model %d" % (frame, c, got, want))
                return 1
    print("match %d" % frames)
    return 0


if __name__ == "__main__":
    sys.exit(main())
