// The stages' creature request path as far as it goes: an already baked or queued creature is
// answered at once with status 0 under its baked group (the level set when given), unless
// forced or the App does not skip baked keys; every other request ends with status 1. The
// geometry bake does not start; texture stage messages reach the texture stages.
#include "bake/stages/BakeStages.h"
#include "bake/stages/tests/RecordingRenderer.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/render/MeshData.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "testing/scope/tOnScopeEnd.h"

#include <gtest/gtest.h>

#include <vector>

using namespace BakeStagesPath;

namespace {

// Targets that hand out no raster and refuse read-backs and stores, so a stage's request shows up
// only in mReadBacks.
class cNoTargets final : public BakeTextures::IBakeTargets
{
public:
    tz::graphics::Raster* GetTargetRaster(BakeTextures::BakeTarget) override { return nullptr; }
    bool ReadBack(BakeTextures::BakeTarget target) override
    {
        // Recorded before the refusal, so a test can still see which target was asked for.
        mReadBacks.push_back(target);
        return false;
    }
    bool StoreRaster(const Zo::ResourceKey&, OV::Graphics::cMipChain*, bool) override { return false; }
    void ReleaseTargets() override {}
    std::vector<BakeTextures::BakeTarget> mReadBacks;
};

// The fixture's own server serves as the App's message manager, so the bake-finished notices of
// the stages end up in mFinished.
class BakeStagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mServer.Init());
        // Record is static, so the fixture travels as the handler's context and is cast back
        // there.
        mServer.AddHandlerFunction(&Record, this, Bake::kMsgBakeFinished, false, 0);
        SetMessageManager(&mServer);
    }
    void TearDown() override
    {
        // The manager pointer goes before mServer, a member, is destroyed; the App property goes
        // so that one test's setting does not reach the next.
        SetMessageManager(nullptr);
        AppPropertyList().RemoveProperty(kAppSkipBaked);
    }
    // Delivers the queued messages first, then swaps the list out, so a second call returns only
    // what was finished since the first.
    std::vector<Bake::sBakeFinished> Finished()
    {
        mServer.ProcessQueue();
        std::vector<Bake::sBakeFinished> out;
        out.swap(mFinished);
        return out;
    }
    static bool Record(uint32_t, Zo::Messaging::IMessageRC* message, void* context)
    {
        // A message that does not read as a bake-finished one is dropped; the handler returns
        // false either way.
        Bake::sBakeFinished finished;
        if (Bake::ReadBakeFinishedMessage(static_cast<OV::MessageBasicRC*>(message), finished))
            static_cast<BakeStagesTest*>(context)->mFinished.push_back(finished);
        return false;
    }

    Zo::Messaging::MessageServer mServer;
    std::vector<Bake::sBakeFinished> mFinished;
    cNoTargets mTargets;
};

TEST_F(BakeStagesTest, TheBakedGroupsOfACreature)
{
    // The low half 7E00 becomes 6200 and the level is added to the top byte: 0x40 at level 2 gives
    // 0x42.
    EXPECT_EQ(Bake::BakedGroupAtLevel(0x40627E00u, 0), 0x40626200u);
    EXPECT_EQ(Bake::BakedGroupAtLevel(0x40627E00u, 2), 0x42626200u);
    EXPECT_EQ(Bake::WithLevel(0x40626200u, 1), 0x41626200u);
    // WithLevel replaces a level instead of adding to it: 0x42 with level 1 becomes 0x41, not
    // 0x43.
    EXPECT_EQ(Bake::WithLevel(0x42626200u, 1), 0x41626200u);
}

