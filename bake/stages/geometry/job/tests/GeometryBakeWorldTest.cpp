// A model's geometry bake through the real bake stages, the real job manager and a real model
// world: the model's parts are set up from their block lists into the world under the
// geometry world's id (the editor's own part set-up), the stages start the bake, and the work
// job fills the work record from the world's instances and ends with one geometry-ready
// message. The test descriptions' model of id n has a box of +-n/2.
#include "bake/stages/geometry/job/GeometryBake.h"

#include "Core/AxlKernel/io/MemoryStream.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/time/ClockSource.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/ResourceCache.h"
#include "app/resources/ResourceManager.h"
#include "app/kernel/render/MeshData.h"
#include "bake/BakeShaderConstants.h"
#include "bake/blockdata/BlockDataManager.h"
#include "bake/stages/BakeStages.h"
#include "bake/stages/geometry/job/tests/NoBakeTargets.h"
#include "editor/model/EditorModel.h"
#include "editor/parts/EditorRigblock.h"
#include "editor/parts/tests/support/FakeBlockData.h"
#include "graphics/core/system/ShaderData.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/renderer/device/GraphicsDevice.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/world/models/EditorModelWorld.h"
#include "graphics/world/models/ModelRecord.h"
#include "graphics/world/models/tests/ModelWorldTestSupport.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "tools/make_default_data/SampleHeadResource.h"
#include "tools/make_default_data/SamplePartModels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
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
    // The kept part's mesh as a model instance's comes: material key only, which the bake
    // gives its index.
    static bool OneBatchMesh(cEditorRigblock&, bool simple, std::vector<cMeshData*>& out)
    {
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
    }
    // The material object slot of the kept part's model instance, for its first mesh (null
    // without the instance's model).
    static cMaterialInfo** KeptMaterialObject(cModelWorld& world, cBakeWorkRecord& record)
    {
        cEditorRigblock* kept = record.mpModel->GetRigblock(0);
        auto* editorWorld = dynamic_cast<cEditorModelWorld*>(kept->mpModelWorld);
        ModelRecord* model = editorWorld ? world.GetModel(editorWorld->GetModelOf(kept->mpModelInstance)) : nullptr;
        if (!model || !model->meshes[0])
            return nullptr;
        std::vector<cMaterialInfo*>& objects = model->meshes[0]->materialInfos;
        if (objects.empty())
            objects.resize(1, nullptr);
        return &objects[0];
    }
    // A high-resolution bake of model instance n whose kept part's model instance keeps the
    // object for its mesh (one reference taken), run to its end; check sees its work record.
    void BakeHighResolutionWith(uint32_t n, cMaterialInfo* object, const std::function<void(cBakeWorkRecord&)>& check)
    {
        mBlocks.Block(100, kModels);
        mBlocks.Block(200, kModels);
        sGeometryBakeSources sources = Sources();
        sources.mPartMeshes = &OneBatchMesh;
        cGeometryBake bake(sources);
        cStagesOf over(bake);
        Bake::BakeParams params;
        params.mFlags = kBakeHighResolution;
        ASSERT_TRUE(over.mStages.StartModelBake({n, Bake::kKindBuilding, 0x40636200u}, params));
        cBakeWorkRecord& record = over.mStages.GetWorkRecord();
        ASSERT_NE(record.mpModel, nullptr);
        cMaterialInfo** slot = KeptMaterialObject(*mWorld, record);
        ASSERT_TRUE(slot && !*slot);
        object->AddRef();
        *slot = object;
        RunWorkJob(record);
        check(record);
        record.Reset();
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

// The part batches stand a kept part's render instance at its placement: block 100's model
// (box +-2) at the part's (1, 2, 0.5) is placed turned by pi about z, so in the geometry world
// it spans x -3 to 1, y -4 to 0 and z -1.5 to 2.5 (by hand); before, it stood unturned at the
// part (x -1 to 3, y 0 to 4).
TEST_F(GeometryBakeWorldTest, AKeptPartsRenderInstanceStandsAtItsPlacementInTheGeometryWorld)
{
    mBlocks.Block(100, kModels);
    mBlocks.Block(200, kModels);
    cGeometryBake bake(Sources());
    cStagesOf over(bake);
    ASSERT_TRUE(over.mStages.StartModelBake({0x7005u, Bake::kKindBuilding, 0x40636200u}, Bake::BakeParams{}));
    cBakeWorkRecord& record = over.mStages.GetWorkRecord();
    ASSERT_NE(record.mpModel, nullptr);
    EditorInstance* instance = record.mpModel->GetRigblock(0)->mpModelInstance;
    auto* world = dynamic_cast<cEditorModelWorld*>(instance->mpOwner);
    ASSERT_NE(world, nullptr);
    const ModelHandle handle = world->GetModelOf(instance);
    RunWorkJob(record);
    ASSERT_EQ(record.mRenderObjects.size(), 1u);
    ASSERT_EQ(record.mPlacements.size(), 1u);

    over.mStages.PlaceRenderInstance(0, record.mPlacements[0]);
    over.mStages.PlaceRenderInstance(1, record.mPlacements[0]); // no such part: nothing
    const ModelRecord* model = mWorld->GetModel(handle);
    ASSERT_NE(model, nullptr);
    float low[3] = {-2, -2, -2}, high[3] = {2, 2, 2};
    Transform::TransformBox(model->transform, low, high);
    const float expectedLow[3] = {-3, -4, -1.5f}, expectedHigh[3] = {1, 0, 2.5f};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_FLOAT_EQ(low[i], expectedLow[i]) << i;
        EXPECT_FLOAT_EQ(high[i], expectedHigh[i]) << i;
    }
    record.Reset();
}

