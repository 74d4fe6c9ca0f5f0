// A model's geometry bake through the real bake stages, the real job manager and a real model
// world: the model's parts are set up from their block lists into the world under the
// geometry world's id (the editor's own part set-up), the stages start the bake, and the work
// job fills the work record from the world's instances and ends with one geometry-ready
// message. The test descriptions' model of id n has a box of +-n/2.
#include "bake/stages/geometry/job/GeometryBake.h"

#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/render/MeshData.h"
#include "bake/blockdata/BlockDataManager.h"
#include "bake/stages/BakeStages.h"
#include "bake/stages/geometry/job/tests/NoBakeTargets.h"
#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeBlockData.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/world/models/EditorModelWorld.h"
#include "graphics/world/models/ModelRecord.h"
#include "graphics/world/models/tests/ModelWorldTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>


using namespace BakeStagesPath;

namespace {

using namespace ModelWorldTest;

// The real stages, starting their geometry bakes with the bake.
struct cStagesOf
{
    explicit cStagesOf(cGeometryBake& bake) : mStages(mTargets, QueriesOf(bake)) {}
    static sStageQueries QueriesOf(cGeometryBake& bake)
    {
        sStageQueries queries;
        queries.mStartGeometryBake = [&bake](const Zo::ResourceKey& k, const Bake::BakeParams& params,
                                             cBakeWorkRecord& record) { return bake.Start(k, params, record); };
        return queries;
    }
    cNoBakeTargets mTargets;
    cBakeStages mStages;
};

class GeometryBakeWorldTest : public Fixture
{
protected:
    void SetUp() override
    {
        Fixture::SetUp();
        ASSERT_TRUE(mServer.Init());
        mServer.AddHandlerFunction(&CountReady, this, kMsgBakeGeometryReady, false, 0);
        SetMessageManager(&mServer);
        mJobs.Init(0, nullptr);
        mMain = mJobs.CreateThread(0xFFFFFFFFu, false, -1);
        mWorld = MakeWorld(BlockData::kGeometryWorldId);
        mWorld->SetEnabled(true);
        // Block 100 draws model 4 (box +-2), block 200 model 0 (a point).
        SetLodKeys(Describe(100), {{0, 4}});
        SetLodKeys(Describe(200), {{0, 0}});
        mOutput = new cPropertyList;
        mOutput->AddRef();
        mOutput->SetProperty(kMinPartSize, ZoVariant(1.0f));
    }
    void TearDown() override
    {
        mOutput->Release();
        mJobs.DestroyThread(mMain);
        mJobs.Shutdown();
        SetMessageManager(nullptr);
        Fixture::TearDown();
    }
    static bool CountReady(uint32_t, Zo::Messaging::IMessageRC*, void* context)
    {
        ++static_cast<GeometryBakeWorldTest*>(context)->mReady;
        return true;
    }

    // The program's own sources but the test's jobs, world and model list; the saved model has
    // two parts, of blocks 100 and 200, set up from their blocks into the world.
    sGeometryBakeSources Sources()
    {
        sGeometryBakeSources sources;
        sources.mpJobs = &mJobs;
        sources.mWorld = [this]() -> IEditorModelWorld* {
            auto* world = new cEditorModelWorld(mWorld);
            world->AddRef();
            return world;
        };
        sources.mLoadModel = [](const Zo::ResourceKey& modelKey, IEditorModelWorld* world) {
            auto* model = new cEditorModel;
            model->AddRef();
            model->mKey = modelKey;
            for (uint32_t block : {100u, 200u})
            {
                auto* part = new cEditorRigblock;
                part->AddRef();
                part->mBlockInstanceId = block;
                part->mBlockGroupId = kModels;
                const float at[3] = {block == 100u ? 1.0f : 0.0f, 2.0f, 0.5f};
                part->SetPosition(at);
                model->AddRigblock(part);
                part->Release();
            }
            model->SetupRigblocks(world, nullptr, true, true);
            return model;
        };
        sources.mModelList = [this](const Zo::ResourceKey&) {
            mOutput->AddRef();
            return mOutput;
        };
        return sources;
    }
    void RunWorkJob(cBakeWorkRecord& record)
    {
        for (int i = 0; i < 100 && record.mpJob->GetState() != kJobDone; ++i)
            mJobs.RunJobs(mMain, nullptr, true);
        ASSERT_EQ(record.mpJob->GetState(), kJobDone);
        mServer.ProcessQueue();
    }

