/*
 * Produces Halton points one index at a time and maps unit samples onto a disc, cube faces, a ball
 * and a sphere. Seed works out every coordinate from the index itself; Next then recomputes the
 * base-2 part by bit reversal and moves the base-3 and base-5 parts on by one digit step. A digit
 * state, its float value and mIndex describe the same index, so they must change together. The
 * mapping functions keep no state.
 */
#include "effects/components/LowDiscrepancy.h"

#include "effects/components/Distribute.h"
#include "effects/core/EffectMaths.h"

#include <bit>
#include <cmath>

namespace Plexa
{

namespace
{

constexpr float kThird = 1.0f / 3.0f; // 0.33333334
constexpr float kFifth = 0.2f;

// Swaps nibbles, then bit pairs, then neighbouring bits: 0x01 becomes 0x10, 0x40 and finally 0x80.
uint32_t ReverseByte(uint32_t b)
{
    b = ((b & 0xF0u) >> 4) | ((b & 0x0Fu) << 4);
    b = ((b & 0xCCu) >> 2) | ((b & 0x33u) << 2);
    b = ((b & 0xAAu) >> 1) | ((b & 0x55u) << 1);
    return b;
}

// The base-b digits of i into a digit state of the given bits per digit, and the radical
// inverse with the float weights the incremental step uses.
float SeedDigits(uint32_t i, uint32_t base, float factor, uint32_t bitsPerDigit, uint64_t& state)
{
    // For i = 5 in base 3 the digits are 2 then 1, giving state 0b0110 and value 2/3 + 1/9 = 7/9.
    // An index of 0 skips the loop and leaves both at zero.
    state = 0;
    float value = 0.0f, weight = factor;
    for (uint32_t shift = 0; i > 0; shift += bitsPerDigit) {
        const uint32_t digit = i % base;
        i /= base;
        state |= uint64_t(digit) << shift;
        value += float(digit) * weight;
        weight *= factor;
    }
    return value;
}

void StepBase3(uint64_t& state, float& value)
{
    state += 1;
    // A two-bit digit that reaches 3 has overflowed. Adding 1 at its place clears it and carries,
    // and its old share of 2 * weight is taken back. From index 2 (2/3) the state goes 2, 3, 4 and
    // the value ends at 1/9.
    uint64_t mask = 3, carry = 1;
    float weight = kThird;
    while ((state & mask) == mask) {
        state += carry;
        value -= 2.0f * weight;
        mask <<= 2;
        carry <<= 2;
        weight *= kThird;
    }
    value += weight;
}

void StepBase5(uint64_t& state, float& value)
{
    state += 1;
    // Here the overflowed digit is 5, and adding 3 fills the three-bit field to 8, which is a
    // carry. From index 4 the state goes 4, 5, 8 and the value drops from 0.8 to 0.04.
    uint64_t mask = 7, overflow = 5, carry = 3;
    float weight = kFifth;
    while ((state & mask) == overflow) {
        state += carry;
        value -= 4.0f * weight;
        mask <<= 3;
        overflow <<= 3;
        carry <<= 3;
        weight *= kFifth;
    }
    value += weight;
}

} // namespace

float RadicalInverse2Fast(uint32_t i)
{
    const uint32_t mantissa =
        (ReverseByte(i & 0xFFu) << 15) | (ReverseByte((i >> 8) & 0xFFu) << 7) | (ReverseByte((i >> 16) & 0xFFu) >> 1);
    // The exponent bits of 1.0 put the float in [1, 2), and the subtraction brings it to [0, 1).
    // For i = 1 the mantissa is 0x400000, so 1.5 - 1 = 0.5.
    return std::bit_cast<float>(0x3F800000u | mantissa) - 1.0f;
}

float RadicalInverse2(uint32_t i)
{
    float value = 0.0f, weight = 0.5f;
    for (; i != 0; i >>= 1, weight *= 0.5f)
        if (i & 1u)
            value += weight;
    return value;
}

void Halton2::Seed(uint32_t index)
{
    mIndex = index;
    mX = RadicalInverse2(index);
    mY = SeedDigits(index, 3, kThird, 2, mDigits3);
}

uint32_t Halton2::Next()
{
    ++mIndex;
    mX = RadicalInverse2Fast(mIndex);
    // mY is adjusted, not recomputed, so float rounding can build up over a long run; Seed starts
    // it afresh.
    StepBase3(mDigits3, mY);
    return mIndex;
}

void Halton3::Seed(uint32_t index)
{
    mIndex = index;
    mX = RadicalInverse2(index);
    mY = SeedDigits(index, 3, kThird, 2, mDigits3);
    mZ = SeedDigits(index, 5, kFifth, 3, mDigits5);
}

uint32_t Halton3::Next()
{
    ++mIndex;
    mX = RadicalInverse2Fast(mIndex);
    StepBase3(mDigits3, mY);
    StepBase5(mDigits5, mZ);
    return mIndex;
}

void ConcentricDiscSample(float u, float v, float out[2])
{
    SquareToDisc(u, v, 1.0f, out);
}

int32_t CubeFace(float x, float y, float z)
{
    const float ax = std::fabs(x), ay = std::fabs(y), az = std::fabs(z);
    if (ax > ay && ax > az)
        return x > 0.0f ? 0 : 3;
    if (ay >= ax && ay > az)
        return y > 0.0f ? 1 : 4;
    return z > 0.0f ? 2 : 5;
}

void CubeToSphere(float u, float v, float w, float out[3])
{
    const float c[3] = {2.0f * u - 1.0f, 2.0f * v - 1.0f, 2.0f * w - 1.0f};
    const int32_t axis = CubeFace(c[0], c[1], c[2]) % 3;
    const int32_t p = (axis + 1) % 3, q = (axis + 2) % 3;
    const float m = c[axis];
    // The chosen axis has the largest magnitude, so zero here means the centre of the cube, and
    // the division below is avoided.
    if (m == 0.0f) {
        out[0] = out[1] = out[2] = 0.0f;
        return;
    }
    // The two other coordinates become angles within a quarter of pi either way. The result has
    // length |m|, which is why the cube's surface reaches radius 1. Dividing by a negative m flips
    // the signs of s and t, and multiplying by m restores them.
    const float k = (kPi / 4.0f) / m;
    const float s = FastSin(c[p] * k), t = FastSin(c[q] * k);
    out[axis] = m * std::sqrt(std::fmax(0.0f, 1.0f - s * s - t * t));
    out[p] = m * s;
    out[q] = m * t;
}

void SphereWrap(const float in[3], float out[3])
{
    const float angle = in[1] * kPi;
    const float rho = std::sqrt(std::fmax(0.0f, 1.0f - in[0] * in[0]));
    // Kept before out is written, so in and out may be the same array.
    const float x = in[0];
    out[0] = rho * FastCos(angle);
    out[1] = rho * FastSin(angle);
    out[2] = x;
}

} // namespace Plexa
