/*
 * Turns bone nodes into a skin mesh in two stages that share one request: BuildSkinSkeleton makes
 * balls and links from the spine and limb nodes and fills the request's field, then PolygonizeSkin
 * meshes that field, with larger cells after an overflow. BuildSkinSurface runs both at once;
 * StartSkinJob runs the first on the calling thread and leaves the second to a job. The builder
 * has one skeleton, one polygonizer and one job slot, so a skeleton build first waits for the job
 * that still uses them.
 */
#include "bake/skin/SkinBuild.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "app/kernel/IJobManager.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinMesh.h"
#include "skinner/SkinSurface.h"

#include <algorithm>

namespace Skinner {

namespace {

constexpr float kSpineOffset = -0.15993178f;
constexpr float kSpineRadius = 0.26461938f;
constexpr float kSpineMinRadius = 0.04f;
constexpr float kSpineBlend = 0.3f;

} // namespace

cSkinBuildRequest::cSkinBuildRequest(cSkinSurface* field, cSkinMesh* mesh) : mField(nullptr), mMesh(nullptr)
{
    zostl::IntrusivePtrAssign(mField, field);
    zostl::IntrusivePtrAssign(mMesh, mesh);
}

cSkinBuildRequest::~cSkinBuildRequest()
{
    zostl::IntrusivePtrAssign(mField, static_cast<cSkinSurface*>(nullptr));
    zostl::IntrusivePtrAssign(mMesh, static_cast<cSkinMesh*>(nullptr));
}

cSkinBuilder::cSkinBuilder(float cellSize) : mPolygonizer(cellSize) {}

cSkinBuilder::~cSkinBuilder()
{
    // The job has this builder as its user data and works in its polygonizer, so it must end
    // before the members are destroyed.
    WaitForSkinJob();
}

bool cSkinBuilder::BuildSkinSkeleton(cSkinBuildRequest& request)
{
    WaitForSkinJob();
    const std::vector<SkinBoneNode>& bones = request.mBones;
    const int32_t n = int32_t(bones.size());
    if (!request.mField ||
        std::none_of(bones.begin(), bones.end(), [](const SkinBoneNode& b) { return b.mFlags & kBoneNodeCarriesSkin; }))
        return false;
    mSkeleton.ClearSkeleton();

    int32_t s = 0;
    int32_t previous = -1;
    for (; s < n && bones[size_t(s)].mKind == kBoneNodeSpine; ++s)
    {
        const SkinBoneNode& b = bones[size_t(s)];
        float p[3];
        // The offset is negative, so the ball moves against the Y axis, towards the node's end:
        // about 0.16 for a vertebra of size 1, 0.32 for size 2.
        for (int i = 0; i < 3; ++i)
            p[i] = b.mPosition[i] + b.mAxes[3 + i] * (kSpineOffset * b.mSize);
        const int32_t ball =
            mSkeleton.AddBall(p, kSkinBallWeight, std::max(kSpineMinRadius, kSpineRadius * b.mSize), b.mFirstId);
        if (s > 0)
            mSkeleton.AddLink(previous, ball, kSpineBlend, int32_t(bones[size_t(s - 1)].mSecondId | kSkinJointIdBit));
        previous = ball;
    }

    std::vector<int32_t> last(size_t(n), -1);
    for (int32_t i = s; i < n; ++i)
    {
        const SkinBoneNode& b = bones[size_t(i)];
        if (b.mKind != kBoneNodeLimb || !(b.mFlags & kBoneNodeCarriesSkin))
            continue;
        uint32_t startId;
        int32_t previousBall = -1;
        // A chain without a limb parent opens at the joint id one below its end joint; the mask at
        // the call turns an end joint of 0 into 0xFFFF. A limb child opens at its parent's end
        // joint and last ball. That ball is -1 until the parent has been handled, so a parent must
        // precede its children in the list for their chains to join.
        if (b.mParent < 0 || b.mParent >= n || bones[size_t(b.mParent)].mKind != kBoneNodeLimb)
            startId = uint32_t(b.mSecondId) - 1u;
        else
        {
            startId = bones[size_t(b.mParent)].mSecondId;
            previousBall = last[size_t(b.mParent)];
        }
        SkinNodeProperties properties;
        const bool hasList = ReadNodeProperties(b.mProperties, properties);
        last[size_t(i)] = AddNodeChain(mSkeleton, mCurves, bones.data(), n, i, startId & 0xFFFFu, b.mSecondId,
                                       b.mFirstId, previousBall, hasList ? &properties : nullptr);
    }

    request.mField->Reset(false);
    mSkeleton.FillSkinField(*request.mField);
    mSkeleton.ClearSkeleton();
    return true;
}

bool cSkinBuilder::PolygonizeSkin(cSkinBuildRequest& request, float cellSize, bool allowYield)
{
    request.mSucceeded = false;
    request.mTriedCellSizes.clear();
    if (!request.mField || !request.mMesh || !(cellSize > 0.0f))
        return false;
    bool ok = false;
    for (;;)
    {
        request.mTriedCellSizes.push_back(cellSize);
        request.mField->BuildCells(cellSize);
        ok = mPolygonizer.BeginPolygonize(request.mField, request.mMesh, cellSize) &&
             mPolygonizer.Polygonize(allowYield);
        // Only an overflow is worth a retry: a failure with no bits set ends the loop at once.
        // From 0.4 the sizes tried are 0.4, 0.48 and 0.576; the last is no longer below 0.5, so it
        // is not grown again.
        if (ok || mPolygonizer.OverflowBits() == 0 || !(cellSize < kSkinLargestRetryCell))
            break;
        cellSize *= kSkinCellGrowth;
    }
    request.mCellSize = cellSize;
    request.mSucceeded = ok;
    return ok;
}

bool cSkinBuilder::BuildSkinSurface(cSkinBuildRequest& request, float cellSize)
{
    if (!BuildSkinSkeleton(request))
    {
        if (request.mMesh)
            request.mMesh->Clear();
        request.mSucceeded = true;
        return true;
    }
    return PolygonizeSkin(request, cellSize, false);
}

bool cSkinBuilder::RunSkinJob(cJob*, void* user)
{
    auto* builder = static_cast<cSkinBuilder*>(user);
    builder->PolygonizeSkin(*builder->mJobRequest, builder->mJobCellSize, true);
    return true;
}

cJob* cSkinBuilder::StartSkinJob(IJobManager& jobs, cSkinBuildRequest* request, float cellSize)
{
    if (!request)
        return nullptr;
    if (!BuildSkinSkeleton(*request))
    {
        if (request->mMesh)
            request->mMesh->Clear();
        request->mSucceeded = true;
        return nullptr;
    }
    cJob* job = nullptr;
    if (!jobs.CreateJob(&job) || !job)
        return nullptr;
    // The request, cell size and function must be in place before Submit, since the job may start
    // at once. The job slot is free here because BuildSkinSkeleton has waited for the earlier job.
    zostl::IntrusivePtrAssign(mJobRequest, request);
    mJobCellSize = cellSize;
    mJob = job;
    job->mFunction = &cSkinBuilder::RunSkinJob;
    job->mUserData = this;
    job->mClassMask = kJobClassGeneral;
    job->mName = "skin polygonizer";
    job->Submit();
    return job;
}

void cSkinBuilder::WaitForSkinJob()
{
    if (!mJob)
        return;
    mJob->Wait();
    mJob->Release();
    mJob = nullptr;
    // The request goes last: RunSkinJob reads it through mJobRequest until the wait has returned.
    zostl::IntrusivePtrAssign(mJobRequest, static_cast<cSkinBuildRequest*>(nullptr));
}

bool BuildSkinMesh(cSkinBuilder& builder, cCreatureSkin& creature, float cellSize)
{
    if (!creature.mSkinSurface)
        creature.SetSkinSurface(new cSkinSurface(kSkinFieldIso));
    if (!creature.mSkinMesh)
        creature.SetSkinMesh(new cSkinMesh());
    // A local request is enough because BuildSkinSurface finishes before it returns and keeps no
    // pointer to it, unlike StartSkinJob.
    cSkinBuildRequest request(creature.mSkinSurface, creature.mSkinMesh);
    request.mBones = BuildBoneNodes(creature);
    const bool ok = builder.BuildSkinSurface(request, cellSize);
    return ok;
}

} // namespace Skinner
