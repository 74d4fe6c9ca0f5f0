#pragma once
// The model layer's rotation of lighting coefficients: the coefficients it hands over are in
// the shaders' polynomial form, so they are brought back to the basis, rotated by the matrix
// and brought to the polynomial form again.

#include "graphics/lighting/ISphericalHarmonicsRotation.h"

class cSHRotation final : public ISphericalHarmonicsRotation
{
public:
    // The rotation the program installs.
    static cSHRotation& Get();

    void* BuildRotation(const float matrix[9]) override;
    // count is the number of coefficients; the order is the largest whose n*n fits (at most
    // 8), and coefficients past n*n are copied unchanged.
    void Rotate(void* rotation, const float* in, float* out, uint32_t count) override;
    void ReleaseRotation(void* rotation) override;
};
