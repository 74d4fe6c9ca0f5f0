/*
 * Copies a mesh's separate vertex arrays into one description of typed streams and index lists,
 * built on the first request and returned as it is after that. The streams are added first and
 * their positions remembered, because each sub-mesh then becomes a part that names streams by
 * position and pairs them with its own index lists. The source arrays are emptied once copied, so
 * they must be complete before the first request; later additions to them never reach the
 * description.
 */
#include "graphics/mesh/BakeMesh.h"

#include <cstring>

namespace {

constexpr int32_t kTypeMorphVector = 131;
constexpr int32_t kTypeSkinValue = 129;

// A stream holding a copy of count elements of size bytes; its position.
int32_t AddStream(cMeshData& mesh, int32_t usage, int32_t set, int32_t type, int32_t domain, const void* data,
                  size_t count, uint16_t size)
{
    // The slot is appended even when count is 0, with no data, so the returned position is valid
    // and a stream that belongs right after another keeps its place.
    RefSlot32 slot;
    slot.mUsage = usage, slot.mUsageIndex = set, slot.mType = type, slot.mDomain = domain;
    if (count && slot.mData.Allocate(int64_t(count), size))
        std::memcpy(slot.mData.mData, data, count * size);
    mesh.mStreams.push_back(slot);
    return int32_t(mesh.mStreams.size()) - 1;
}

// Clearing also destroys the elements, so records that own arrays free them, while the outer
// vector keeps its capacity.
template <typename T>
void Empty(std::vector<T>& v)
{
    v.clear();
}

} // namespace

// Gives up the mesh's one reference; there is none if the description was never built.
cBakeMesh::~cBakeMesh()
{
    if (mStreams)
        mStreams->Release();
}

