#include "graphics/mesh/ChartMesh.h"

#include "app/kernel/render/MeshData.h"

#include <algorithm>
#include <cstring>

bool CornerPositions(const cMeshData& mesh, int32_t part, int32_t stream, std::vector<uint32_t>& out,
                     bool requireIndexArray)
{
    out.clear();
    const int32_t ref = mesh.FindStreamRef(part, stream);
    if (ref < 0)
        return false;
    const MeshPart& p = mesh.mParts[size_t(part)];
    const uint16_t slot = p.mStreamRefs[size_t(ref)].mSlot;
    const RefCountedArray* positions = nullptr;
    if (slot != MeshStreamRef::kNoSlot && slot < p.mIndexArrays.size() && p.mIndexArrays[slot].mData)
        positions = &p.mIndexArrays[slot];
    if (!positions && requireIndexArray)
        return false;
    const uint32_t corners = p.mIndices.mData ? p.mIndices.mCount : uint32_t(std::max(p.mVertexCount, 0));
    out.resize(corners);
    for (uint32_t k = 0; k < corners; ++k) {
        const uint32_t vertex = p.mIndices.mData ? ReadMeshIndex(p.mIndices, k) : k;
        if (positions && vertex >= positions->mCount) {
            out.clear();
            return false;
        }
        out[k] = positions ? ReadMeshIndex(*positions, vertex) : vertex;
    }
    return true;
}

void ChartCorners::Position(uint32_t i, float out[3]) const
{
    out[0] = out[1] = out[2] = 0;
    if (i < mPositions.mCount && mPositions.mItemSize >= 12)
        std::memcpy(out, mPositions.At(i), 12);
}

bool ReadChartCorners(const cMeshData& mesh, int32_t part, ChartCorners& out)
{
    const int32_t stream = mesh.FindStream(kUsagePosition, 0);
    if (stream < 0 || !CornerPositions(mesh, part, stream, out.mPositionOf, true))
        return false;
    out.mPositions = mesh.mStreams[size_t(stream)].mData;
    out.mTwin.assign(out.mPositionOf.size(), -1);
    const RefCountedArray& adjacency = mesh.FindStreamArray(kUsageAdjacencyInfo, part, kTypeEdgeInfo);
    if (adjacency.mData && adjacency.mCount == out.mPositionOf.size() && adjacency.mItemSize >= 8)
        for (uint32_t k = 0; k < adjacency.mCount; ++k) {
            int32_t record[2];
            std::memcpy(record, adjacency.At(k), 8);
            out.mTwin[k] = record[1] >= 0 && uint32_t(record[1]) < adjacency.mCount ? record[1] : -1;
        }
    return true;
}
