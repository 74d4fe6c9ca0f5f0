/*
 * Cuts part 0 of a mesh into charts by merging triangles greedily across shared edges. BuildCharts
 * prepares the mesh, and BuildAdjacency writes a stream naming the corner across each edge;
 * BuildFaces reads it back to make one cluster per triangle and one heap entry per shared edge.
 * MergeClusters then pops the cheapest edge, adds one cluster's sums to the other and lets
 * UpdateEdges repair edge lists and costs, and AssignCharts turns the remaining roots into
 * records. Heap, edge lists and clusters refer to each other by number, so mEdges must keep its
 * size once handles exist.
 */
#include "graphics/mesh/ChartBuilder.h"

#include "graphics/core/maths/Vector.h"
#include "graphics/mesh/ChartMesh.h"
#include "graphics/mesh/MeshTopology.h"

#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/render/MeshData.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <cmath>
#include <algorithm>
#include <cstring>

ChartBuilder::~ChartBuilder()
{
    if (mMesh)
        mMesh->Release();
}

// The normals are area vectors, so their plain sum is the area vector of the merged cluster.
float ChartBuilder::ClusterCost(const float na[3], float areaA, const float nb[3], float areaB, int32_t mode)
{
    const float s[3] = {na[0] + nb[0], na[1] + nb[1], na[2] + nb[2]};
    const float ls = Vector3Length(s);
    // The sum vanishes when two equal areas face opposite ways, or when both clusters are
    // degenerate; the high cost puts such merges last and avoids dividing by ls below.
    if (ls < 1e-8f)
        return 1000.0f;
    const float la = Vector3Length(na), lb = Vector3Length(nb);
    // Exactly one side has no area here, so it has no direction to disagree with and merges for
    // free.
    if (la < 1e-8f || lb < 1e-8f)
        return 0.0f;
    const float c = Vector3Dot(na, nb) / (la * lb);
    const float area = areaA + areaB;
    switch (mode) {
    case 1: return 1.0f - c;
    case 2: return area < 0.1f ? c * (area / 0.1f) : c;
    // Zero for two coplanar clusters, rising with the fold and the area. Unit areas at a right
    // angle give s of length 1.414 and both cosines 0.707, so (2 - 1.414) * 2 / 1.414 = 0.83.
    default: return (2.0f - Vector3Dot(na, s) / (la * ls) - Vector3Dot(nb, s) / (lb * ls)) * area / ls;
    }
}

float ChartBuilder::EdgeCost(const ClusterEdge& edge) const
{
    const FaceCluster& a = mFaces[size_t(edge.mFace[0])];
    const FaceCluster& b = mFaces[size_t(edge.mFace[1])];
    return ClusterCost(a.mAreaNormal, a.mArea, b.mAreaNormal, b.mArea, mCostMode);
}

void ChartBuilder::BuildCharts(cMeshData* mesh, float threshold)
{
    mCostMode = int32_t(AppPropertyList().GetUInt32(kPropChartCostMode));
    mCharts.clear();
    mCornerVertex.Release();
    mChartVertexCount = 0;
    mChartFaces.clear();
    mFaces.clear();
    mEdges.clear();
    mHeap.clear();
    mFaceChart.clear();
    mClusterCount = 0;
    zostl::IntrusivePtrAssign(mMesh, mesh);
    mThreshold = threshold;
    if (!mMesh || mMesh->mParts.empty())
        return;
    // The order matters: BuildFaces needs a position index array and takes every three corners as
    // one triangle, and it reads its neighbours from the stream that BuildAdjacency stores in the
    // mesh.
    ToMultiIndexed(*mMesh);
    ConvertToTriangleLists(*mMesh, true);
    BuildAdjacency(*mMesh);
    BuildFaces();
    if (!mHeap.empty())
        MergeClusters();
    // Triangles without neighbours are charts of their own too.
    if (!mFaces.empty())
        AssignCharts();
}

