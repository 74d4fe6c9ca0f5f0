/*
 * Keeps a copy of a 3x3 matrix behind an opaque handle, which the caller gives back through
 * ReleaseRotation, and uses it to rotate coefficient arrays through local buffers, so input and
 * output may be the same array.
 */
#include "graphics/lighting/sh/SHRotation.h"

#include "graphics/lighting/sh/SHMaths.h"

#include <cmath>
#include <cstring>

namespace
{

struct Rotation
{
    float matrix[9];
};

} // namespace

cSHRotation& cSHRotation::Get()
{
    static cSHRotation rotation;
    return rotation;
}

void* cSHRotation::BuildRotation(const float matrix[9])
{
    if (!matrix)
        return nullptr;
    for (int i = 0; i < 9; ++i)
        if (!std::isfinite(matrix[i]))
            return nullptr;
    auto* rotation = new Rotation;
    std::memcpy(rotation->matrix, matrix, sizeof rotation->matrix);
    return rotation;
}

void cSHRotation::Rotate(void* rotation, const float* in, float* out, uint32_t count)
{
    if (!rotation || !in || !out)
        return;
    // Largest order whose square fits: a count of 10 gives n = 3 and leaves one coefficient to
    // copy.
    int n = 0;
    while (n < kSHMaxOrder && uint32_t((n + 1) * (n + 1)) <= count)
        ++n;
    SHCoefficient source[kSHMaxOrder * kSHMaxOrder], rotated[kSHMaxOrder * kSHMaxOrder];
    std::memcpy(source, in, size_t(n * n) * sizeof(SHCoefficient));
    // The constants differ within a band, so the rotation would mix unequally scaled values if
    // they were not divided out first.
    SHFromPolynomialForm(n, source);
    SHRotate(static_cast<const Rotation*>(rotation)->matrix, n, source, rotated);
    SHToPolynomialForm(n, rotated);
    std::memcpy(out, rotated, size_t(n * n) * sizeof(SHCoefficient));
    if (count > uint32_t(n * n) && out != in)
        std::memmove(out + n * n * 4, in + n * n * 4, size_t(count - uint32_t(n * n)) * sizeof(SHCoefficient));
}

void cSHRotation::ReleaseRotation(void* rotation) { delete static_cast<Rotation*>(rotation); }