// With the high-resolution flag the program's material table of the kept part is the object
// its model instance keeps for its mesh: with colours 530 of F1 (0.25, 0.5, 0.75, 0.125) and
// F2 (1, 2, 3, 4) the part's one batch (its mesh as a model instance's comes, material key
// only, which the bake gives its index) gets the override set of 528 and 575
// (hash 0xDD5072F4, geometry_reference.py) at index 0.
TEST_F(GeometryBakeWorldTest, AHighResolutionBakeTakesThePartsMaterialObjectsFromItsModelInstance)
{
    auto* object = new cMaterialInfo;
    object->AddRef();
    const float colours[8] = {0.25f, 0.5f, 0.75f, 0.125f, 1, 2, 3, 4};
    object->AddData(new cMIDataBlock(530, 32, colours));
    BakeHighResolutionWith(0x7003u, object, [object](cBakeWorkRecord& record) {
        ASSERT_EQ(record.mMaterialTables.size(), 1u);
        ASSERT_EQ(record.mMaterialTables[0].size(), 1u);
        EXPECT_EQ(record.mMaterialTables[0][0].mIndex, 0);
        EXPECT_EQ(record.mMaterialTables[0][0].mpMaterial, object);
        ASSERT_EQ(record.mOverrideSets.size(), 1u);
        EXPECT_EQ(record.mOverrideSets[0]->Hash(), 0xDD5072F4u);
    });
    object->Release();
}

// The sample building's walls, as the default data stores them, read back by the game model
// reader with the bake's shader data registered: their one geometry's material object holds
// the bake colours 530, colour (0.75, 0.375, 0.25, 1) and shade (0.5, 0.25, 0.125, 0.5). Given
// to the kept part's model instance, a high-resolution bake builds from it the override set of
// 528 (mode 2, then 0.5, 1, 1, 0.3) and 575 ((0.75, 0.375, 0.25, 1), (0.5, 0.25, 0.125, 1)),
// hash 0x9AB11F63 (bytes and hash from geometry_reference.py).
TEST_F(GeometryBakeWorldTest, TheSampleWallsStoredMaterialObjectGivesTheirBatchItsOverrideSet)
{
    // The reader makes the geometry's buffers on the graphics device.
    HeadlessDevice device;
    ASSERT_TRUE(StartHeadlessDevice(device));
    RegisterBakeShaderConstants();
    ReplayPendingShaderData();
    std::string error;
    const std::vector<cSamplePartModel> parts = SamplePartModels(error);
    ASSERT_TRUE(error.empty()) << error;
    const auto walls = std::find_if(parts.begin(), parts.end(),
                                    [](const cSamplePartModel& p) { return p.mInstance == kSampleBuildingWalls; });
    ASSERT_NE(walls, parts.end());
    std::vector<uint8_t> bytes = walls->mRecord;
    Zo::IO::MemoryStream stream(bytes.data(), uint32_t(bytes.size()), true, false);
    auto* stored = new cGameModel;
    stored->AddRef();
    ASSERT_TRUE(ReadGameModelRecord(&stream, *stored, {}));
    ASSERT_EQ(stored->mMaterialInfo.size(), 1u);
    cMaterialInfo* object = stored->mMaterialInfo[0];
    ASSERT_NE(object, nullptr);
    ASSERT_EQ(object->GetEntries().size(), 1u);

    auto hex = [](const std::vector<uint8_t>& data) {
        std::string out;
        char digits[3];
        for (uint8_t b : data)
        {
            std::snprintf(digits, sizeof digits, "%02x", b);
            out += digits;
        }
        return out;
    };
    BakeHighResolutionWith(0x7004u, object, [&hex](cBakeWorkRecord& record) {
        ASSERT_EQ(record.mOverrideSets.size(), 1u);
        const cBakeOverrideSet& set = *record.mOverrideSets[0];
        ASSERT_EQ(set.mItems.size(), 2u);
        EXPECT_EQ(set.mItems[0].mId, 528u);
        EXPECT_EQ(hex(set.mItems[0].mData), "020000000000003f0000803f0000803f9a99993e");
        EXPECT_EQ(set.mItems[1].mId, 575u);
        EXPECT_EQ(hex(set.mItems[1].mData), "0000403f0000c03e0000803e0000803f0000003f0000803e0000003e0000803f");
        EXPECT_EQ(set.Hash(), 0x9AB11F63u);
    });
    stored->Release();
    for (uint32_t id : BakeShaderData::kIds)
        SetShaderData(id, nullptr, true);
    StopHeadlessDevice(device);
}

