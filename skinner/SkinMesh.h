#pragma once
// cSkinMesh: the creature's skin as a triangle mesh with everything the skinner and the skin
// painter attach to it. Triangle t has corners 3t, 3t + 1 and 3t + 2; corner k owns the edge
// from its position to the position of its next corner (kNextCorner by k mod 3). Positions,
// normals and coordinates are indexed per corner, separately.
//
// The record is reference counted and shared between the skin part, the paint system and the
// bake pipeline; its lists are public, as the build steps and the painter fill and read them.

#include "Core/AxlKernel/memory/RefCountTemplate.h"
#include "skinner/SkinChart.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Skinner {

class SkinTriangleTree;

inline constexpr int32_t kPrevCorner[3] = {2, -1, -1};
inline constexpr int32_t kNextCorner[3] = {1, 1, -2};

inline int32_t PrevCorner(int32_t k)
{
    return k + kPrevCorner[k % 3];
}
inline int32_t NextCorner(int32_t k)
{
    return k + kNextCorner[k % 3];
}

struct SkinVector3
{
    float x, y, z;
};
struct SkinVector2
{
    float x, y;
};
static_assert(sizeof(SkinVector3) == 12, "the queries walk positions with a stride of 12 bytes");

// Tangent then bitangent.
struct SkinTangentFrame
{
    float mTangent[3];
    float mBitangent[3];
};

// The chart and corner that created or last took a coordinate; chart -1 for none.
struct SkinUvOwner
{
    int32_t mChart;
    int32_t mCorner;
};

// The coordinate a position has in the chart that last touched it.
struct SkinPositionMapEntry
{
    int32_t mChart;
    int32_t mUv;
};

// One slot of the edge hash: the smaller and the larger position index of an edge and the
// corner that first recorded it. Empty while the top byte of the first word is 0xFF.
struct SkinEdgeSlot
{
    uint32_t mLow;
    uint32_t mHigh;
    uint32_t mCorner;
};
static_assert(sizeof(SkinEdgeSlot) == 12, "an edge-hash slot is three 32-bit words");

inline constexpr int32_t kEdgeHashSlots = 32768;

// The probe of the edge hash on a table of 32768 slots, for position indices a <= b: the slot
// that holds (a, b) or the first empty slot on its probe sequence; -1 when the table is full.
int32_t EdgeHashFind(const SkinEdgeSlot* table, uint32_t a, uint32_t b);
// The same probe on a table of any power-of-two size (mask = size - 1).
int32_t EdgeHashFindMasked(const SkinEdgeSlot* table, uint32_t mask, uint32_t a, uint32_t b);

class cSkinMesh : public Zo::RefCounted
{
public:
    cSkinMesh();
    // Copies the geometry, corner and position lists, charts and paint data; the edge hash, the
    // triangle tree, positionAttributes and the users' lists start empty.
    cSkinMesh(const cSkinMesh& other);
    cSkinMesh& operator=(const cSkinMesh&) = delete;
    ~cSkinMesh() override;

    int32_t TriangleCount() const { return int32_t(mCornerPosition.size() / 3); }
    int32_t CornerCount() const { return int32_t(mCornerPosition.size()); }

    // Empties every list but the edge hash (which keeps its storage), deletes the charts and the
    // tree, and zeroes chartVertexTotal and buildStage.
    void Clear();

    // Appends another mesh, its indices offset by this mesh's counts taken before the append.
    // Indices that mean "none" stay so: a coordinate index or owner chart of -1 and a triangle's
    // chart mark of 0 are not offset. When either mesh lacks a full twin list the appended mesh
    // has none (BuildAdjacency makes it again).
    void Append(const cSkinMesh& other);

    // Recomputes mBoundsMin and mBoundsMax over the positions (the empty bounds without
    // positions); returns mBoundsMin.
    const float* UpdateBounds();

    // The nearest hit of the ray (t >= 0). False on a miss, leaving every output untouched.
    bool RayHit(const float* origin, const float* direction, bool cull, int32_t* triangle, float* t, float* uv,
                float* position, float* normal) const;

    // The nearest point of the mesh. Without triangles: distance 1.8446743e19 and triangle -1,
    // nothing else written.
    void ClosestPoint(const float* point, float* distance, int32_t* triangle, float* uv, float* position,
                      float* normal) const;

