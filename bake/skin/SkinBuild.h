#pragma once
// The skin build of a creature: its bone nodes become the skin skeleton's balls and links,
// which fill the skin field, which the polygonizer turns into the skin mesh. A build that runs
// out of room is retried with cells 1.2 times larger while they are below 0.5.
//
// cSkinBuilder owns one skeleton and one polygonizer and builds one skin at a time: either at
// once (BuildSkinSurface) or as a job on a job thread (StartSkinJob), which yields its thread
// after each 2 ms slice.

#include "bake/skin/SkinBallSkeleton.h"
#include "bake/skin/SkinBoneNode.h"
#include "bake/skin/SkinNodeChain.h"
#include "bake/skin/SkinPolygonizer.h"

#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <cstdint>
#include <vector>

class cJob;
class IJobManager;

namespace Skinner {

class cCreatureSkin;
class cSkinMesh;
class cSkinSurface;

// The iso level of the creature skin's field.
inline constexpr float kSkinFieldIso = 0.01f;
// Cell sizes at or above this are not grown on overflow.
inline constexpr float kSkinLargestRetryCell = 0.5f;
inline constexpr float kSkinCellGrowth = 1.2f;

// One skin to build: the bones, the field they fill and the mesh it becomes (both held).
class cSkinBuildRequest : public Zo::AtomicRefCounted
{
public:
    cSkinBuildRequest(cSkinSurface* field, cSkinMesh* mesh);
    ~cSkinBuildRequest() override;
    cSkinBuildRequest(const cSkinBuildRequest&) = delete;
    cSkinBuildRequest& operator=(const cSkinBuildRequest&) = delete;

    std::vector<SkinBoneNode> mBones;
    cSkinSurface* mField;
    cSkinMesh* mMesh;
    float mCellSize = 0.0f;           // the cell size finally used
    std::vector<float> mTriedCellSizes; // every cell size polygonised, in order
    bool mSucceeded = false;
};

class cSkinBuilder
{
public:
    explicit cSkinBuilder(float cellSize = 1.0f);
    ~cSkinBuilder();
    cSkinBuilder(const cSkinBuilder&) = delete;
    cSkinBuilder& operator=(const cSkinBuilder&) = delete;

    // Fills the request's field from its bones (waiting for a running skin job first). False,
    // and the field untouched, when no bone carries skin.
    bool BuildSkinSkeleton(cSkinBuildRequest& request);
    // Polygonises the field into the mesh, growing the cells on overflow. The request keeps the
    // cell size used; the result is also kept in it.
    bool PolygonizeSkin(cSkinBuildRequest& request, float cellSize, bool allowYield);
    // The skeleton, then the polygonizer at once. Without skin bones the mesh is emptied and
    // the result is true.
    bool BuildSkinSurface(cSkinBuildRequest& request, float cellSize);

    // Builds the skeleton now and submits a job (general job threads) that polygonises with
    // yielding; the builder holds the job and the request until it has ended. The job, or null
    // when none could be made (nothing is then built; the mesh is left as it was).
    cJob* StartSkinJob(IJobManager& jobs, cSkinBuildRequest* request, float cellSize);
    // Waits for the skin job and lets it and its request go.
    void WaitForSkinJob();
    cJob* GetSkinJob() const { return mJob; }

    cSkinSkeleton& Skeleton() { return mSkeleton; }
    cShapeCurveTable& ShapeCurves() { return mCurves; }
    cSkinPolygonizer& Polygonizer() { return mPolygonizer; }

private:
    static bool RunSkinJob(cJob* job, void* builder);

    cSkinSkeleton mSkeleton;
    cShapeCurveTable mCurves;
    cSkinPolygonizer mPolygonizer;
    cJob* mJob = nullptr;
    cSkinBuildRequest* mJobRequest = nullptr;
    float mJobCellSize = 0.0f;
};

// The creature skin's mesh at the cell size: its part records become bone nodes, the skin
// field (made with the skin iso when the creature has none) is filled and polygonised into its
// skin mesh (made when it has none). False when no skin could be built; a creature without
// skin bones gets an empty mesh. Meant for the block data manager's skin part build.
bool BuildSkinMesh(cSkinBuilder& builder, cCreatureSkin& creature, float cellSize);

} // namespace Skinner