// A part's simple list (its instance gives none) is its block model loaded through the
// program's model loading, posed with the handle values the part saves. Block 100's model is
// the sample head, whose block names its width channel with the range -0.5 to 1: the saved 0.8
// puts the channel at -0.5 + 1.5 x 0.8 = 0.7, so the head's half-width of 0.17 becomes
// 0.17 x (1 + 0.7 / 2) = 0.2295 (as stored it reaches 0.17).
TEST_F(GeometryBakeWorldTest, APartsSimpleListIsItsBlockModelPosedWithTheHandleValuesThePartSaves)
{
    constexpr uint32_t kWidth = 0x68945B85u;
    // The stored model's arena is read on the graphics device.
    HeadlessDevice device;
    ASSERT_TRUE(StartHeadlessDevice(device));
    struct sStopDevice
    {
        HeadlessDevice& mDevice;
        ~sStopDevice() { StopHeadlessDevice(mDevice); }
    } stopDevice{device};
    ASSERT_TRUE(cGraphicsDevice::RegisterGraphicsTypes());
    ResourceManager resources;
    // The program's resource manager comes back (the cache shut down) however the test leaves.
    struct sRestoreResources
    {
        ResourceManager* mResources;
        ResourceManager* mPrevious;
        bool mCacheMade = false;
        ~sRestoreResources()
        {
            if (mCacheMade)
                ShutdownResourceCache(mResources);
            SetResourceManager(mPrevious);
        }
    } restore{&resources, GetResourceManager()};
    SetResourceManager(&resources);
    ASSERT_NE(CreateResourceCache(&resources), nullptr);
    restore.mCacheMade = true;
    std::string error;
    ASSERT_TRUE(RegisterSampleHeadModel(100, kModels, error)) << error;
    cPropertyList& block = mBlocks.Block(100, kModels);
    const uint32_t ids[1] = {kWidth};
    const float ranges[2] = {-0.5f, 1.0f};
    cPropertyList::SetArrayUInt32(&block, 0x1C0CB07Bu, 1, ids);    // deformChannelIds
    cPropertyList::SetArrayFloat(&block, 0xB9189FB9u, 2, ranges); // deformChannelRanges

    auto reach = [](const cMeshData* mesh) {
        const RefCountedArray& positions = mesh->FindStreamArray(kUsagePosition);
        float x = -1.0f;
        for (uint32_t i = 0; i < positions.mCount; ++i)
        {
            float p[3];
            std::memcpy(p, positions.At(i), sizeof p);
            x = std::max(x, p[0]);
        }
        return x;
    };
    for (const auto& [saved, expected] : {std::pair{true, 0.2295f}, std::pair{false, 0.17f}})
    {
        SCOPED_TRACE(saved ? "saved 0.8" : "nothing saved");
        sGeometryBakeSources sources = Sources();
        sources.mLoadModel = [saved = saved](const Zo::ResourceKey& modelKey, IEditorModelWorld* world) {
            auto* model = new cEditorModel;
            model->AddRef();
            model->mKey = modelKey;
            auto* part = new cEditorRigblock;
            part->AddRef();
            part->mBlockInstanceId = 100;
            part->mBlockGroupId = kModels;
            if (saved)
            {
                part->mSavedHandleChannels = {kWidth};
                part->mSavedHandleWeights = {0.8f};
            }
            model->AddRigblock(part);
            part->Release();
            model->SetupRigblocks(world, nullptr, true, true);
            return model;
        };
        // The part's instance gives no full list: the program's simple one is taken.
        sources.mPartMeshes = [](cEditorRigblock& part, bool simple, std::vector<cMeshData*>& out) {
            return simple && ProgramPartMeshes(part, true, out);
        };
        cGeometryBake bake(sources);
        cStagesOf over(bake);
        ASSERT_TRUE(over.mStages.StartModelBake({0x7006u, Bake::kKindBuilding, 0x40636200u}, Bake::BakeParams{}));
        cBakeWorkRecord& record = over.mStages.GetWorkRecord();
        ASSERT_NE(record.mpModel, nullptr);
        RunWorkJob(record);
        ASSERT_EQ(record.mMeshes.size(), 1u);
        ASSERT_NE(record.mMeshes[0], nullptr);
        EXPECT_NEAR(reach(record.mMeshes[0]), expected, 1e-5f);
        record.Reset();
    }
}

} // namespace