void ChartBuilder::BuildFaces()
{
    ChartCorners corners;
    // Returning here leaves mFaces and mHeap empty, so BuildCharts ends without charts.
    if (!ReadChartCorners(*mMesh, mPart, corners))
        return;
    const uint32_t triangles = uint32_t(corners.mPositionOf.size() / 3);
    mFaces.resize(triangles);
    for (uint32_t t = 0; t < triangles; ++t) {
        float p[3][3];
        for (int k = 0; k < 3; ++k)
            corners.Position(corners.mPositionOf[3 * t + uint32_t(k)], p[k]);
        const float x0 = p[0][0], y0 = p[0][1], z0 = p[0][2];
        const float x1 = p[1][0], y1 = p[1][1], z1 = p[1][2];
        const float x2 = p[2][0], y2 = p[2][1], z2 = p[2][2];
        FaceCluster& f = mFaces[t];
        // Sums over the three edges give half the cross product. For (0,0,0), (1,0,0), (0,1,0) the
        // result is (0, 0, 0.5): counter-clockwise triangles face the viewer and the length is the
        // area.
        f.mAreaNormal[0] = 0.5f * ((z2 + z1) * (y1 - y2) + (z2 + z0) * (y2 - y0) + (y0 - y1) * (z1 + z0));
        f.mAreaNormal[1] = 0.5f * ((z1 - z2) * (x2 + x1) + (z2 - z0) * (x2 + x0) + (z0 - z1) * (x1 + x0));
        f.mAreaNormal[2] = 0.5f * ((y2 + y1) * (x1 - x2) + (y2 + y0) * (x2 - x0) + (x0 - x1) * (y1 + y0));
        f.mArea = Vector3Length(f.mAreaNormal);
        for (int i = 0; i < 3; ++i)
            f.mWeightedCentre[i] = f.mArea * (p[0][i] + p[1][i] + p[2][i]) * 0.33333334f;
        f.mFirstEdge = -1;
        f.mParent = -1;
        f.mMark = -1;
    }
    mClusterCount = int32_t(triangles);

    const std::vector<int32_t>& twin = corners.mTwin;
    int32_t count = 0;
    // Twins name each other, so taking only the larger partner counts a shared edge once. The loop
    // below must apply the same test, or n would not end at count.
    for (size_t k = 0; k < size_t(triangles) * 3; ++k)
        if (twin[k] >= 0 && size_t(twin[k]) > k && size_t(twin[k]) < size_t(triangles) * 3)
            ++count;
    // The final size is set before any handle is made, because handles encode the side as a
    // multiple of the edge count.
    mEdges.resize(size_t(count));
    mHeap.reserve(size_t(count));
    int32_t n = 0;
    for (size_t k = 0; k < size_t(triangles) * 3; ++k) {
        const int32_t j = twin[k];
        if (j < 0 || size_t(j) <= k || size_t(j) >= size_t(triangles) * 3)
            continue;
        ClusterEdge& e = mEdges[size_t(n)];
        const int32_t a = int32_t(k / 3), b = j / 3;
        e.mFace[0] = a;
        e.mFace[1] = b;
        // The edge is pushed on the front of both faces' lists: handle n for side 0, count + n for
        // side 1.
        e.mNext[0] = mFaces[size_t(a)].mFirstEdge;
        mFaces[size_t(a)].mFirstEdge = n;
        e.mNext[1] = mFaces[size_t(b)].mFirstEdge;
        mFaces[size_t(b)].mFirstEdge = count + n;
        e.mCost = EdgeCost(e);
        e.mHeapPosition = -1;
        HeapPush(n);
        ++n;
    }
}

int32_t& ChartBuilder::NextOf(int32_t handle)
{
    const int32_t e = int32_t(mEdges.size());
    // With 5 edges, handle 7 is edge 7 % 5 = 2 on side 7 / 5 = 1.
    return mEdges[size_t(handle % e)].mNext[handle / e];
}

int32_t ChartBuilder::OtherFace(int32_t handle) const
{
    const int32_t e = int32_t(mEdges.size());
    return mEdges[size_t(handle % e)].mFace[1 - handle / e];
}

// Every write to a heap slot goes through here, apart from the push in HeapPush, which SiftUp then
// settles, so that mHeapPosition matches the slot.
void ChartBuilder::Place(int32_t edge, int32_t position)
{
    mHeap[size_t(position)] = edge;
    mEdges[size_t(edge)].mHeapPosition = position;
}

