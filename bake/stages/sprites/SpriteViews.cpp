/*
 * Computes, from the half-extent t or a distance alone, the cameras, viewports, depth range and
 * level distances used for a model's sprites and baked model.
 */
#include "bake/stages/sprites/SpriteViews.h"

#include <algorithm>

namespace BakeSprites {

float SpriteHalfExtent(const float (&min)[3], const float (&max)[3])
{
    // Bounds (-1, -2, 0) to (3, 1, 10) give max(3, 1, 1, 2, 5) = 5.
    return std::max({max[0], -min[0], max[1], -min[1], 0.5f * max[2]});
}

SpriteView TopView(float t)
{
    return {{0, 0, kSpriteTargetSide, kSpriteTargetSide}, {0, 0, 2 * t}, {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}};
}

std::array<SpriteView, 4> SideViews(float t)
{
    const uint32_t s = kSpriteViewSide;
    return {{
        {{0, 0, s, s}, {0, -t, t}, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {{s, 0, s, s}, {0, t, t}, {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}},
        {{0, s, s, s}, {-t, 0, t}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}},
        {{s, s, s, s}, {t, 0, t}, {{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}}},
    }};
}

void SpriteDepthRange(float t, float& nearPlane, float& farPlane)
{
    nearPlane = 0.0001f;
    // The cameras stand 2t above the ground or t outside the centre, so 2t reaches the far side
    // and 1 is margin.
    farPlane = 2 * t + 1;
}

BakedLodLevel MakeBakedLodLevel(float distance)
{
    // A distance of 25 gives 20, 24 and 400.
    const float near = 0.8f * distance;
    return {near, 0.96f * distance, near * near, 2};
}

} // namespace BakeSprites
