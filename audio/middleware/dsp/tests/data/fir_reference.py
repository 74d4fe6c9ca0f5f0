#!/usr/bin/python3
# Windowed-sinc FIR designs as scipy.signal.firwin(65, cutoff, window='hamming', scale=False)
# computes them (ideal band-pass sums of sincs times the 65-point symmetric Hamming window),
# written out with numpy, and the filtering of a signal by them.
#
# fir_reference.py OUT lowpass W | highpass W | bandpass W0 BW  [IN FILTERED]
#   W in radians per frame. Writes the 65 taps as float64 to OUT; with IN (float32) also
#   writes the first len(IN) samples of the causal convolution as float64 to FILTERED.
import sys

import numpy as np

out, kind = sys.argv[1], sys.argv[2]
m = np.arange(65) - 32


def band(left, right):  # left, right as fractions of Nyquist
    return right * np.sinc(right * m) - left * np.sinc(left * m)


if kind == "lowpass":
    h = band(0.0, float(sys.argv[3]) / np.pi)
    rest = sys.argv[4:]
elif kind == "highpass":
    h = band(0.0, 1.0) - band(0.0, float(sys.argv[3]) / np.pi)
    rest = sys.argv[4:]
elif kind == "bandpass":
    w0, bw = float(sys.argv[3]), float(sys.argv[4])
    h = band(max(w0 - bw / 2, 0.0) / np.pi, min(w0 + bw / 2, np.pi) / np.pi)
    rest = sys.argv[5:]
else:
    sys.exit("unknown design " + kind)
h = h * np.hamming(65)
h.astype(np.float64).tofile(out)
if rest:
    x = np.fromfile(rest[0], dtype=np.float32).astype(np.float64)
    np.convolve(x, h)[: len(x)].tofile(rest[1])