    SkinVector3 InterpolatePosition(int32_t triangle, float u, float v) const;
    // The blend of the corners' normals, normalised (zero when they cancel, or when the mesh
    // has no normals for the triangle).
    SkinVector3 InterpolateNormal(int32_t triangle, float u, float v) const;
    // The projection code of the triangle's normal: 0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z.
    int32_t GetTriangleAxis(int32_t triangle) const;

    // True when the corners come in threes and every corner names an existing position, an
    // existing normal when the mesh has normals for its corners, and an existing coordinate or
    // none (-1). Every step that walks the corners refuses a mesh without them.
    bool CornersInRange() const;

    // Fills cornerTwin, positionCorner and nonManifoldEdges from cornerPosition; empties them
    // for a mesh whose corners are not in range.
    void BuildAdjacency();
    // Pairs the twin rings of nonManifoldEdges into consistently oriented pairs and boundaries.
    void ResolveNonManifoldEdges();
    // One -1 coordinate per corner, no charts, one 0 mark per triangle.
    void ResetCharts();

    // Grows planar-projected charts (after ResetCharts and any reserved charts, which keep their
    // ids) until every triangle's mark is ~id of its chart and every corner has a coordinate.
    // A mesh whose corners are not in range is left as it is.
    void GrowCharts();
    // Gives corner k's position a new coordinate in the chart (projected by its axis).
    void AssignUv(int32_t corner, cSkinChart& chart);
    // Adds triangle t to the chart, entered through corner 3t + entry, reusing the coordinates
    // its entry edge already has in the chart.
    void AddTriangleToChart(int32_t triangle, int32_t entry, cSkinChart& chart);
    // Lays every chart (reserved ones included) into the unit square; margin in world units.
    void PackCharts(float margin);
    // One tangent frame per coordinate, from its owner corner's triangle.
    void BuildTangentFrames();
    // Fills every chart's vertices and cornerVertex and sets chartVertexTotal.
    void BuildChartVertexLists();

    void SetTriangleTree(std::unique_ptr<SkinTriangleTree> tree);
    const SkinTriangleTree* TriangleTree() const { return mTriangleTree.get(); }

    std::vector<SkinVector3> mPositions;
    std::vector<SkinVector3> mNormals;
    std::vector<SkinVector2> mUvs;
    std::vector<SkinTangentFrame> mTangentFrames;
    std::vector<uint32_t> mCornerPosition;
    std::vector<uint32_t> mCornerNormal;
    std::vector<int32_t> mCornerUv;
    std::vector<int32_t> mCornerTwin;
    std::vector<int32_t> mPositionCorner;
    std::vector<int32_t> mNonManifoldEdges;
    std::vector<SkinEdgeSlot> mEdgeHash;
    // BuildAdjacency's index of the edges it has placed in the edge hash, their slots listed
    // under their smaller position, so that an edge met again is found without
    // walking its probe sequence again. Kept like the edge hash; a copy starts without it.
    std::vector<uint32_t> mEdgeIndex;
    std::vector<cSkinChart*> mCharts;
    std::vector<int32_t> mAuxiliaryList; // only freed by the record
    int32_t mChartVertexTotal = 0;
    std::vector<int32_t> mTriangleChart; // 0, or ~id of the triangle's chart
    std::vector<SkinUvOwner> mUvOwners;
    std::vector<int32_t> mCornerMarks;
    float mBoundsMin[3];
    float mBoundsMax[3];
    std::vector<int32_t> mUserList0; // for the users of the mesh: emptied by Clear, not copied
    std::vector<int32_t> mUserList1;
    std::vector<uint32_t> mTriangleRegions;
    std::vector<uint32_t> mPositionAttributes;
    std::vector<SkinPositionMapEntry> mPositionMap;
    int32_t mBuildStage = 0; // 2 while charts grow, 3 while chart vertex lists are built

private:
    void DeleteCharts();
    // The barycentric pair, position and normal outputs of a query at (triangle, uv).
    void WriteSurfacePoint(int32_t triangle, const float* uv, float* uvOut, float* position, float* normal) const;

    std::unique_ptr<SkinTriangleTree> mTriangleTree;
};

} // namespace Skinner
