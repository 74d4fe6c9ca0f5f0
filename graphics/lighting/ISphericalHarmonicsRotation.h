#pragma once
// Rotation of spherical-harmonics lighting coefficients, as the model layer's shader data
// reaches the lighting code: build a rotation of order 2 from a 3x3 matrix, rotate
// coefficient vectors by it, and give the working data back.

#include <cstdint>

class ISphericalHarmonicsRotation
{
public:
    // The rotation for the 3x3 matrix (three rows); null when it cannot be built.
    virtual void* BuildRotation(const float matrix[9]) = 0;
    // Rotates count coefficients of four floats each (band 0 first, then band 1's three)
    // from in to out.
    virtual void Rotate(void* rotation, const float* in, float* out, uint32_t count) = 0;
    virtual void ReleaseRotation(void* rotation) = 0;

protected:
    ~ISphericalHarmonicsRotation() = default;
};
