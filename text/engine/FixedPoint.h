#pragma once
// The font engine's fixed-point operations on 16.16 values. They work on magnitudes with
// unsigned 32-bit arithmetic and apply the sign at the end, so every result truncates toward
// zero; the engine compares their results for equality (unchanged sizes and transforms), so
// they are reproduced exactly rather than through floating point.

#include <cstdint>

namespace ZoText {

// a * b from four partial products of the 16-bit halves, truncated.
int32_t FixedMul(int32_t a, int32_t b);
// a * b / 64 for 26.6 values (the hinting interpreter's multiply), truncated.
int32_t FixedMulShift6(int32_t a, int32_t b);
// a * f / 16384 for a 2.14 factor; only the product with a's low half is rounded.
int32_t FixedMul2Dot14(int32_t a, int16_t f);
// a / b; the remainder and divisor are halved while the remainder passes 16 bits. A zero
// divisor gives 0x7FFFFFFF with a's sign.
int32_t FixedDiv(int32_t a, int32_t b);
// Length of the vector (x, y): max + min / 2 refined by three averaging steps.
int32_t FixedLength(int32_t x, int32_t y);
// Sine of an angle in degrees by a polynomial: 2 at 0 and below, 46343 at 45, 1.0 at and
// above 90.
int32_t FixedSinDegrees(int32_t angle);
// Where line P0P1 meets line P2P3 (coordinates taken as their low 16 bits, signed); parallel
// lines give the midpoint of P1 and P2.
void IntersectLines(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t x3, int32_t y3,
                    int32_t* outX, int32_t* outY);

} // namespace ZoText
