// The paint system over renderer frames: requests started, run, restarted, cancelled and
// reported done, with recording neighbours.
#include "skinner/paint/PaintSystem.h"

#include "app/kernel/JobManager.h"
#include "skinner/paint/MeshAORender.h"
#include "skinner/paint/PaintScheduler.h"
#include "skinner/paint/SkinPainter.h"
#include "skinner/paint/SkinPaintFlood.h"
#include "skinner/paint/tests/PaintSystemFixture.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace Skinner;
using namespace Skinner::Testing;

namespace {

TEST_F(PaintSystemTest, InitMakesItsWorldInRunState4AndShutdownRemovesIt)
{
    ASSERT_EQ(mEffects.mCreatedIds.size(), 1u);
    EXPECT_EQ(mEffects.mCreatedIds[0], std::make_pair(kPaintEffectWorldId, 0));
    EXPECT_EQ(mEffects.mWorld.mStates, std::vector<int32_t>{4});
    // The fake factory adds no reference of its own, so this one was taken by the paint system in
    // Init and must be back at 0 after Shutdown.
    EXPECT_EQ(mEffects.mWorld.mRefCount, 1);
    mSystem_->Shutdown();
    EXPECT_EQ(mEffects.mRemovedIds, std::vector<uint32_t>{kPaintEffectWorldId});
    EXPECT_EQ(mEffects.mWorld.mRefCount, 0);
}

TEST_F(PaintSystemTest, ARequestWithoutEffectsRunsTheFinalPassAndEndsOnceWithTheMessage)
{
    PaintRequest* r = MakeRequest();
    ASSERT_TRUE(mSystem_->StartRequest(r));
    // With no effects the queue is empty from the start; the system must still count as busy, or
    // the output would never be drawn.
    EXPECT_TRUE(mSystem_->IsBusy()) << "the final pass is still owed";
    mSystem_->Update(16);
    EXPECT_TRUE(mSystem_->IsSchedulerRunning()) << "the final pass starts on the first update";
    EXPECT_EQ(mEffects.mWorld.mAttempts.size(), 0u);
    // The update above is not part of this number, as RunToEnd starts counting from 0.
    const int32_t updates = RunToEnd(r);
    EXPECT_TRUE(r->mDone);
    EXPECT_GT(updates, 5) << "the scheduler ran its stages over frames";
    EXPECT_EQ(mCounter.mCounts[kMsgPaintRequestDone], 1);
    EXPECT_NE(r->GetTexture(0), nullptr) << "the final pass captured the diffuse output";
    // The system has dropped its request and mesh, while r itself stays readable through the
    // reference the fixture holds.
    EXPECT_EQ(mSystem_->GetRequest(), nullptr);
    EXPECT_EQ(mSystem_->GetSkinMesh(), nullptr);
    // Further updates on an idle system must not send the message again.
    for (int i = 0; i < 5; ++i)
        mSystem_->Update(16);
    EXPECT_EQ(mCounter.mCounts[kMsgPaintRequestDone], 1) << "sent once";
    EXPECT_FALSE(mSystem_->IsBusy());
}

TEST_F(PaintSystemTest, RunArgumentsTakeTheOutputGroupWithLowBytes012)
{
    struct Case
    {
        bool maskProperty;
        int32_t captureCode;
        int32_t expectMask;
        uint8_t expectDrop;
    };
    // The request's group is 0x40001234. Its low byte 0x34 is replaced by 00 for diffuse, 01 for
    // specular and 02 for the mask, giving 0x40001200 to 0x40001202. Without the mask property the
    // mask group is 0.
    for (const Case& c : {Case{false, -1, 0, 0}, Case{true, 550, 0x40001202, 1}}) {
        AppPropertyList().SetBool(kPropMaskOutput, c.maskProperty);
        PaintRequest* r = MakeRequest();
        r->mCaptureCode = c.captureCode;
        ASSERT_TRUE(mSystem_->StartRequest(r));
        const PaintRunArguments& run = mSystem_->GetRunArguments();
        EXPECT_EQ(run.mOutputInstance, 0x5000);
        EXPECT_EQ(run.mDiffuseGroup, 0x40001200);
        EXPECT_EQ(run.mSpecularGroup, 0x40001201);
        EXPECT_EQ(run.mMaskGroup, c.expectMask);
        EXPECT_EQ(run.mCaptureCode, c.captureCode);
        EXPECT_EQ(run.mDropFlag, c.expectDrop);
        // Frees the system for the next case; a busy one refuses StartRequest.
        mSystem_->CancelRequest(r);
    }
}

TEST_F(PaintSystemTest, TheAORenderSizeIsAtLeast64AndCappedByTheLimitProperty)
{
    struct Case
    {
        int32_t size;
        bool setLimit;
        int32_t limit;
        int32_t expected;
    };
    // 32 is raised to 64, 8192 is cut to 4096 when no limit is set, and a limit of 8192 lets the
    // same size through. The property stays set once written, so cases without a limit have to
    // come before those with one.
    for (const Case& c : {Case{32, false, 0, 64}, Case{8192, false, 0, 4096}, Case{8192, true, 8192, 8192}}) {
        if (c.setLimit)
            AppPropertyList().SetInt32(kPropAOSizeLimit, c.limit);
        // Each case expects exactly one request, so those of the case before are dropped.
        mBakeJobs.mRequests.clear();
        PaintRequest* r = MakeRequest();
        r->mSize = c.size;
        r->mAOEnabled = 1;
        ASSERT_TRUE(mSystem_->StartRequest(r));
        mSystem_->GetPainter()->CreateTargets(16); // small targets; the AO size reads the request
        mSystem_->Update(16);
        ASSERT_EQ(mBakeJobs.mRequests.size(), 1u) << c.size;
        const AmbientOcclusionRequest& ao = mBakeJobs.mRequests[0];
        EXPECT_EQ(ao.mSize, c.expected);
        EXPECT_EQ(ao.mHookInstance, kAOHookInstance);
        EXPECT_EQ(ao.mHookGroup, kAOHookGroup);
        EXPECT_EQ(ao.mDoneMessage, kMsgAmbientOcclusionDone);
        EXPECT_EQ(ao.mSettingsId, kAOSettingsCreature);
        // The fixture's grid is 2 x 2, so its bounds end at x = 2.
        EXPECT_EQ(ao.mBoundsMax[0], 2.0f);
        EXPECT_TRUE(mSystem_->IsAORequested());
        mSystem_->CancelRequest(r);
    }
}

TEST_F(PaintSystemTest, EffectsPlayInQueueOrderSeededFromTheRequestAndSkipMissingOnes)
{
    // The middle effect cannot be created, which shows that a failure moves the queue on instead
    // of stopping it.
    mEffects.mWorld.mMissing[0xB] = true;
    PaintRequest* r = MakeRequest({{0xA, 11}, {0xB, 22}, {0xC, 33}});
    ASSERT_TRUE(mSystem_->StartRequest(r));
    mSystem_->Update(16);
    // A single effect after the first update: the next one waits until this one stops running.
    ASSERT_EQ(mEffects.mWorld.mCreated.size(), 1u);
    EXPECT_EQ(mEffects.mWorld.mCreated[0].mId, 0xAu);
    EXPECT_EQ(mEffects.mWorld.mCreated[0].mSharedState, 11u);
    *mEffects.mWorld.mCreated[0].mRunning = false;
    // Two updates are enough to notice that 0xA has ended, to try 0xB in vain and to create 0xC.
    mSystem_->Update(16);
    mSystem_->Update(16);
    EXPECT_EQ(mEffects.mWorld.mAttempts, (std::vector<uint32_t>{0xA, 0xB, 0xC}));
    ASSERT_EQ(mEffects.mWorld.mCreated.size(), 2u);
    // 0xC gets its own seed 33, not the 22 of the skipped effect, so seeds stay tied to their
    // slots.
    EXPECT_EQ(mEffects.mWorld.mCreated[1].mSharedState, 33u);
    // The step handed to the world is 0.25 although Update was given 16.
    EXPECT_EQ(mEffects.mWorld.mAdvances.front(), std::make_pair(0.25f, 0.25f));
    EXPECT_FALSE(mEffects.mWorld.mDirtyStatistics);
    *mEffects.mWorld.mCreated[1].mRunning = false;
    RunToEnd(r);
    EXPECT_TRUE(r->mDone);
    EXPECT_EQ(mCounter.mCounts[kMsgPaintRequestDone], 1);
}

TEST_F(PaintSystemTest, TheRestartNoticeStartsTheQueueOverAndOtherListenersStillHearIt)
{
    PaintRequest* r = MakeRequest({{0xA, 11}, {0xC, 33}});
    ASSERT_TRUE(mSystem_->StartRequest(r));
    // Brings the queue to its second effect, so that a return to the beginning is visible in the
    // cursor and in the next id.
    mSystem_->Update(16);
    *mEffects.mWorld.mCreated[0].mRunning = false;
    mSystem_->Update(16);
    mSystem_->Update(16);
    ASSERT_EQ(mEffects.mWorld.mCreated.size(), 2u);
    // Send delivers within the call: the checks below follow without a frame or a queue run
    // between them.
    mServer.Send(kMsgRestartPainting, nullptr);
    EXPECT_EQ(mCounter.mCounts[kMsgRestartPainting], 1) << "not consumed by the paint system";
    // The queue is back at its first entry with both effects in it, including 0xA, which had
    // already finished.
    EXPECT_EQ(mSystem_->GetQueueCursor(), 0u);
    EXPECT_EQ(mSystem_->GetQueueSize(), 2u);
    mSystem_->Update(16);
    // The restart creates a new object for 0xA rather than reviving the old one, and seeds it with
    // 11 again so that the painting can repeat.
    ASSERT_EQ(mEffects.mWorld.mCreated.size(), 3u);
    EXPECT_EQ(mEffects.mWorld.mCreated[2].mId, 0xAu);
    EXPECT_EQ(mEffects.mWorld.mCreated[2].mSharedState, 11u) << "the same seed";
}

TEST_F(PaintSystemTest, ABusySystemRefusesAndCancellingAnotherRequestOnlyMarksIt)
{
    PaintRequest* first = MakeRequest({{0xA, 1}});
    PaintRequest* second = MakeRequest();
    ASSERT_TRUE(mSystem_->StartRequest(first));
    EXPECT_FALSE(mSystem_->StartRequest(second));
    // The second request is not the current one, so cancelling it must leave the running one
    // alone.
    mSystem_->CancelRequest(second);
    EXPECT_TRUE(second->mCancelled);
    EXPECT_EQ(mSystem_->GetRequest(), first);
    mSystem_->CancelRequest(first);
    EXPECT_TRUE(first->mCancelled);
    EXPECT_EQ(mSystem_->GetRequest(), nullptr);
    EXPECT_FALSE(mSystem_->IsBusy());
    // The cancel mark from above does not keep the request from being started later.
    EXPECT_TRUE(mSystem_->StartRequest(second));
}

TEST_F(PaintSystemTest, TheSharedGeneratorIsTheCallersAroundEachUpdate)
{
    PaintRequest* r = MakeRequest({{0xA, 777}});
    ASSERT_TRUE(mSystem_->StartRequest(r));
    // A value the paint system would not set itself, so any change that leaks out of Update shows
    // up.
    ProgramRandomState() = 0xDEADBEEF;
    uint32_t seenInside = 0;
    mEffects.mWorld.mOnAdvance = [&] { seenInside = ProgramRandomState(); };
    // In this update the world advances before the effect's seed is put in place, so the hook
    // still sees the system's initial 1234. The seed 777 is set afterwards and kept for the next
    // update.
    mSystem_->Update(16);
    EXPECT_EQ(ProgramRandomState(), 0xDEADBEEFu);
    EXPECT_EQ(seenInside, 1234u) << "the paint system's own state inside";
    mSystem_->Update(16);
    // The caller's value has to be restored after each update, not just after the first, where the
    // system's own state is initialised.
    EXPECT_EQ(ProgramRandomState(), 0xDEADBEEFu);
    EXPECT_EQ(seenInside, 777u) << "the effect's seed carried to the next update";
}

TEST_F(PaintSystemTest, RequestOutputsTakeThePainterValuesTimesTheFactors)
{
    AppPropertyList().SetFloat(kPropPhongFactor, 2.0f);
    PaintRequest* r = MakeRequest({{0xA, 1}});
    ASSERT_TRUE(mSystem_->StartRequest(r));
    mSystem_->Update(16);
    const PainterSettings& s = mSystem_->GetPainter()->GetSettings();
    // No factor is set for the exponent and the gloss, so both come through unchanged, while the
    // phong value is doubled.
    EXPECT_EQ(r->mSpecularExponentOut, s.mSpecularExponent);
    EXPECT_EQ(r->mPhongOut, s.mPhong * 2.0f);
    EXPECT_EQ(r->mGlossOut, s.mGloss);
    // TearDown does not clear this property, so without this line the factor 2 would carry over to
    // later tests.
    AppPropertyList().RemoveProperty(kPropPhongFactor);
}

// The gather on a job thread, held inside its step until the main thread cancels.
TEST_F(PaintSystemTest, CancellingDuringTheGatherWaitsForIt)
{
    cJobManager jobs;
    ASSERT_TRUE(jobs.Init(1, nullptr));
    // The paint system uses whichever job manager is set, so this one must be in place before
    // StartRequest. The previous one is kept to be put back at the end.
    IJobManager* previous = SetJobManager(&jobs);
    std::mutex lock;
    std::condition_variable changed;
    bool inside = false, release = false;
    std::atomic<bool> left{false};
    // Record 0 is the fixture's torso. Without a mesh for it the fake would return before the
    // hook, and the wait below would not end.
    mPartMeshes.GiveTriangle(0, {{0, 0}, {1, 0}, {0, 1}});
    // Runs on the job thread. It reports that the gather is inside its step and then sleeps until
    // released; the wait gives up the lock, so the other threads can take it and set release.
    mPartMeshes.mOnAppend = [&] {
        std::unique_lock<std::mutex> hold(lock);
        inside = true;
        changed.notify_all();
        changed.wait(hold, [&] { return release; });
        // Set as the last act of the hook. The main thread reads it without the lock, hence the
        // atomic.
        left = true;
    };
    PaintRequest* r = MakeRequest();
    ASSERT_TRUE(mSystem_->StartRequest(r));
    {
        std::unique_lock<std::mutex> hold(lock);
        // The predicate also covers a notification that came before this wait began.
        changed.wait(hold, [&] { return inside; });
    }
    EXPECT_TRUE(mSystem_->IsGatherRunning());
    EXPECT_TRUE(mSystem_->IsBusy());
    // The release comes from another thread because CancelRequest blocks the main thread until the
    // gather has ended. Whether it happens before or during the cancel makes no difference to the
    // checks.
    std::thread releaser([&] {
        std::lock_guard<std::mutex> hold(lock);
        release = true;
        changed.notify_all();
    });
    mSystem_->CancelRequest(r);
    // Must be true as soon as CancelRequest returns. If the cancel did not wait, the mesh could go
    // while the job was still writing into it.
    EXPECT_TRUE(left) << "the step had ended before the mesh went";
    EXPECT_FALSE(mSystem_->IsGatherRunning());
    EXPECT_EQ(mSystem_->GetSkinMesh(), nullptr);
    releaser.join();
    // The system is shut down while its job manager is still set and running; after that the
    // previous manager is put back and this one is closed.
    mSystem_->Shutdown();
    SetJobManager(previous);
    jobs.Shutdown();
}

TEST_F(PaintSystemTest, AFloodPaintsOncePerStartWithTheRequestsColour)
{
    PaintRequest* r = MakeRequest({{0xA, 1}});
    // Red 1, green 0.5 and blue 0 in slot 1, the slot the flood's colour index selects.
    r->mColours[1][0] = 1.0f, r->mColours[1][1] = 0.5f, r->mColours[1][2] = 0.0f;
    ASSERT_TRUE(mSystem_->StartRequest(r));
    // The flood is created from its description alone and finds the paint system through this
    // global, which is cleared again at the end of the test.
    SetPaintSystem(mSystem_);
    auto* flood = new SkinPaintFloodDescription();
    flood->mColorIndex = 1;
    flood->AddRef();
    Plexa::IComponent* effect = FloodComponentType().createInstance(flood);
    ASSERT_NE(effect, nullptr);
    // The system is not updated in this test, so the building list is not handed over and this
    // reference keeps showing what the flood wrote.
    cPaintStampMesh& building = mSystem_->GetPainter()->GetBuildingMesh();
    effect->Update(0.25f, 0.25f, nullptr);
    EXPECT_TRUE(building.mVertices.empty()) << "never started";
    effect->Start(0);
    // A second start before the first update does not add a second painting.
    effect->Start(0);
    effect->Update(0.25f, 0.25f, nullptr);
    effect->Update(0.25f, 0.25f, nullptr);
    EXPECT_FALSE(effect->IsActive());
    // 2 x 2 cells of two triangles each make 8 triangles, or 24 vertices. The second update would
    // have made it 48 if the flood had not gone inactive.
    ASSERT_EQ(building.mVertices.size(), 24u) << "once: eight triangles";
    EXPECT_EQ(building.mBatches.size(), 1u);
    EXPECT_EQ(building.mVertices[0].mColour0, 0xFFFF8000u) << "colour 2, HSV (30, 1, 1)";
    // The component was made from the description, so it is released first.
    effect->Release();
    flood->Release();
    SetPaintSystem(nullptr);
}

// The particle step of this test: held until released, then the particles are walked.
struct HeldParticleStep
{
    // Passed to the system as a plain function pointer, so it cannot capture the test's locals;
    // lock and flags are static instead. The void pointer is the paint system.
    static bool Step(cJob*, void* system)
    {
        std::unique_lock<std::mutex> hold(sLock);
        sInside = true;
        sChanged.notify_all();
        sChanged.wait(hold, [] { return sRelease; });
        // With the particles gone, the next Update has no reason to start the job again.
        static_cast<PaintSystem*>(system)->Particles().clear();
        return true;
    }
    static inline std::mutex sLock;
    static inline std::condition_variable sChanged;
    // Shared by the tests that use this step, so each must reset both before its job can start. A
    // release left over from an earlier test would let the job run straight through.
    static inline bool sInside = false, sRelease = false;
};

TEST_F(PaintSystemTest, StampListsChangeHandsOnlyWhileTheParticleJobIsIdle)
{
    cJobManager jobs;
    ASSERT_TRUE(jobs.Init(1, nullptr));
    IJobManager* previous = SetJobManager(&jobs);
    HeldParticleStep::sInside = HeldParticleStep::sRelease = false;
    mSystem_->SetParticleStep(&HeldParticleStep::Step);
    PaintRequest* r = MakeRequest({{0xA, 1}});
    ASSERT_TRUE(mSystem_->StartRequest(r));
    mSystem_->WaitForJobs(); // the gather
    mSystem_->Update(16);    // the effect starts
    // One particle is all it takes for the next Update to start the job.
    mSystem_->Particles().push_back(PaintParticle{});
    mSystem_->Update(16); // particles remain: the job starts
    {
        std::unique_lock<std::mutex> hold(HeldParticleStep::sLock);
        // Beyond this point the job is certainly running and blocked, so the checks do not depend
        // on timing.
        HeldParticleStep::sChanged.wait(hold, [] { return HeldParticleStep::sInside; });
    }
    ASSERT_TRUE(mSystem_->IsParticleJobRunning());
    cPaintStampMesh& building = mSystem_->GetPainter()->GetBuildingMesh();
    // Gives the building list something to draw. The held step does not touch the list, so the
    // test may write to it here.
    building.mBatches.push_back(PaintBatch{});
    // An update would normally hand a non-empty list to the scheduler; with the job running it has
    // to leave both the list and the scheduler as they are.
    mSystem_->Update(16);
    EXPECT_FALSE(mSystem_->IsSchedulerRunning()) << "no swap while the job writes the building list";
    EXPECT_EQ(building.mBatches.size(), 1u);
    {
        std::lock_guard<std::mutex> hold(HeldParticleStep::sLock);
        HeldParticleStep::sRelease = true;
        HeldParticleStep::sChanged.notify_all();
    }
    // The job must have ended, not just been released, before the next update can swap the lists.
    mSystem_->WaitForJobs();
    mSystem_->Update(16);
    // The batch held back before is taken up by the first update after the job, so the delay loses
    // nothing.
    EXPECT_TRUE(mSystem_->IsSchedulerRunning());
    EXPECT_TRUE(building.mBatches.empty()) << "handed to the drawing list";
    mSystem_->CancelRequest(r);
    mSystem_->Shutdown();
    SetJobManager(previous);
    jobs.Shutdown();
}

TEST_F(PaintSystemTest, AFloodWaitsWhileTheParticleJobWritesTheBuildingList)
{
    cJobManager jobs;
    ASSERT_TRUE(jobs.Init(1, nullptr));
    IJobManager* previous = SetJobManager(&jobs);
    HeldParticleStep::sInside = HeldParticleStep::sRelease = false;
    // The step is set before the request starts, so that the particle job started below is the
    // held one.
    mSystem_->SetParticleStep(&HeldParticleStep::Step);
    PaintRequest* r = MakeRequest({{0xA, 1}});
    ASSERT_TRUE(mSystem_->StartRequest(r));
    SetPaintSystem(mSystem_);
    mSystem_->WaitForJobs(); // the gather
    mSystem_->Update(16);
    mSystem_->Particles().push_back(PaintParticle{});
    mSystem_->Update(16); // the particle job starts and is held
    {
        std::unique_lock<std::mutex> hold(HeldParticleStep::sLock);
        HeldParticleStep::sChanged.wait(hold, [] { return HeldParticleStep::sInside; });
    }
    auto* flood = new SkinPaintFloodDescription();
    flood->AddRef();
    Plexa::IComponent* effect = FloodComponentType().createInstance(flood);
    ASSERT_NE(effect, nullptr);
    cPaintStampMesh& building = mSystem_->GetPainter()->GetBuildingMesh();
    // The system is not updated from here on, so the list is not handed over and later sizes can
    // be compared with this one.
    const size_t before = building.mVertices.size();
    effect->Start(0);
    // The flood has been started, but it must neither write into the list the job owns nor wait
    // for the job. It stays active and tries again at its next update.
    effect->Update(0.25f, 0.25f, nullptr);
    EXPECT_EQ(building.mVertices.size(), before) << "nothing written beside the job";
    EXPECT_TRUE(effect->IsActive()) << "the flood is still to paint";
    {
        std::lock_guard<std::mutex> hold(HeldParticleStep::sLock);
        HeldParticleStep::sRelease = true;
        HeldParticleStep::sChanged.notify_all();
    }
    mSystem_->WaitForJobs();
    effect->Update(0.25f, 0.25f, nullptr);
    // 24 more vertices are the 8 triangles of the fixture's grid: the postponed flood paints in
    // full, and once.
    EXPECT_EQ(building.mVertices.size(), before + 24u) << "painted once the job is idle";
    EXPECT_FALSE(effect->IsActive());
    effect->Release();
    flood->Release();
    mSystem_->CancelRequest(r);
    mSystem_->Shutdown();
    SetPaintSystem(nullptr);
    SetJobManager(previous);
    jobs.Shutdown();
}

TEST_F(PaintSystemTest, TheRestartNoticeDuringTheGatherLetsItFinish)
{
    cJobManager jobs;
    ASSERT_TRUE(jobs.Init(1, nullptr));
    IJobManager* previous = SetJobManager(&jobs);
    std::mutex lock;
    std::condition_variable changed;
    bool inside = false, release = false;
    // Record 1 is the detail part of the skin made below, so the hook runs when the gather reaches
    // that part.
    mPartMeshes.GiveTriangle(1, {{0, 0}, {1, 0}, {0, 1}});
    mPartMeshes.mOnAppend = [&] {
        std::unique_lock<std::mutex> hold(lock);
        inside = true;
        changed.notify_all();
        changed.wait(hold, [&] { return release; });
    };
    cSkinMesh* mesh = new cSkinMesh();
    MakeStrip(*mesh, 1);
    // Two charts to go with the two part records.
    for (int i = 0; i < 2; ++i)
        mesh->mCharts.push_back(new cSkinChart());
    // Replaces the fixture's skin. TearDown releases the new one through mSkin, and mMesh must not
    // be used any more.
    mSkin->Release();
    mSkin = MakeSkin({Record(kPartKindTorso, -1), Record(kPartKindDetail, 0)}, mesh);
    PaintRequest* r = MakeRequest({{0xA, 1}});
    ASSERT_TRUE(mSystem_->StartRequest(r));
    {
        std::unique_lock<std::mutex> hold(lock);
        changed.wait(hold, [&] { return inside; });
    }
    // A separate thread does the release because the notice, handled within Send, waits on the
    // main thread until the gather is over.
    std::thread releaser([&] {
        std::lock_guard<std::mutex> hold(lock);
        release = true;
        changed.notify_all();
    });
    mServer.Send(kMsgRestartPainting, nullptr);
    releaser.join();
    // No wait stands between the notice and this check, so the handler itself has let the gather
    // end.
    EXPECT_FALSE(mSystem_->IsGatherRunning());
    // One triangle from the strip and one from the part. Unlike a cancel, the restart keeps the
    // gathered mesh instead of dropping it.
    EXPECT_EQ(mSystem_->GetSkinMesh()->TriangleCount(), 2) << "the part was gathered";
    EXPECT_EQ(mSystem_->GetCornerMap().size(), 7u);
    // The queue holds the single effect, ready to be played from the start.
    EXPECT_EQ(mSystem_->GetQueueSize(), 1u);
    mSystem_->CancelRequest(r);
    mSystem_->Shutdown();
    SetJobManager(previous);
    jobs.Shutdown();
}

TEST_F(PaintSystemTest, TheAODoneMessageMarksTheAOReadyAndTheDefaultRasterStandsIn)
{
    // The texture can be asked for at any time: without a request there is a default to bind
    // instead of null.
    EXPECT_EQ(mSystem_->GetAOTexture(), mSystem->GetDefaultRaster()) << "no request";
    PaintRequest* r = MakeRequest({{0xA, 1}});
    r->mAOEnabled = 1;
    ASSERT_TRUE(mSystem_->StartRequest(r));
    mSystem_->Update(16);
    ASSERT_TRUE(mSystem_->IsAORequested());
    // The notice moves the state from requested to ready, and the two are not true together.
    mServer.Send(kMsgAmbientOcclusionDone, nullptr);
    EXPECT_TRUE(mSystem_->IsAOReady());
    EXPECT_FALSE(mSystem_->IsAORequested());
    EXPECT_EQ(mSystem_->GetAOTexture(), mSystem->GetDefaultRaster()) << "the request does not keep the result";
    mSystem_->Update(16);
    // Being ready keeps the following updates from asking again.
    EXPECT_EQ(mBakeJobs.mRequests.size(), 1u) << "asked once";
    // From here on each request is recorded but refused.
    mBakeJobs.mAccept = false;
    mServer.Send(kMsgRestartPainting, nullptr);
    EXPECT_FALSE(mSystem_->IsAOReady());
    mSystem_->Update(16);
    mSystem_->Update(16);
    // One accepted request from before plus one refused in each of the two updates: a refusal is
    // not remembered as pending, so the next update tries again.
    EXPECT_EQ(mBakeJobs.mRequests.size(), 3u) << "a refused request is asked again";
    EXPECT_GE(mBakeJobs.mCancels, 1) << "the restart dropped the pending work";
}

} // namespace
