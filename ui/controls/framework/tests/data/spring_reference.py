#!/usr/bin/env python3
# Reference values of the effect spring: a transcription of the spring step in single
# precision (every result rounded to float32), for a run of 20 frames of 1/60 s from rest at
# 0 towards 1 with period 0.5 s and damping 0.1.
import struct


def f32(x):
    return struct.unpack('f', struct.pack('f', x))[0]


def run(frames, frame_seconds, period, damping, target=1.0):
    current = previous = 0.0
    values = []
    for _ in range(frames):
        dt = min(max(f32(frame_seconds), f32(0.02)), f32(0.2))
        decay = f32(max(0.1, f32(1.0 - f32(damping * dt))))
        stiffness = f32(-100.0 * f32(1.0 / period))
        while dt > 0:
            h = min(dt, f32(0.02))
            dt = f32(dt - h)
            a = f32(f32(f32(f32(current - target) * stiffness) * h) * h)
            b = f32(f32(current - previous) * decay)
            nxt = f32(f32(a + b) + current)
            previous, current = current, nxt
        values.append(current)
    return values


if __name__ == '__main__':
    print(', '.join('%.7ff' % v for v in run(20, 1.0 / 60.0, 0.5, 0.1)))
    # The first frame on which the spring passes 1 (the fade's alpha would go negative).
    v = run(60, 1.0 / 60.0, 0.5, 0.1)
    print(next(i for i, x in enumerate(v) if x > 1.0), max(v))
