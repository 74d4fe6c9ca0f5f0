#include "graphics/mesh/ChartMesh.h"

#include "app/kernel/render/MeshData.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Goes from corner to vertex to position: if corner 4 has index 7 and entry 7 of the position
// array is 3, out[4] is 3. A part without corners succeeds with an empty list, so callers must
// allow for that.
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
    // Without a main index list the corners are the vertices in order, and a negative count is
    // read as none.
    const uint32_t corners = p.mIndices.mData ? p.mIndices.mCount : uint32_t(std::max(p.mVertexCount, 0));
    out.resize(corners);
    for (uint32_t k = 0; k < corners; ++k) {
        const uint32_t vertex = p.mIndices.mData ? ReadMeshIndex(p.mIndices, k) : k;
        // Only the vertex is checked here; the position number it yields is not compared with the
        // stream's size, which RawPosition does on reading.
        if (positions && vertex >= positions->mCount) {
            out.clear();
            return false;
        }
        out[k] = positions ? ReadMeshIndex(*positions, vertex) : vertex;
    }
    return true;
}

namespace {

// Element i of the stream, raw; false when absent or not finite (out then zero or raw).
bool RawPosition(const RefCountedArray& positions, uint32_t i, float out[3])
{
    out[0] = out[1] = out[2] = 0;
    if (i >= positions.mCount || positions.mItemSize < 12)
        return false;
    std::memcpy(out, positions.At(i), 12);
    return std::isfinite(out[0]) && std::isfinite(out[1]) && std::isfinite(out[2]);
}

// Fills corners.mStandIn when some position a corner uses is not finite.
void WeldNonFinitePositions(ChartCorners& corners)
{
    float p[3];
    bool any = false;
    // Usually nothing needs welding, and mStandIn then stays empty, which Position takes as every
    // element standing for itself.
    for (uint32_t i : corners.mPositionOf)
        if (i < corners.mPositions.mCount && !RawPosition(corners.mPositions, i, p)) {
            any = true;
            break;
        }
    if (!any)
        return;
    std::vector<uint8_t> finite(corners.mPositions.mCount);
    for (uint32_t i = 0; i < corners.mPositions.mCount; ++i)
        finite[i] = RawPosition(corners.mPositions, i, p) ? 1 : 0;
    corners.mStandIn.assign(corners.mPositions.mCount, ChartCorners::kOwnPosition);
    for (uint32_t i = 0; i < corners.mPositions.mCount; ++i)
        if (!finite[i])
            corners.mStandIn[i] = ChartCorners::kNoStandIn;
    const size_t triangles = corners.mPositionOf.size() / 3;
    for (size_t t = 0; t < triangles; ++t) {
        const uint32_t* c = &corners.mPositionOf[3 * t];
        uint32_t good = ChartCorners::kNoStandIn;
        for (int k = 0; k < 3 && good == ChartCorners::kNoStandIn; ++k)
            if (c[k] < finite.size() && finite[c[k]])
                good = c[k];
        if (good == ChartCorners::kNoStandIn)
            continue;
        for (int k = 0; k < 3; ++k)
            if (c[k] < finite.size() && !finite[c[k]] && corners.mStandIn[c[k]] == ChartCorners::kNoStandIn)
                corners.mStandIn[c[k]] = good;
    }
}

} // namespace

void ChartCorners::Position(uint32_t i, float out[3]) const
{
    if (i < mStandIn.size() && mStandIn[i] != kOwnPosition) {
        if (mStandIn[i] == kNoStandIn || !RawPosition(mPositions, mStandIn[i], out))
            out[0] = out[1] = out[2] = 0;
        return;
    }
    RawPosition(mPositions, i, out);
}

bool ReadChartCorners(const cMeshData& mesh, int32_t part, ChartCorners& out)
{
    const int32_t stream = mesh.FindStream(kUsagePosition, 0);
    if (stream < 0 || !CornerPositions(mesh, part, stream, out.mPositionOf, true))
        return false;
    out.mPositions = mesh.mStreams[size_t(stream)].mData;
    out.mStandIn.clear();
    WeldNonFinitePositions(out);
    out.mTwin.assign(out.mPositionOf.size(), -1);
    const RefCountedArray& adjacency = mesh.FindStreamArray(kUsageAdjacencyInfo, part, kTypeEdgeInfo);
    // A stream whose count differs from the corner count is ignored, leaving every edge a
    // boundary.
    if (adjacency.mData && adjacency.mCount == out.mPositionOf.size() && adjacency.mItemSize >= 8)
        for (uint32_t k = 0; k < adjacency.mCount; ++k) {
            int32_t record[2];
            std::memcpy(record, adjacency.At(k), 8);
            // Twins outside the corner range become boundaries, so a non-negative mTwin can be
            // used as an index.
            out.mTwin[k] = record[1] >= 0 && uint32_t(record[1]) < adjacency.mCount ? record[1] : -1;
        }
    return true;
}
