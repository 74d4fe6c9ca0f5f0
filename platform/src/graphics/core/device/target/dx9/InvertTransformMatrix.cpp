/*
 * Inverts a transform by the cheapest way its kind allows: a copy, a transpose or a full adjugate.
 * Both computed inverses write out while they still read in, so the two must not overlap.
 */
#include "platform/src/graphics/core/device/target/dx9/InvertTransformMatrix.h"

#include <cmath>
#include <cstring>

namespace tz::graphics {

void InvertRigid(float* o, const float* m)
{
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
            o[i * 4 + j] = m[j * 4 + i];
        o[i * 4 + 3] = 0.0f;
    }
    const float* t = m + 12;
    // Moves the translation back through the transposed rotation; without rotation, (1, 2, 3)
    // becomes (-1, -2, -3).
    for (int j = 0; j < 3; ++j)
        o[12 + j] = -(t[0] * m[j * 4 + 0] + t[1] * m[j * 4 + 1] + t[2] * m[j * 4 + 2]);
    o[15] = 1.0f;
}

void InvertAffine(float* o, const float* m)
{
    const float* r0 = m;
    const float* r1 = m + 4;
    const float* r2 = m + 8;
    auto cross = [](const float* a, const float* b, float* c) {
        c[0] = a[1] * b[2] - a[2] * b[1];
        c[1] = a[2] * b[0] - a[0] * b[2];
        c[2] = a[0] * b[1] - a[1] * b[0];
    };
    float c0[3], c1[3], c2[3]; // the columns of the adjugate
    cross(r1, r2, c0);
    cross(r2, r0, c1);
    cross(r0, r1, c2);
    const float det = r0[0] * c0[0] + r0[1] * c0[1] + r0[2] * c0[2];
    // A uniform scale of 0.5 has determinant 0.125 and so f = 8. Near zero the adjugate is kept
    // unscaled, which avoids dividing by zero.
    const float f = std::fabs(det) <= 1.1920929e-7f ? 1.0f : 1.0f / det;
    for (int i = 0; i < 3; ++i)
    {
        o[i * 4 + 0] = c0[i] * f;
        o[i * 4 + 1] = c1[i] * f;
        o[i * 4 + 2] = c2[i] * f;
        o[i * 4 + 3] = 0.0f;
    }
    const float* t = m + 12;
    // Reads the inverted 3x3 from o, so it must follow the loop above.
    for (int j = 0; j < 3; ++j)
        o[12 + j] = -(t[0] * o[0 * 4 + j] + t[1] * o[1 * 4 + j] + t[2] * o[2 * 4 + j]);
    o[15] = 1.0f;
}

float* InvertTransformMatrix(float* out, const float* in, uint32_t kind)
{
    // Tested first, so kind 7 is copied although its low bits say rigid.
    if (kind & kMatrixIdentity)
        std::memcpy(out, in, 16 * sizeof(float));
    else if ((kind & 3) == kMatrixRigid)
        InvertRigid(out, in);
    else
        InvertAffine(out, in);
    return out;
}

} // namespace tz::graphics
