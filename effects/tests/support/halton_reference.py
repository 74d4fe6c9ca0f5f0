#!/usr/bin/python3
"""Reference points of the Halton sequences in bases 2, 3 and 5 over the first 4,096 indices,
from scipy.stats.qmc.Halton (scramble=False) when scipy is installed, else from exact
radical inverses with Python fractions (the same values).

Writes effects/components/tests/HaltonReference.inc (C++ initialisers the test holds).
With --check it compares instead (exit 1 on a difference)."""
import os
import sys
from fractions import Fraction

INDICES = list(range(0, 33)) + list(range(64, 4096, 61)) + [4095]

def radical_inverse(i, base):
    value, weight = Fraction(0), Fraction(1, base)
    while i > 0:
        value += (i % base) * weight
        i //= base
        weight /= base
    return float(value)

def points():
    try:
        from scipy.stats import qmc
        table = qmc.Halton(d=3, scramble=False).random(4096)
        return {i: tuple(float(v) for v in table[i]) for i in INDICES}
    except ImportError:
        return {i: tuple(radical_inverse(i, b) for b in (2, 3, 5)) for i in INDICES}

def render():
    lines = ["// Written by effects/tests/support/halton_reference.py; do not edit.",
             "// {index, base 2, base 3, base 5}",
             "constexpr double kHaltonReference[][4] = {"]
    for i, p in sorted(points().items()):
        lines.append("    {%d, %.9f, %.9f, %.9f}," % (i, p[0], p[1], p[2]))
    lines.append("};")
    return "\n".join(lines) + "\n"

if __name__ == "__main__":
    path = os.path.join(os.path.dirname(__file__), "..", "..", "components", "tests", "HaltonReference.inc")
    text = render()
    if "--check" in sys.argv:
        sys.exit(0 if open(path).read() == text else 1)
    open(path, "w").write(text)
