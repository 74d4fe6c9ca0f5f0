#pragma once
// One placement pass of a distribute over a skin mesh: a seeded shuffle of the triangles, the
// centre-line and body-region tests, the particle draw and a flood that keeps later placements
// at least the spacing away.

#include "skinner/SkinSurface.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace Skinner {

class cSkinMesh;
class SkinPaintDistributeDescription;
class SkinPaintParticleDescription;
struct SkinPartRecord;

struct DistributePlacementInputs
{
    const cSkinMesh* mMesh = nullptr;
    const SkinPartRecord* mParts = nullptr;
    int32_t mPartCount = 0;
    // The record index of each joint (blob tags with the top bit set name a joint).
    const std::vector<uint8_t>* mJointRecords = nullptr;
    // The blob contributions at a point; none when empty.
    std::function<void(const float* point, std::vector<SkinBlobContribution>& out)> mContributions;
    // The shared generator's word.
    uint32_t* mRandomState = nullptr;
    // The particle description of an index, or null.
    std::function<SkinPaintParticleDescription*(int32_t index)> mParticle;
    std::function<void(SkinPaintParticleDescription* particle, int32_t triangle, float u, float v, uint32_t seed)>
        mSpawn;
};

// Returns the number of placements made.
int32_t RunDistributePlacement(const SkinPaintDistributeDescription& description,
                               const DistributePlacementInputs& inputs);

} // namespace Skinner
