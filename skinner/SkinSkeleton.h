#pragma once
// The skeleton the skin is weighted to: joints with their incident bones, bones joining two
// joints, and the per-position bone weights.

#include "Core/AxlKernel/memory/InlineVector.h"

#include <cstdint>

namespace Skinner {

struct SkinJoint
{
    float mPosition[3] = {0.0f, 0.0f, 0.0f};
    tInlineVector<int32_t, 4> mBones; // incident bone indices
};

struct SkinBone
{
    int32_t mFirst;
    int32_t mSecond;
};

// Up to four bones (part record numbers), strongest first, with weights summing to 1.
struct SkinVertexWeights
{
    uint8_t mBones[4];
    float mWeights[4];
};

} // namespace Skinner
