#!/usr/bin/python3
"""Model reverberator in float32: six damped feedback combs on channel 0, summed with weight
1/6, spread by one to three all-pass diffusers. Every line starts empty with the model
configured before the first frame.
Usage: reverb_model.py in.f32 out.f32 channels rate time size
Writes the output channels one after another (planar), each as long as the input."""
import sys

import numpy as np

f32 = np.float32
x = np.fromfile(sys.argv[1], dtype='<f4')
channels, rate = int(sys.argv[3]), float(sys.argv[4])
time, size = f32(sys.argv[5]), f32(sys.argv[6])
count = len(x)

# Distances: a = 0.8 size, b = 1.5 a, five equal steps from a to b.
size = min(max(size, f32(2)), f32(83.3))
a = f32(0.8) * size
b = f32(1.5) * a
if b > 100:
    a, b = f32(66.666664), f32(100)
step = (b - a) * f32(0.2)
distances = [a + f32(i) * step for i in range(5)] + [b]

# Delays: each the first prime above distance x 0.002900232 x min(rate, 48000), walking on.
sieve = np.ones(14000, dtype=bool)
sieve[:2] = False
for i in range(2, 119):
    if sieve[i]:
        sieve[i * i::i] = False
primes = np.nonzero(sieve)[0]
assert len(primes) == 1652 and primes[-1] == 13999
delays, at = [], 0
for dist in distances:
    frames = dist * f32(0.002900232) * f32(min(rate, 48000.0))
    while primes[at] <= frames:
        at += 1
    delay = int(primes[at])
    if rate > 48000:
        delay = int(f32(delay) * f32(rate) / f32(48000))
    delays.append(delay)

# Damping: the table rows mixed for the rate, interpolated at each distance.
table = np.array([[0.0, 0.03, 0.07, 0.11, 0.14, 0.16, 0.18, 0.22, 0.24],
                  [0.0, 0.12, 0.23, 0.30, 0.35, 0.40, 0.43, 0.46, 0.50],
                  [0.0, 0.31, 0.45, 0.53, 0.57, 0.61, 0.64, 0.67, 0.70]])
if rate <= 10000:
    row = table[0]
elif rate <= 25000:
    w = (25000 - rate) / 15000
    row = w * table[0] + (1 - w) * table[1]
elif rate <= 50000:
    w = (50000 - rate) / 25000
    row = w * table[1] + (1 - w) * table[2]
else:
    row = table[2]
damping = [f32(np.interp(float(dist), np.arange(9) * 12.5, row)) for dist in distances]
time = max(time, f32(0.366))
gains = [(f32(1) - f32(0.366) / time) * (f32(1) - d) for d in damping]

# Combs: w[n] = x[n] + g w[n-D] + d w[n-1]; out (w[n-D] - d w[n-D-1]) / 6.
total = np.zeros(count, dtype=f32)
sixth = f32(1) / f32(6)
for D, g, d in zip(delays, gains, damping):
    w = np.zeros(count, dtype=f32)
    last = f32(0)
    for n in range(count):
        late = w[n - D] if n >= D else f32(0)
        later = w[n - D - 1] if n >= D + 1 else f32(0)
        last = x[n] + g * late + d * last
        w[n] = last
        total[n] += (late - d * later) * sixth

# Diffusers: v[n] = u[n] - a v[n-D]; y[n] = s (a v[n] + v[n-D]).
settings = {1: [(0.7, 0.006)], 2: [(0.63, 0.006666667), (0.7777778, 0.0054)],
            3: [(0.63, 0.006666667), (0.7, 0.006), (0.7777778, 0.0054)]}
diffusers = settings[1 if channels == 1 else 2 if channels in (2, 4) else 3]
scale = f32(2 / (channels - 1)) if channels > 4 else f32(2 / channels)
spread = []
for gain, seconds in diffusers:
    gain, D = f32(gain), int(round(seconds * rate))
    v = np.zeros(count, dtype=f32)
    y = np.zeros(count, dtype=f32)
    for n in range(count):
        tap = v[n - D] if n >= D else f32(0)
        v[n] = total[n] - gain * tap
        y[n] = scale * (gain * v[n] + tap)
    spread.append(y)
routes = {1: [0], 2: [0, 1], 4: [0, 1, 0, 1], 6: [0, 1, 2, 0, 2, None]}[channels]
out = [spread[r] if r is not None else np.zeros(count, dtype=f32) for r in routes]
np.concatenate(out).astype('<f4').tofile(sys.argv[2])
