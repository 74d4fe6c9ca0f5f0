#pragma once
// The views of a model's sprite impostors and the level of detail of a baked model.
// Sprites are drawn with an orthographic viewer of half-extent t, the largest of the model's
// reach in x and y either way and half its height: a top view from (0, 0, 2t) into the whole
// 512 target, and a side atlas of four 256 x 256 views: from -y at the top left, from +y at the
// top right, from -x at the bottom left and from +x at the bottom right, each from height t.

#include <array>
#include <cstdint>

namespace BakeSprites {

inline constexpr uint32_t kSpriteTargetSide = 512;
inline constexpr uint32_t kSpriteViewSide = 256;

// The half-extent t of a model's bounds (min and max corners).
float SpriteHalfExtent(const float (&min)[3], const float (&max)[3]);

struct SpriteView
{
    uint32_t mViewport[4]; // x, y, width, height in the target
    float mCamera[3];
    float mRotation[3][3]; // rows
};

// The top view of a model of half-extent t.
SpriteView TopView(float t);
// The four side views in atlas order (top left, top right, bottom left, bottom right).
std::array<SpriteView, 4> SideViews(float t);
// The viewer's depth range: near 0.0001, far 2t + 1.
void SpriteDepthRange(float t, float& nearPlane, float& farPlane);

// The one level of a baked model's level list, from its distance d (property 0x00F9EFB9, 25
// when absent): 0.8 d, 0.96 d and (0.8 d) squared, of kind 2.
inline constexpr uint32_t kPropLodDistance = 0x00F9EFB9u;
inline constexpr float kDefaultLodDistance = 25.0f;
struct BakedLodLevel
{
    float mNear;
    float mFar;
    float mNearSquared;
    int32_t mKind;
};
BakedLodLevel MakeBakedLodLevel(float distance);

} // namespace BakeSprites
