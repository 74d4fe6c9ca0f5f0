/*
 * Fills an export mesh from renderer meshes, from a creature skin or from a skin's rigid parts.
 * Each route adds to what the mesh already holds, so new indices are shifted by the vertex count
 * found on entry. AppendMesh leaves bone slots and weights alone; its caller pairs it with
 * AppendSkinInfluences to keep the vertex lists parallel, while the two skin routes write them
 * directly. Those two make one vertex per triangle corner and share none between corners.
 */
#include "bake/model/ExportMesh.h"

#include "app/kernel/render/MeshData.h"
#include "bake/IPartMeshSource.h"
#include "bake/skin/RigidMeshAppend.h"
#include "graphics/core/maths/Transform.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinPartData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

std::array<float, 3> Read3(const RefCountedArray& array, size_t i)
{
    // Copied as bytes, so the stream's elements need no float alignment.
    std::array<float, 3> v;
    std::memcpy(v.data(), array.At(i), sizeof(float) * 3);
    return v;
}

void Normalise(std::array<float, 3>& n)
{
    // The small addend keeps the root above zero: a zero vector stays zero instead of turning into
    // NaNs, and (0, 0, 2) still comes out as about (0, 0, 1).
    const float inverse = 1.0f / std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2] + 0.00000001f);
    for (float& c : n)
        c *= inverse;
}

uint16_t Read16(const RefCountedArray& array, size_t i, size_t k)
{
    // There is no range check on k; the caller keeps it within the element's own 16-bit values.
    uint16_t value = 0;
    std::memcpy(&value, array.At(i) + 2 * k, 2);
    return value;
}

} // namespace

// The checks that can fail come before the first push, which is why a refused mesh leaves nothing
// behind.
bool cExportMesh::AppendMesh(const cMeshData& source, const Transform* transform)
{
    cMeshData mesh;
    Skinner::RigidMeshStreams streams;
    if (!Skinner::PrepareRigidMesh(source, mesh, streams))
        return false;
    const RefCountedArray& positions = mesh.mStreams[size_t(streams.mPosition)].mData;
    const RefCountedArray& normals = mesh.mStreams[size_t(streams.mNormal)].mData;
    const RefCountedArray& tangents = mesh.mStreams[size_t(streams.mTangent)].mData;
    const RefCountedArray& uvs = mesh.mStreams[size_t(streams.mTexCoord)].mData;
    const uint32_t n = positions.mCount;
    // One loop index reads the four streams below, so a shorter one would be read past its end.
    if (normals.mCount != n || tangents.mCount != n || uvs.mCount != n)
        return false;
    const uint32_t d = uint32_t(mPositions.size());
    for (uint32_t i = 0; i < n; ++i)
    {
        std::array<float, 3> p = Read3(positions, i), normal = Read3(normals, i), tangent = Read3(tangents, i);
        if (transform)
        {
            transform->ApplyToPoint(p.data());
            // Directions are only turned, not moved: one vector, with a stride of 12 bytes for its
            // three floats.
            Transform::RotateVectors(*transform, 1, normal.data(), 12);
            Transform::RotateVectors(*transform, 1, tangent.data(), 12);
        }
        Normalise(normal);
        mPositions.push_back(p);
        mNormals.push_back(normal);
        mTangents.push_back(tangent);
        std::array<float, 2> uv;
        std::memcpy(uv.data(), uvs.At(i), sizeof(float) * 2);
        // V is shifted up by one and held to the unit range: -0.25 becomes 0.75, while 0.3 and
        // -1.5 end at 1 and 0.
        uv[1] = std::clamp(uv[1] + 1.0f, 0.0f, 1.0f);
        mUvs.push_back(uv);
    }
    std::vector<uint32_t> indices;
    Skinner::CollectRigidIndices(mesh, streams, indices);
    // The collected indices count from this mesh's first vertex; with 100 vertices already held,
    // index 3 becomes 103.
    for (const uint32_t i : indices)
        mIndices.push_back(d + i);
    return true;
}

