#pragma once
// The font engine's fixed-point operations on 16.16 values. They work on magnitudes with
// unsigned 32-bit arithmetic and apply the sign at the end, so every result truncates toward
// zero; the engine compares their results for equality (unchanged sizes and transforms), so
// they are reproduced exactly rather than through floating point.

#include <cstdint>

namespace ZoText {

// a * b from four partial products of the 16-bit halves, truncated.
int32_t FixMul(int32_t a, int32_t b);
// a / b; the remainder and divisor are halved while the remainder passes 16 bits. A zero
// divisor gives the largest value of a's sign (0 for a 0).
int32_t FixDiv(int32_t a, int32_t b);
// Length of the vector (x, y): max + min / 2 refined by three averaging steps.
int32_t FixLength(int32_t x, int32_t y);
// Sine of an angle in degrees by a polynomial: 2 at 0 and below, 46343 at 45, 1.0 at and
// above 90.
int32_t FixSinDegrees(int32_t angle);

} // namespace ZoText
