/*
 * Manages the contents of the skin mesh (creation, copying, emptying, appending) and answers ray,
 * nearest-point and interpolation queries on its surface. A query goes through the triangle tree
 * when one with a root is set and otherwise tests the triangle list directly; both routes end in
 * WriteSurfacePoint, which blends the corner values. The charts are raw pointers owned by the
 * mesh, so copying clones them and clearing deletes them. Bounds and tree are not refreshed when
 * positions change: UpdateBounds and SetTriangleTree have to be called for that.
 */
#include "skinner/SkinMesh.h"

#include "skinner/SkinSpatialQueries.h"
#include "skinner/SkinTriangleTree.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace Skinner {

namespace {

constexpr float kLargestFloat = 3.4028235e38f;

// Makes an inverted box, minimum above maximum, which marks bounds that contain no point.
void SetEmptyBounds(float* lo, float* hi)
{
    for (int i = 0; i < 3; ++i)
    {
        lo[i] = kLargestFloat;
        hi[i] = -kLargestFloat;
    }
}

template <class T>
void AppendList(std::vector<T>& to, const std::vector<T>& from)
{
    to.insert(to.end(), from.begin(), from.end());
}

} // namespace

cSkinMesh::cSkinMesh()
{
    // The bounds have no initialiser and Clear does not touch them, so they get their first value
    // here.
    SetEmptyBounds(mBoundsMin, mBoundsMax);
    Clear();
}

cSkinMesh::cSkinMesh(const cSkinMesh& other)
    : Zo::RefCounted(other), mPositions(other.mPositions), mNormals(other.mNormals), mUvs(other.mUvs),
      mTangentFrames(other.mTangentFrames), mCornerPosition(other.mCornerPosition),
      mCornerNormal(other.mCornerNormal), mCornerUv(other.mCornerUv), mCornerTwin(other.mCornerTwin),
      mPositionCorner(other.mPositionCorner), mNonManifoldEdges(other.mNonManifoldEdges),
      mChartVertexTotal(other.mChartVertexTotal), mTriangleChart(other.mTriangleChart),
      mUvOwners(other.mUvOwners), mCornerMarks(other.mCornerMarks), mTriangleRegions(other.mTriangleRegions),
      mPositionMap(other.mPositionMap), mBuildStage(other.mBuildStage)
{
    std::copy(other.mBoundsMin, other.mBoundsMin + 3, mBoundsMin);
    std::copy(other.mBoundsMax, other.mBoundsMax + 3, mBoundsMax);
    mCharts.reserve(other.mCharts.size());
    // Each chart is cloned, because both meshes delete their own charts; shared pointers would be
    // deleted twice.
    for (const cSkinChart* chart : other.mCharts)
        mCharts.push_back(new cSkinChart(*chart));
}

cSkinMesh::~cSkinMesh()
{
    DeleteCharts();
}

void cSkinMesh::DeleteCharts()
{
    for (cSkinChart* chart : mCharts)
        delete chart;
    // Emptying the list keeps the deleted pointers from being reached again, for instance when the
    // destructor follows Clear.
    mCharts.clear();
}

// Takes ownership and destroys the tree held before; a null pointer sends the queries back to the
// direct triangle test.
void cSkinMesh::SetTriangleTree(std::unique_ptr<SkinTriangleTree> tree)
{
    mTriangleTree = std::move(tree);
}

// The bounds keep their old values until the next UpdateBounds. The tree goes with the geometry,
// since it would otherwise answer queries for triangles that are gone.
void cSkinMesh::Clear()
{
    mPositions.clear();
    mNormals.clear();
    mUvs.clear();
    mTangentFrames.clear();
    mCornerPosition.clear();
    mCornerNormal.clear();
    mCornerUv.clear();
    mCornerTwin.clear();
    mPositionCorner.clear();
    mNonManifoldEdges.clear();
    mTriangleChart.clear();
    mCornerMarks.clear();
    mUvOwners.clear();
    mPositionMap.clear();
    mUserList0.clear();
    mUserList1.clear();
    mTriangleRegions.clear();
    mPositionAttributes.clear();
    DeleteCharts();
    mChartVertexTotal = 0;
    mBuildStage = 0;
    mTriangleTree.reset();
}

