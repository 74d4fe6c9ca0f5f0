#pragma once
// The transform of an effect: a flags byte (bit 1: a rotation is present), a position, a
// uniform scale and a 3x3 rotation m0..m8. Apply maps a point of the effect's space to the
// outer space, Inverse back.

#include <cstdint>

struct EffectTransform
{
    static constexpr uint8_t kFlagRotation = 0x02;

    uint8_t mFlags = 0;
    float mPosition[3] = {};
    float mScale = 1.0f;
    float mRotation[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};

    void Apply(float (&point)[3]) const
    {
        if (mFlags & kFlagRotation) {
            const float x = point[0], y = point[1], z = point[2];
            const float* m = mRotation;
            point[0] = m[0] * x + m[3] * y + m[6] * z;
            point[1] = m[1] * x + m[4] * y + m[7] * z;
            point[2] = m[2] * x + m[5] * y + m[8] * z;
        }
        for (int axis = 0; axis < 3; ++axis)
            point[axis] = mPosition[axis] + mScale * point[axis];
    }

    void Inverse(float (&point)[3]) const
    {
        for (int axis = 0; axis < 3; ++axis) {
            point[axis] -= mPosition[axis];
            if (mScale != 1.0f)
                point[axis] /= mScale;
        }
        if (mFlags & kFlagRotation) {
            const float x = point[0], y = point[1], z = point[2];
            const float* m = mRotation;
            point[0] = m[0] * x + m[1] * y + m[2] * z;
            point[1] = m[3] * x + m[4] * y + m[5] * z;
            point[2] = m[6] * x + m[7] * y + m[8] * z;
        }
    }
};
