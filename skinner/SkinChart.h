#pragma once
// cSkinChart: one texture chart of the skin mesh (owned by the mesh, one per entry of its chart
// list): its triangles, its box in its own coordinate space (later in the atlas), the chart
// vertices and, per corner of its triangles, the chart vertex number.

#include <cstdint>
#include <vector>

namespace Skinner {

// A coordinate that travels with its chart when charts are packed: three words for the chart's
// users, then the coordinate in the chart's space.
struct SkinChartExtraUv
{
    int32_t mWord[3];
    float mU;
    float mV;
};

// A chart vertex: the position, normal and coordinate indices of the mesh it stands for.
struct SkinChartVertex
{
    int32_t mPosition;
    int32_t mNormal;
    int32_t mUv;
};

class cSkinChart
{
public:
    enum : int32_t
    {
        kFlagQuarterTurn = 1, // stored turned by a quarter turn
    };

    int32_t mId = 0;
    int32_t mAxis = 0; // projection code 0..5 (0 for reserved charts)
    std::vector<int32_t> mTriangles;
    std::vector<int32_t> mUserList0; // kept for the chart's users; copied, never filled here
    std::vector<int32_t> mUserList1;
    std::vector<SkinChartExtraUv> mExtraUvs;
    float mUMin = 0.0f;
    float mUMax = 0.0f;
    float mVMin = 0.0f;
    float mVMax = 0.0f;
    int32_t mFlags = 0;
    std::vector<int32_t> mCornerVertex;
    std::vector<SkinChartVertex> mVertices;
};

} // namespace Skinner
