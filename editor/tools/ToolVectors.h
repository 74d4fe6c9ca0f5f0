#pragma once
// Small vector steps the part tools share.

#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Vector.h"

#include <cmath>

// Scales v to unit length; false (v untouched) for a zero, infinite or not-a-number length.
inline bool NormaliseVector(float v[3])
{
    const float length = Vector3Length(v);
    if (!(length > 0.0f) || !std::isfinite(length))
        return false;
    for (int i = 0; i < 3; ++i)
        v[i] /= length;
    return true;
}

// m v with v a column: v in the frame whose rows are the matrix's axes.
inline void MatrixTimesVector(const Matrix3& m, const float v[3], float out[3])
{
    for (int i = 0; i < 3; ++i)
        out[i] = m[i * 3 + 0] * v[0] + m[i * 3 + 1] * v[1] + m[i * 3 + 2] * v[2];
}
