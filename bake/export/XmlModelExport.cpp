/*
 * Turns one creature into its exchange files through a shared exporter and submesh builder. With a
 * skinner result, the skeleton is built first, the body and then the rigid parts go into one mesh,
 * and the same exporter then supplies joint names and bone origins for the block description.
 * Without one, the model's parts become submeshes on a one-bone skeleton and no description is
 * written. FillBlocksDescription joins each rig record to the part of the same index, so the two
 * lists must run in parallel.
 */
#include "bake/export/XmlModelExport.h"

#include "bake/PartCapabilityTable.h"
#include "graphics/core/maths/Vector.h"

#include "Core/AxlKernel/io/Path.h"

#include <cstdio>

namespace BakeExport {

// The null arguments skip the path pieces that are not wanted. The buffer starts zeroed, so it
// reads as an empty string if nothing is written into it.
std::u16string ExportBaseName(const std::u16string& modelName)
{
    char16_t name[Zo::IO::Path::kSplitCapacity] = {};
    Zo::IO::Path::SplitPath(modelName.c_str(), nullptr, nullptr, name, nullptr);
    return name;
}

// A non-null skin selects the skinned branch, which returns early and never reads modelParts; a
// null skin uses modelParts alone. The folder is joined with a slash and no check for one already
// at its end.
void ExportXmlModel(const std::u16string& modelName, const std::vector<XmlExportPart>& modelParts,
                    const XmlSkinResult* skin, const std::u16string& folder,
                    const LeftHandedInstanceLookup& leftHanded)
{
    const std::u16string basePath = folder + u"/" + ExportBaseName(modelName);
    cCal3DExporter exporter;
    cSubmeshBuilder builder;
    if (skin)
    {
        const int32_t partCount = int32_t(skin->mRecords.size());
        // Starts at 1 for the skinned body. Records whose mRigidSubmesh is 0, 1, 0 and 2 give 1 +
        // 2 = 3 submeshes. BeginMesh takes this total up front, so it has to match what the loop
        // below writes, which holds as long as there is a part for each record.
        int32_t submeshes = 1;
        for (const XmlRigRecord& record : skin->mRecords)
            submeshes += record.mRigidSubmesh != 0 ? 1 : 0;
        // Bones and transforms are passed as two arrays with one length, so the shorter one sets
        // it and neither is read past its end.
        const size_t boneCount = std::min(skin->mBones.size(), skin->mBoneTransforms.size());
        exporter.BuildSkeleton(basePath, skin->mNodes.data(), skin->mNodes.size(), skin->mBones.data(),
                               skin->mBoneTransforms.data(), boneCount, partCount, false);
        exporter.BeginMesh(submeshes);
        exporter.WriteSkinnedSubmesh(skin->mSkin, skin->mInfluences.data(), skin->mInfluences.size());
        for (size_t i = 0; i < skin->mRecords.size() && i < skin->mParts.size(); ++i)
            if (skin->mRecords[i].mRigidSubmesh != 0)
                builder.BuildFromPart(exporter, skin->mParts[i].mGeometry, skin->mParts[i].mTexRect,
                                      skin->mRecords[i].mNodeIndex);
        exporter.EndMesh();
        exporter.WriteSkeleton();
        // This comes after BuildSkeleton because the description reads the exporter's nodes,
        // joints and bones.
        cBlocksDescription description;
        FillBlocksDescription(*skin, basePath, description, &exporter, true);
        DumpBlocksDescription(basePath, description, leftHanded);
        return;
    }
    // The whole 0 to 1 texture square. The parts' own mTexRect is not used in this branch.
    static const float kWhole[4] = {0, 0, 1, 1};
    exporter.SetPath(basePath);
    exporter.WriteSingleBoneSkeleton();
    exporter.BeginMesh(int32_t(modelParts.size()));
    for (const XmlExportPart& part : modelParts)
        builder.BuildFromPart(exporter, part.mGeometry, kWhole, 0);
    exporter.EndMesh();
}

// With a null exporter the description is still filled, but joint names stay in their generic form
// and bone origins stay zero.
void FillBlocksDescription(const XmlSkinResult& skin, const std::u16string& basePath, cBlocksDescription& out,
                           const cCal3DExporter* exporter, bool skipDeformation)
{
    (void)skipDeformation; // no deform channels are exported
    const int32_t p = int32_t(std::min(skin.mRecords.size(), skin.mParts.size()));
    out.mVersion = 5;
    out.mName = basePath;
    out.mIsPlant = false;
    out.mIgnoreGait = (skin.mRigFlags & 1u) != 0;
    out.mRootBlockIndex = 0;

    // The parent of record 0 counts only when it is a valid record index and that record has the
    // root kind; otherwise a falls back to -1, which leaves the block order unchanged.
    int32_t a = p > 0 ? skin.mRecords[0].mParent : -1;
    if (a != -1 && !(a >= 0 && a < p && skin.mRecords[size_t(a)].mKind == XmlRigRecord::kKindRoot))
        a = -1;
    if (a != -1)
        out.mRootBlockIndex = a;
    // The skeleton's root node overrides the choice made above: its first bone becomes the root
    // block, unless a bone with mFlag7 set is found there, in which case the first such bone wins.
    if (exporter && exporter->GetRootNode() >= 0)
    {
        const SkinGraphNode& root = exporter->GetNodes()[size_t(exporter->GetRootNode())];
        if (!root.mBones.empty())
            out.mRootBlockIndex = root.mBones[0];
        for (int32_t bone : root.mBones)
            if (bone < p && skin.mParts[size_t(bone)].mFlag7)
            {
                out.mRootBlockIndex = bone;
                break;
            }
    }

    out.mBlocks.assign(size_t(p), cBlockDescription());
    for (int32_t i = 0; i < p; ++i)
    {
        // c is the record that fills slot i. When a is set, that record moves to the front and
        // those before it shift back by one: with a = 2 and four records, slots 0 to 3 take
        // records 2, 0, 1 and 3. The index fields below are copied from the record and are not
        // renumbered for this order.
        int32_t c = i;
        if (a != -1)
        {
            if (i == 0)
            {
                c = a;
                out.mIsPlant = true;
            }
            else
                c = i <= a ? i - 1 : i;
        }
        const XmlRigRecord& record = skin.mRecords[size_t(c)];
        const XmlExportPart& d = skin.mParts[size_t(c)];
        cBlockDescription& block = out.mBlocks[size_t(i)];
        block.mVersion = 5;
        block.SetName(d.mName);
        block.mGroupId = d.mGroupId;
        block.mInstanceId = d.mInstanceId;
        block.mBlockIndex = record.mBlockIndex;
        block.mParentIndex = record.mParent;
        block.mSymmetricIndex = (record.mFlags & XmlRigRecord::kFlagNoSymmetry) ? -1 : record.mSymmetric;
        // A record value of 0 means the part belongs to the skin, so it becomes -1, which the bone
        // naming below tests.
        block.mSubmeshIndex = record.mRigidSubmesh != 0 ? record.mRigidSubmesh : -1;
        // A flagged part with a parent gets the midpoint between the two: position 2 and parent
        // position 4 give 3. Other parts use their own position.
        const float* position = d.mGeometry.mPosition;
        for (int k = 0; k < 3; ++k)
            block.mJointPosition[k] =
                d.mFlag7 && d.mHasParent ? 0.5f * (position[k] + d.mParentPosition[k]) : position[k];
        char bone[40];
        std::snprintf(bone, sizeof bone, "joint_b%d_n%d", record.mBlockIndex, record.mNodeIndex);
        block.SetBoneName(bone);
        for (int k = 0; k < 3; ++k)
        {
            block.mBoneOrigin[k] = 0;
            block.mEffectsOrigin[k] = record.mEffectsOrigin[k];
        }
        // Parts in the skin are named after the bone with their record index c, not the slot i,
        // because the exporter's bone list is read with that same index.
        if (exporter && block.mSubmeshIndex == -1)
        {
            std::snprintf(bone, sizeof bone, "joint_bone_%d", c);
            block.SetBoneName(bone);
            if (size_t(c) < exporter->GetBones().size())
                for (int k = 0; k < 3; ++k)
                    block.mBoneOrigin[k] = exporter->GetBones()[size_t(c)].mParentNodeInBone[k];
        }
        else if (exporter && record.mNodeIndex >= 0 && size_t(record.mNodeIndex) < exporter->GetNodes().size())
        {
            // A rigid part takes the name of its node's joint. The origin is stored relative to
            // the part: a node at 5 and a part at 3 give 2.
            const SkinGraphNode& node = exporter->GetNodes()[size_t(record.mNodeIndex)];
            if (node.mJoint >= 0 && size_t(node.mJoint) < exporter->GetJoints().size())
                block.SetBoneName(exporter->JointName(exporter->GetJoints()[size_t(node.mJoint)]).c_str());
            for (int k = 0; k < 3; ++k)
                block.mBoneOrigin[k] = node.mPosition[k] - position[k];
        }
        for (int k = 0; k < 3; ++k)
            block.mPosition[k] = position[k];
        Matrix3ToQuaternion(block.mOrientation, d.mGeometry.mOrientation, 0.0f);
        block.mJigglable = (record.mFlags & XmlRigRecord::kFlagNotJigglable) ? 0 : 1;
        block.mExtraJiggly = (record.mFlags & XmlRigRecord::kFlagExtraJiggly) ? 1 : 0;
        for (int k = 0; k < 3; ++k)
        {
            // The record's box is unscaled: a side at -1 with scale 2 is written as -2.
            block.mBoxMin[k] = record.mBoxMin[k] * record.mScale;
            block.mBoxMax[k] = record.mBoxMax[k] * record.mScale;
        }
        block.mScale = record.mScale;
        block.mJointValue = record.mJointValue;
        // The record has 32 slots: capabilities beyond them are left out.
        for (const auto& [id, level] : d.mCapabilities)
            if (!block.AddCapability(PartCapabilities::GetName(id), level))
                break;
        block.mSoundIdFoot = d.mSoundFoot;
        block.mSoundIdMouth = d.mSoundMouth;
        block.mSoundIdWeapon = d.mSoundWeapon;
    }
}

} // namespace BakeExport
