/*
 * Checks the order in which the scheduler walks its stages, what makes it wait, and how a capture
 * code turns into settings. A recording scheduler replaces the drawing jobs with ones that are
 * done as soon as they are made, so a run can be stepped to idle without rendering and leaves a
 * list of the stages that asked for a job. The fake context supplies the painter, the part records
 * and the ambient occlusion flags that the stages look at. Stage 0 is the start of a run and -1
 * means idle. The last test leaves the scheduler out and executes jobs directly.
 */
#include "skinner/paint/PaintScheduler.h"

#include "skinner/paint/FinishingJobs.h"
#include "skinner/paint/SkinPainter.h"
#include "skinner/paint/tests/PaintTestSupport.h"

#include <set>

using namespace Skinner;
using namespace Skinner::Testing;

namespace {

// A job that finishes after a number of steps, or never (-1).
class cCountingJob final : public cPaintJob
{
public:
    // With steps = 3 the third call of Step returns true; with -1 no call does, so the job ends
    // through SetDone alone.
    cCountingJob(IPaintContext* context, int32_t steps) : cPaintJob(context), mSteps(steps) {}
    bool Step() override
    {
        ++mCalls;
        return mSteps >= 0 && mCalls >= mSteps;
    }
    int32_t mSteps;
    int32_t mCalls = 0;
};

// Each drawing stage's job is done once queued; the stages that made one are noted.
class cRecordingScheduler final : public cPaintScheduler
{
public:
    using cPaintScheduler::cPaintScheduler;
    // The caller receives a job with a reference taken for it, as it does from the base class. The
    // job is already done unless its stage is mHeldStage, which keeps the run at that stage.
    cPaintJob* CreateJob(int32_t stage) override
    {
        mStages.push_back(stage);
        if (stage == 12)
        {
            // The job the scheduler itself makes for the stage.
            cPaintJob* real = cPaintScheduler::CreateJob(stage);
            auto* combine = dynamic_cast<cSpecCombineJob*>(real);
            EXPECT_NE(combine, nullptr);
            mCombineWithMasks = combine && combine->WithMasks();
            // The real job was made just to read its mask setting, so its reference is given back
            // here and the counting job is returned in its place.
            if (real)
                real->Release();
        }
        auto* job = new cCountingJob(mContext, 1);
        job->AddRef();
        if (stage != mHeldStage)
            job->SetDone();
        mLast = job;
        return job;
    }
    std::vector<int32_t> mStages;
    // Starts as true, so a false result shows that stage 12 was reached and its job had no masks.
    bool mCombineWithMasks = true;
    int32_t mHeldStage = -1;
    // Holds no reference of its own; a test that needs the job after the scheduler drops it takes
    // one first.
    cCountingJob* mLast = nullptr;
};

class PaintSchedulerTest : public PaintGraphicsTest
{
protected:
    void SetUp() override
    {
        PaintGraphicsTest::SetUp();
        mPainterObject = std::make_unique<cSkinPainter>(&mContext);
        mContext.mPainter = mPainterObject.get();
        mContext.mRecords.resize(2);
        for (SkinPartRecord& r : mContext.mRecords)
            r = {};
    }
    void TearDown() override
    {
        // The painter was made after the base SetUp and goes before the base TearDown, while the
        // graphics system still exists.
        mPainterObject.reset();
        PaintGraphicsTest::TearDown();
    }
    // Steps until idle (at most 50 steps); the steps taken.
    int32_t RunToIdle(cPaintScheduler& s)
    {
        int32_t steps = 0;
        while (s.GetStage() != -1 && steps < 50)
            s.Step(), ++steps;
        return steps;
    }

