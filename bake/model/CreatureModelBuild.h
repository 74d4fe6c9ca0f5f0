#pragma once
// The creature model build: the merged export mesh of a creature (its skin, plus its parts'
// meshes merged here) becomes one renderer mesh with bone palettes of at most 64 bones, drawn
// as one triangle-list batch per palette segment, and a model resource of the key is made from
// it. A build runs at once in the caller, or as a job whose merge steps append at most four
// part meshes a turn and whose finishing step runs on the main thread.
//
// Joints: the part joints (the rig's records without the trailing detail records), plus the
// bones of every skinned part mesh merged; at most 256.

#include "bake/model/ExportMesh.h"

#include "graphics/core/maths/Transform.h"

#include <array>
#include <cstdint>
#include <vector>

class cJob;
class cMaterialInfo;
class cMeshData;

namespace Skinner {
class cSkinPartData;
}

inline constexpr int32_t kCreatureMaxJoints = 256;
inline constexpr uint32_t kCreaturePaletteBones = 64;
// A merge step appends this many part meshes before it lets the job go on later.
inline constexpr int32_t kCreatureMergesPerStep = 4;

// The parts' meshes to merge, one entry per part record in each list (a null mesh: the part
// is skipped).
struct CreatureMergeSource
{
    std::vector<cMeshData*> mMeshes;
    std::vector<std::array<float, 4>> mRects; // by block index: uStart, vStart, uEnd, vEnd
    std::vector<Transform> mTransforms;
    std::vector<Transform> mSkinnedPlacements;
    std::vector<cMeshData*> mSkinnedMeshes; // null: the part merges its own mesh unskinned
    std::vector<std::vector<std::array<uint8_t, 160>>> mBoneData;
};

// One bone record of the model: the part joints', one per skinned mesh, an empty one per rigid
// submesh part without a skinned mesh.
struct CreatureBoneRecord
{
    Transform mTransform;     // the inverse of the skinned mesh's placement
    Transform mPartTransform;
    std::vector<std::array<uint8_t, 160>> mBones;
};

// What the finishing step hands to the model creation.
struct CreatureModelOutput
{
    uint32_t mInstance = 0;
    uint32_t mGroup = 0;
    cMeshData* mMesh = nullptr;
    cMaterialInfo* mMaterial = nullptr;
    const std::vector<CreatureBoneRecord>* mBoneRecords = nullptr;
    const std::vector<std::array<uint32_t, 2>>* mPaletteSegments = nullptr;
};
// The model creation (by default the registered model of the meshes with the palette segments
// and bone records); tests install their own. Returns whether the model was made.
using CreatureModelCreator = bool (*)(const CreatureModelOutput& output);
CreatureModelCreator& CreatureModelCreatorSlot();

// Starts a build of the key. Without outJob it runs at once and returns whether the model was
// made; with outJob the job is made (not submitted) and returned, with the dependent job made
// to wait for it. False when the joints would exceed 256 or no job can be had.
bool BuildCreatureModel(uint32_t instance, uint32_t group, Skinner::cSkinPartData* rig, cExportMesh* mesh,
                        const CreatureMergeSource* source, cMaterialInfo* material, const float offset[3],
                        bool rigidOnly, const std::vector<Transform>* rigidPlacements, cJob** outJob,
                        cJob* dependent);

// The part joints of a rig: its records without the trailing records of kind 1.
int32_t CountPartJoints(const Skinner::cSkinPartData& rig);
