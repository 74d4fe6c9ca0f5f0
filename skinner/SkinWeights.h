#pragma once
// Bone weights of the skin mesh from the blob field: every blob acting at a position names a
// bone or (tag bit 31) a joint; contributions are spread over the bones by where the position
// lies along a bone, an optional torso rule takes over near the spine, the strongest four
// remain, and smoothing passes average each position with its neighbours of similar normal.

#include "skinner/SkinPartData.h"
#include "skinner/SkinSkeleton.h"
#include "skinner/SkinSurface.h"

#include <functional>
#include <vector>

namespace Skinner {

class cSkinMesh;

inline constexpr int32_t kWeightAccumulatorEntries = 64;
inline constexpr float kSmoothingMix = 0.7f;

// The working record of a smoothing pass: further distinct bones than 64 are dropped.
struct SkinWeightAccumulator
{
    uint8_t mBones[kWeightAccumulatorEntries];
    float mWeights[kWeightAccumulatorEntries];
    int32_t mCount = 0;

    void Add(const SkinVertexWeights& source, float factor);
};

// The blobs acting at position index i (point p), in the surface's order.
using SkinContributionSource = std::function<void(int32_t i, const float* p, std::vector<SkinBlobContribution>& out)>;

// Fills weights[0 .. positions) of the mesh. boneOwners (one per bone; null: a bone's number is
// its own index) gives the part record a bone belongs to; passes smoothing passes follow;
// torsoFalloff 0 switches the torso rule off. Tags naming a joint or bone past the skeleton are
// ignored; a position no blob reaches gets weight 1 on its first entry's bone.
void ComputeSkinWeights(SkinVertexWeights* weights, const std::vector<SkinJoint>& joints,
                        const std::vector<SkinBone>& bones, const int32_t* boneOwners, const cSkinSurface& surface,
                        const cSkinMesh& mesh, const std::vector<SkinPartRecord>& records, int32_t passes,
                        float torsoFalloff);
// The same with the contributions from any source.
void ComputeSkinWeights(SkinVertexWeights* weights, const std::vector<SkinJoint>& joints,
                        const std::vector<SkinBone>& bones, const int32_t* boneOwners,
                        const SkinContributionSource& contributions, const cSkinMesh& mesh,
                        const std::vector<SkinPartRecord>& records, int32_t passes, float torsoFalloff);

// One smoothing pass from source into destination (one entry per position each).
void SmoothSkinWeights(const SkinVertexWeights* source, SkinVertexWeights* destination,
                       SkinWeightAccumulator& accumulator, const cSkinMesh& mesh, float mix);

} // namespace Skinner
