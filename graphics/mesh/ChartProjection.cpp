// Chart projection: own vertices per chart, the flattening into texture space and the
// texture-coordinate stream.

#include "graphics/mesh/ChartBuilder.h"
#include "graphics/mesh/ChartMesh.h"
#include "graphics/mesh/MeshTopology.h"
#include "graphics/mesh/RefCountedVector.h"

#include "app/kernel/render/MeshData.h"
#include "graphics/world/GeometryHelpers.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

// ExpandPart leaves a part alone whose list is as long as its vertex count; such a list
// may still name vertices out of order or twice, so corners and vertices are made one here.
void MakeCornersVertices(MeshPart& part)
{
    ExpandPart(part);
    // Without an index list the corners are already numbered as vertices, so there is nothing to
    // rewrite.
    if (!part.mIndices.mData)
        return;
    const uint32_t count = part.mIndices.mCount;
    bool identity = true;
    for (uint32_t i = 0; i < count && identity; ++i)
        identity = ReadMeshIndex(part.mIndices, i) == i;
    if (identity)
        return;
    // Each index array is read through the old list, so corner i keeps the entry it had. With the
    // list {2, 0, 2} and an array {7, 8, 9} the new array is {9, 7, 9}. The list itself may only
    // be replaced after this loop, which still reads it.
    for (RefCountedArray& array : part.mIndexArrays) {
        if (!array.mData)
            continue;
        RefCountedArray expanded = NewVectorArray(count, 4);
        for (uint32_t i = 0; i < count; ++i)
            WriteMeshIndex(expanded, i, ReadMeshIndex(array, ReadMeshIndex(part.mIndices, i)));
        array = expanded;
    }
    RefCountedArray list = NewVectorArray(count, 4);
    for (uint32_t i = 0; i < count; ++i)
        WriteMeshIndex(list, i, i);
    part.mIndices = list;
    part.mVertexCount = int32_t(count);
}

} // namespace

// Gives a position one vertex in each chart that uses it, so charts share no vertices and can be
// laid out apart. A chart's vertices form one run of numbers, boundary vertices first. The count
// is stored last: if the corners can't be read it stays 0, and ProjectCharts stops there.
void ChartBuilder::SplitChartVertices()
{
    // A count other than 0 means an earlier call made the split, which is then kept.
    if (mChartVertexCount || !mMesh || mMesh->mParts.empty())
        return;
    const int32_t stream = mMesh->FindStream(kUsagePosition, 0);
    if (stream < 0 || mMesh->FindStreamRef(mPart, stream) < 0)
        return;
    // Must come before the corners are read: from here on a corner's number is also its vertex
    // number, which lets mCornerVertex serve as an index array of the part.
    MakeCornersVertices(mMesh->mParts[size_t(mPart)]);

    ChartCorners corners;
    if (!ReadChartCorners(*mMesh, mPart, corners))
        return;
    const std::vector<uint32_t>& p = corners.mPositionOf;
    const uint32_t cornerCount = uint32_t(p.size());
    mCornerVertex = NewVectorArray(cornerCount, 4);
    uint32_t slots = 0;
    for (uint32_t q : p)
        slots = std::max(slots, q + 1);
    // The current chart's vertex for each position, -1 while it has none. Between charts only the
    // entries listed in touched are put back, which saves clearing the whole table.
    std::vector<int32_t> slot(slots, -1);
    std::vector<uint32_t> touched;

    auto chartOfCorner = [this](int32_t corner) {
        const size_t face = size_t(corner / 3);
        // A face without an entry gives -1, which equals no chart number, so an edge next to it
        // counts as boundary.
        return face < mFaceChart.size() ? mFaceChart[face] : -1;
    };
    int32_t n = 0;
    for (size_t c = 0; c < mCharts.size(); ++c) {
        ChartRecord& chart = mCharts[c];
        for (uint32_t q : touched)
            slot[q] = -1;
        touched.clear();
        auto give = [&](uint32_t q) {
            if (slot[q] < 0) {
                slot[q] = n++;
                touched.push_back(q);
            }
        };
        chart.mVertexStart = chart.mBoundaryStart = n;
        for (int32_t i = chart.mFaceStart; i < chart.mFaceEnd; ++i) {
            const uint32_t f = uint32_t(mChartFaces[size_t(i)]);
            // Edge k runs from corner k to the next one, edge 2 back to corner 0. It is a boundary
            // edge without a twin or with a twin in another chart, and a corner is on the boundary
            // when either of its two edges is.
            bool boundary[3];
            for (uint32_t k = 0; k < 3; ++k) {
                const int32_t twin = corners.mTwin[3 * f + k];
                boundary[k] = twin < 0 || chartOfCorner(twin) != int32_t(c);
            }
            if (boundary[0] || boundary[2])
                give(p[3 * f]);
            if (boundary[0] || boundary[1])
                give(p[3 * f + 1]);
            if (boundary[1] || boundary[2])
                give(p[3 * f + 2]);
        }
        chart.mBoundaryEnd = n;
        // The second pass numbers the inner vertices, since give leaves a position alone that
        // already has a number. If the first chart has positions 4, 9 and 6 on its boundary and 5
        // inside, they become vertices 0, 1, 2 and 3.
        for (int32_t i = chart.mFaceStart; i < chart.mFaceEnd; ++i) {
            const uint32_t f = uint32_t(mChartFaces[size_t(i)]);
            for (uint32_t k = 0; k < 3; ++k) {
                give(p[3 * f + k]);
                WriteMeshIndex(mCornerVertex, 3 * f + k, uint32_t(slot[p[3 * f + k]]));
            }
        }
        chart.mVertexEnd = n;
    }
    mChartVertexCount = n;
}

