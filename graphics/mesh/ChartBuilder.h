#pragma once
// Charts for a texture atlas: the triangles of a mesh's part 0 are cut into charts
// (connected groups facing roughly one way) by hierarchical face clustering, then every
// chart is flattened into its own texture space.
//
// Clustering: every triangle starts as a cluster; every pair of clusters sharing an edge is
// a candidate merge whose cost (ClusterCost) sits in a min-heap; the cheapest merge is done
// and its neighbours' costs refreshed until the cheapest reaches the threshold (a negative
// threshold: no limit). The cost formula is chosen by the App property 0x05B56990.
//
// Projection: each chart gets its own copies of its vertices (boundary vertices first),
// projected onto the plane across the chart's normal, turned so that the chart's smallest
// enclosing rectangle lies along the axes, and scaled into the unit square. The texture
// coordinates become a stream of the mesh that part 0 reaches through cornerVertex.

#include "app/kernel/render/RefCountedArray.h"

#include <array>
#include <cstdint>
#include <vector>

class cMeshData;

inline constexpr uint32_t kPropChartCostMode = 0x05B56990;

using ChartPoint = std::array<float, 2>;

struct ChartRecord
{
    int32_t mFaceCount = 0;
    float mNormal[3] = {0, 0, 0};
    float mCentre[3] = {0, 0, 0};
    float mArea = 0;
    float mUVArea = 0;
    float mUVMin[2] = {0, 0};
    float mUVMax[2] = {0, 0};
    int32_t mFaceStart = 0, mFaceEnd = 0;
    int32_t mVertexStart = 0, mVertexEnd = 0;
    int32_t mBoundaryStart = 0, mBoundaryEnd = 0;
    std::vector<ChartPoint> mHull; // counter-clockwise, in texture space
};

class ChartBuilder
{
public:
    ChartBuilder() = default;
    ChartBuilder(const ChartBuilder&) = delete;
    ChartBuilder& operator=(const ChartBuilder&) = delete;
    ~ChartBuilder();

    // Clusters part 0 of mesh (held until destruction) into charts. A mesh without parts, or
    // whose part 0 has no position index array, gives none.
    void BuildCharts(cMeshData* mesh, float threshold);
    // Gives every chart its own vertices; nothing once they exist.
    void SplitChartVertices();
    // Texture coordinates of set `set` (vector2, material domain) for every chart vertex.
    // Nothing without charts.
    void ProjectCharts(int32_t set, bool normalise, bool alignToRectangle);

    // The merge cost of two clusters given their area vectors and areas.
    static float ClusterCost(const float normalA[3], float areaA, const float normalB[3], float areaB, int32_t mode);

    const std::vector<ChartRecord>& Charts() const { return mCharts; }
    std::vector<ChartRecord>& Charts() { return mCharts; }
    // The faces of all charts, chart by chart.
    const std::vector<int32_t>& ChartFaces() const { return mChartFaces; }
    const RefCountedArray& CornerVertex() const { return mCornerVertex; }
    int32_t ChartVertexCount() const { return mChartVertexCount; }
    int32_t ClusterCount() const { return mClusterCount; }
    int32_t CostMode() const { return mCostMode; }
    cMeshData* Mesh() const { return mMesh; }

private:
    struct FaceCluster
    {
        float mWeightedCentre[3];
        float mAreaNormal[3];
        float mArea;
        int32_t mFirstEdge; // handle, -1 none
        int32_t mParent;    // -1 root; merged into; chart + face count once assigned
        int32_t mMark;      // edge number, -1 unmarked
    };
    struct ClusterEdge
    {
        float mCost;
        int32_t mHeapPosition; // -1 outside the heap
        int32_t mFace[2];      // A, B
        int32_t mNext[2];      // next handle in A's and B's lists
    };

    void BuildFaces();
    void MergeClusters();
    void UpdateEdges(int32_t a, int32_t b);
    void AssignCharts();
    float EdgeCost(const ClusterEdge& edge) const;

    // Handles: edge n on side s is s * E + n.
    int32_t& NextOf(int32_t handle);
    int32_t OtherFace(int32_t handle) const;

    void HeapPush(int32_t edge);
    int32_t HeapPop();
    void HeapUpdate(int32_t edge, float cost);
    void HeapRemove(int32_t edge);
    void SiftUp(int32_t position);
    void SiftDown(int32_t position);
    void Place(int32_t edge, int32_t position);

    cMeshData* mMesh = nullptr;
    std::vector<ChartRecord> mCharts;
    RefCountedArray mCornerVertex;
    int32_t mChartVertexCount = 0;
    std::vector<int32_t> mChartFaces;
    int32_t mPart = 0;
    std::vector<FaceCluster> mFaces;
    std::vector<ClusterEdge> mEdges;
    std::vector<int32_t> mHeap;
    float mThreshold = -1.0f;
    int32_t mClusterCount = 0;
    int32_t mCostMode = 0;
    std::vector<int32_t> mFaceChart; // chart of each face once assigned
};

// For every part that uses the position stream (usage position, index 0): per corner
// {0, the corner across the edge that starts there} or {-1, -1} on a boundary, as the
// part's adjacency stream (usage 22, index = part, type 15, domain 7). A third half-edge on
// an edge already matched stays a boundary.
void BuildAdjacency(cMeshData& mesh);

// Points around the first point of smallest x (moved to the front), counter-clockwise.
void SortByAngle(std::vector<ChartPoint>& points);
// The hull of sorted points, counter-clockwise from the pivot; collinear points stay.
void ConvexHull(std::vector<ChartPoint>& points);
// Indices of the smallest x, smallest y, largest x and largest y (first ones; all 0 for
// fewer than two points).
std::array<int32_t, 4> ExtremePoints(const std::vector<ChartPoint>& points);
// Rotating calipers over a counter-clockwise hull: the unit direction along which the
// smallest enclosing rectangle is narrower. (1, 0) when no hull edge is longer than
// 0.0001 of the hull's extent.
ChartPoint MinAreaRectangle(const std::vector<ChartPoint>& hull, const std::array<int32_t, 4>& extremes);
