#!/usr/bin/python3
# Magnitude responses in dB of digital Butterworth filters designed the way scipy.signal.butter
# does (analogue prototype poles, prewarped cutoff, bilinear transform of poles and zeros,
# unit gain at DC for a low pass and at Nyquist for a high pass), evaluated on the unit circle.
#
# butterworth_reference.py OUT ORDER CUTOFF RATE low|high FREQUENCIES...
#   Writes the dB values as float64 to OUT.
import sys

import numpy as np

out, order, cutoff, rate, kind = sys.argv[1], int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), sys.argv[5]
freqs = np.array([float(v) for v in sys.argv[6:]])
k = np.arange(order)
prototype = np.exp(1j * np.pi * (2 * k + order + 1) / (2 * order))  # left half-plane poles
warped = 2 * np.tan(np.pi * cutoff / rate)  # bilinear with T = 1
poles = prototype * warped if kind == "low" else warped / prototype
digital_poles = (2 + poles) / (2 - poles)
digital_zeros = -np.ones(order) if kind == "low" else np.ones(order)
z = np.exp(1j * 2 * np.pi * freqs / rate)


def response(zz):
    return np.prod([(1 - q / zz) for q in digital_zeros], axis=0) / np.prod([(1 - p / zz) for p in digital_poles], axis=0)


reference = 1.0 if kind == "low" else -1.0
h = response(z) / abs(response(np.array([reference + 0j]))[0])
(20 * np.log10(np.abs(h))).astype(np.float64).tofile(out)
