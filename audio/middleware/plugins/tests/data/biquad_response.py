#!/usr/bin/python3
# Magnitude response in dB of the Audio EQ Cookbook biquads, designed and evaluated in double
# from the textbook formulas (shelf slope 1, low and high pass with Q = 1, band pass with
# 0 dB peak), at the given frequencies.
#
# biquad_response.py TYPE RATE FREQ GAIN Q BANDWIDTH OUT FREQUENCIES...
#   TYPE: peaking, lowshelf, highshelf, lowpass, highpass, bandpass; GAIN linear.
#   Writes the dB values as float64 to OUT.
import math
import sys

import numpy as np

kind, rate, freq, gain, q, bandwidth, out = sys.argv[1], *map(float, sys.argv[2:7]), sys.argv[7]
freqs = np.array([float(v) for v in sys.argv[8:]])
w = 2 * math.pi * freq / rate
cw, sw = math.cos(w), math.sin(w)
A = math.sqrt(gain)
if kind == "peaking":
    al = sw / (2 * q)
    b = [1 + al * A, -2 * cw, 1 - al * A]
    a = [1 + al / A, -2 * cw, 1 - al / A]
elif kind in ("lowshelf", "highshelf"):
    beta = 2 * math.sqrt(A) * (math.sqrt(0.5) * sw)
    s = 1 if kind == "lowshelf" else -1
    b = [A * ((A + 1) - s * (A - 1) * cw + beta), s * 2 * A * ((A - 1) - s * (A + 1) * cw),
         A * ((A + 1) - s * (A - 1) * cw - beta)]
    a = [(A + 1) + s * (A - 1) * cw + beta, -s * 2 * ((A - 1) + s * (A + 1) * cw), (A + 1) + s * (A - 1) * cw - beta]
elif kind in ("lowpass", "highpass"):
    al = sw / 2
    s = 1 if kind == "lowpass" else -1
    b = [(1 - s * cw) / 2, s * (1 - s * cw), (1 - s * cw) / 2]
    a = [1 + al, -2 * cw, 1 - al]
elif kind == "bandpass":
    al = sw / (2 * (freq / bandwidth))
    b = [al, 0, -al]
    a = [1 + al, -2 * cw, 1 - al]
else:
    sys.exit("unknown type " + kind)
z = np.exp(-1j * 2 * np.pi * freqs / rate)
h = (b[0] + b[1] * z + b[2] * z * z) / (a[0] + a[1] * z + a[2] * z * z)
(20 * np.log10(np.abs(h))).astype(np.float64).tofile(out)
