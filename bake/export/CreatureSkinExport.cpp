/*
 * Turns a creature skin into the result the XML export reads. Each part record yields a rig record
 * and an export part at the same index, and the skin mesh is flattened into one patch with a
 * vertex for each triangle corner. Everything is gathered in a local result and moved to the
 * caller at the end, so an early failure changes nothing there. Render meshes are copied before
 * unpacking, and the result owns the copies that the parts only point to.
 */
#include "bake/export/CreatureSkinExport.h"

#include "app/kernel/render/MeshData.h"
#include "bake/PartCapabilityTable.h"
#include "graphics/mesh/MeshPacking.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinPartData.h"

namespace BakeExport {

namespace {

// The part data keeps capability codes; the table gives the id that names them.
uint32_t CapabilityIdOfCode(uint32_t code)
{
    // Code 0 never matches, even if a row holds it, and an unknown code also gives 0.
    for (const PartCapabilities::sCapability& row : PartCapabilities::Rows())
        if (row.mCode == code && code != 0)
            return row.mId;
    return 0;
}

} // namespace

bool SkinResultFromCreatureSkin(const Skinner::cCreatureSkin& skin, XmlSkinResult& out, const PartNameLookup& partName,
                                const std::vector<const cMeshData*>& partMeshes)
{
    const Skinner::cSkinPartData* data = skin.mPartData;
    const Skinner::cSkinMesh* mesh = skin.mSkinMesh;
    if (!data || data->mRecords.empty() || !mesh)
        return false;
    XmlSkinResult result;
    for (size_t i = 0; i < data->mRecords.size(); ++i)
    {
        const Skinner::SkinPartRecord& r = data->mRecords[i];
        XmlRigRecord record;
        record.mBlockIndex = r.mIndex;
        record.mNodeIndex = r.mJointIndex;
        record.mParent = r.mParent;
        record.mSymmetric = r.mTwin;
        record.mFlags = r.mFlags;
        record.mRigidSubmesh = r.mSequence;
        record.mKind = r.mKind;
        record.mScale = r.mScale;
        // The rig record's 32-bit word before the part key: the part's handle value.
        record.mJointValue = r.mHandle;
        for (int k = 0; k < 3; ++k)
        {
            record.mBoxMin[k] = r.mBoxMin[k];
            record.mBoxMax[k] = r.mBoxMax[k];
            record.mEffectsOrigin[k] = r.mOrigin[k];
        }
        result.mRecords.push_back(record);

        XmlExportPart part;
        for (int k = 0; k < 3; ++k)
        {
            // The part's box carries the scale while the rig record keeps the unscaled one.
            // SubmeshBuilder's box code applies only orientation and position, so the scale has to
            // be in here: a maximum of 0.5 at scale 2 becomes 1.
            part.mGeometry.mBoxMin[k] = r.mBoxMin[k] * r.mScale;
            part.mGeometry.mBoxMax[k] = r.mBoxMax[k] * r.mScale;
            part.mGeometry.mPosition[k] = r.mPosition[k];
        }
        for (int k = 0; k < 9; ++k)
            part.mGeometry.mOrientation.m[k] = r.mRotation[k];
        part.mGroupId = r.mKeyGroup;
        part.mInstanceId = r.mKeyInstance;
        if (partName)
            part.mName = partName(r.mKeyInstance, r.mKeyGroup);
        // Only a part with flag bit 7 makes a record of the torso kind.
        part.mFlag7 = r.mKind == Skinner::kPartKindTorso;
        if (i < skin.mPartHandleValues.size())
        {
            const Skinner::SkinPartHandleValues& sounds = skin.mPartHandleValues[i];
            part.mSoundFoot = sounds.mFoot;
            part.mSoundMouth = sounds.mMouth;
            part.mSoundWeapon = sounds.mWeapon;
        }
        // A parent index outside the records counts as no parent, and the part's parent position
        // is then not filled in.
        if (r.mParent >= 0 && size_t(r.mParent) < data->mRecords.size())
        {
            part.mHasParent = true;
            for (int k = 0; k < 3; ++k)
                part.mParentPosition[k] = data->mRecords[size_t(r.mParent)].mPosition[k];
        }
        for (uint32_t c = 0; c < r.mCapabilityCount; ++c)
        {
            const size_t at = size_t(r.mCapabilityFirst) + c;
            // A record owns a run of the shared capability arrays. A run reaching past the codes
            // is cut short; a code without a matching level gets level 0.
            if (at >= data->mCapabilityCodes.size())
                break;
            const int32_t level = at < data->mCapabilityLevels.size() ? data->mCapabilityLevels[at] : 0;
            part.mCapabilities.push_back({CapabilityIdOfCode(data->mCapabilityCodes[at]), level});
        }
        if (r.mSequence != 0 && i < partMeshes.size() && partMeshes[i])
        {
            // Unpacking rewrites the streams in place, so it works on a copy and the caller's mesh
            // keeps its packed form.
            cMeshData* copy = cMeshData::Create();
            *copy = *partMeshes[i];
            UnpackStandardStreams(*copy);
            // The deleter gives back the mesh reference taken by Create before freeing the list.
            // The part holds just the raw pointer, so mPartMeshLists must live as long as the part
            // is used; moving the shared pointer leaves the list at the same address.
            auto list = std::shared_ptr<std::vector<cMeshData*>>(new std::vector<cMeshData*>{copy},
                                                                 [](std::vector<cMeshData*>* meshes) {
                                                                     for (cMeshData* mesh : *meshes)
                                                                         mesh->Release();
                                                                     delete meshes;
                                                                 });
            part.mGeometry.mMeshes = list.get();
            result.mPartMeshLists.push_back(std::move(list));
        }
        if (i < skin.mPartRects.size())
        {
            // The order u min, v min, u max, v max is the one BuildFromPart expects of its rect.
            const Skinner::SkinChartRect& rect = skin.mPartRects[i];
            part.mTexRect[0] = rect.mUMin;
            part.mTexRect[1] = rect.mVMin;
            part.mTexRect[2] = rect.mUMax;
            part.mTexRect[3] = rect.mVMax;
        }
        result.mParts.push_back(std::move(part));
    }

    // The body as one patch: a vertex for every corner (its position and texture coordinate).
    ExportSkinMesh& body = result.mSkin;
    for (const Skinner::SkinVector3& p : mesh->mPositions)
        body.mPositions.insert(body.mPositions.end(), {p.x, p.y, p.z});
    // A corner names its position and normal with one index, so normals are padded with zeros to
    // the number of positions.
    for (size_t i = 0; i < mesh->mPositions.size(); ++i)
    {
        const Skinner::SkinVector3 n = i < mesh->mNormals.size() ? mesh->mNormals[i] : Skinner::SkinVector3{0, 0, 0};
        body.mNormals.insert(body.mNormals.end(), {n.x, n.y, n.z});
    }
    for (const Skinner::SkinVector2& uv : mesh->mUvs)
        body.mTexCoords.insert(body.mTexCoords.end(), {uv.x, uv.y});
    ExportSkinPatch patch;
    // Corners beyond the last whole triangle are dropped: 11 corners give 9.
    const size_t corners = mesh->mCornerPosition.size() / 3 * 3;
    for (size_t c = 0; c < corners; ++c)
    {
        // A corner without a texture coordinate, missing or negative, refers to entry 0.
        const int32_t uv = c < mesh->mCornerUv.size() ? mesh->mCornerUv[c] : -1;
        patch.mVertices.push_back({mesh->mCornerPosition[c], 0, uv >= 0 ? uint32_t(uv) : 0});
        patch.mTriangles.push_back(uint32_t(c));
        body.mTriangleIndices.push_back(mesh->mCornerPosition[c]);
    }
    // Counts corners, not positions: 12 triangles give 36 vertices. The influences below stay one
    // per position and are found through a corner's mVertex.
    body.mVertexCount = int32_t(patch.mVertices.size());
    body.mPatches.push_back(std::move(patch));
    result.mInfluences = skin.mVertexWeights;

    result.mNodes = skin.mJoints;
    result.mBones = skin.mBones;
    result.mBoneTransforms = skin.mBoneTransforms;
    out = std::move(result);
    return true;
}

} // namespace BakeExport
