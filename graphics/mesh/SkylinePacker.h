#pragma once
// The skyline packer of the texture atlas: charts (convex outlines in texture space) are
// scaled so that their boxes fill 0.85 of the unit square in proportion to their weights,
// rasterised onto a 128 x 128 grid (per column the lowest cell a chart covers and the cell
// above it) and dropped in order onto a skyline of column heights, either at the lowest
// position or where they waste the least room. A failed attempt shrinks every chart by 0.95
// and starts again, at most 32 times. Placed charts move their vertices' texture set 1 to
// the final atlas coordinates, mirrored: u = 1 - (u + x), v = -(v + y).

#include "app/kernel/render/RefCountedArray.h"
#include "graphics/mesh/ChartBuilder.h"

#include <cstdint>
#include <vector>

class cMeshData;

struct AtlasChart
{
    int32_t mMesh = 0;
    float mSortKey = 0;  // starts as the chart's area in texture space, scales with it
    float mWeight = 0;   // share of the atlas asked for
    int32_t mVertexStart = 0, mVertexEnd = 0;
    std::vector<ChartPoint> mHull;
    float mWidth = 0, mHeight = 0;
    std::vector<int32_t> mTop;    // per column: the cell just above the chart
    std::vector<int32_t> mBottom; // per column: the lowest cell it covers
    int32_t mMaxTop = 0;
    int32_t mColumn = 0, mRow = 0;
    bool mFixed = false;  // never placed: gets (0, 0)
    bool mPlaced = false; // some attempt found it a place
};

class SkylinePacker
{
public:
    static constexpr int32_t kGrid = 128;
    static constexpr int32_t kAttempts = 32;
    static constexpr float kFill = 0.85f;
    static constexpr float kShrink = 0.95f;

    SkylinePacker() = default;
    SkylinePacker(const SkylinePacker&) = delete;
    SkylinePacker& operator=(const SkylinePacker&) = delete;

    // Takes each mesh's texture set 1 array (usage texCoord, index 1, vector2), which the
    // packer rewrites in place; a mesh without one takes no charts.
    void SetMeshes(const std::vector<cMeshData*>& meshes);
    // Lists the chart (not owned) when its mesh has texture set 1.
    void AddChart(AtlasChart* chart);
    // rule 0: lowest position, otherwise least waste. The number of charts that got (0, 0)
    // because no attempt placed them (fixed charts and charts past the grid's cell count
    // not counted).
    int32_t Pack(uint32_t rule);

    void ScaleChart(AtlasChart& chart, float factor);
    void Rasterise(AtlasChart& chart) const;
    bool PlaceLowest(AtlasChart& chart);
    bool PlaceLeastWaste(AtlasChart& chart);

    std::vector<int32_t>& Heights() { return mHeights; }
    const std::vector<AtlasChart*>& Charts() const { return mCharts; }
    float TotalWeight() const { return mTotalWeight; }

private:
    float* TexCoord(const AtlasChart& chart, int32_t vertex);

    std::vector<RefCountedArray> mTexCoords;
    float mTotalWeight = 0;
    std::vector<AtlasChart*> mCharts;
    std::vector<int32_t> mHeights = std::vector<int32_t>(size_t(kGrid), 0);
};
