#pragma once
// cSkinSkeleton: the balls and links the skin field is made of. A ball weighs its strength at
// its centre and falls to nothing at its radius; a link fills the gap between two balls with a
// chain of spheres whose spacing follows the link's blend.

#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <vector>

namespace Skinner {

class cSkinSurface;

struct SkinBall
{
    float mPosition[3];
    float mWeight;
    float mRadius;
    int32_t mId;
};

struct SkinLink
{
    int32_t mFirst;
    int32_t mSecond;
    float mBlend;
    int32_t mId;
};

class cSkinSkeleton : public Zo::AtomicRefCounted
{
public:
    int32_t AddBall(const float position[3], float weight, float radius, int32_t id);
    int32_t AddLink(int32_t first, int32_t second, float blend, int32_t id);
    void ClearSkeleton();

    // Adds every ball, then the sphere chain of every link, to the field.
    void FillSkinField(cSkinSurface& field) const;

    std::vector<SkinBall> mBalls;
    std::vector<SkinLink> mLinks;
};

// The radius at which a ball of the weight and radius reaches the iso level.
float EffectiveRadius(float radius, float weight, float iso);

// The spheres between balls a and b of a link of blend s at the field's iso level (the two
// balls themselves not included), appended to out with the link's id. Balls that coincide,
// a ball too weak to reach the iso level, or radii that make no finite chain add none.
void LinkSpheres(const SkinBall& a, const SkinBall& b, float blend, int32_t id, float iso,
                 std::vector<SkinBall>& out);

} // namespace Skinner
