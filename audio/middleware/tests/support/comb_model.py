#!/usr/bin/python3
"""Feedback comb in float32: ring[n] = x[n] + f * ring[n - D], y[n] = ring[n - D] (zero
before the start). Usage: comb_model.py in.f32 out.f32 D f"""
import sys

import numpy as np

x = np.fromfile(sys.argv[1], dtype='<f4')
d = int(sys.argv[3])
f = np.float32(sys.argv[4])
ring = np.zeros(len(x), dtype=np.float32)
y = np.zeros(len(x), dtype=np.float32)
for n in range(len(x)):
    tap = ring[n - d] if n >= d else np.float32(0)
    y[n] = tap
    ring[n] = x[n] + f * tap
y.astype('<f4').tofile(sys.argv[2])
