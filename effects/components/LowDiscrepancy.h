#pragma once
// Evenly spread sample points for the distribute layouts: Halton sequences in bases 2 and 3
// (Halton2) and 2, 3 and 5 (Halton3), stepped one index at a time with a digit update instead
// of a recomputation, and the mappings that turn unit-square and unit-cube samples into
// points on a disc and in a ball.
//
// The digit states hold the base-3 digits two bits apiece and the base-5 digits three bits
// apiece in 64 bits, so every 32-bit index fits (a 32-bit state would overflow from 3^16 and
// 5^10 on); start indices come from data and are taken as unsigned.

#include <cstdint>

namespace Plexa
{

// The base-2 radical inverse of the low 24 bits of i, kept to 23 fraction bits (exact below
// 2^23), built by reversing the bits of each byte into a float mantissa.
float RadicalInverse2Fast(uint32_t i);
// The same value as a sum of 1/2, 1/4, ... for each set bit; 0 for 0.
float RadicalInverse2(uint32_t i);

struct Halton2
{
    float mX = 0.0f;
    float mY = 0.0f;
    uint32_t mIndex = 0;
    uint64_t mDigits3 = 0;

    void Seed(uint32_t index);
    // Advances the index by one and returns it.
    uint32_t Next();
};

struct Halton3
{
    float mX = 0.0f;
    float mY = 0.0f;
    float mZ = 0.0f;
    uint32_t mIndex = 0;
    uint64_t mDigits3 = 0;
    uint64_t mDigits5 = 0;

    void Seed(uint32_t index);
    uint32_t Next();
};

// The concentric (Shirley and Chiu) mapping of the unit square onto the unit disc.
void ConcentricDiscSample(float u, float v, float out[2]);
// 0 +x, 1 +y, 2 +z, 3 -x, 4 -y, 5 -z; ties go to the later axis.
int32_t CubeFace(float x, float y, float z);
// The cube [-1, 1]^3 made of (2u - 1, 2v - 1, 2w - 1) into the unit ball; the cube's surface
// lands on the unit sphere.
void CubeToSphere(float u, float v, float w, float out[3]);
// A layout point onto the unit sphere: x is the height, y the longitude in half turns.
void SphereWrap(const float in[3], float out[3]);

} // namespace Plexa
