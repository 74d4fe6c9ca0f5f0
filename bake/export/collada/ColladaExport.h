#pragma once
// The editor's COLLADA export of a creature: <folder>/<name>.dae with the images of its
// materials beside it. With the skinner's result the document holds the skinned body (one
// material, paint 0, whose images 00 are the creature's baked textures) plus the rigid parts
// outside the skin, and one joint per part record named after its kind ("spine3"); without
// one, every part of the model is a rigid piece on a joint of its own ("part2") in the
// editor's part hierarchy. Joints a part's own model brings are named "internal".

#include "graphics/core/maths/Matrix.h"
#include "graphics/core/maths/Transform.h"
#include "skinner/SkinSkeleton.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Materials {
struct cMaterial;
}

namespace BakeExport {

class IColladaPaintSource;

// One draw batch of a part mesh: its triangle corners and what it is painted with.
struct ColladaMeshBatch
{
    std::vector<uint32_t> mPositionIndices;
    std::vector<uint32_t> mNormalIndices;   // empty: the position indices
    std::vector<uint32_t> mTexCoordIndices; // empty: the position indices
    int32_t mTypeCode = -1;                 // the render material's parameter 527; -1 without
    uint32_t mPaint = 0;                    // the part's paint of that type
    float mColour1[3] = {0.5f, 0.5f, 0.5f};
    float mColour2[3] = {0.5f, 0.5f, 0.5f};
    const Materials::cMaterial* mMaterial = nullptr;
};

// A part's first mesh with its elements as 32-bit floats (all four present, or the part adds
// no geometry).
struct ColladaPartMesh
{
    std::vector<std::array<float, 3>> mPositions;
    std::vector<std::array<float, 3>> mNormals;
    std::vector<std::array<float, 2>> mTexCoords;
    std::vector<std::array<float, 3>> mTangents;
    // Blend data (both present or neither): palette rows (three a bone) and weights of
    // mWeightComponents slots.
    std::vector<std::array<uint16_t, 4>> mBlendIndices;
    std::vector<std::array<float, 4>> mBlendWeights;
    int32_t mWeightComponents = 0;
    std::vector<uint32_t> mIndices;         // the whole index list (with a skinner result)
    std::vector<ColladaMeshBatch> mBatches; // without a skinner result
    // The model's own bones: bind matrix, pose matrix, parent bone (-1 for none).
    std::vector<Matrix4> mBoneBind;
    std::vector<Matrix4> mBonePose;
    std::vector<int32_t> mBoneParents;
};

// One part of the editor model as the export reads it.
struct ColladaExportPart
{
    float mPosition[3] = {0, 0, 0};
    Matrix3 mOrientation;
    float mScale = 1;
    int32_t mParent = -1;                    // index among the model's parts, -1 for a root
    const ColladaPartMesh* mMesh = nullptr;  // null: the part's model gives no mesh
    float mTexRect[4] = {0, 0, 1, 1};        // uStart, vStart, uEnd, vEnd (skinned creatures)
};

// One part record of the skinner's rig.
struct ColladaRigRecord
{
    int16_t mParent = -1;
    uint8_t mRigidSubmesh = 0; // non-zero: a rigid part outside the skin
    uint8_t mKind = 0;         // 0 null, 1 and 2 part, 3 bone, 4 root, 5 spine
};

// The skinner's result as the export reads it.
struct ColladaSkinInput
{
    std::vector<ColladaRigRecord> mRecords;
    std::vector<ColladaExportPart> mParts; // one per record: the record's editor part
    std::vector<std::array<float, 3>> mPositions;
    std::vector<std::array<float, 3>> mNormals;
    std::vector<std::array<float, 2>> mTexCoords;
    std::vector<std::array<float, 3>> mTangents;
    std::vector<std::array<float, 3>> mBitangents;
    std::vector<uint32_t> mPositionIndices;
    std::vector<uint32_t> mNormalIndices;
    std::vector<uint32_t> mTexCoordIndices;
    std::vector<Transform> mBoneTransforms; // part bones first
    std::vector<Skinner::SkinVertexWeights> mInfluences;
    std::vector<std::shared_ptr<const ColladaPartMesh>> mPartMeshes; // what the parts' mMesh point at
};

class cColladaExporter;

// Fills the exporter (without writing anything but the materials' images through the
// source; null: no images). False without a folder, or for a skinner result without records.
bool BuildColladaExport(cColladaExporter& exporter, const std::u16string& modelName,
                        const std::vector<ColladaExportPart>& parts, const ColladaSkinInput* skin,
                        const std::u16string& folder, IColladaPaintSource* source);

// BuildColladaExport, then <folder>/<name>.dae; false when nothing was written.
bool ExportCollada(const std::u16string& modelName, const std::vector<ColladaExportPart>& parts,
                   const ColladaSkinInput* skin, const std::u16string& folder, IColladaPaintSource* source);

} // namespace BakeExport
