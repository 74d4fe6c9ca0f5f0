/*
 * Stores one 32-bit id per position element in a stream that shares the positions' domain and
 * index slots, and reads it back. Setting it first makes the checks that can fail, then changes
 * the mesh, so a refusal leaves nothing half done.
 */
#include "graphics/mesh/MeshVertexId.h"

#include "app/kernel/render/MeshData.h"

#include <cstring>

namespace {

int32_t FindIdStream(const cMeshData& mesh)
{
    return mesh.FindStream(kMeshVertexIdUsage, 0, kTypeInt32);
}

} // namespace

bool SetMeshVertexId(cMeshData& mesh, uint32_t id)
{
    const int32_t positions = mesh.FindStream(kUsagePosition);
    if (positions < 0)
        return false;
    const RefSlot32& source = mesh.mStreams[size_t(positions)];
    const int32_t existing = FindIdStream(mesh);
    // Every part reading the positions must take one more reference when the stream is new.
    if (existing < 0)
        for (const MeshPart& part : mesh.mParts)
            if (cMeshData::MatchStreamRefs(part.mStreamRefs, 1, &positions, nullptr) &&
                part.mStreamRefs.size() >= part.mStreamRefs.capacity())
                return false;
    RefCountedArray ids;
    // Positions without elements need no allocation; the id stream is still added, empty.
    if (source.mData.mCount > 0 && !ids.Allocate(int64_t(source.mData.mCount), 4))
        return false;
    for (uint32_t i = 0; i < ids.mCount; ++i)
        std::memcpy(ids.At(i), &id, 4);
    const int32_t stream = mesh.AddOrReplaceStream(kMeshVertexIdUsage, 0, kTypeInt32, source.mDomain, ids);
    if (existing >= 0)
        return true;
    for (MeshPart& part : mesh.mParts)
    {
        int32_t at = -1;
        if (!cMeshData::MatchStreamRefs(part.mStreamRefs, 1, &positions, &at))
            continue;
        // Read before the insertion changes the reference list. Sharing the positions' slot makes
        // each vertex find its id under its position's element number.
        const uint16_t slot = part.mStreamRefs[size_t(at)].mSlot;
        cMeshData::InsertStreamRefs(part.mStreamRefs, 1, &stream);
        for (size_t k = 0; k < part.mStreamRefs.size(); ++k)
            if (part.mStreamRefs[k].mStream == uint16_t(stream))
                part.mStreamRefs[k].mSlot = slot;
    }
    return true;
}

// Here i numbers an element of the stream, not a vertex of a part. On false, out is left
// untouched.
bool GetMeshVertexId(const cMeshData& mesh, uint32_t i, uint32_t& out)
{
    const int32_t stream = FindIdStream(mesh);
    if (stream < 0)
        return false;
    const RefCountedArray& ids = mesh.mStreams[size_t(stream)].mData;
    if (i >= ids.mCount || !ids.mData || ids.mItemSize < 4)
        return false;
    std::memcpy(&out, ids.At(i), 4);
    return true;
}