    Zo::Time::cManualClock mClock;
    Zo::Time::cScopedClock mScopedClock{mClock};
    Zo::Messaging::MessageServer mServer;
    cJobManager mJobs;
    cJobThread* mMain = nullptr;
    cModelWorld* mWorld = nullptr;
    cPropertyList* mOutput = nullptr;
    FakeBlockData mBlocks;
    int32_t mReady = 0;
};

TEST_F(GeometryBakeWorldTest, AModelsPartsSetUpInTheGeometryWorldAreBakedToGeometryReady)
{
    constexpr uint32_t kGroup = kModels;
    // Block 100 names an attachment; block 200 is too small to be kept.
    ZoVariant key;
    const Zo::ResourceKey slot{0xA1u, 0, 0x10u};
    cPropertyList::SetArrayKey(&mBlocks.Block(100, kGroup), kPartAttachmentKeys, 1, &slot);
    mBlocks.Block(200, kGroup);

    sGeometryBakeSources sources = Sources();
    cGeometryBake bake(sources);
    cStagesOf over(bake);
    cBakeStages& stages = over.mStages;
    const Zo::ResourceKey model{0x7002u, Bake::kKindBuilding, 0x40636200u};
    ASSERT_TRUE(stages.StartModelBake(model, Bake::BakeParams{}));
    cBakeWorkRecord& record = stages.GetWorkRecord();
    ASSERT_NE(record.mpModel, nullptr);
    ASSERT_EQ(record.mpModel->GetRigblockCount(), 2);
    const EditorInstance* kept = record.mpModel->GetRigblock(0)->mpModelInstance;
    ASSERT_NE(kept, nullptr);
    RunWorkJob(record);
    EXPECT_EQ(mReady, 1);

    // Only block 100 (diagonal 4 sqrt 3) is kept; its instance stands at the part, (1, 2, 0.5),
    // and is placed turned by pi: (-1, -2, 0.5).
    ASSERT_EQ(record.mRenderObjects.size(), 1u);
    EXPECT_EQ(record.mRenderObjects[0], kept);
    EXPECT_EQ(kept->mTransform.mPosition[0], 1.0f);
    ASSERT_EQ(record.mPlacements.size(), 1u);
    EXPECT_EQ(record.mPlacements[0].mPosition[0], -1.0f);
    EXPECT_EQ(record.mPlacements[0].mPosition[1], -2.0f);
    EXPECT_EQ(record.mPlacements[0].mPosition[2], 0.5f);
    ASSERT_EQ(record.mMeshes.size(), 1u);
    ASSERT_NE(record.mMeshes[0], nullptr);
    ASSERT_EQ(record.mAttachments.size(), 1u);
    EXPECT_EQ(record.mAttachments[0].mKey, slot);
    uint32_t count = 0;
    const Zo::ResourceKey* keys = nullptr;
    ASSERT_TRUE(cPropertyList::GetArrayKey(mOutput, kAttachmentKeysOut, count, keys));
    EXPECT_EQ(count, 1u);
    int32_t one = 0;
    EXPECT_TRUE(cPropertyList::GetInt32(mOutput, kRepresentativeScore, one));
    EXPECT_EQ(one, 1);
    // The parts are gone from the world's models but the kept instance is still drawn.
    EXPECT_EQ(record.mpModel->GetRigblockCount(), 0);
    record.Reset();
}

// With the high-resolution flag the program's material table of the kept part is the object
// its model instance keeps for its mesh: with colours 530 of F1 (0.25, 0.5, 0.75, 0.125) and
// F2 (1, 2, 3, 4) the part's one batch (its mesh as a model instance's comes, material key
// only, which the bake gives its index) gets the override set of 528 and 575
// (hash 0xDD5072F4, geometry_reference.py) at index 0.
TEST_F(GeometryBakeWorldTest, AHighResolutionBakeTakesThePartsMaterialObjectsFromItsModelInstance)
{
    mBlocks.Block(100, kModels);
    mBlocks.Block(200, kModels);
    sGeometryBakeSources sources = Sources();
    sources.mPartMeshes = [](cEditorRigblock&, bool simple, std::vector<cMeshData*>& out) {
        if (simple)
            return false;
        cMeshData* mesh = cMeshData::Create();
        RefCountedArray keys;
        const uint32_t key = 0x7FFCCF62u;
        if (!keys.Allocate(1, 4))
            return false;
        std::memcpy(keys.At(0), &key, 4);
        mesh->AddOrReplaceStream(kUsageMaterialId, 0, kTypeInt32, kDomainSubset, keys);
        out.push_back(mesh);
        return true;
    };
    cGeometryBake bake(sources);
    cStagesOf over(bake);
    cBakeStages& stages = over.mStages;
    Bake::BakeParams params;
    params.mFlags = kBakeHighResolution;
    ASSERT_TRUE(stages.StartModelBake({0x7003u, Bake::kKindBuilding, 0x40636200u}, params));
    cBakeWorkRecord& record = stages.GetWorkRecord();
    ASSERT_NE(record.mpModel, nullptr);
    cEditorRigblock* kept = record.mpModel->GetRigblock(0);
    auto* world = dynamic_cast<cEditorModelWorld*>(kept->mpModelWorld);
    ASSERT_NE(world, nullptr);
    ModelRecord* model = mWorld->GetModel(world->GetModelOf(kept->mpModelInstance));
    ASSERT_TRUE(model && model->meshes[0]);
    auto* object = new cMaterialInfo;
    object->AddRef();
    const float colours[8] = {0.25f, 0.5f, 0.75f, 0.125f, 1, 2, 3, 4};
    object->AddData(new cMIDataBlock(530, 32, colours));
    std::vector<cMaterialInfo*>& objects = model->meshes[0]->materialInfos;
    if (objects.empty())
        objects.resize(1, nullptr);
    ASSERT_EQ(objects[0], nullptr);
    object->AddRef();
    objects[0] = object;
    RunWorkJob(record);

    ASSERT_EQ(record.mMaterialTables.size(), 1u);
    ASSERT_EQ(record.mMaterialTables[0].size(), 1u);
    EXPECT_EQ(record.mMaterialTables[0][0].mIndex, 0);
    EXPECT_EQ(record.mMaterialTables[0][0].mpMaterial, object);
    ASSERT_EQ(record.mOverrideSets.size(), 1u);
    EXPECT_EQ(record.mOverrideSets[0]->Hash(), 0xDD5072F4u);
    record.Reset();
    object->Release();
}

} // namespace
