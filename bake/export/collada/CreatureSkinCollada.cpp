/*
 * Converts a creature skin into the exporter's input in one pass over the part records followed by
 * the skin mesh. Records, parts, chart rectangles and the caller's part meshes correspond by
 * index, and so do the three corner lists that make up the triangles. Bone transforms and vertex
 * weights are copied as they are. Everything is built in a local result, which is moved to the
 * caller once complete.
 */
#include "bake/export/collada/CreatureSkinCollada.h"

#include "bake/export/collada/ColladaPartMeshes.h"

#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinPartData.h"

namespace BakeExport {

bool ColladaSkinFromCreatureSkin(const Skinner::cCreatureSkin& skin, ColladaSkinInput& out,
                                 const std::vector<const cMeshData*>& partMeshes)
{
    const Skinner::cSkinPartData* data = skin.mPartData;
    const Skinner::cSkinMesh* mesh = skin.mSkinMesh;
    if (!data || data->mRecords.empty() || !mesh)
        return false;
    ColladaSkinInput result;
    for (const Skinner::SkinPartRecord& r : data->mRecords)
    {
        ColladaRigRecord record;
        record.mParent = r.mParent;
        record.mKind = r.mKind;
        record.mRigidSubmesh = r.mSequence;
        result.mRecords.push_back(record);
        ColladaExportPart part;
        for (int k = 0; k < 3; ++k)
            part.mPosition[k] = r.mPosition[k];
        for (int k = 0; k < 9; ++k)
            part.mOrientation.m[k] = r.mRotation[k];
        part.mScale = r.mScale;
        part.mParent = r.mParent;
        // Taken before the part is appended, so it is the index of the current record and of its
        // entry in partMeshes.
        const size_t i = result.mParts.size();
        auto mesh = std::make_shared<ColladaPartMesh>();
        // No material source is passed, so the batches of these meshes carry no render material.
        if (r.mSequence != 0 && i < partMeshes.size() && partMeshes[i] &&
            ColladaPartMeshFromMeshData(*partMeshes[i], *mesh))
        {
            // The part holds a plain pointer, and the shared pointer stored in mPartMeshes keeps
            // the mesh alive. Moving the result later does not move the mesh itself, so the
            // pointer stays good as long as that list does.
            part.mMesh = mesh.get();
            result.mPartMeshes.push_back(std::move(mesh));
        }
        result.mParts.push_back(part);
    }
    // Parts beyond the last rectangle keep their default texture rectangle.
    for (size_t i = 0; i < result.mParts.size() && i < skin.mPartRects.size(); ++i)
    {
        const Skinner::SkinChartRect& rect = skin.mPartRects[i];
        float* to = result.mParts[i].mTexRect;
        to[0] = rect.mUMin, to[1] = rect.mVMin, to[2] = rect.mUMax, to[3] = rect.mVMax;
    }

    for (const Skinner::SkinVector3& p : mesh->mPositions)
        result.mPositions.push_back({p.x, p.y, p.z});
    for (const Skinner::SkinVector3& n : mesh->mNormals)
        result.mNormals.push_back({n.x, n.y, n.z});
    for (const Skinner::SkinVector2& uv : mesh->mUvs)
        result.mTexCoords.push_back({uv.x, uv.y});
    // Tangent frames go with the texture coordinates; one missing is the identity frame.
    for (size_t i = 0; i < result.mTexCoords.size(); ++i)
    {
        const bool has = i < mesh->mTangentFrames.size();
        const Skinner::SkinTangentFrame frame = has ? mesh->mTangentFrames[i] : Skinner::SkinTangentFrame{{1, 0, 0}, {0, 1, 0}};
        result.mTangents.push_back({frame.mTangent[0], frame.mTangent[1], frame.mTangent[2]});
        result.mBitangents.push_back({frame.mBitangent[0], frame.mBitangent[1], frame.mBitangent[2]});
    }
    // Whole triangles whose corners name what the lists hold.
    const size_t corners = mesh->mCornerPosition.size() / 3 * 3;
    // The corner count was rounded down to a multiple of three: 8 corners give 6, and the last two
    // are ignored.
    for (size_t t = 0; t < corners; t += 3)
    {
        bool whole = true;
        uint32_t p[3], n[3], c[3];
        for (size_t k = 0; k < 3; ++k)
        {
            p[k] = mesh->mCornerPosition[t + k];
            // A corner without a normal index uses its position index, and one without a texture
            // index, or with a negative one, uses entry 0.
            n[k] = t + k < mesh->mCornerNormal.size() ? mesh->mCornerNormal[t + k] : p[k];
            const int32_t uv = t + k < mesh->mCornerUv.size() ? mesh->mCornerUv[t + k] : -1;
            c[k] = uv >= 0 ? uint32_t(uv) : 0;
            whole = whole && p[k] < result.mPositions.size() && n[k] < result.mNormals.size() &&
                    c[k] < result.mTexCoords.size();
        }
        // A triangle with one bad corner is dropped from all three lists together, which keeps
        // them equally long and in step.
        if (!whole)
            continue;
        result.mPositionIndices.insert(result.mPositionIndices.end(), p, p + 3);
        result.mNormalIndices.insert(result.mNormalIndices.end(), n, n + 3);
        result.mTexCoordIndices.insert(result.mTexCoordIndices.end(), c, c + 3);
    }
    result.mBoneTransforms = skin.mBoneTransforms;
    result.mInfluences = skin.mVertexWeights;
    out = std::move(result);
    return true;
}

} // namespace BakeExport