void ChartBuilder::SiftUp(int32_t position)
{
    const int32_t edge = mHeap[size_t(position)];
    const float cost = mEdges[size_t(edge)].mCost;
    while (position > 0) {
        const int32_t parent = (position - 1) / 2;
        // Entries with equal cost stay where they are, since only a strictly dearer parent moves
        // down.
        if (!(mEdges[size_t(mHeap[size_t(parent)])].mCost > cost))
            break;
        Place(mHeap[size_t(parent)], position);
        position = parent;
    }
    Place(edge, position);
}

void ChartBuilder::SiftDown(int32_t position)
{
    const int32_t size = int32_t(mHeap.size());
    const int32_t edge = mHeap[size_t(position)];
    const float cost = mEdges[size_t(edge)].mCost;
    for (;;) {
        int32_t child = 2 * position + 1;
        if (child >= size)
            break;
        if (child + 1 < size && mEdges[size_t(mHeap[size_t(child + 1)])].mCost < mEdges[size_t(mHeap[size_t(child)])].mCost)
            ++child;
        if (!(mEdges[size_t(mHeap[size_t(child)])].mCost < cost))
            break;
        Place(mHeap[size_t(child)], position);
        position = child;
    }
    Place(edge, position);
}

void ChartBuilder::HeapPush(int32_t edge)
{
    mHeap.push_back(edge);
    SiftUp(int32_t(mHeap.size() - 1));
}

int32_t ChartBuilder::HeapPop()
{
    const int32_t root = mHeap.front();
    // Position -1 also tells UpdateEdges that the edge is spent. If the root was the last entry,
    // nothing is placed again and the mark stays.
    mEdges[size_t(root)].mHeapPosition = -1;
    const int32_t last = mHeap.back();
    mHeap.pop_back();
    if (!mHeap.empty()) {
        Place(last, 0);
        SiftDown(0);
    }
    return root;
}

void ChartBuilder::HeapUpdate(int32_t edge, float cost)
{
    ClusterEdge& e = mEdges[size_t(edge)];
    if (cost == e.mCost)
        return;
    // The cost is stored even for an edge outside the heap; only the reordering is skipped.
    e.mCost = cost;
    const int32_t position = e.mHeapPosition;
    if (position < 0)
        return;
    if (position > 0 && mEdges[size_t(mHeap[size_t((position - 1) / 2)])].mCost > cost)
        SiftUp(position);
    else
        SiftDown(position);
}

void ChartBuilder::HeapRemove(int32_t edge)
{
    const int32_t position = mEdges[size_t(edge)].mHeapPosition;
    if (position < 0)
        return;
    const int32_t last = mHeap.back();
    mHeap.pop_back();
    mEdges[size_t(edge)].mHeapPosition = -1;
    // The removed edge was itself the last entry, so there is no hole to fill.
    if (last == edge)
        return;
    Place(last, position);
    const float cost = mEdges[size_t(last)].mCost;
    // The entry that fills the hole may come from another subtree, so it can be cheaper than its
    // new parent as well as dearer than its new children.
    if (position > 0 && mEdges[size_t(mHeap[size_t((position - 1) / 2)])].mCost > cost)
        SiftUp(position);
    else
        SiftDown(position);
}

void ChartBuilder::MergeClusters()
{
    while (!mHeap.empty() && (mThreshold < 0 || mEdges[size_t(mHeap.front())].mCost < mThreshold)) {
        const int32_t e = HeapPop();
        const int32_t a = mEdges[size_t(e)].mFace[0], b = mEdges[size_t(e)].mFace[1];
        // An edge can have the same cluster on both sides: two clusters sharing two edges keep the
        // second one after merging, and a triangle with positions 0, 1, 0 is its own neighbour.
        // Such an edge is just discarded.
        if (a == b)
            continue;
        FaceCluster& fa = mFaces[size_t(a)];
        const FaceCluster& fb = mFaces[size_t(b)];
        // The sums must be complete before UpdateEdges runs, because it recomputes costs from a's
        // totals.
        for (int i = 0; i < 3; ++i) {
            fa.mAreaNormal[i] += fb.mAreaNormal[i];
            fa.mWeightedCentre[i] += fb.mWeightedCentre[i];
        }
        fa.mArea += fb.mArea;
        UpdateEdges(a, b);
        mFaces[size_t(b)].mParent = a;
        --mClusterCount;
    }
}

