#pragma once
// A component description's reference to a collision surface, with its stored form:
// u32 flags (14 bits kept), u64 surface key (group in the high half), f32 bounce, f32 tangential
// retention, f32 radius, f32 kill probability, f32 value, i32 collision effect, i32 death
// effect (-1 none), u32 count and raw 12-byte points.

#include "effects/EffectStream.h"
#include "effects/ResourceTypes.h"

#include <cstdint>
#include <vector>

namespace Plexa
{

struct SurfaceReference
{
    static constexpr uint32_t kFlagsKept = 0x3FFF;
    static constexpr uint32_t kMinimumStoredSize = 44;

    uint32_t mFlags = 0;
    uint64_t mSurfaceKey = kNoResource;
    float mBounce = 1.0f;
    float mTangentialRetention = 1.0f;
    float mRadius = 0.0f;
    float mKillProbability = 0.0f;
    float mValue = 0.0f;
    int32_t mCollisionEffect = -1;
    int32_t mDeathEffect = -1;
    std::vector<Float3> mPoints;

    bool operator==(const SurfaceReference&) const = default;
};

void ReadSurfaceReference(cStreamReader& in, SurfaceReference& reference);
void WriteSurfaceReference(cStreamWriter& out, const SurfaceReference& reference);

} // namespace Plexa
