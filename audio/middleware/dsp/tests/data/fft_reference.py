#!/usr/bin/python3
# Reference transforms from numpy for the FFT tests. For every complex size N from 64 to
# 4096 writes <folder>/fft_<N>.f64, little-endian float64 arrays back to back:
#   z (N complex, interleaved), fft(z), ifft(z),
#   x (2N real), rfft(x) (N + 1 complex),
#   y (N + 1 complex, imaginary parts of bins 0 and N zero), 2 * irfft(y) (2N real).
# Inputs are rounded to float32 first, so the tests feed exactly these values.
import sys

import numpy as np

folder = sys.argv[1]
for log2 in range(6, 13):
    n = 1 << log2
    rng = np.random.default_rng(n)
    z = (rng.uniform(-1, 1, n) + 1j * rng.uniform(-1, 1, n)).astype(np.complex64).astype(np.complex128)
    x = rng.uniform(-1, 1, 2 * n).astype(np.float32).astype(np.float64)
    y = (rng.uniform(-1, 1, n + 1) + 1j * rng.uniform(-1, 1, n + 1)).astype(np.complex64).astype(np.complex128)
    y[0] = y[0].real
    y[n] = y[n].real

    def inter(c):
        return np.column_stack((c.real, c.imag)).ravel()

    parts = [inter(z), inter(np.fft.fft(z)), inter(np.fft.ifft(z)), x, inter(np.fft.rfft(x)), inter(y),
             2.0 * np.fft.irfft(y, 2 * n)]
    np.concatenate(parts).astype('<f8').tofile(f"{folder}/fft_{n}.f64")
