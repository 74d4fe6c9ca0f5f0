// The splatter bake, the filter chains over the bake targets and the tile capture.
#include "graphics/lighting/bake/tests/BakeTestSupport.h"

#include "app/kernel/render/MeshData.h"
#include "graphics/lighting/bake/BakeMessages.h"
#include "graphics/lighting/bake/SplatterJob.h"
#include "graphics/lighting/bake/TargetRenderLayer.h"

namespace {

using namespace BakeTest;
using namespace Bake;

constexpr uint32_t kDone = 0xF1;
constexpr uint32_t kPropSmallCopy = 0x1A91189C;

class SplatterFilterTest : public BakeFixture
{
protected:
    void SetUp() override
    {
        BakeFixture::SetUp();
        Count(kDone);
        Count(kMsgBakeSplatterStepDone);
        for (int i = 0; i < 3; ++i)
            mTargets[i] = Targets()->Acquire(16, 16, 21, 0, -1, 0);
    }
    void TearDown() override
    {
        for (cMeshData* mesh : mMeshes)
            mesh->Release();
        for (const RenderTargetHandle& t : mTargets)
            Targets()->ReleaseTarget(t.mPage, t.mSlot);
        AppPropertyList().RemoveProperty(kPropSmallCopy);
        BakeFixture::TearDown();
    }
    SplatterRequest Request(uint32_t layers, uint32_t targets, uint32_t extra)
    {
        SplatterRequest r;
        for (uint32_t i = 0; i < targets; ++i)
            r.targets[i] = mTargets[i];
        while (mMeshes.size() < layers)
            mMeshes.push_back(cMeshData::Create());
        r.meshes.assign(mMeshes.begin(), mMeshes.begin() + layers);
        r.transforms.resize(layers);
        r.doneId = kDone;
        r.extraTargets = extra;
        return r;
    }
    RenderTargetHandle mTargets[3];
    std::vector<cMeshData*> mMeshes;
};

TEST_F(SplatterFilterTest, FortyLayersAtSixteenAFrameClearOnlyFirst)
{
    ASSERT_NE(mManager->BakeSplatter(Request(40, 1, 0)), 0u);
    cBESplatterJob* job = mManager->GetSplatterJob(0);
    EXPECT_EQ(job->GetLayersPerFrame(), 16u);
    const uint32_t drawn[3] = {16, 16, 8};
    for (int frame = 0; frame < 3; ++frame) {
        Frame();
        EXPECT_EQ(job->GetLastDrawn(), drawn[frame]) << frame;
        EXPECT_EQ(job->LastCleared(), frame == 0) << frame;
        EXPECT_EQ(mCounter.Count(kDone), frame == 2 ? 1 : 0) << frame;
    }
    EXPECT_FALSE(job->IsPrepared());
}

TEST_F(SplatterFilterTest, NoLayersRunsThePostListAndPostsInTheFirstFrame)
{
    mManager->BakeSplatter(Request(0, 1, 0));
    Frame();
    EXPECT_EQ(mCounter.Count(kMsgBakeSplatterStepDone), 1);
    EXPECT_EQ(mCounter.Count(kDone), 1);
}

TEST_F(SplatterFilterTest, TheExtraTargetsDecideTheLastJob)
{
    struct Case
    {
        uint32_t targets, extra;
        int32_t steps;
    };
    // A count naming an absent target ends at the last present one.
    for (const Case& c : {Case{1, 0, 1}, Case{2, 1, 2}, Case{3, 2, 3}, Case{2, 2, 2}, Case{1, 1, 1}}) {
        mCounter.mCounts.clear();
        mManager->BakeSplatter(Request(2, c.targets, c.extra));
        FramesUntil(kDone);
        EXPECT_EQ(mCounter.Count(kMsgBakeSplatterStepDone), c.steps) << c.targets << " " << c.extra;
        EXPECT_EQ(mCounter.Count(kDone), 1);
        for (uint32_t j = 0; j < 3; ++j)
            EXPECT_FALSE(mManager->GetSplatterJob(j)->IsPrepared());
    }
    // The second and third targets are grown by their dilation chains.
    mManager->BakeSplatter(Request(1, 3, 2));
    ASSERT_NE(mManager->GetSplatterJob(2)->GetPostList(), nullptr);
    const auto& passes = mManager->GetSplatterJob(2)->GetPostList()->GetPasses();
    ASSERT_EQ(passes.size(), 4u);
    EXPECT_EQ(passes[3]->GetMaterial(), 211u);
    EXPECT_EQ(passes[3]->GetDestination(), mTargets[2]);
    EXPECT_EQ(mManager->GetSplatterJob(1)->GetPostList()->GetPasses()[3]->GetMaterial(), 210u);
    FramesUntil(kDone);
}

TEST_F(SplatterFilterTest, AStartLayerLeavesTheTargetUncleared)
{
    SplatterRequest r = Request(10, 1, 0);
    r.startLayer = 5;
    mManager->BakeSplatter(r);
    Frame();
    EXPECT_EQ(mManager->GetSplatterJob(0)->GetLastDrawn(), 5u);
    EXPECT_FALSE(mManager->GetSplatterJob(0)->LastCleared());
}

TEST_F(SplatterFilterTest, TheLayersPerFramePropertyIsAtLeastOne)
{
    AppPropertyList().SetProperty(cBESplatterJob::kPropLayersPerFrame, ZoVariant(int32_t(0)));
    mManager->BakeSplatter(Request(3, 1, 0));
    EXPECT_EQ(mManager->GetSplatterJob(0)->GetLayersPerFrame(), 1u);
    EXPECT_EQ(FramesUntil(kDone), 3);
    AppPropertyList().RemoveProperty(cBESplatterJob::kPropLayersPerFrame);
}

TEST_F(SplatterFilterTest, FilteringTakesSevenFramesOrSixWithoutTheSmallCopy)
{
    AppPropertyList().SetBool(kPropSmallCopy, true);
    mManager->FilterBakeTargets(kDone);
    EXPECT_EQ(FramesUntil(kDone), 7);
    mCounter.mCounts.clear();
    AppPropertyList().SetBool(kPropSmallCopy, false);
    mManager->FilterBakeTargets(kDone);
    EXPECT_EQ(FramesUntil(kDone), 6);
}

TEST_F(SplatterFilterTest, TwoFilterChainsInterleaveAndEachPostsItsOwnMessage)
{
    Count(kDone + 1);
    mManager->FilterBakeTargets(kDone);
    mManager->FilterBakeTargets(kDone + 1);
    for (int frame = 0; frame < 5; ++frame)
        Frame();
    EXPECT_EQ(mCounter.Count(kDone), 0);
    Frame();
    EXPECT_EQ(mCounter.Count(kDone), 1);
    EXPECT_EQ(mCounter.Count(kDone + 1), 1);
}

TEST_F(SplatterFilterTest, TheSplatterFilterRequestDrawsInOneFrame)
{
    OV::MessageBasicRC* request =
        FilterSplatterMessage{kDone, uint32_t(mTargets[0].mSlot), uint32_t(mTargets[0].mPage)}.Make();
    EXPECT_TRUE(mManager->HandleMessage(kMsgBakeFilterSplatter, request));
    request->Release();
    EXPECT_EQ(FramesUntil(kDone), 1);
    EXPECT_FALSE(mManager->IsBusy());
}

TEST(TileRectTest, TilesOfTheAtlas)
{
    int32_t rect[4];
    cTargetRenderLayer::TileRect(5, 4, 64, rect);
    EXPECT_EQ(rect[0], 64);
    EXPECT_EQ(rect[1], 64);
    EXPECT_EQ(rect[2], 64);
    EXPECT_EQ(rect[3], 64);
    // No tiles per row would divide by zero: one per row.
    cTargetRenderLayer::TileRect(3, 0, 32, rect);
    EXPECT_EQ(rect[0], 0);
    EXPECT_EQ(rect[1], 96);
}

TEST_F(SplatterFilterTest, ALayerToATileSendsItsMessageAtOnceAfterDrawing)
{
    constexpr uint32_t kTileDone = 0xF7;
    Count(kTileDone);
    AppPropertyList().SetProperty(cTargetRenderLayer::kPropTilesPerRow, ZoVariant(uint32_t(0)));
    AppPropertyList().SetProperty(cTargetRenderLayer::kPropTileSize, ZoVariant(uint32_t(16)));
    cViewer viewer;
    viewer.Initialize(false);
    viewer.SetDepthTarget(nullptr);
    auto* models = static_cast<cModelWorldManager*>(GetModelManager());
    cModelWorld* world = models->CreateWorld(0x71, "tiles", true);
    EXPECT_EQ(mManager->RenderLayerToTarget(world, &viewer, 2, 0, kTileDone), 2); // the queue and the message
    Frame();
    EXPECT_EQ(mCounter.Count(kTileDone), 1);
    int32_t rect[4];
    viewer.GetViewportRect(rect);
    EXPECT_EQ(rect[1], 32); // tile 2 of one per row
    models->DestroyWorld(0x71);
    viewer.Shutdown();
    AppPropertyList().RemoveProperty(cTargetRenderLayer::kPropTilesPerRow);
    AppPropertyList().RemoveProperty(cTargetRenderLayer::kPropTileSize);
}

} // namespace
