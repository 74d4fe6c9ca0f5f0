#pragma once
// Explicit conversions between the program's Matrix4 and the SIMD Matrix4 of the collision
// and animation code. Both hold rows x axis, y axis, z axis, position; the fourth column
// goes across unchanged.

#include "graphics/core/maths/Matrix.h"
#include "platform/src/collision/VectorMath.h"

inline tz::collision::Matrix4 ToCollisionMatrix4(const Matrix4& m)
{
    tz::collision::Matrix4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.r[r][c] = m.m[4 * r + c];
    return out;
}

inline Matrix4 FromCollisionMatrix4(const tz::collision::Matrix4& m)
{
    Matrix4 out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            out.m[4 * r + c] = m.r[r][c];
    return out;
}