bool AppendSkinInfluences(const cMeshData& mesh, std::vector<std::array<uint16_t, 4>>& slots,
                          std::vector<std::array<float, 4>>& weights, uint32_t boneBase)
{
    const int32_t positionStream = mesh.FindStream(kUsagePosition);
    const int32_t indexStream = mesh.FindStream(kUsageBlendIndex);
    if (positionStream < 0 || indexStream < 0)
        return false;
    const uint32_t n = mesh.mStreams[size_t(positionStream)].mData.mCount;
    const RefSlot32& indices = mesh.mStreams[size_t(indexStream)];
    const int32_t weightStream = mesh.FindStream(kUsageBlendWeight);
    const RefSlot32* weightSlot = weightStream >= 0 ? &mesh.mStreams[size_t(weightStream)] : nullptr;
    const size_t first = slots.size();
    // Both lists grow by the full vertex count first, so vertices beyond a short index or weight
    // stream keep the defaults, which bind them wholly to slot 0.
    slots.resize(first + n, {0, 0, 0, 0});
    weights.resize(weights.size() + n, {1, 0, 0, 0});
    std::array<float, 4>* w = weights.data() + (weights.size() - n);
    // The mesh's own indices are added unscaled, so they are taken as slots already, not bone
    // numbers: with boneBase 10, a stored 6 becomes 36.
    const uint32_t b = 3 * boneBase;
    const uint32_t rows = std::min(n, indices.mData.mCount);
    if (indices.mType == kTypeUbyte4)
    {
        // Byte weights count only as a normalised element, where 255 gives 1 and 51 gives 0.2;
        // with another weight type the vertex stays wholly on its first slot.
        const bool normalised = weightSlot && weightSlot->mType == kTypeUbyte4N;
        for (uint32_t v = 0; v < rows; ++v)
        {
            const uint8_t* bytes = indices.mData.At(v);
            for (int k = 0; k < 4; ++k)
                slots[first + v][size_t(k)] = uint16_t(b + bytes[k]);
            if (normalised && v < weightSlot->mData.mCount)
            {
                const uint8_t* packed = weightSlot->mData.At(v);
                for (int k = 0; k < 4; ++k)
                    w[v][size_t(k)] = float(packed[k]) / 255.0f;
            }
        }
        return true;
    }
    // 16-bit indices: as many as the float weights, never past the element's own values.
    const bool floatWeights = weightSlot && weightSlot->mType >= kTypeFloat && weightSlot->mType <= kTypeVector4;
    // The weight type's number serves as its count of floats. Without float weights one slot is
    // copied, and it keeps the default weight of 1.
    const uint32_t m = floatWeights ? uint32_t(weightSlot->mType) : 1u;
    // Two bytes make one index, so an 8-byte element holds four; the cap matches the four slots of
    // a vertex. Three float weights beside a two-value index element give two copied pairs.
    const uint32_t held = indices.mType == kTypeShort2 ? 2u : std::min(4u, uint32_t(indices.mData.mItemSize / 2));
    const uint32_t copied = std::min(m, held);
    for (uint32_t v = 0; v < rows; ++v)
    {
        for (uint32_t k = 0; k < copied; ++k)
            slots[first + v][k] = uint16_t(b + Read16(indices.mData, v, k));
        if (floatWeights && v < weightSlot->mData.mCount)
            std::memcpy(w[v].data(), weightSlot->mData.At(v), sizeof(float) * copied);
    }
    return true;
}

uint32_t RigPartClass(uint8_t kind, uint16_t flags)
{
    switch (kind)
    {
    case 5: return 1;
    case 3: return (flags & 0x1) ? 2 : 3;
    case 4: return 3;
    default: return (flags & 0x8) ? 5 : 4;
    }
}

// Positions and normals are checked for the whole mesh before anything is appended, as the main
// loop reads them unchecked. A missing texture coordinate or tangent is no failure: it becomes
// zero.
bool BuildSkinnedExportMesh(const Skinner::cCreatureSkin& skin, cExportMesh& out)
{
    const Skinner::cSkinMesh* mesh = skin.mSkinMesh;
    if (!mesh || skin.mVertexWeights.size() != mesh->mPositions.size())
        return false;
    const size_t corners = mesh->mCornerPosition.size();
    if (mesh->mCornerNormal.size() != corners || mesh->mCornerUv.size() != corners)
        return false;
    for (size_t k = 0; k < corners; ++k)
        if (mesh->mCornerPosition[k] >= mesh->mPositions.size() || mesh->mCornerNormal[k] >= mesh->mNormals.size())
            return false;
    const uint32_t d = uint32_t(out.mPositions.size());
    out.mIndices.reserve(out.mIndices.size() + corners);
    for (size_t k = 0; k < corners; ++k)
    {
        const Skinner::SkinVector3& p = mesh->mPositions[mesh->mCornerPosition[k]];
        const Skinner::SkinVector3& n = mesh->mNormals[mesh->mCornerNormal[k]];
        const int32_t uvIndex = mesh->mCornerUv[k];
        std::array<float, 2> uv = {0, 0};
        std::array<float, 3> tangent = {0, 0, 0};
        if (uvIndex >= 0 && size_t(uvIndex) < mesh->mUvs.size())
            uv = {mesh->mUvs[size_t(uvIndex)].x, mesh->mUvs[size_t(uvIndex)].y};
        if (uvIndex >= 0 && size_t(uvIndex) < mesh->mTangentFrames.size())
            std::memcpy(tangent.data(), mesh->mTangentFrames[size_t(uvIndex)].mTangent, sizeof(float) * 3);
        // Weights belong to positions, so corners that share a position get the same influences
        // even where their normals or texture coordinates differ.
        const Skinner::SkinVertexWeights& weights = skin.mVertexWeights[mesh->mCornerPosition[k]];
        out.mPositions.push_back({p.x, p.y, p.z});
        out.mNormals.push_back({n.x, n.y, n.z});
        out.mTangents.push_back(tangent);
        out.mUvs.push_back(uv);
        // Bone numbers become register slots here: bone 5 is stored as 15.
        out.mBoneSlots.push_back({uint16_t(3 * weights.mBones[0]), uint16_t(3 * weights.mBones[1]),
                                  uint16_t(3 * weights.mBones[2]), uint16_t(3 * weights.mBones[3])});
        out.mWeights.push_back({weights.mWeights[0], weights.mWeights[1], weights.mWeights[2], weights.mWeights[3]});
        out.mIndices.push_back(d + uint32_t(k));
    }
    // Unlike the vertices, the class codes are replaced, and they stay empty when the skin has no
    // rig.
    out.mPartClasses.clear();
    if (skin.mPartData)
        for (const Skinner::SkinPartRecord& r : skin.mPartData->mRecords)
            out.mPartClasses.push_back(RigPartClass(r.mKind, r.mFlags));
    return true;
}

