// The bake queue's paint requests through the real paint system on the headless device: the
// request's form, a painting run to its end (results and done byte), a busy system's refusal,
// both ways of cancelling, and the real block data manager handing the edited model's request
// over and letting go of it once painted.
#include "bake/blockdata/paint/PaintSystemBakes.h"

#include "bake/blockdata/BlockDataManager.h"
#include "bake/BakeRequest.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "skinner/SkinnerInterface.h"
#include "skinner/paint/SkinPainter.h"
#include "skinner/paint/tests/PaintSystemFixture.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "testing/scope/tOnScopeEnd.h"

using namespace Skinner;
using namespace Skinner::Testing;

namespace {

cCreatureSkin* gSkin = nullptr;
PaintSystem* gSystem = nullptr;

cCreatureSkin* TestSkin(const cPaintBakeJob&)
{
    return gSkin;
}
PaintSystem* TestSystem()
{
    return gSystem;
}

class PaintSystemBakesTest : public PaintSystemTest
{
protected:
    void SetUp() override
    {
        PaintSystemTest::SetUp();
        gSkin = mSkin;
        gSystem = mSystem_;
    }
    void TearDown() override
    {
        PaintSystemSlot() = nullptr; // a test stopped early leaves no painter in force
        for (cPaintBakeJob* request : mJobs)
            request->Release();
        gSkin = nullptr;
        gSystem = nullptr;
        PaintSystemTest::TearDown();
    }
    cPaintBakeJob* NewJob(uint32_t firstEffect = 0)
    {
        auto* request = new cPaintBakeJob;
        request->AddRef();
        request->mTextureKey[0] = 0x5000u;
        request->mTextureKey[1] = 0x2F4E681Cu;
        request->mTextureKey[2] = 0x40622900u;
        request->mTextureSize = 16;
        request->mSkinEffects[0] = firstEffect;
        mJobs.push_back(request);
        return request;
    }
    // Paint system updates and frames, the painter told after each, until the request ends.
    int32_t RunToEnd(BlockData::cPaintSystemBakes& bakes, cPaintBakeJob* request, int32_t limit = 300)
    {
        int32_t n = 0;
        for (; n < limit && request->IsRunning(); ++n)
        {
            mSystem_->Update(16);
            Frame();
            bakes.UpdatePaint(request);
        }
        return n;
    }
    std::vector<cPaintBakeJob*> mJobs;
};

TEST_F(PaintSystemBakesTest, ARequestsPaintFormCarriesItsSettings)
{
    cPaintBakeJob* request = NewJob(0xAu);
    request->mSkinEffects[3] = 0xD723B947u;
    request->mEffectSeeds[1] = 77u;
    request->mColors[2][1] = 0.25f;
    request->mValue = 3;
    request->mbNotFlora = true;
    request->mbPropertyOptionA = true;
    request->mbDetailOption = true;
    request->mbFurtherOptionB = true;
    PaintRequest* paint = BlockData::cPaintSystemBakes::MakePaintRequest(*request, mSkin);
    EXPECT_EQ(paint->GetSkin(), mSkin);
    EXPECT_EQ(paint->mOutputKey, (Zo::ResourceKey{0x5000u, 0x2F4E681Cu, 0x40622900u}));
    EXPECT_EQ(paint->mEffectIds[0], 0xAu);
    EXPECT_EQ(paint->mEffectIds[3], 0xD723B947u);
    EXPECT_EQ(paint->mEffectSeeds[0], 1234u);
    EXPECT_EQ(paint->mEffectSeeds[1], 77u);
    EXPECT_EQ(paint->mColours[2][1], 0.25f);
    EXPECT_EQ(paint->mColours[0][0], 1.0f);
    EXPECT_EQ(paint->mSize, 16);
    EXPECT_EQ(paint->mCaptureCode, 3);
    EXPECT_EQ(paint->mBaker, 1);
    EXPECT_EQ(paint->mNotFlora, 1);
    EXPECT_EQ(paint->mAOEnabled, 1);
    EXPECT_EQ(paint->mAOResultWanted, 0);
    EXPECT_EQ(paint->mPartialRefresh, 1);
    EXPECT_EQ(paint->mSaveOutputs, 0);
    EXPECT_EQ(paint->mKeepMesh, 1);
    paint->Release();
}

TEST_F(PaintSystemBakesTest, APaintingRunsToItsEndAndTheRequestTakesThePaintersValues)
{
    AppPropertyList().SetFloat(kPropPhongFactor, 2.0f);
    const Zo::Test::tOnScopeEnd removePhong{[&] { AppPropertyList().RemoveProperty(kPropPhongFactor); }};
    BlockData::cPaintSystemBakes bakes(&TestSkin, &TestSystem);
    cPaintBakeJob* request = NewJob();
    ASSERT_TRUE(bakes.StartPaint(request));
    EXPECT_FALSE(bakes.StartPaint(request)); // painted once
    EXPECT_EQ(mSystem_->GetRequest()->GetSkin(), mSkin);
    RunToEnd(bakes, request);
    EXPECT_TRUE(request->mbFinished);
    EXPECT_FALSE(request->mbCancelled);
    // The painter's defaults: specular exponent 20, phong 1 (times 2 here), gloss 0.5.
    EXPECT_EQ(request->mBakeFloats[0], 20.0f);
    EXPECT_EQ(request->mBakeFloats[1], 2.0f);
    EXPECT_EQ(request->mBakeFloats[2], 0.5f);
    EXPECT_EQ(mCounter.mCounts[kMsgPaintRequestDone], 1);
    EXPECT_EQ(bakes.GetPaintingCount(), 0u);
    EXPECT_EQ(request->mUseCount, 1);
}

TEST_F(PaintSystemBakesTest, ABusyOrAbsentPaintSystemRefusesAndHoldsNothing)
{
    BlockData::cPaintSystemBakes bakes(&TestSkin, &TestSystem);
    EXPECT_FALSE(bakes.IsPainterBusy());
    cPaintBakeJob* first = NewJob(0xAu);
    cPaintBakeJob* second = NewJob();
    ASSERT_TRUE(bakes.StartPaint(first));
    EXPECT_FALSE(bakes.StartPaint(second));
    EXPECT_TRUE(bakes.IsPainterBusy()); // the refused request may wait for the painter
    EXPECT_EQ(second->mUseCount, 1);
    EXPECT_FALSE(second->mbCancelled);
    gSystem = nullptr;
    cPaintBakeJob* third = NewJob();
    EXPECT_FALSE(bakes.StartPaint(third));
    EXPECT_FALSE(bakes.IsPainterBusy()); // nothing paints: waiting would never end
    gSystem = mSystem_;
    gSkin = nullptr; // no skin to paint
    bakes.CancelPaint(first);
    EXPECT_FALSE(bakes.IsPainterBusy());
    EXPECT_FALSE(bakes.StartPaint(second));
}

TEST_F(PaintSystemBakesTest, CancellingStopsThePaintingEitherWay)
{
    BlockData::cPaintSystemBakes bakes(&TestSkin, &TestSystem);
    // By the queue.
    cPaintBakeJob* first = NewJob(0xAu);
    ASSERT_TRUE(bakes.StartPaint(first));
    mSystem_->Update(16);
    bakes.CancelPaint(first);
    EXPECT_TRUE(first->mbCancelled);
    EXPECT_FALSE(first->mbFinished);
    EXPECT_EQ(mSystem_->GetRequest(), nullptr);
    EXPECT_FALSE(mSystem_->IsBusy());
    // By the request's owner: the next update stops the painting.
    cPaintBakeJob* second = NewJob(0xAu);
    ASSERT_TRUE(bakes.StartPaint(second));
    second->mbCancelled = true;
    bakes.UpdatePaint(second);
    EXPECT_EQ(mSystem_->GetRequest(), nullptr);
    EXPECT_EQ(bakes.GetPaintingCount(), 0u);
    EXPECT_EQ(first->mUseCount, 1);
    EXPECT_EQ(second->mUseCount, 1);
}

// Handed over as the paint system in force, the painter takes the cancel the editor's baked
// texture sets and resource store send through it: the painting stops and the job is marked
// cancelled, unfinished.
TEST_F(PaintSystemBakesTest, ACancelThroughThePaintSystemInForceStopsThePainting)
{
    BlockData::cPaintSystemBakes bakes(&TestSkin, &TestSystem);
    PaintSystemSlot() = &bakes;
    cPaintBakeJob* job = NewJob(0xAu);
    ASSERT_TRUE(bakes.StartPaint(job));
    mSystem_->Update(16);
    ASSERT_NE(mSystem_->GetRequest(), nullptr);
    PaintSystemSlot()->CancelJob(job);
    EXPECT_TRUE(job->mbCancelled);
    EXPECT_FALSE(job->mbFinished);
    EXPECT_EQ(mSystem_->GetRequest(), nullptr);
    EXPECT_EQ(bakes.GetPaintingCount(), 0u);
    PaintSystemSlot()->DropResult();
    PaintSystemSlot() = nullptr;
}

// The editor lets go of the painter's last result on every sub-mode switch. While the painter
// paints another requester's model, the ambient-occlusion texture is that painting's, and it
// keeps it to its end; once the painter is idle, the drop lets go of it.
TEST_F(PaintSystemBakesTest, DroppingTheResultWhilePaintingKeepsThePaintingsAmbientOcclusion)
{
    BlockData::cPaintSystemBakes bakes(&TestSkin, &TestSystem);
    PaintSystemSlot() = &bakes;
    cPaintBakeJob* job = NewJob();
    job->mbPropertyOptionA = true; // AO made
    job->mbPropertyOptionB = true; // and kept as the painting's result
    ASSERT_TRUE(bakes.StartPaint(job));
    for (int32_t n = 0; n < 50 && !mSystem_->IsAORequested(); ++n)
        mSystem_->Update(16);
    ASSERT_TRUE(mSystem_->IsAORequested());
    mServer.Send(kMsgAmbientOcclusionDone, nullptr);
    tz::graphics::Raster* ao = mSystem_->GetAORaster();
    ASSERT_NE(ao, nullptr) << "the hook made the AO texture";
    ASSERT_NE(ao, mSystem->GetDefaultRaster());
    PaintSystemSlot()->DropResult();
    EXPECT_EQ(mSystem_->GetAOTexture(), ao) << "the painting still has its AO";
    RunToEnd(bakes, job);
    EXPECT_TRUE(job->mbFinished);
    EXPECT_EQ(mSystem_->GetAORaster(), ao) << "kept to the painting's end";
    ASSERT_FALSE(bakes.IsPainterBusy());
    PaintSystemSlot()->DropResult();
    EXPECT_EQ(mSystem_->GetAORaster(), nullptr) << "the idle painter's result goes";
    PaintSystemSlot() = nullptr;
}

TEST_F(PaintSystemBakesTest, TheBlockDataManagerPaintsTheEditedModelsRequestAndLetsGoOfIt)
{
    BlockData::cPaintSystemBakes bakes(&TestSkin, &TestSystem);
    auto* manager = new BlockData::cBlockDataManager;
    manager->AddRef();
    manager->Initialize();
    manager->SetPaintBakes(&bakes);
    cPaintBakeJob* request = NewJob();
    ASSERT_TRUE(manager->QueueBakeJob(request));
    int32_t frames = 0;
    for (; frames < 300 && request->IsRunning(); ++frames)
    {
        manager->Update(); // the editor host's order: the manager, then the paint system
        mSystem_->Update(16);
        Frame();
    }
    EXPECT_TRUE(request->mbFinished);
    EXPECT_EQ(request->mBakeFloats[0], 20.0f);
    // The painted textures under the request's key: diffuse (low byte 0) and specular (1), at
    // the request's size of 16.
    for (uint32_t group : {0x40622900u, 0x40622901u})
    {
        SCOPED_TRACE(testing::Message() << std::hex << group);
        cTexture* texture = Textures()->GetTexture(0x5000u, group, 0);
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->GetRaster(), nullptr);
        EXPECT_EQ(texture->GetRaster()->width, 16);
        EXPECT_EQ(texture->GetRaster()->height, 16);
    }
    manager->Update();
    EXPECT_FALSE(manager->IsBaking());
    EXPECT_EQ(request->mUseCount, 1); // the manager and the painter let go
    // The next request is taken at once.
    cPaintBakeJob* next = NewJob();
    EXPECT_TRUE(manager->QueueBakeJob(next));
    manager->Update();
    EXPECT_EQ(mSystem_->GetRequest()->mOutputKey.mInstance, 0x5000u);
    manager->Shutdown(); // stops the painting
    EXPECT_TRUE(next->mbCancelled);
    EXPECT_EQ(mSystem_->GetRequest(), nullptr);
    manager->Release();
}