cMeshData* cBakeMesh::GetStreams()
{
    if (mStreams)
        return mStreams;
    // On failure nothing has been copied or emptied yet, so a later call can try again.
    cMeshData* mesh = cMeshData::Create();
    if (!mesh)
        return nullptr;
    mFirst = {};
    // Counts are in elements, not floats: nine floats make three elements of 12 bytes.
    const int32_t position = AddStream(*mesh, kUsagePosition, 0, kTypeVector3, 0, positions.data(), positions.size() / 3, 12);
    const int32_t normal = AddStream(*mesh, kUsageNormal, 0, kTypeVector3, 1, normals.data(), normals.size() / 3, 12);
    // A position of -1 marks an absent stream, which the parts below skip.
    const int32_t tangent = tangents.empty() ? -1 : AddStream(*mesh, kUsageTangent, 0, kTypeVector3, 1, tangents.data(), tangents.size() / 3, 12);
    const int32_t binormal = binormals.empty() ? -1 : AddStream(*mesh, kUsageBinormal, 0, kTypeVector3, 1, binormals.data(), binormals.size() / 3, 12);
    int32_t texture[4] = {-1, -1, -1, -1}, colour[2] = {-1, -1};
    // With only sets 0 and 2 filled and p the next free position, texture becomes {p, -1, p + 1,
    // -1}: the streams are packed but keep their set numbers.
    for (int32_t s = 0; s < 4; ++s)
        if (!textureSets[size_t(s)].empty()) {
            texture[s] = AddStream(*mesh, kUsageTexCoord, s, kTypeVector2, 2, textureSets[size_t(s)].data(),
                                   textureSets[size_t(s)].size() / 2, 8);
            if (mFirst.texture < 0)
                mFirst.texture = texture[s];
        }
    for (int32_t s = 0; s < 2; ++s)
        if (!colourSets[size_t(s)].empty()) {
            colour[s] = AddStream(*mesh, kUsageColor, s, kTypeColorU32, 2, colourSets[size_t(s)].data(),
                                  colourSets[size_t(s)].size(), 4);
            if (mFirst.colour < 0)
                mFirst.colour = colour[s];
        }
    std::vector<int32_t> skinStreams, morphStreams, morph2Streams;
    // Each skin record adds two neighbouring streams and only the first position is kept; the
    // other is always the one after it.
    for (size_t j = 0; j < skins.size(); ++j) {
        const int32_t first = AddStream(*mesh, kUsageBlendWeight, int32_t(j), kTypeSkinValue, 0, skins[j].second.data(),
                                        skins[j].second.size(), 4);
        AddStream(*mesh, kUsageBlendIndex, int32_t(j), kTypeInt32, 0, skins[j].first.data(), skins[j].first.size(), 4);
        skinStreams.push_back(first);
        if (mFirst.skin < 0)
            mFirst.skin = first;
    }
    for (size_t j = 0; j < morphs.size(); ++j) {
        const int32_t first = AddStream(*mesh, kUsagePositionDelta, int32_t(j), kTypeMorphVector, 0,
                                        morphs[j].vectors.data(), morphs[j].vectors.size() / 3, 12);
        AddStream(*mesh, kUsagePositionDelta, int32_t(j), kTypeInt32, 0, morphs[j].indices.data(),
                  morphs[j].indices.size(), 4);
        morphStreams.push_back(first);
        if (mFirst.morph < 0)
            mFirst.morph = first;
    }
    // A second loop, so these pairs follow all the first morph pairs. Skipped records leave gaps
    // in the usage index: if only record 1 has second vectors, its streams carry index 1.
    for (size_t j = 0; j < morphs.size(); ++j) {
        if (morphs[j].vectors2.empty())
            continue;
        const int32_t first = AddStream(*mesh, kUsageNormalDelta, int32_t(j), kTypeMorphVector, 0,
                                        morphs[j].vectors2.data(), morphs[j].vectors2.size() / 3, 12);
        AddStream(*mesh, kUsageNormalDelta, int32_t(j), kTypeInt32, 0, morphs[j].indices2.data(),
                  morphs[j].indices2.size(), 4);
        morph2Streams.push_back(first);
        if (mFirst.morph2 < 0)
            mFirst.morph2 = first;
    }
    if (!records.empty())
        AddStream(*mesh, kUsagePose, 0, kTypeBoneTransform, 5, records.data(), records.size() / 48, 48);
    if (!pairs.empty()) {
        // One block of the pairs, seen twice: the first words and the second words.
        RefSlot32 firsts;
        firsts.mUsage = kUsageSubsetId, firsts.mType = kTypeInt32, firsts.mDomain = kDomainSubset;
        // An odd last word is dropped.
        const size_t count = pairs.size() / 2;
        if (count && firsts.mData.Allocate(int64_t(count), 8)) {
            std::memcpy(firsts.mData.mData, pairs.data(), count * 8);
            RefSlot32 seconds = firsts;
            seconds.mUsage = kUsageMaterialId;
            // The second view starts 4 bytes into the same block and steps 8: for {1, 10, 2, 20}
            // the first stream reads 1, 2 and this one 10, 20.
            seconds.mData.Assign(firsts.mData.GetBlock(), firsts.mData.mData + 4, uint32_t(count), 4);
            seconds.mData.mStride = 8;
            // Narrowed only after allocating, which needed the full 8 bytes per pair.
            firsts.mData.mItemSize = 4;
            mesh->mStreams.push_back(firsts);
            mesh->mStreams.push_back(seconds);
        }
    }

    for (const BakeSubMesh& sub : subMeshes) {
        MeshPart part;
        part.mVertexCount = int32_t(sub.vertexCount);
        // Adds a non-empty index list to the part and returns its slot there, or -1. Empty lists
        // take no slot, so without normal indices the texture list follows directly after the
        // positions.
        auto list = [&](const std::vector<uint32_t>& indices) -> int32_t {
            if (indices.empty())
                return -1;
            RefCountedArray array;
            if (array.Allocate(int64_t(indices.size()), 4))
                std::memcpy(array.mData, indices.data(), indices.size() * 4);
            part.mIndexArrays.push_back(array);
            return int32_t(part.mIndexArrays.size()) - 1;
        };
        const int32_t positionList = list(sub.positionIndices);
        const int32_t normalList = list(sub.normalIndices);
        const int32_t textureList = list(sub.textureIndices);
        // References a stream with an index list. A missing stream is ignored, and so is a missing
        // list unless always is set; the reference then carries kNoSlot.
        auto use = [&](int32_t stream, int32_t indexList, bool always = false) {
            if (stream < 0 || (indexList < 0 && !always))
                return;
            MeshStreamRef ref;
            ref.mStream = uint16_t(stream);
            ref.mSlot = indexList < 0 ? MeshStreamRef::kNoSlot : uint16_t(indexList);
            part.mStreamRefs.push_back(ref);
        };
        if (sub.flags & 0x1)
            use(position, positionList);
        if (sub.flags & 0x2) {
            use(normal, normalList);
            use(tangent, normalList);
            use(binormal, normalList);
        }
        for (int32_t s = 0; s < 4; ++s)
            if (sub.flags & (0x4u << s))
                use(texture[s], textureList);
        for (int32_t s = 0; s < 2; ++s)
            if (sub.flags & (0x40u << s))
                use(colour[s], textureList);
        // Skin streams have no index list of their own, so they are the one case that passes
        // always.
        if (sub.flags & 0x100)
            for (int32_t stream : skinStreams)
                use(stream, -1, true);
        if (sub.flags & 0x200)
            for (int32_t stream : morphStreams)
                use(stream, positionList);
        if (sub.flags & 0x400)
            for (int32_t stream : morph2Streams)
                use(stream, positionList);
        if (!sub.extra.empty() && part.mIndices.Allocate(int64_t(sub.extra.size()), 4))
            std::memcpy(part.mIndices.mData, sub.extra.data(), sub.extra.size() * 4);
        mesh->mParts.push_back(part);
    }
    mesh->mPrimitiveGroups = ranges;

    // The description holds the data now.
    Empty(positions), Empty(normals), Empty(tangents), Empty(binormals);
    for (auto& set : textureSets)
        Empty(set);
    for (auto& set : colourSets)
        Empty(set);
    Empty(skins), Empty(morphs), Empty(records), Empty(pairs), Empty(subMeshes), Empty(ranges);
    // Stored last, so that the early return at the top only ever sees a finished description.
    mStreams = mesh;
    return mStreams;
}
