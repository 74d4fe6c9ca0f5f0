#pragma once
// Pose transfer between skeletons: a posed instance skeleton and a resource skeleton that
// shares some of its bone ids. The kernel walks the instance skeleton once (depth first,
// as the skin palette does) and writes the instance's skin matrices and, for each resource
// bone an instance bone maps to, a pose entry and a transfer record. Evaluated in its bind
// pose with the offset records built from them (BuildSkinPaletteWithOffsets), the resource
// skeleton then places each mapped bone where the instance places its partner: the same
// position and orientation (resource bones carry no scale; a child's offset carries its
// parent's). Instance bones the resource lacks fold into the record of the next mapped bone
// below them (matrix mode). A resource root takes its position from the root transform.
// One process-wide state, one transfer at a time (the rendering thread).

#include "graphics/core/maths/Matrix.h"
#include "graphics/world/SkinPalette.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct PoseBuffer;

struct alignas(16) PoseTransferRecord
{
    uint8_t mode = 0; // 0 offset mode, else matrix mode
    float postTranslation[3] = {0, 0, 0};
    Matrix4 matrixB = Zero();
    Matrix4 matrixA = Zero();
    float translationFactors[3] = {1, 1, 1};
    float axisFactors[3] = {0, 0, 0};

    static Matrix4 Zero()
    {
        Matrix4 m;
        for (float& f : m.m)
            f = 0;
        return m;
    }
};

// Per resource bone: quaternion x, y, z, w; translation x, y, z; scale x, y, z.
struct PoseTransferEntry
{
    float rotation[4] = {0, 0, 0, 1};
    float translation[3] = {0, 0, 0};
    float scale[3] = {1, 1, 1};
};

struct PoseTransferState
{
    const SkeletonData* instanceSkeleton = nullptr;
    uint32_t instanceBoneCount = 0;
    uint32_t resourceBoneCount = 0;
    std::vector<int32_t> boneMap;     // per instance bone: resource bone or -1
    std::vector<float> instanceSkin;  // 12 floats per instance bone (palette layout)
    std::vector<PoseTransferEntry> resourcePose;
    std::vector<PoseTransferRecord> records;
    uint32_t runs = 0; // kernel runs through PoseTransferCallback since the state was filled
};

PoseTransferState& GetPoseTransferState();
// Fills the state for a run: identity entries and reset records per resource bone.
void InitPoseTransferState(PoseTransferState& state, const SkeletonData& instance, const std::vector<int32_t>& boneMap,
                           uint32_t resourceBoneCount);

// The inverse of an affine matrix (3x3 part by cofactors); a 3x3 part with determinant 0
// has no inverse and the identity stands in for it.
Matrix4 InvertAffineOrIdentity(const Matrix4& m);

// Parent of each bone (-1 for a root) from the hierarchy codes; a code that pops an empty
// stack or pushes past the palette's depth keeps the current parent.
void SkeletonParents(const SkeletonData& skeleton, std::vector<int32_t>& out);
// Per instance bone the last resource bone with its id, or -1 (all -1 without resource).
std::vector<int32_t> MapBones(const SkeletonData& instance, const SkeletonData* resource);
// Whether every mapped instance bone keeps its place: a root maps to a root, any other to a
// resource bone whose parent is the map of its nearest mapped ancestor. False when no bone
// maps or a mapped bone has no mapped ancestor.
bool SameBoneHierarchy(const SkeletonData& instance, const SkeletonData& resource, const std::vector<int32_t>& boneMap);

// The kernel: pose (stride 48 carries a scale) and one inverse bind matrix per instance
// bone. Returns 1.
int ComputePoseTransfer(PoseTransferState& state, const PoseBuffer& pose, const Matrix4* inverseBind);

// The evaluation run on the instance in place of its skin palette: the kernel on the
// process-wide state with the evaluated pose and inverse bind matrices, counted in runs;
// a pose or skeleton shorter than the state's instance bones is not run. Returns 1.
int PoseTransferCallback(float* output, const SkinPaletteSource& source);

// The offset records of the resource bones from the state's entries and records.
std::vector<BoneOffsetRecord> BuildBoneOffsetRecords(const PoseTransferState& state);