TEST_F(BakeStagesTest, ACreatureBakedOrQueuedWithItsIdIsAnsweredBakedUnlessForced)
{
    const Zo::ResourceKey creature{0x77u, Bake::kKindCreature, 0x40627E00u};
    struct Case
    {
        bool mSkip;      // App bool 0x026CD3A5
        bool mBaked;
        bool mQueued;    // with the request's id
        uint16_t mFlags;
        uint32_t mLevel;
        Bake::eBakeStatus mStatus;
        bool mResult;
        uint32_t mGroup;
    };
    // By row: queued alone is enough; baked alone is enough, and level 3 turns 0x40 into 0x43 in
    // the answered group; force overrules both; with the App's skip off both are disregarded;
    // neither baked nor queued gives no result.
    const Case cases[] = {
        {true, false, true, 0, 0, Bake::eBakeStatus::kBaked, true, 0x40626200u},
        {true, true, false, 0, 3, Bake::eBakeStatus::kBaked, true, 0x43626200u},
        {true, true, true, Bake::kBakeForce, 0, Bake::eBakeStatus::kNoResult, false, 0x40626200u},
        {false, true, true, 0, 0, Bake::eBakeStatus::kNoResult, false, 0x40626200u},
        {true, false, false, 0, 0, Bake::eBakeStatus::kNoResult, false, 0x40626200u},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "baked " << c.mBaked << " queued " << c.mQueued << " flags " << c.mFlags);
        AppPropertyList().SetBool(kAppSkipBaked, c.mSkip);
        // Reset for each case: if the queue query is not called, the id stays 0 and cannot pass
        // for 0x55.
        uint32_t askedId = 0;
        sStageQueries queries;
        // Both queries know the creature only by its own group 0x40627E00, so the stages have to
        // ask with the key as requested. Asking with the baked group 0x40626200 would turn the
        // first two rows into kNoResult.
        queries.mIsBaked = [&](const Zo::ResourceKey& key) { return key == creature && c.mBaked; };
        queries.mIsQueued = [&](const Zo::ResourceKey& key, uint32_t id) {
            askedId = id;
            return key == creature && c.mQueued;
        };
        queries.mHasSourceModel = [](const Zo::ResourceKey&) { return true; };
        cBakeStages stages(mTargets, queries);
        Bake::BakeParams params;
        params.mId = 0x55u;
        params.mFlags = c.mFlags;
        params.mLevel = c.mLevel;
        EXPECT_EQ(stages.RequestCreatureBake(creature, params), c.mResult);
        const auto finished = Finished();
        ASSERT_EQ(finished.size(), 1u); // once, and never queued
        EXPECT_EQ(finished[0].mStatus, c.mStatus);
        // Instance and kind come back as asked; only the group changes, to the baked one, and it
        // does so for requests without a result too.
        EXPECT_EQ(finished[0].mKey, (Zo::ResourceKey{0x77u, Bake::kKindCreature, c.mGroup}));
        EXPECT_EQ(finished[0].mParamsId, 0x55u);
        // Holds for the first row only, where nothing but the queue query can yield the baked
        // answer. In the other rows the test leaves open whether the queue is asked.
        if (c.mQueued && !c.mBaked && c.mSkip && !c.mFlags) {
            EXPECT_EQ(askedId, 0x55u);
        }
    }
}

TEST_F(BakeStagesTest, NoGeometryBakeStartsAndTextureMessagesReachTheTextureStages)
{
    // Empty queries: without mStartGeometryBake a model bake cannot start, and StartModelBake says
    // so by returning false.
    cBakeStages stages(mTargets, {});
    EXPECT_FALSE(stages.StartModelBake({0x1u, Bake::kKindBuilding, 0x40636200u}, Bake::BakeParams{}));
    EXPECT_FALSE(stages.HandleStageMessage(BakeTextures::kMsgBakeDrawn, nullptr)); // no bake in progress
    stages.GetTextureStages().Begin({0x1u, Bake::kKindBuilding, 0x40636200u}, nullptr);
    // The same message that was refused before Begin is now taken, even though cNoTargets refuses
    // the read-back. With null settings the colour target is the only one asked for.
    EXPECT_TRUE(stages.HandleStageMessage(BakeTextures::kMsgBakeDrawn, nullptr));
    EXPECT_EQ(mTargets.mReadBacks, (std::vector<BakeTextures::BakeTarget>{BakeTextures::kTargetColour}));
    EXPECT_FALSE(stages.HandleStageMessage(0x67B65F1u, nullptr)); // the batch step is not theirs
    stages.GetTextureStages().End();
}

} // namespace

namespace {

TEST_F(BakeStagesTest, SpriteBakesGoToTheQueriesSpriteBakeAndDoNotStartWithoutOne)
{
    auto* list = new cPropertyList;
    // The test's own reference, let go at the end, keeps the list alive across both stages
    // objects.
    list->AddRef();
    {
        cBakeStages none(mTargets, {});
        EXPECT_FALSE(none.BakeSprites(list, 7));
    }
    std::vector<std::pair<cPropertyList*, uint32_t>> asked;
    sStageQueries queries;
    queries.mBakeSprites = [&](cPropertyList* l, uint32_t id) {
        asked.emplace_back(l, id);
        // The answer depends on the id, so the calls with 7 and 0 show that the query's result is
        // passed through and not a fixed true.
        return id != 0;
    };
    cBakeStages stages(mTargets, queries);
    EXPECT_TRUE(stages.BakeSprites(list, 7));
    EXPECT_FALSE(stages.BakeSprites(list, 0)); // its answer is the stages'
    EXPECT_EQ(asked, (std::vector<std::pair<cPropertyList*, uint32_t>>{{list, 7u}, {list, 0u}}));
    list->Release();
}

} // namespace