    cFakePaintContext mContext;
    std::unique_ptr<cSkinPainter> mPainterObject;
    cPaintStampMesh mMesh;
};

TEST_F(PaintSchedulerTest, WithoutPartLayersOrOutputsOnlyTheStampsAreDrawn)
{
    cRecordingScheduler s(&mContext);
    s.Start(&mMesh, false, false, 0x100, 0, 0, 0, -1, 0, false);
    EXPECT_EQ(s.GetStage(), 0);
    RunToIdle(s);
    EXPECT_EQ(s.mStages, (std::vector<int32_t>{3}));
    EXPECT_EQ(s.GetStage(), -1);
}

// The first run has no mask output and no ambient occlusion. The second has both and adds stages
// 9, 10, 13 and 17 for the masks and 6 for the occlusion.
TEST_F(PaintSchedulerTest, WithoutAMaskGroupTheMaskStagesAreSkipped)
{
    cRecordingScheduler s(&mContext);
    s.Start(&mMesh, true, false, 0x100, 1, 2, 0, -1, 0, false);
    RunToIdle(s);
    EXPECT_EQ(s.mStages, (std::vector<int32_t>{3, 4, 7, 8, 11, 12, 15, 16}));
    EXPECT_FALSE(s.mCombineWithMasks);

    cRecordingScheduler all(&mContext);
    mContext.mAOEnabled = mContext.mAOReady = true;
    all.Start(&mMesh, true, true, 0x100, 1, 2, 3, -1, 0, false);
    RunToIdle(all);
    EXPECT_EQ(all.mStages, (std::vector<int32_t>{3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 15, 16, 17}));
    EXPECT_TRUE(all.mCombineWithMasks);
}

// With occlusion enabled but not ready, the run halts at stage 5 however often it is stepped. Once
// ready it goes on with 6. No output names are given, so 12, 15 and 16 do not appear.
TEST_F(PaintSchedulerTest, TheRunWaitsForTheAmbientOcclusion)
{
    cRecordingScheduler s(&mContext);
    mContext.mAOEnabled = true;
    s.Start(&mMesh, true, false, 0x100, 0, 0, 0, -1, 0, false);
    for (int i = 0; i < 5; ++i)
        s.Step();
    EXPECT_EQ(s.GetStage(), 5);
    mContext.mAOReady = true;
    RunToIdle(s);
    EXPECT_EQ(s.mStages, (std::vector<int32_t>{3, 4, 6, 7, 8, 11}));
}

// The first output takes the code as it is. The others keep the default -1 when bit 0 is set, as
// in 301, with the drop capped at 1, so 5 gives 1. With bit 0 clear the masks take the code, and
// the specular output takes it if bit 1 is set too: 302 has that bit, 500 does not.
TEST_F(PaintSchedulerTest, CaptureSettingsFollowTheCode)
{
    struct Case
    {
        int32_t code, drop;
        PaintCaptureSettings diffuse, specular, masks;
    };
    const Case cases[] = {
        {-1, 1, {-1, 0, 0, 0}, {-1, 1, 0, 0}, {-1, 1, 0, 0}},
        {301, 5, {301, 0, 0, 0}, {-1, 1, 0, 0}, {-1, 1, 0, 0}}, // bit 0 set: the defaults
        {302, 1, {302, 0, 0, 0}, {302, 0, 0, 1}, {302, 0, 0, 0}},
        {500, 0, {500, 0, 0, 0}, {-1, 0, 0, 0}, {500, 0, 0, 0}},
    };
    for (const Case& c : cases)
    {
        cPaintScheduler s(&mContext);
        s.Start(&mMesh, false, false, 1, 1, 1, 1, c.code, c.drop, false);
        EXPECT_EQ(s.GetCaptureSettings(0), c.diffuse) << c.code;
        EXPECT_EQ(s.GetCaptureSettings(1), c.specular) << c.code;
        EXPECT_EQ(s.GetCaptureSettings(2), c.masks) << c.code;
    }
}

TEST_F(PaintSchedulerTest, ResetDuringTheStampPassMarksItDoneAndStartCollectsAgain)
{
    cRecordingScheduler s(&mContext);
    s.mHeldStage = 3;
    s.Start(&mMesh, false, false, 1, 0, 0, 0, -1, 0, false);
    s.Step();
    s.Step();
    ASSERT_EQ(s.GetStage(), 3);
    cCountingJob* job = s.mLast;
    // The test takes its own reference so that the job can still be read after Reset has let go of
    // it.
    job->AddRef();
    EXPECT_FALSE(job->IsDone());
    const size_t waiting = s.GetWaitList().size();
    EXPECT_GT(waiting, 0u) << "at least the white texture";
    s.Reset();
    EXPECT_TRUE(job->IsDone());
    EXPECT_EQ(s.GetStage(), -1);
    EXPECT_TRUE(s.GetWaitList().empty());
    job->Release();
    s.Start(&mMesh, false, false, 1, 0, 0, 0, -1, 0, false);
    // The list was emptied by Reset, so an equal size shows that Start gathers the same textures
    // anew and does not add to an old list.
    EXPECT_EQ(s.GetWaitList().size(), waiting);
}

TEST_F(PaintSchedulerTest, ALoadingTextureHoldsTheRunButAFailedOneDoesNot)
{
    // The brush set 1's diffuse brush: FNV-1 of "__diffuse" from 1 (Python FNV-1).
    cTexture* brush = Textures()->CreateTexture(0xEBA622E3, kBrushTextureGroup, 4, 4, 1, 8, 21, 0);
    ASSERT_NE(brush, nullptr);
    ASSERT_EQ(mPainterObject->GetBrushTextures(1).mTextures[0], brush);
    brush->mState = 0; // still loading
    cRecordingScheduler s(&mContext);
    s.Start(&mMesh, false, false, 1, 0, 0, 0, -1, 0, false);
    for (int i = 0; i < 3; ++i)
        s.Step();
    EXPECT_EQ(s.GetStage(), 2);
    // The wait count rises by one for each step spent waiting: three steps, three waits. The step
    // after the failure passes through to stage 3 and leaves it at 3.
    EXPECT_EQ(s.GetWaitCount(), 3);
    brush->mState = cTexture::kStateFailed;
    s.Step();
    EXPECT_EQ(s.mStages, (std::vector<int32_t>{3})) << "a failed load no longer holds the wait";
    EXPECT_EQ(s.GetWaitCount(), 3);
    brush->mState = cTexture::kStateLoaded;
}

TEST_F(PaintSchedulerTest, ExecuteStepsFourTimesWhileTheFrameworkIsBusy)
{
    // Targets have to exist here, since Execute ends a job without stepping it when the painter
    // has none, as the last part of the test shows.
    mPainterObject->CreateTargets(8);
    for (auto [busy, expected] : {std::pair{false, 1}, {true, 4}})
    {
        mFramework.mBusy = busy;
        // A job that does not finish by itself, so the number of calls is set by Execute and not
        // cut short by the job.
        auto* job = new cCountingJob(&mContext, -1);
        job->AddRef();
        job->Execute();
        EXPECT_EQ(job->mCalls, expected) << busy;
        EXPECT_FALSE(job->IsDone());
        job->SetDone();
        job->Release();
    }
    // Without the painter's targets a job is done at once.
    mPainterObject->DestroyTargets();
    auto* job = new cCountingJob(&mContext, -1);
    job->AddRef();
    job->Execute();
    EXPECT_TRUE(job->IsDone());
    EXPECT_EQ(job->mCalls, 0);
    job->Release();
}

} // namespace