void ChartBuilder::ProjectCharts(int32_t set, bool normalise, bool align)
{
    SplitChartVertices();
    if (!mChartVertexCount)
        return;
    ChartCorners corners;
    if (!ReadChartCorners(*mMesh, mPart, corners))
        return;
    std::vector<uint32_t> positionOf(size_t(mChartVertexCount), 0);
    // Corners of whole triangles only: a list's leftover corners belong to no chart.
    const uint32_t charted = uint32_t(std::min<size_t>(mFaces.size() * 3, corners.mPositionOf.size()));
    // Inverts the corner map into one from vertex to position. Corners that share a vertex share
    // its position too, so repeated writes agree.
    for (uint32_t k = 0; k < mCornerVertex.mCount && k < charted; ++k)
        positionOf[ReadMeshIndex(mCornerVertex, k)] = corners.mPositionOf[k];

    RefCountedArray uvArray = NewVectorArray(uint32_t(mChartVertexCount), 8);
    auto uv = [&uvArray](int32_t v) { return reinterpret_cast<float*>(uvArray.At(size_t(v))); };

    for (ChartRecord& chart : mCharts) {
        float e1[3], e2[3];
        AnyPerpendicular(chart.mNormal, e1);
        const float l = std::sqrt(e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2]);
        // A zero-length axis is left as it is, to avoid dividing by 0.
        if (l > 0)
            for (float& x : e1)
                x /= l;
        const float* nrm = chart.mNormal;
        e2[0] = nrm[1] * e1[2] - nrm[2] * e1[1];
        e2[1] = nrm[2] * e1[0] - nrm[0] * e1[2];
        e2[2] = nrm[0] * e1[1] - nrm[1] * e1[0];

        auto project = [&](int32_t v, const float a[3], const float b[3]) -> ChartPoint {
            float q[3];
            corners.Position(positionOf[size_t(v)], q);
            const float d[3] = {q[0] - chart.mCentre[0], q[1] - chart.mCentre[1], q[2] - chart.mCentre[2]};
            return {d[0] * a[0] + d[1] * a[1] + d[2] * a[2], d[0] * b[0] + d[1] * b[1] + d[2] * b[2]};
        };

        // Turns the axes to the smallest rectangle around the boundary's hull; charts with four
        // boundary vertices or fewer keep the arbitrary direction of e1.
        if (align && chart.mBoundaryEnd - chart.mBoundaryStart > 4) {
            std::vector<ChartPoint> points;
            for (int32_t v = chart.mBoundaryStart; v < chart.mBoundaryEnd; ++v)
                points.push_back(project(v, e1, e2));
            SortByAngle(points);
            ConvexHull(points);
            const ChartPoint cs = MinAreaRectangle(points, ExtremePoints(points));
            // Both new axes are made from the old pair, so e1 and e2 are overwritten only
            // afterwards. With cs = (0, 1) they become e2 and -e1.
            float t1[3], t2[3];
            for (int i = 0; i < 3; ++i) {
                t1[i] = e1[i] * cs[0] + e2[i] * cs[1];
                t2[i] = e2[i] * cs[0] - e1[i] * cs[1];
            }
            std::memcpy(e1, t1, sizeof t1);
            std::memcpy(e2, t2, sizeof t2);
        }

        chart.mUVMin[0] = chart.mUVMin[1] = FLT_MAX;
        chart.mUVMax[0] = chart.mUVMax[1] = -FLT_MAX;
        for (int32_t v = chart.mVertexStart; v < chart.mVertexEnd; ++v) {
            const ChartPoint h = project(v, e1, e2);
            float* t = uv(v);
            t[0] = h[0];
            t[1] = -h[1];
            for (int i = 0; i < 2; ++i) {
                chart.mUVMin[i] = std::min(chart.mUVMin[i], t[i]);
                chart.mUVMax[i] = std::max(chart.mUVMax[i], t[i]);
            }
        }
        // Moves the chart to the origin and scales both directions alike, so its shape is kept: a
        // 4 by 2 chart gets s = 0.25 and ends as 1 by 0.5. One with no extent above 0.0001 is only
        // moved.
        if (normalise && chart.mVertexEnd > chart.mVertexStart) {
            const float ext = std::max(chart.mUVMax[0] - chart.mUVMin[0], chart.mUVMax[1] - chart.mUVMin[1]);
            const float s = ext > 0.0001f ? 1.0f / ext : 1.0f;
            for (int32_t v = chart.mVertexStart; v < chart.mVertexEnd; ++v) {
                float* t = uv(v);
                t[0] = (t[0] - chart.mUVMin[0]) * s;
                t[1] = (t[1] - chart.mUVMin[1]) * s;
            }
            chart.mUVMax[0] = (chart.mUVMax[0] - chart.mUVMin[0]) * s;
            chart.mUVMax[1] = (chart.mUVMax[1] - chart.mUVMin[1]) * s;
            chart.mUVMin[0] = chart.mUVMin[1] = 0;
        }

        // The hull is built from the final coordinates, so it has the scale of the stream.
        chart.mHull.clear();
        for (int32_t v = chart.mBoundaryStart; v < chart.mBoundaryEnd; ++v)
            chart.mHull.push_back({uv(v)[0], uv(v)[1]});
        if (!chart.mHull.empty()) {
            SortByAngle(chart.mHull);
            ConvexHull(chart.mHull);
        }

        float area = 0;
        for (int32_t i = chart.mFaceStart; i < chart.mFaceEnd; ++i) {
            const uint32_t f = uint32_t(mChartFaces[size_t(i)]);
            const float* a = uv(int32_t(ReadMeshIndex(mCornerVertex, 3 * f)));
            const float* b = uv(int32_t(ReadMeshIndex(mCornerVertex, 3 * f + 1)));
            const float* c = uv(int32_t(ReadMeshIndex(mCornerVertex, 3 * f + 2)));
            // The absolute value makes triangles of either winding add up instead of cancelling.
            area += 0.5f * std::fabs((b[0] - a[0]) * (c[1] - a[1]) - (c[0] - a[0]) * (b[1] - a[1]));
        }
        chart.mUVArea = area;
    }

    const int32_t stream = mMesh->AddOrReplaceStream(kUsageTexCoord, set, kTypeVector2, kDomainMaterial, uvArray);
    mMesh->AddStreamToPart(mPart, stream, mCornerVertex);
}