namespace {

// Merge operation for the stages: it ignores the meshes and the scale and returns a new empty
// mesh.
cMeshData* NewMesh(const std::vector<cMeshData*>&, float)
{
    return cMeshData::Create();
}

void PlaceNothing(const Transform&, cMeshData&) {}

TEST_F(BakeStagesTest, TheGeometryReadyMessageRendersWhatTheGeometryBakeGatheredWithTheModelsSettings)
{
    cJobManager jobs;
    jobs.Init(0, nullptr);
    cJobThread* thread = jobs.CreateThread(0xFFFFFFFFu, false, -1);
    IJobManager* previous = SetJobManager(&jobs);
    // Declared before the stages' block, so it runs after they are destroyed, and also when an
    // ASSERT leaves the test early. The previous manager is put back before this one is shut down.
    const Zo::Test::tOnScopeEnd restoreJobs{[&] {
        SetJobManager(previous);
        jobs.DestroyThread(thread);
        jobs.Shutdown();
    }};
    const Zo::ResourceKey building{0x1u, Bake::kKindBuilding, 0x40636200u};
    cMeshData* mesh = cMeshData::Create();
    auto* output = new cPropertyList;
    output->AddRef();
    // These two settings come back in the expected draw below: 128 as its first value, 1 as its
    // second.
    output->SetProperty(0x04C6BA3Cu, ZoVariant(int32_t(1)));
    output->SetProperty(0x04C6BA29u, ZoVariant(int32_t(128)));
    sStageQueries queries;
    // A geometry bake that has gathered one part into the record.
    queries.mStartGeometryBake = [&](const Zo::ResourceKey& key, const Bake::BakeParams&, cBakeWorkRecord& record) {
        record.mKey = key;
        // The record gets its own reference on the mesh, and below on the output. Without them,
        // letting the record go would use up the test's references.
        mesh->AddRef();
        record.mMeshes = {mesh};
        // One placement for the one mesh, left at its default transform.
        record.mPlacements.resize(1);
        output->AddRef();
        record.mpOutput = output;
        return true;
    };
    BakeRenderTest::cRecordingRenderer renderer;
    {
        // The inner block destroys the stages before the reference count is checked, so nothing
        // they hold is still counted.
        cBakeStages stages(mTargets, queries, &renderer, BakeRender::sBakeMeshOps{&NewMesh, &PlaceNothing});
        EXPECT_FALSE(stages.HandleStageMessage(BakeTextures::kMsgBakeGeometryReady, nullptr)); // no bake yet
        ASSERT_TRUE(stages.StartModelBake(building, Bake::BakeParams{}));
        EXPECT_TRUE(stages.HandleStageMessage(BakeTextures::kMsgBakeGeometryReady, nullptr));
        // The ready message only sets the work going; the render request is made by jobs, which
        // run here until none is left.
        while (jobs.RunJobs(thread, nullptr, true))
        {
        }
        EXPECT_TRUE(stages.GetTextureStages().IsActive());
        // Compared by pointer: the renderer gets the gathered mesh itself, not the merged one from
        // NewMesh.
        EXPECT_EQ(renderer.mModels, (std::vector<std::vector<cMeshData*>>{{mesh}}));
        EXPECT_EQ(renderer.mDrawn,
                  (std::vector<BakeRenderTest::Drawn>{{128, 1, BakeRender::kMsgBakeSplatterDone}}));
        stages.GetTextureStages().End();
    }
    // Only the reference from Create remains, so the stages released the one the record was given.
    EXPECT_EQ(mesh->GetRefCount(), 1);
    mesh->Release();
    output->Release();
}

// A geometry whose render cannot start (here: no renderer) would leave the queue waiting for a
// bake that never goes on: the stages tell it that nothing was drawn, once, and the texture
// stages stay idle.
TEST_F(BakeStagesTest, AGeometryWhoseRenderCannotStartTellsTheQueueThatNothingWasDrawn)
{
    int32_t told = 0;
    // The lambda captures nothing, which lets it convert to a plain handler function; the counter
    // is passed as context.
    const Zo::Messaging::HandlerFunction count = [](uint32_t, Zo::Messaging::IMessageRC*, void* context) {
        ++*static_cast<int32_t*>(context);
        return false;
    };
    mServer.AddHandlerFunction(count, &told, Bake::kMsgBakeRenderedNothing, false, 0);
    const Zo::ResourceKey building{0x1u, Bake::kKindBuilding, 0x40636200u};
    sStageQueries queries;
    queries.mStartGeometryBake = [](const Zo::ResourceKey& key, const Bake::BakeParams&, cBakeWorkRecord& record) {
        record.mKey = key;
        return true;
    };
    cBakeStages stages(mTargets, queries, nullptr);
    // Starting succeeds without a renderer. The failure appears only at the geometry-ready
    // message, which still counts as handled.
    ASSERT_TRUE(stages.StartModelBake(building, Bake::BakeParams{}));
    EXPECT_TRUE(stages.HandleStageMessage(BakeTextures::kMsgBakeGeometryReady, nullptr));
    mServer.ProcessQueue();
    EXPECT_EQ(told, 1);
    EXPECT_FALSE(stages.GetTextureStages().IsActive());
    // The counter is a local of this test while the server lives on into TearDown, so the handler
    // has to go first.
    mServer.RemoveHandler(count, Bake::kMsgBakeRenderedNothing, 0);
}

} // namespace