// Splices b's edge list into a's after a merge, relinking in place. An edge removed from the heap
// through one cluster stays in the other cluster's list until that list is next walked here, so
// spent entries have to be expected.
void ChartBuilder::UpdateEdges(int32_t a, int32_t b)
{
    const int32_t edgeCount = int32_t(mEdges.size());
    // Marks left by earlier merges would make b's neighbours look like neighbours of a, so they
    // are cleared before a's edges set fresh ones.
    for (int32_t h = mFaces[size_t(b)].mFirstEdge; h >= 0; h = NextOf(h))
        mFaces[size_t(OtherFace(h))].mMark = -1;

    // a's own edges: drop the spent ones, mark and refresh the rest.
    int32_t tail = -1;
    for (int32_t h = mFaces[size_t(a)].mFirstEdge; h >= 0;) {
        const int32_t next = NextOf(h);
        const int32_t edge = h % edgeCount;
        if (mEdges[size_t(edge)].mHeapPosition >= 0) {
            mFaces[size_t(OtherFace(h))].mMark = edge;
            HeapUpdate(edge, EdgeCost(mEdges[size_t(edge)]));
            if (tail < 0)
                mFaces[size_t(a)].mFirstEdge = h;
            else
                NextOf(tail) = h;
            tail = h;
        }
        h = next;
    }
    if (tail < 0)
        mFaces[size_t(a)].mFirstEdge = -1;

    // b's edges join a's list unless spent or duplicating an edge of a.
    for (int32_t h = mFaces[size_t(b)].mFirstEdge; h >= 0;) {
        const int32_t next = NextOf(h);
        const int32_t edge = h % edgeCount;
        ClusterEdge& e = mEdges[size_t(edge)];
        if (e.mHeapPosition >= 0) {
            // This neighbour already shares a live edge with a, so one candidate merge is enough.
            // If a and b both touch c, a's edge to c survives and b's leaves the heap.
            if (mFaces[size_t(OtherFace(h))].mMark >= 0) {
                HeapRemove(edge);
            } else {
                // The side must name a before the cost is computed, otherwise EdgeCost would still
                // use b's old sums.
                e.mFace[h / edgeCount] = a;
                HeapUpdate(edge, EdgeCost(e));
                if (tail < 0)
                    mFaces[size_t(a)].mFirstEdge = h;
                else
                    NextOf(tail) = h;
                tail = h;
            }
        }
        h = next;
    }
    // The last kept handle may still point at a dropped entry, so the list is closed explicitly.
    if (tail >= 0)
        NextOf(tail) = -1;
    mFaces[size_t(b)].mFirstEdge = -1;
}