void cSkinMesh::Append(const cSkinMesh& m)
{
    // All offsets are taken before any list grows. With 4 positions here, position index 2 of the
    // appended mesh becomes 6.
    const uint32_t P = uint32_t(mPositions.size());
    const uint32_t N = uint32_t(mNormals.size());
    const int32_t U = int32_t(mUvs.size());
    const int32_t Q = CornerCount();
    const int32_t K = int32_t(mCharts.size());
    // This has to be evaluated before the corner lists grow, because it compares the twin and
    // corner counts of both meshes as they were.
    const bool twinsComplete = mCornerTwin.size() == mCornerPosition.size() &&
                               m.mCornerTwin.size() == m.mCornerPosition.size();

    AppendList(mPositions, m.mPositions);
    AppendList(mPositionAttributes, m.mPositionAttributes);
    AppendList(mNormals, m.mNormals);
    AppendList(mUvs, m.mUvs);
    AppendList(mTangentFrames, m.mTangentFrames);
    for (int32_t corner : m.mPositionCorner)
        mPositionCorner.push_back(corner + Q);

    // The owners of the appended coordinates: M's, moved past this mesh's charts and corners.
    mUvOwners.resize(size_t(U), SkinUvOwner{-1, -1});
    for (size_t i = 0; i < m.mUvs.size(); ++i)
    {
        // The owner list of the appended mesh may be shorter than its coordinate list; coordinates
        // past its end get no owner, so entry i keeps describing coordinate i.
        SkinUvOwner owner = i < m.mUvOwners.size() ? m.mUvOwners[i] : SkinUvOwner{-1, -1};
        if (owner.mChart >= 0)
            owner = SkinUvOwner{owner.mChart + K, owner.mCorner + Q};
        mUvOwners.push_back(owner);
    }

    for (uint32_t p : m.mCornerPosition)
        mCornerPosition.push_back(p + P);
    for (uint32_t n : m.mCornerNormal)
        mCornerNormal.push_back(n + N);
    // Coordinate indices are signed so that -1 can mean none; adding the offset to it would turn
    // it into a valid but unrelated index.
    for (int32_t uv : m.mCornerUv)
        mCornerUv.push_back(uv >= 0 ? uv + U : uv);
    if (twinsComplete)
    {
        // Twins point inside their own mesh, so a plain shift keeps every ring intact. No edge is
        // joined between the two meshes, even where positions coincide.
        for (int32_t twin : m.mCornerTwin)
            mCornerTwin.push_back(twin + Q);
    }
    else
        mCornerTwin.clear();

    if (!m.mCharts.empty())
    {
        // The corner positions have already grown, so this covers both meshes; marks that exist
        // are kept and the added ones start at -1.
        mCornerMarks.resize(mCornerPosition.size(), -1);
        for (const cSkinChart* chart : m.mCharts)
        {
            // The copy belongs to this mesh, and the appended mesh keeps its own charts unchanged.
            auto* copy = new cSkinChart(*chart);
            copy->mId += K;
            // Charts list triangles, not corners, so the offset is a third of the corner count: 12
            // corners before the append move triangle 0 to 4.
            for (int32_t& triangle : copy->mTriangles)
                triangle += Q / 3;
            mCharts.push_back(copy);
        }
        // ~(id + K) = ~id - K; a triangle outside any chart (mark 0) stays outside.
        for (int32_t mark : m.mTriangleChart)
            mTriangleChart.push_back(mark < 0 ? mark - K : mark);
    }
    AppendList(mTriangleRegions, m.mTriangleRegions);
}

// The result points into the mesh itself, so it lives as long as the mesh and its values change
// with the next call.
const float* cSkinMesh::UpdateBounds()
{
    if (mPositions.empty())
    {
        SetEmptyBounds(mBoundsMin, mBoundsMax);
        return mBoundsMin;
    }
    // Starting from the first position makes the box tight from the outset; a single position
    // gives a box of zero size.
    const SkinVector3& first = mPositions.front();
    mBoundsMin[0] = mBoundsMax[0] = first.x;
    mBoundsMin[1] = mBoundsMax[1] = first.y;
    mBoundsMin[2] = mBoundsMax[2] = first.z;
    for (const SkinVector3& p : mPositions)
    {
        const float v[3] = {p.x, p.y, p.z};
        for (int i = 0; i < 3; ++i)
        {
            mBoundsMin[i] = std::min(mBoundsMin[i], v[i]);
            mBoundsMax[i] = std::max(mBoundsMax[i], v[i]);
        }
    }
    return mBoundsMin;
}

