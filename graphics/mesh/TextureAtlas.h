#pragma once
// The texture atlas of a set of meshes that share one baked texture: every triangle of every
// mesh gets its own place in texture set 1 (usage texCoord, index 1) of one unit-square
// atlas. Per mesh the positions are welded, the triangles clustered into charts and the
// charts flattened (ChartBuilder); then all charts are packed, by the skyline packer or, when
// the App property 0x04474195 is 2, by the rectangle packer (512 x 512 units, 90 attempts at
// a falling fill). Final coordinates are mirrored: u = 1 - (u + x), v = -(v + y).
//
// Charts facing down (world normal z below -0.95) larger than 30 square units take no atlas
// room and get (0, 0), as do charts no skyline attempt could place and charts whose measures
// are not finite (both counted in the result). Positions that are not finite are welded
// onto a neighbour for charting (ChartCorners), so only the charts around them change.
// The meshes are changed in place: the caller must not draw or edit them until the job ends.

#include "Core/AxlKernel/memory/IRefCount.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <vector>

class cJob;
class cMeshData;
class Transform;

inline constexpr uint32_t kPropAtlasPacker = 0x04474195;

struct AtlasResult
{
    int32_t mCharts = 0;         // charts of all meshes
    int32_t mUnplacedCharts = 0; // skyline charts that no attempt placed, charts not finite
};

// What one atlas job works on; the job holds it until it is released.
class AtlasJobData final : public Zo::tCounted<Zo::COM::IRefCount>
{
public:
    AtlasJobData(const std::vector<cMeshData*>& meshes, float threshold, const std::vector<float>* weights,
                 const std::vector<Transform>* transforms);

    std::vector<cMeshData*> mMeshes; // one reference each
    float mThreshold;
    std::vector<float> mWeights;
    std::vector<Transform> mTransforms;
    AtlasResult mResult; // once the job has run

private:
    ~AtlasJobData() override;
};

// Makes a job that builds the atlas (not yet submitted; the caller submits it and holds the
// reference written to out). weights and transforms, when given, have one entry per mesh.
// False, with out null, when the job manager cannot make a job.
bool QueueAtlasJob(const std::vector<cMeshData*>& meshes, float threshold, cJob** out,
                   const std::vector<float>* weights = nullptr, const std::vector<Transform>* transforms = nullptr);

// The whole build on the calling thread (the job runs WeldPositions on each mesh first).
AtlasResult BuildAtlas(const std::vector<cMeshData*>& meshes, float threshold, const std::vector<float>* weights,
                       const std::vector<Transform>* transforms);

// The rectangle packer's part, over charts in texture space.
struct RectChart
{
    int32_t mVertexStart = 0, mVertexEnd = 0;
    float mWeight = 0;
    int32_t mMesh = 0;
    float mUVMin[2] = {0, 0}, mUVMax[2] = {0, 0};
    float mWidth = 0, mHeight = 0;
    float mWeightShare = 0;
    int32_t mNode = -1;
    float mScale = 0;
};
// True when every chart fitted in some attempt (coordinates written); otherwise the
// coordinates stay chart-local.
bool PackRects(const std::vector<cMeshData*>& meshes, std::vector<RectChart>& charts, float uvTotal, int32_t size);
