// Texture charts of the skin mesh: a chart is a connected patch of triangles of one projection
// code whose inner edges carry no normal seam; its coordinates drop one world axis. Marks in
// triangleChart while charts grow, compared unsigned with the chart count n: not above n is
// free, kTaken belongs to the chart being grown, n + 1 was rejected by chart n, ~id is final.

#include "skinner/SkinMesh.h"
#include "graphics/core/maths/Vector.h"

#include <cmath>
#include <deque>
#include <utility>

namespace Skinner {

namespace {

// Above any real chart count yet below every ~id, so both this and final marks compare greater
// than n.
constexpr uint32_t kTaken = 0x7FFFFFFFu;

inline float Component(const SkinVector3& p, int32_t a)
{
    return a == 0 ? p.x : (a == 1 ? p.y : p.z);
}

// The coordinate of p under projection code c.
SkinVector2 Project(const SkinVector3& p, int32_t code)
{
    // The upper bits of the code pick the dropped axis and the low bit mirrors u. Code 3 gives a =
    // 1 with the sign flipped, so a point maps to (-z, x).
    const int32_t a = code / 2;
    float u = Component(p, (a + 1) % 3);
    if (code & 1)
        u = -u;
    return SkinVector2{u, Component(p, (a + 2) % 3)};
}

inline SkinVector3 Normalised(const SkinVector3& a)
{
    const float len = std::sqrt(Vector3Dot(a, a));
    // A zero vector comes back unchanged, which avoids dividing by zero; callers then get a zero
    // tangent rather than NaN.
    if (len <= 0.0f)
        return a;
    return SkinVector3{a.x / len, a.y / len, a.z / len};
}

} // namespace

// Appends a new coordinate on each call, so callers first check whether the chart already has one
// for this position. mUvs and mUvOwners grow in step and share indices.
void cSkinMesh::AssignUv(int32_t corner, cSkinChart& chart)
{
    const uint32_t p = mCornerPosition[size_t(corner)];
    const SkinVector2 uv = Project(mPositions[p], chart.mAxis);
    const int32_t i = int32_t(mUvs.size());
    mUvs.push_back(uv);
    mUvOwners.push_back(SkinUvOwner{chart.mId, corner});
    mCornerUv[size_t(corner)] = i;
    // Overwrites the entry an earlier chart may have left. The stored chart id tells stale entries
    // from current ones, so the map needs no clearing between charts.
    mPositionMap[p] = SkinPositionMapEntry{chart.mId, i};
    chart.mUMin = std::min(chart.mUMin, uv.x);
    chart.mUMax = std::max(chart.mUMax, uv.x);
    chart.mVMin = std::min(chart.mVMin, uv.y);
    chart.mVMax = std::max(chart.mVMax, uv.y);
}

// The edge from corner entry to the next one is shared with the chart, so both its positions must
// already have map entries of this chart; they are read below without a check. Only the opposite
// corner can need a new coordinate.
void cSkinMesh::AddTriangleToChart(int32_t triangle, int32_t entry, cSkinChart& chart)
{
    const int32_t k = 3 * triangle + entry;
    chart.mTriangles.push_back(triangle);
    const int32_t j = PrevCorner(k);
    const SkinPositionMapEntry& third = mPositionMap[mCornerPosition[size_t(j)]];
    if (third.mChart == chart.mId)
        mCornerUv[size_t(j)] = third.mUv;
    else
        AssignUv(j, chart);
    const int32_t next = NextCorner(k);
    mCornerUv[size_t(k)] = mPositionMap[mCornerPosition[size_t(k)]].mUv;
    mCornerUv[size_t(next)] = mPositionMap[mCornerPosition[size_t(next)]].mUv;
    mTriangleChart[size_t(triangle)] = ~chart.mId;
}

void cSkinMesh::GrowCharts()
{
    if (!CornersInRange())
        return;
    const int32_t triangles = TriangleCount();
    mCornerUv.resize(mCornerPosition.size(), -1);
    // Chart id -1 matches no chart, so every position starts without a coordinate.
    mPositionMap.assign(mPositions.size(), SkinPositionMapEntry{-1, -1});
    // Resizing keeps the marks of triangles already in a chart; only added ones start at 0, which
    // is free.
    mTriangleChart.resize(size_t(triangles), 0);
    if (mCornerTwin.size() != mCornerPosition.size())
        BuildAdjacency();
    uint32_t n = uint32_t(mCharts.size());
    int32_t candidate = 0;
    // The unsigned view matters: ~id is negative as a signed number and would pass the "not above
    // n" test. Chart 0's final mark reads as 0xFFFFFFFF.
    auto mark = [&](int32_t t) -> uint32_t& { return reinterpret_cast<uint32_t&>(mTriangleChart[size_t(t)]); };
    std::deque<std::pair<int32_t, int32_t>> queue;
    for (;;)
    {
        // Starts beside the previous chart when its last rejected neighbour is still free, else at
        // the lowest free triangle. Each pass finalises at least its seed, so the loop ends.
        int32_t seed = -1;
        if (candidate < triangles && mark(candidate) <= n)
            seed = candidate;
        else
        {
            for (int32_t t = 0; t < triangles; ++t)
            {
                if (mark(t) <= n)
                {
                    seed = t;
                    break;
                }
            }
        }
        if (seed < 0)
            break;
        auto* chart = new cSkinChart();
        chart->mId = int32_t(n);
        // The id and axis must be set before the first AssignUv, which projects with the axis and
        // stores the id.
        chart->mAxis = GetTriangleAxis(seed);
        // An inverted box, so the first coordinate sets both ends of each range.
        chart->mUMin = chart->mVMin = 3.4028235e38f;
        chart->mUMax = chart->mVMax = -3.4028235e38f;
        mCharts.push_back(chart);
        // The seed has no entry edge, so the two ends of edge 0 get their coordinates here, as
        // AddTriangleToChart expects.
        AssignUv(3 * seed, *chart);
        AssignUv(3 * seed + 1, *chart);
        AddTriangleToChart(seed, 0, *chart);

        // The neighbour across corner k's edge: queued when accepted, else (when free and asked
        // to) marked rejected and remembered as the next seed.
        auto test = [&](int32_t t, int32_t j, bool rememberRejected) {
            const int32_t k = 3 * t + j;
            const int32_t w = mCornerTwin[size_t(k)];
            const int32_t u = w / 3, i = w % 3;
            uint32_t& m = mark(u);
            // Neighbours run along the shared edge in opposite directions, so the normals are
            // compared crosswise: this corner with the neighbour's i + 1, the next corner with its
            // i. Indices are compared, so equal vectors stored twice still form a seam.
            const bool accepted = m <= n && GetTriangleAxis(u) == chart->mAxis &&
                                  mCornerNormal[size_t(k)] == mCornerNormal[size_t(3 * u + (i + 1) % 3)] &&
                                  mCornerNormal[size_t(3 * t + (j + 1) % 3)] == mCornerNormal[size_t(3 * u + i)];
            if (accepted)
            {
                // Marked when queued rather than when added, so a triangle reachable over two
                // edges enters the queue once.
                m = kTaken;
                queue.emplace_back(u, i);
            }
            else if (rememberRejected && m <= n)
            {
                // Chart 4 writes 5, which is above n = 4 and bars the triangle from this chart
                // even over another edge; once n is 5 it is free again.
                m = n + 1;
                candidate = u;
            }
        };
        // Neighbours that fail against the seed stay unmarked, so another triangle of this chart
        // may still take them in.
        for (int32_t j = 0; j < 3; ++j)
            test(seed, j, false);
        while (!queue.empty())
        {
            const auto [t, e] = queue.front();
            queue.pop_front();
            AddTriangleToChart(t, e, *chart);
            for (int32_t j = 0; j < 3; ++j)
            {
                // The entry edge leads back to the triangle this one was reached from.
                if (j != e)
                    test(t, j, true);
            }
        }
        // Keeps n equal to the number of charts and frees the triangles just rejected.
        ++n;
    }
}

// Makes one frame per coordinate from the single corner that owns it, without averaging over the
// triangles sharing it. Coordinates whose owner has chart -1 are skipped.
void cSkinMesh::BuildTangentFrames()
{
    mTangentFrames.resize(mUvs.size());
    for (size_t i = 0; i < mUvOwners.size() && i < mUvs.size(); ++i)
    {
        const SkinUvOwner owner = mUvOwners[i];
        if (owner.mChart == -1)
            continue;
        const int32_t c0 = owner.mCorner, c1 = NextCorner(c0), c2 = PrevCorner(c0);
        const SkinVector2 q0 = mUvs[size_t(mCornerUv[size_t(c0)])];
        const SkinVector2 q1 = mUvs[size_t(mCornerUv[size_t(c1)])];
        const SkinVector2 q2 = mUvs[size_t(mCornerUv[size_t(c2)])];
        const SkinVector3& p0 = mPositions[mCornerPosition[size_t(c0)]];
        const SkinVector3 e1 = Vector3Subtract(mPositions[mCornerPosition[size_t(c1)]], p0);
        const SkinVector3 e2 = Vector3Subtract(mPositions[mCornerPosition[size_t(c2)]], p0);
        // Without a valid normal index the zero normal leaves the bitangent zero, and in the
        // fallback the tangent too.
        const SkinVector3 n = size_t(c0) < mCornerNormal.size() && mCornerNormal[size_t(c0)] < mNormals.size()
                                  ? mNormals[mCornerNormal[size_t(c0)]]
                                  : SkinVector3{0, 0, 0};
        const float du1 = q1.x - q0.x, dv1 = q1.y - q0.y, du2 = q2.x - q0.x, dv2 = q2.y - q0.y;
        // Twice the signed area in texture space: (0,0), (1,0), (0,1) gives 1 and a tangent along
        // e1. Mirrored triangles are negative and take the fallback, as do tiny ones, since the
        // threshold is absolute.
        const float d = dv2 * du1 - dv1 * du2;
        SkinVector3 tangent, bitangent;
        if (d > 1e-7f)
        {
            SkinVector3 t{(dv2 * e1.x - dv1 * e2.x) / d, (dv2 * e1.y - dv1 * e2.y) / d, (dv2 * e1.z - dv1 * e2.z) / d};
            const float along = Vector3Dot(t, n);
            // Removes the part along the normal, which needs n to be of unit length.
            t = SkinVector3{t.x - along * n.x, t.y - along * n.y, t.z - along * n.z};
            tangent = Normalised(t);
            bitangent = Vector3Cross(n, tangent);
        }
        else
        {
            tangent = Normalised(Vector3Cross(e2, n));
            bitangent = Normalised(Vector3Cross(n, tangent));
        }
        SkinTangentFrame& frame = mTangentFrames[i];
        frame.mTangent[0] = tangent.x;
        frame.mTangent[1] = tangent.y;
        frame.mTangent[2] = tangent.z;
        frame.mBitangent[0] = bitangent.x;
        frame.mBitangent[1] = bitangent.y;
        frame.mBitangent[2] = bitangent.z;
    }
}

// Gives each chart its own vertex list, one vertex per position, so a position used by two charts
// counts twice in the total.
void cSkinMesh::BuildChartVertexLists()
{
    mChartVertexTotal = 0;
    std::vector<int32_t> table(mPositions.size(), -1);
    for (cSkinChart* chart : mCharts)
    {
        chart->mCornerVertex.resize(3 * chart->mTriangles.size());
        chart->mVertices.clear();
        // The table holds indices local to one chart, so it must be emptied before the next.
        std::fill(table.begin(), table.end(), -1);
        size_t next = 0;
        for (int32_t t : chart->mTriangles)
        {
            for (int32_t c = 3 * t; c < 3 * t + 3; ++c)
            {
                const uint32_t p = mCornerPosition[size_t(c)];
                // The first corner to reach a position fixes the vertex's normal and coordinate.
                // Triangles at positions 7, 9, 4 and 9, 7, 2 give corner vertices 0, 1, 2 and 1,
                // 0, 3.
                if (table[p] == -1)
                {
                    table[p] = int32_t(chart->mVertices.size());
                    const int32_t normal = size_t(c) < mCornerNormal.size() ? int32_t(mCornerNormal[size_t(c)]) : -1;
                    chart->mVertices.push_back(SkinChartVertex{int32_t(p), normal, mCornerUv[size_t(c)]});
                }
                chart->mCornerVertex[next++] = table[p];
            }
        }
        mChartVertexTotal += int32_t(chart->mVertices.size());
    }
}

} // namespace Skinner