bool cSkinMesh::RayHit(const float* origin, const float* direction, bool cull, int32_t* triangle, float* t, float* uv,
                       float* position, float* normal) const
{
    if (mCornerPosition.empty())
        return false;
    int32_t hitTriangle = -1;
    float hitT = 0.0f, hitUV[2] = {0.0f, 0.0f};
    if (mTriangleTree && mTriangleTree->Root())
    {
        // A query state of this call's own: several threads may ask one mesh at once.
        SkinTreeQuery query;
        mTriangleTree->Raycast(mTriangleTree->Root(), origin, direction, cull, query);
        if (query.mBestCorner < 0)
            return false;
        // The tree reports a corner, and three consecutive corners form a triangle, so corner 7
        // belongs to triangle 2.
        hitTriangle = query.mBestCorner / 3;
        hitT = query.mBestValue;
        hitUV[0] = query.mBestUV[0];
        hitUV[1] = query.mBestUV[1];
    }
    else if (!RaycastTriangles(mPositions.data(), sizeof(SkinVector3), mCornerPosition.data(), TriangleCount(), origin,
                               direction, cull, false, &hitTriangle, &hitT, hitUV, nullptr))
        return false;
    // Outputs are written only once a hit is certain, and each pointer may be null when the caller
    // does not need that value.
    if (triangle)
        *triangle = hitTriangle;
    if (t)
        *t = hitT;
    WriteSurfacePoint(hitTriangle, hitUV, uv, position, normal);
    return true;
}

void cSkinMesh::ClosestPoint(const float* point, float* distance, int32_t* triangle, float* uv, float* position,
                             float* normal) const
{
    int32_t found = -1;
    float best = 0.0f, st[2] = {0.0f, 0.0f};
    if (mTriangleTree && mTriangleTree->Root())
    {
        SkinTreeQuery query;
        mTriangleTree->FindNearest(mTriangleTree->Root(), point, query);
        found = query.mBestCorner < 0 ? -1 : query.mBestCorner / 3;
        // The tree query keeps the squared distance, while NearestTriangle delivers the distance
        // itself; the root brings both routes to the same unit.
        best = std::sqrt(query.mBestValue);
        st[0] = query.mBestUV[0];
        st[1] = query.mBestUV[1];
    }
    else
        found = NearestTriangle(mPositions.data(), sizeof(SkinVector3), mCornerPosition.data(), TriangleCount(), point,
                                &best, nullptr, st, nullptr);
    // Distance and triangle are written even when nothing was found, so the caller recognises that
    // case by triangle -1.
    if (distance)
        *distance = best;
    if (triangle)
        *triangle = found;
    // Without a triangle there are no corners to blend, and -1 must not reach the interpolation.
    if (found < 0)
        return;
    WriteSurfacePoint(found, st, uv, position, normal);
}

// Expects a valid triangle number. The uv pair holds the weights of the triangle's second and
// third corners, not texture coordinates.
void cSkinMesh::WriteSurfacePoint(int32_t triangle, const float* uv, float* uvOut, float* position,
                                  float* normal) const
{
    if (uvOut)
    {
        uvOut[0] = uv[0];
        uvOut[1] = uv[1];
    }
    if (position)
    {
        const SkinVector3 p = InterpolatePosition(triangle, uv[0], uv[1]);
        position[0] = p.x;
        position[1] = p.y;
        position[2] = p.z;
    }
    if (normal)
    {
        const SkinVector3 n = InterpolateNormal(triangle, uv[0], uv[1]);
        normal[0] = n.x;
        normal[1] = n.y;
        normal[2] = n.z;
    }
}