// Records the finished messages.
bool RecordFinished(uint32_t, Zo::Messaging::IMessageRC* message, void* context)
{
    Bake::sBakeFinished finished;
    if (Bake::ReadBakeFinishedMessage(static_cast<OV::MessageBasicRC*>(message), finished))
        static_cast<std::vector<Bake::sBakeFinished>*>(context)->push_back(finished);
    return false;
}

TEST_F(PaintSystemBakesTest, APaintedEntryOfTheRealManagerEndsBakedOnceAndLetsGoOfTheBakeTargets)
{
    std::vector<Bake::sBakeFinished> finished;
    mServer.AddHandlerFunction(&RecordFinished, &finished, Bake::kMsgBakeFinished, false, 0);
    BlockData::cPaintSystemBakes bakes(&TestSkin, &TestSystem);
    auto* manager = new BlockData::cBlockDataManager;
    manager->AddRef();
    manager->Initialize();
    manager->SetPaintBakes(&bakes);
    ASSERT_TRUE(mSystem->GetTargetHandle(cGraphicsSystem::kNMapSpecRTT).IsSet());
    ASSERT_TRUE(mSystem->GetBakeTargetHandle(3).IsSet()); // kind 3: "NMapSpecRTT"
    const Zo::ResourceKey creature{0x5000u, Bake::kKindCreature, 0x40626200u};
    cPaintBakeJob* request = NewJob();
    ASSERT_TRUE(manager->EnqueueModelBake(creature, Bake::BakeParams{}, request));
    for (int32_t frames = 0; frames < 300 && (manager->GetQueueLength() > 0 || finished.empty()); ++frames)
    {
        manager->Update();
        mSystem_->Update(16);
        Frame();
    }
    ASSERT_EQ(finished.size(), 1u);
    EXPECT_EQ(finished[0].mKey, creature);
    EXPECT_EQ(finished[0].mStatus, Bake::eBakeStatus::kBaked);
    EXPECT_EQ(manager->GetStatus()->mPaintCompletions, 1u);
    EXPECT_TRUE(request->mbFinished);
    EXPECT_EQ(request->mBakeFloats[0], 20.0f);
    EXPECT_FALSE(mSystem->GetBakeTargetHandle(3).IsSet()); // released at the end
    manager->Shutdown();
    manager->Release();
    mServer.RemoveHandler(&RecordFinished, Bake::kMsgBakeFinished, Zo::Messaging::kPriorityAny);
}

} // namespace