// Follows each face's parents to its root and numbers charts in the order their roots are first
// reached. A finished face stores chart + faceCount as parent, which cannot be confused with a
// face number: with 10 faces, 12 means chart 2.
void ChartBuilder::AssignCharts()
{
    const int32_t faceCount = int32_t(mFaces.size());
    mCharts.clear();
    mCharts.reserve(size_t(mClusterCount));
    std::vector<int32_t> collected;
    for (int32_t f = 0; f < faceCount; ++f) {
        collected.clear();
        int32_t chart = -1;
        for (int32_t cur = f;;) {
            const int32_t parent = mFaces[size_t(cur)].mParent;
            if (parent == -1) {
                chart = int32_t(mCharts.size());
                mCharts.emplace_back();
                ChartRecord& c = mCharts.back();
                const FaceCluster& root = mFaces[size_t(cur)];
                if (root.mArea > 1e-8f) {
                    const float l2 = Vector3Dot(root.mAreaNormal, root.mAreaNormal);
                    // mArea adds up triangle areas while the normals may cancel, as on a closed
                    // surface, so the small term keeps the division finite. The normal then comes
                    // out shorter than unit length.
                    const float scale = std::sqrt(l2 + 1e-8f);
                    for (int i = 0; i < 3; ++i) {
                        c.mNormal[i] = root.mAreaNormal[i] / scale;
                        c.mCentre[i] = root.mWeightedCentre[i] / root.mArea;
                    }
                    c.mArea = root.mArea;
                } else {
                    c.mNormal[2] = 1.0f;
                    for (int i = 0; i < 3; ++i)
                        c.mCentre[i] = root.mWeightedCentre[i];
                    c.mArea = 0;
                }
                collected.push_back(cur);
                break;
            }
            // The rest of this path was resolved by an earlier face. It is not collected again, so
            // each face is counted once.
            if (parent >= faceCount) {
                chart = parent - faceCount;
                break;
            }
            collected.push_back(cur);
            cur = parent;
        }
        for (int32_t face : collected)
            mFaces[size_t(face)].mParent = chart + faceCount;
        mCharts[size_t(chart)].mFaceCount += int32_t(collected.size());
    }
    int32_t start = 0;
    for (ChartRecord& c : mCharts) {
        // mFaceEnd starts as a write cursor and reaches the true end once the loop below has
        // placed every face. Counts 3 and 2 give starts 0 and 3, then ends 3 and 5.
        c.mFaceStart = c.mFaceEnd = start;
        start += c.mFaceCount;
    }
    mChartFaces.assign(size_t(faceCount), 0);
    mFaceChart.assign(size_t(faceCount), 0);
    for (int32_t f = 0; f < faceCount; ++f) {
        const int32_t chart = mFaces[size_t(f)].mParent - faceCount;
        mFaceChart[size_t(f)] = chart;
        mChartFaces[size_t(mCharts[size_t(chart)].mFaceEnd++)] = f;
    }
}

void BuildAdjacency(cMeshData& mesh)
{
    const int32_t stream = mesh.FindStream(kUsagePosition, 0);
    if (stream < 0)
        return;
    for (size_t p = 0; p < mesh.mParts.size(); ++p) {
        std::vector<uint32_t> posOf;
        if (!CornerPositions(mesh, int32_t(p), stream, posOf) || posOf.empty())
            continue;
        const size_t n = posOf.size();
        uint32_t slots = 0;
        for (uint32_t q : posOf)
            slots = std::max(slots, q + 1);
        // Per position, a stack of unmatched half-edges ending there (linked through link).
        std::vector<int32_t> head(slots, -1), link(n, -1);
        std::vector<int32_t> twin(n, -1);
        // Corners beyond the last whole triangle keep twin -1 but still get a record, since
        // ReadChartCorners accepts the stream only if its count equals the corner count.
        const size_t whole = n - n % 3;
        for (size_t k = 0; k < whole; ++k) {
            const size_t next = k % 3 == 2 ? k - 2 : k + 1;
            const uint32_t from = posOf[k], to = posOf[next];
            int32_t previous = -1, found = -1;
            // Looks for a half-edge running the opposite way, to -> from. With corners 0,1,2 and
            // 2,1,3, corner 3 (2 -> 1) finds corner 1 (1 -> 2) on the stack of position 2. Edges
            // running the same way never match.
            for (int32_t g = head[from]; g >= 0; previous = g, g = link[size_t(g)])
                if (posOf[size_t(g)] == to) {
                    found = g;
                    break;
                }
            if (found >= 0) {
                // A matched half-edge leaves the stack, so it cannot be paired twice.
                if (previous < 0)
                    head[from] = link[size_t(found)];
                else
                    link[size_t(previous)] = link[size_t(found)];
                twin[k] = found;
                twin[size_t(found)] = int32_t(k);
            } else {
                link[k] = head[to];
                head[to] = int32_t(k);
            }
        }
        RefCountedArray records;
        if (!records.Allocate(int64_t(n), 8))
            continue;
        for (size_t k = 0; k < n; ++k) {
            const int32_t record[2] = {twin[k] >= 0 ? 0 : -1, twin[k]};
            std::memcpy(records.At(k), record, 8);
        }
        mesh.AddOrReplaceStream(kUsageAdjacencyInfo, int32_t(p), kTypeEdgeInfo, kDomainSection, records);
    }
}