SkinVector3 cSkinMesh::InterpolatePosition(int32_t triangle, float u, float v) const
{
    const SkinVector3& a = mPositions[mCornerPosition[3 * size_t(triangle)]];
    const SkinVector3& b = mPositions[mCornerPosition[3 * size_t(triangle) + 1]];
    const SkinVector3& c = mPositions[mCornerPosition[3 * size_t(triangle) + 2]];
    // The first corner gets the rest of the weight: u = 0.25 and v = 0.25 give it 0.5. The
    // triangle number is not checked here.
    const float w = 1.0f - u - v;
    return {w * a.x + u * b.x + v * c.x, w * a.y + u * b.y + v * c.y, w * a.z + u * b.z + v * c.z};
}

SkinVector3 cSkinMesh::InterpolateNormal(int32_t triangle, float u, float v) const
{
    // A mesh without normals for this triangle (the polygoniser fills positions first) has none.
    const size_t first = 3 * size_t(triangle);
    // The size test comes first, so the corner entries are read only when all three exist.
    if (first + 3 > mCornerNormal.size() || mCornerNormal[first] >= mNormals.size() ||
        mCornerNormal[first + 1] >= mNormals.size() || mCornerNormal[first + 2] >= mNormals.size())
        return {0.0f, 0.0f, 0.0f};
    const SkinVector3& a = mNormals[mCornerNormal[3 * size_t(triangle)]];
    const SkinVector3& b = mNormals[mCornerNormal[3 * size_t(triangle) + 1]];
    const SkinVector3& c = mNormals[mCornerNormal[3 * size_t(triangle) + 2]];
    const float w = 1.0f - u - v;
    SkinVector3 n{w * a.x + u * b.x + v * c.x, w * a.y + u * b.y + v * c.y, w * a.z + u * b.z + v * c.z};
    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    // Opposed normals can cancel to length zero; skipping the division then returns the zero
    // vector instead of NaN.
    if (length > 0.0f)
    {
        n.x /= length;
        n.y /= length;
        n.z /= length;
    }
    return n;
}

bool cSkinMesh::CornersInRange() const
{
    const size_t corners = mCornerPosition.size();
    if (corners % 3 != 0)
        return false;
    for (uint32_t p : mCornerPosition)
        if (p >= mPositions.size())
            return false;
    // An empty normal list is accepted, but a partly filled one is not: it must have one entry per
    // corner.
    if (!mCornerNormal.empty()) {
        if (mCornerNormal.size() != corners)
            return false;
        for (uint32_t n : mCornerNormal)
            if (n >= mNormals.size())
                return false;
    }
    for (int32_t uv : mCornerUv)
        if (uv < -1 || (uv >= 0 && size_t(uv) >= mUvs.size()))
            return false;
    // Coordinates may cover fewer corners than the mesh has, or none at all, but never more.
    return mCornerUv.size() <= corners;
}

int32_t cSkinMesh::GetTriangleAxis(int32_t triangle) const
{
    const SkinVector3& p0 = mPositions[mCornerPosition[3 * size_t(triangle)]];
    const SkinVector3& p1 = mPositions[mCornerPosition[3 * size_t(triangle) + 1]];
    const SkinVector3& p2 = mPositions[mCornerPosition[3 * size_t(triangle) + 2]];
    const float e0[3] = {p1.x - p0.x, p1.y - p0.y, p1.z - p0.z};
    const float e1[3] = {p2.x - p0.x, p2.y - p0.y, p2.z - p0.z};
    // The cross product of the two edges from the first corner; its sign follows the corner order,
    // and its length does not matter for picking an axis.
    const float n[3] = {e0[1] * e1[2] - e0[2] * e1[1], e0[2] * e1[0] - e0[0] * e1[2], e0[0] * e1[1] - e0[1] * e1[0]};
    const float ax = std::fabs(n[0]), ay = std::fabs(n[1]), az = std::fabs(n[2]);
    int axis = 2;
    // The comparisons are strict, so ties go to the later axis: equal x and y give y, and a
    // triangle without area ends at z with code 4.
    if (ax > ay && ax > az)
        axis = 0;
    else if (ay > az)
        axis = 1;
    // The even code is the positive side and the odd one the negative: a normal of (0, -3, 1)
    // picks axis 1 and returns 3.
    return 2 * axis + (n[axis] < 0.0f ? 1 : 0);
}

} // namespace Skinner