uint32_t RigidPartJoint(const Skinner::cSkinPartData& rig, int32_t record)
{
    int32_t r = record;
    const auto& records = rig.mRecords;
    // The step count ends the climb after as many moves as there are records, so parents that form
    // a loop cannot hang it.
    for (size_t steps = 0; r >= 0 && size_t(r) < records.size() && records[size_t(r)].mKind == Skinner::kPartKindDetail &&
                           steps < records.size();
         ++steps)
        r = records[size_t(r)].mParent;
    // For example, a detail record 70 under 66, whose parent is 12, climbs to 66 above and to 12
    // here. A root past 63 has no parent to climb to and is returned as it is.
    for (size_t steps = 0; r > 63 && size_t(r) < records.size() && records[size_t(r)].mParent != -1 &&
                           steps < records.size();
         ++steps)
        r = records[size_t(r)].mParent;
    return r < 0 ? 0u : uint32_t(r);
}

int32_t AppendRigidPartMeshes(const Skinner::cCreatureSkin& skin, Skinner::IPartMeshSource& source, cExportMesh& out)
{
    if (!skin.mPartData)
        return 0;
    int32_t given = 0;
    const std::vector<Skinner::SkinPartRecord>& records = skin.mPartData->mRecords;
    for (size_t r = 0; r < records.size(); ++r)
    {
        // Zero marks a record without a rigid submesh.
        if (records[r].mSequence == 0)
            continue;
        Skinner::cSkinMesh part;
        if (!source.AppendPartRenderMesh(skin, int32_t(r), part))
            continue;
        // The unit square stands in for a part that the skin's rectangle list does not reach.
        Skinner::SkinChartRect rect;
        rect.mUMax = rect.mVMax = 1.0f;
        if (r < skin.mPartRects.size())
            rect = skin.mPartRects[r];
        // The joint is found once per part, as its vertices all hang on it; joint 12 gives slot
        // 36.
        const uint16_t slot = uint16_t(3 * RigidPartJoint(*skin.mPartData, records[r].mIndex));
        const uint32_t d = uint32_t(out.mPositions.size());
        for (size_t k = 0; k < part.mCornerPosition.size(); ++k)
        {
            const Skinner::SkinVector3& p = part.mPositions[part.mCornerPosition[k]];
            const Skinner::SkinVector3& n = part.mNormals[part.mCornerNormal[k]];
            const int32_t uvIndex = part.mCornerUv[k];
            std::array<float, 2> uv = {0, 0};
            std::array<float, 3> tangent = {0, 0, 0};
            if (uvIndex >= 0 && size_t(uvIndex) < part.mUvs.size())
            {
                const Skinner::SkinVector2& t = part.mUvs[size_t(uvIndex)];
                // Maps the part's 0 to 1 range onto its rectangle: with U from 0.25 to 0.75, 0.2
                // lands on 0.35.
                uv = {rect.mUMin + (rect.mUMax - rect.mUMin) * t.x, rect.mVMin + (rect.mVMax - rect.mVMin) * t.y};
            }
            if (uvIndex >= 0 && size_t(uvIndex) < part.mTangentFrames.size())
                std::memcpy(tangent.data(), part.mTangentFrames[size_t(uvIndex)].mTangent, sizeof(float) * 3);
            out.mPositions.push_back({p.x, p.y, p.z});
            out.mNormals.push_back({n.x, n.y, n.z});
            out.mTangents.push_back(tangent);
            out.mUvs.push_back(uv);
            out.mBoneSlots.push_back({slot, 0, 0, 0});
            out.mWeights.push_back({1.0f, 0.0f, 0.0f, 0.0f});
            out.mIndices.push_back(d + uint32_t(k));
        }
        // A part counts once the source has accepted it, even if its mesh has no corners.
        ++given;
    }
    return given;
}
