#pragma once
// The editor's export of a creature into the XML exchange files: <folder>/<name>.xmf, .xsf and,
// for a skinned creature, .blocks. Without a skinner result the skeleton is the one-bone form
// and every part is a rigid submesh on joint 0; with one, the skin graph becomes the joint
// tree, the body is submesh 0 and the rigid parts follow in record order.

#include "bake/export/BlocksDescription.h"
#include "bake/export/Cal3DExporter.h"
#include "bake/export/SubmeshBuilder.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace BakeExport {

// One part of the creature as the export reads it.
struct XmlExportPart
{
    ExportPartGeometry mGeometry; // its meshes (or box), orientation and position
    float mTexRect[4] = {0, 0, 1, 1};
    std::u16string mName;         // the text name of its resource key
    uint32_t mGroupId = 0;
    uint32_t mInstanceId = 0;
    bool mFlag7 = false;          // flag bit 7 of its flag set
    bool mHasParent = false;
    float mParentPosition[3] = {0, 0, 0};
    std::vector<std::pair<uint32_t, int32_t>> mCapabilities; // id, level
    uint32_t mSoundFoot = 0;   // property 0xDD94FB65
    uint32_t mSoundMouth = 0;  // property 0x0E40C402
    uint32_t mSoundWeapon = 0; // property 0x2DC2A89D
};

// One part record of the skinned creature's rig.
struct XmlRigRecord
{
    static constexpr uint32_t kFlagNotJigglable = 0x200;
    static constexpr uint32_t kFlagExtraJiggly = 0x800;
    static constexpr uint32_t kFlagNoSymmetry = 0x1000;
    static constexpr uint8_t kKindRoot = 4;

    int16_t mBlockIndex = 0;
    int16_t mNodeIndex = 0;
    int16_t mParent = -1;
    int16_t mSymmetric = -1;
    uint32_t mFlags = 0;
    uint8_t mRigidSubmesh = 0; // 0: the part belongs to the skin
    uint8_t mKind = 0;
    float mBoxMin[3] = {0, 0, 0};
    float mBoxMax[3] = {0, 0, 0};
    float mScale = 1;
    float mEffectsOrigin[3] = {0, 0, 0};
    uint32_t mJointValue = 0;
};

// The skinner's result as the export reads it: records with their editor parts, the rig's
// flag word (bit 0: ignore gait), the skin mesh with its influences and the skin graph.
struct XmlSkinResult
{
    std::vector<XmlRigRecord> mRecords;
    std::vector<XmlExportPart> mParts; // one per record
    uint32_t mRigFlags = 0;
    ExportSkinMesh mSkin;
    std::vector<Skinner::SkinVertexWeights> mInfluences;
    std::vector<Skinner::SkinJoint> mNodes;
    std::vector<Skinner::SkinBone> mBones;
    std::vector<Transform> mBoneTransforms; // one per bone
    // The mesh lists the parts' geometry points at (each mesh holds one reference).
    std::vector<std::shared_ptr<const std::vector<cMeshData*>>> mPartMeshLists;
};

// The file-name part of a model name, without folder and extension (at most 255 units).
std::u16string ExportBaseName(const std::u16string& modelName);

// Writes the files; modelParts are the model's parts in model order (used without a skin).
void ExportXmlModel(const std::u16string& modelName, const std::vector<XmlExportPart>& modelParts,
                    const XmlSkinResult* skin, const std::u16string& folder,
                    const LeftHandedInstanceLookup& leftHanded = {});

// The part description of a skinned creature; exporter: the one holding the built skeleton.
void FillBlocksDescription(const XmlSkinResult& skin, const std::u16string& basePath, cBlocksDescription& out,
                           const cCal3DExporter* exporter, bool skipDeformation);

} // namespace BakeExport
