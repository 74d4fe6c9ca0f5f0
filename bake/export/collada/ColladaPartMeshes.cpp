/*
 * Turns a render mesh into flat lists of floats and indices for the COLLADA export. It works on an
 * unpacked copy of the mesh, finds the required vertex elements, then gathers blend data, the
 * first part's index list and one batch for each usable triangle group. The required elements are
 * checked before anything is read, because the reads themselves have no bounds test. Results
 * collect in a local object that replaces the caller's only at the end, so a refused mesh changes
 * nothing there.
 */
#include "bake/export/collada/ColladaPartMeshes.h"

#include "app/kernel/render/MeshData.h"
#include "graphics/mesh/MeshPacking.h"

#include <cstring>

namespace BakeExport {

namespace {

// Copies N floats from the start of each entry. The count must not exceed what the array holds,
// which is why the caller compares the element sizes first.
template <size_t N>
std::vector<std::array<float, N>> ReadFloats(const RefCountedArray& array, uint32_t count)
{
    std::vector<std::array<float, N>> out(count);
    for (uint32_t i = 0; i < count; ++i)
        std::memcpy(out[i].data(), array.At(i), sizeof(float) * N);
    return out;
}

} // namespace

bool ColladaPartMeshFromMeshData(const cMeshData& mesh, ColladaPartMesh& out, IColladaBatchMaterials* materials)
{
    // One vertex number has to address position, normal, texture coordinate and tangent alike, so
    // parts with separate index streams are refused before the copy is made.
    for (const MeshPart& part : mesh.mParts)
        if (part.IsMultiIndexed())
            return false;
    cMeshData copy(mesh);
    // Unpacking must come before the searches below, which accept only the float vector types.
    UnpackStandardStreams(copy);
    const int32_t position = copy.FindStream(kUsagePosition, -1, kTypeVector3);
    const int32_t normal = copy.FindStream(kUsageNormal, -1, kTypeVector3);
    const int32_t texCoord = copy.FindStream(kUsageTexCoord, -1, kTypeVector2);
    const int32_t tangent = copy.FindStream(kUsageTangent, -1, kTypeVector3);
    if (position < 0 || normal < 0 || texCoord < 0 || tangent < 0)
        return false;
    const auto array = [&copy](int32_t stream) -> const RefCountedArray& { return copy.mStreams[size_t(stream)].mData; };
    const uint32_t count = array(position).mCount;
    // Longer elements are accepted, and only their first count entries are read.
    if (array(normal).mCount < count || array(texCoord).mCount < count || array(tangent).mCount < count)
        return false;

    ColladaPartMesh result;
    result.mPositions = ReadFloats<3>(array(position), count);
    result.mNormals = ReadFloats<3>(array(normal), count);
    result.mTexCoords = ReadFloats<2>(array(texCoord), count);
    result.mTangents = ReadFloats<3>(array(tangent), count);

    // Blend data: palette rows as bytes (type 7) or 16-bit values, weights as floats.
    const int32_t indices = copy.FindStream(kUsageBlendIndex);
    const int32_t weights = copy.FindStream(kUsageBlendWeight);
    // Blend data is optional: when it is missing or too short the blend lists stay empty and the
    // mesh is still accepted.
    if (indices >= 0 && weights >= 0 && array(indices).mCount >= count && array(weights).mCount >= count)
    {
        const int32_t indexType = copy.mStreams[size_t(indices)].mType;
        const int32_t weightType = copy.mStreams[size_t(weights)].mType;
        const bool bytes = indexType == kTypeUbyte4;
        // An index type other than these three gives 0 components, and the blend data is then left
        // out as a whole.
        const int32_t indexComponents = bytes ? 4 : indexType == kTypeShort2 ? 2 : indexType == kTypeShort4 ? 4 : 0;
        if (indexComponents > 0 && weightType >= kTypeFloat && weightType <= kTypeVector4)
        {
            // Relies on the float types being numbered consecutively, so a single float gives 1
            // component and a four-float vector gives 4, which is also the most that w below can
            // take.
            result.mWeightComponents = weightType - kTypeFloat + 1;
            for (uint32_t i = 0; i < count; ++i)
            {
                // Slots the element does not fill stay 0, so a two-component index yields rows
                // such as {5, 9, 0, 0}.
                std::array<uint16_t, 4> rows = {0, 0, 0, 0};
                const uint8_t* at = array(indices).At(i);
                for (int32_t k = 0; k < indexComponents; ++k)
                {
                    uint16_t row = 0;
                    if (bytes)
                        row = at[k];
                    else
                        std::memcpy(&row, at + 2 * k, 2);
                    rows[size_t(k)] = row;
                }
                result.mBlendIndices.push_back(rows);
                std::array<float, 4> w = {0, 0, 0, 0};
                std::memcpy(w.data(), array(weights).At(i), sizeof(float) * size_t(result.mWeightComponents));
                result.mBlendWeights.push_back(w);
            }
        }
    }

    if (!copy.mParts.empty())
    {
        const MeshPart& first = copy.mParts[0];
        const bool listed = first.mIndices.mCount != 0;
        const uint32_t total = listed ? first.mIndices.mCount : uint32_t(first.mVertexCount);
        for (uint32_t i = 0; i < total; ++i)
            result.mIndices.push_back(listed ? ReadMeshIndex(first.mIndices, i) : i);
    }
    const int32_t materialIds = copy.FindStream(kUsageMaterialId, 0, kTypeInt32, kDomainSubset);
    for (const MeshPrimitiveGroup& group : copy.mPrimitiveGroups)
    {
        // Groups that are not triangle lists, name no existing part or span an empty range produce
        // no batch, so batch numbers can differ from group numbers.
        if (group.mPrimitiveType != kMeshTriangleList || group.mPart < 0 || size_t(group.mPart) >= copy.mParts.size() ||
            group.mFirst < 0 || group.mEnd <= group.mFirst)
            continue;
        const MeshPart& part = copy.mParts[size_t(group.mPart)];
        const bool listed = part.mIndices.mCount != 0;
        const uint32_t available = listed ? part.mIndices.mCount : uint32_t(part.mVertexCount);
        ColladaMeshBatch batch;
        // The range is cut at what the part has: first 6 and end 12 with 9 entries available gives
        // entries 6, 7 and 8.
        for (uint32_t at = uint32_t(group.mFirst); at < uint32_t(group.mEnd) && at < available; ++at)
            batch.mPositionIndices.push_back(listed ? ReadMeshIndex(part.mIndices, at) : at);
        // A subset beyond the material-id element leaves the batch with its default material
        // fields.
        if (materials && materialIds >= 0 && group.mSubset >= 0 &&
            uint32_t(group.mSubset) < array(materialIds).mCount)
        {
            uint32_t id = 0;
            std::memcpy(&id, array(materialIds).At(size_t(group.mSubset)), sizeof id);
            batch.mMaterial = materials->GetMaterial(id);
            batch.mTypeCode = batch.mMaterial ? materials->GetTypeCode(batch.mMaterial) : -1;
            if (batch.mTypeCode != -1 &&
                !materials->GetPartPaint(batch.mTypeCode, batch.mPaint, batch.mColour1, batch.mColour2))
                batch.mPaint = 0;
        }
        result.mBatches.push_back(std::move(batch));
    }
    out = std::move(result);
    return true;
}

} // namespace BakeExport
