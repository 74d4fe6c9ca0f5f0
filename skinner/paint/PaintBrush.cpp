/*
 * Turns a particle's brush settings into surface axes and byte-sized colour channels.
 */
#include "skinner/paint/PaintBrush.h"

#include <algorithm>
#include <cmath>

namespace Skinner {

void PaintBrush::Reset(uint32_t userWord)
{
    // Saved across the assignment below, which puts every field back to its default.
    const int32_t tint = mTintMode;
    *this = PaintBrush{};
    mUserWord = userWord;
    mTintMode = tint;
}

// Requires a unit normal and non-zero size and aspect. With n = (0, 0, 1) and 90 degrees, tu = (1,
// 0, 0) turns to (0, 1, 0). Dividing by the width makes a step of one brush width measure 1 along
// the axis.
void PaintBrush::Orient(const float n[3], const float tu[3], const float tv[3], float uAxis[3], float vAxis[3]) const
{
    const float angle = mRotationOff ? 0.0f : mRotation * 0.017453292f;
    const float c = std::cos(angle), s = std::sin(angle), k = 1.0f - c;
    const float x = n[0], y = n[1], z = n[2];
    // Row vectors: a vector v turns into v R.
    const float r[3][3] = {{x * x * k + c, x * y * k + z * s, x * z * k - y * s},
                           {x * y * k - z * s, y * y * k + c, y * z * k + x * s},
                           {x * z * k + y * s, y * z * k - x * s, z * z * k + c}};
    const float width = mSize * mAspect, height = mSize;
    for (int j = 0; j < 3; ++j)
    {
        uAxis[j] = (tu[0] * r[0][j] + tu[1] * r[1][j] + tu[2] * r[2][j]) / width;
        vAxis[j] = (tv[0] * r[0][j] + tv[1] * r[1][j] + tv[2] * r[2][j]) / height;
    }
}

uint32_t PackChannel(float value)
{
    // 0.5 gives 127.5, which rounds to 128.
    const float v = std::min(std::max(0.0f, value) * 255.0f, 255.0f);
    return uint32_t(std::lround(v));
}

} // namespace Skinner
