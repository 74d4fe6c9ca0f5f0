// A creature's bake without the editor, through the real block data manager, the real bake
// stages and creature job path, the real skin and rig jobs and the real paint system on the
// headless device: a saved creature of two body parts is queued, its job builds its skin,
// hands it to the model builds (captured here) and puts its paint request at the head of the
// queue; the painting ends the bake with status 0, once.
#include "bake/stages/creature/CreatureBakes.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "Core/AxlKernel/time/TimerCalibration.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/render/MeshData.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "bake/BakeRequest.h"
#include "bake/blockdata/BakeCompletion.h"
#include "bake/blockdata/BlockDataManager.h"
#include "bake/blockdata/CreatureSizeProperties.h"
#include "bake/blockdata/paint/PaintSystemBakes.h"
#include "bake/model/CreatureModelBuild.h"
#include "bake/model/tests/support/TriangleMesh.h"
#include "app/kernel/ResourceCache.h"
#include "app/resources/ResourceManager.h"
#include "Core/AxlKernel/tests/ScratchDirectory.h"
#include "app/kernel/AppDirectories.h"
#include "app/resources/AppDatabases.h"
#include "app/resources/AsyncSave.h"
#include "app/resources/IDatabase.h"
#include "app/resources/RecordBytes.h"
#include "bake/stages/animations/PartAnimationsFactory.h"
#include "graphics/core/renderer/device/GraphicsDevice.h"
#include "tools/make_default_data/SampleHeadResource.h"
#include "bake/stages/BakeStages.h"
#include "bake/stages/targets/GraphicsBakeTargets.h"
#include "bake/skin/SkinBuild.h"
#include "editor/model/EditorSkinPart.h"
#include "skinner/CreatureSkin.h"
#include "skinner/SkinPartData.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "editor/model/EditorCallbackTable.h"
#include "editor/model/EditorModel.h"
#include "editor/model/EditorSingletons.h"
#include "editor/parts/BakeMaterialSetup.h"
#include "editor/parts/EditorRigblock.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "skinner/paint/tests/PaintSystemFixture.h"
#include "testing/scope/tOnScopeEnd.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

using namespace Skinner::Testing;

constexpr uint32_t kInstance = 0x5A11u;
const Zo::ResourceKey kSaved{kInstance, Bake::kKindCreature, 0x40627E00u};
const Zo::ResourceKey kBaked{kInstance, Bake::kKindCreature, 0x40626200u};
constexpr uint32_t kPartSetGroup = 0x40627100u;

std::vector<uint32_t> gBuiltGroups;
std::vector<Zo::ResourceKey> gLoaded;
cMaterialInfo* gMaterial = nullptr; // the builds' material information (held)

// What a build made: its vertices' positions, texture coordinates and first palette rows.
struct sBuiltMesh
{
    std::vector<std::array<float, 3>> mPositions;
    std::vector<std::array<float, 2>> mUvs;
    std::vector<uint16_t> mRows;
    uint32_t mJoints = 0; // the part classes' count: the model's joints
};
std::map<uint32_t, sBuiltMesh> gBuiltMeshes;

bool CaptureBuild(const CreatureModelOutput& output)
{
    gBuiltGroups.push_back(output.mGroup);
    sBuiltMesh& built = gBuiltMeshes[output.mGroup];
    const RefCountedArray& positions = output.mMesh->FindStreamArray(kUsagePosition);
    const RefCountedArray& uvs = output.mMesh->FindStreamArray(kUsageTexCoord);
    const RefCountedArray& rows = output.mMesh->FindStreamArray(kUsageBlendIndex);
    built.mJoints = output.mMesh->FindStreamArray(24).mCount;
    for (uint32_t i = 0; i < positions.mCount; ++i)
    {
        std::array<float, 3> p;
        std::memcpy(p.data(), positions.At(i), sizeof p);
        built.mPositions.push_back(p);
        std::array<float, 2> uv{};
        if (i < uvs.mCount)
            std::memcpy(uv.data(), uvs.At(i), sizeof uv);
        built.mUvs.push_back(uv);
        uint16_t row = 0xFFFF;
        if (i < rows.mCount)
            std::memcpy(&row, rows.At(i), sizeof row);
        built.mRows.push_back(row);
    }
    if (output.mMaterial && !gMaterial)
    {
        gMaterial = output.mMaterial;
        gMaterial->AddRef();
    }
    return true;
}

// The saved creature: a body part with a second one above it, both under the skin.
cEditorModel* SmallCreature(const Zo::ResourceKey& key)
{
    gLoaded.push_back(key);
    auto* model = new cEditorModel;
    model->AddRef();
    model->mKey = key;
    cEditorRigblock* previous = nullptr;
    for (float z : {0.5f, 0.8f})
    {
        auto* part = new cEditorRigblock;
        part->AddRef();
        part->SetFlag(cEditorRigblock::kFlagBody, true);
        // The skin covers it (its own model is hidden under the skin).
        part->SetFlag(cEditorRigblock::kFlagOwnSkin, true);
        const float at[3] = {0, 0, z};
        part->SetPosition(at);
        model->AddRigblock(part);
        if (previous)
            previous->AddChild(part);
        previous = part;
        part->Release();
    }
    return model;
}

// A part with a model of its own: a triangle at (0, 0, 0), (1, 0, 0), (0, 1, 0), its texture
// coordinates (0, -1), (1, -1), (0, 0) (v counted from the top, so (0, 0), (1, 0), (0, 1)).
// Two more blocks have skinned triangles of 100 bones each.
constexpr uint32_t kRigidBlock = 0x9001u;
constexpr uint32_t kSkinnedBlocks[2] = {0x9002u, 0x9003u};
constexpr uint32_t kRigidBlockGroup = 0x40600000u;
std::vector<Zo::ResourceKey> gPartMeshLoads;

bool LoadTriangle(uint32_t instance, uint32_t group, std::vector<cMeshData*>& out)
{
    gPartMeshLoads.push_back({instance, 0, group});
    const bool skinned = instance == kSkinnedBlocks[0] || instance == kSkinnedBlocks[1];
    if (instance != kRigidBlock && !skinned)
        return false;
    out.push_back(MakeTriangleMesh(skinned ? 100 : 0));
    return true;
}

// A part of the block's model on the small creature's upper body part, at (0.3, 0, 0.9), not
// under the skin.
void AddPartOnTop(cEditorModel* model, uint32_t block)
{
    auto* part = new cEditorRigblock;
    part->AddRef();
    part->mBlockInstanceId = block;
    part->mBlockGroupId = kRigidBlockGroup;
    const float at[3] = {0.3f, 0, 0.9f};
    part->SetPosition(at);
    model->AddRigblock(part);
    model->GetRigblocks()[1]->AddChild(part);
    part->Release();
}

// The small creature with two parts of skinned models on the upper body part.
cEditorModel* CreatureWithSkinnedParts(const Zo::ResourceKey& key)
{
    cEditorModel* model = SmallCreature(key);
    for (uint32_t block : kSkinnedBlocks)
        AddPartOnTop(model, block);
    return model;
}

// The small creature with a part of its own model on top (its block's list known).
cEditorModel* CreatureWithAPart(const Zo::ResourceKey& key)
{
    cEditorModel* model = SmallCreature(key);
    AddPartOnTop(model, kRigidBlock);
    return model;
}

cEditorModel* NoModel(const Zo::ResourceKey& key)
{
    gLoaded.push_back(key);
    return nullptr;
}

std::vector<std::pair<Zo::ResourceKey, const cEditorModel*>> gReadyLists;
void RecordReadyList(cPropertyList* list, const cEditorModel* model)
{
    gReadyLists.emplace_back(list->GetResourceKey(), model);
}

bool RecordFinished(uint32_t, Zo::Messaging::IMessageRC* message, void* context)
{
    Bake::sBakeFinished finished;
    if (Bake::ReadBakeFinishedMessage(static_cast<OV::MessageBasicRC*>(message), finished))
        static_cast<std::vector<Bake::sBakeFinished>*>(context)->push_back(finished);
    return false;
}

class CreatureBakeJobTest : public PaintSystemTest
{
protected:
    void SetUp() override
    {
        PaintSystemTest::SetUp();
        gBuiltGroups.clear();
        gLoaded.clear();
        mPreviousCreator = CreatureModelCreatorSlot();
        CreatureModelCreatorSlot() = &CaptureBuild;
        mJobs.Init(0, nullptr);
        mMain = mJobs.CreateThread(0xFFFFFFFFu, false, -1);
        mPreviousJobs = SetJobManager(&mJobs);
        mServer.AddHandlerFunction(&RecordFinished, &mFinished, Bake::kMsgBakeFinished, false, 0);
        // The model list, not yet baked, and the part-set list naming the main render model.
        auto* model = new cPropertyList;
        model->AddRef();
        model->SetProperty(BlockData::kBaked, ZoVariant(false));
        mProperties.AddPropertyList(model, kInstance, kBaked.mGroup);
        model->Release();
        auto* partSet = new cPropertyList;
        partSet->AddRef();
        ZoVariant key;
        key.SetKey(ZoVariant::Key{{0x77u, 0x00B1B104u, 0x40626100u}});
        partSet->SetProperty(BlockData::kRenderModelKeys[0], key);
        mProperties.AddPropertyList(partSet, kInstance, kPartSetGroup);
        partSet->Release();

        mManager = new BlockData::cBlockDataManager;
        mManager->AddRef();
        mManager->Initialize();
        mPreviousBlocks = GetBlockDataManager();
        SetBlockDataManager(mManager);
        mPreviousPaint = Skinner::GetPaintSystem();
        Skinner::SetPaintSystem(mSystem_);
        // The paint effects end as soon as they have been advanced once.
        mEffects.mWorld.mOnAdvance = [this] {
            for (const CreatedEffect& effect : mEffects.mWorld.mCreated)
                *effect.mRunning = false;
        };
    }
    void TearDown() override
    {
        GetEditorCallbackTable()->mTranslucency = nullptr;
        mManager->Shutdown();
        mManager->SetStages(nullptr);
        mManager->SetPaintBakes(nullptr);
        SetBlockDataManager(mPreviousBlocks);
        Skinner::SetPaintSystem(mPreviousPaint);
        mManager->Release();
        mServer.RemoveHandler(&RecordFinished, Bake::kMsgBakeFinished, Zo::Messaging::kPriorityAny);
        SetJobManager(mPreviousJobs);
        mJobs.DestroyThread(mMain);
        mJobs.Shutdown();
        CreatureModelCreatorSlot() = mPreviousCreator;
        if (gMaterial)
            gMaterial->Release();
        gMaterial = nullptr;
        PaintSystemTest::TearDown();
    }
    // The program's frame: the main thread's jobs, the manager, then the paint system.
    void RunFrames(int32_t limit)
    {
        for (int32_t n = 0; n < limit && (mFinished.empty() || mManager->GetQueueLength() > 0); ++n)
        {
            for (int i = 0; i < 100 && mJobs.RunJobs(mMain, nullptr, true); ++i)
            {
            }
            mManager->Update();
            mSystem_->Update(16);
            Frame();
        }
    }
    cPropertyList* List(uint32_t group)
    {
        cPropertyList* list = nullptr;
        mProperties.GetPropertyList(kInstance, group, list);
        return list;
    }

    KernelTest::FakePropertyManager mProperties;
    BlockData::cBlockDataManager* mManager = nullptr;
    IBlockDataManager* mPreviousBlocks = nullptr;
    Skinner::PaintSystem* mPreviousPaint = nullptr;
    CreatureModelCreator mPreviousCreator = nullptr;
    cJobManager mJobs;
    cJobThread* mMain = nullptr;
    IJobManager* mPreviousJobs = nullptr;
    std::vector<Bake::sBakeFinished> mFinished;
};

// What a model bake's queue entry held when it was queued.
struct sHandedEntry
{
    bool mbQueued = false;
    std::weak_ptr<cPropertyList> mBakedList;
    std::weak_ptr<cPropertyList> mLevelList;
    std::vector<std::weak_ptr<IResourceObject>> mRenderModels;
};

// The manager, stages and creature path as the program joins them.
struct sJoined
{
    // partMeshes: where the part pass loads part models (null: the program's model instances).
    explicit sJoined(BlockData::cBlockDataManager& manager, BakeStagesPath::cCreatureBakes::tLoadSourceModel load,
                     std::function<BlockData::IPartWorld*()> partWorld = nullptr,
                     Skinner::cPartRenderMeshes::tLoadMeshes partMeshes = &LoadTriangle)
        : mManager(manager), mCreatures(
              [&manager](const Zo::ResourceKey& key, const Bake::BakeParams& params, cJob* job) {
                  return manager.QueueJobEntry(key, params, job);
              },
              Queue(manager, mHanded, std::move(partWorld), partMeshes), load),
          mStages(mTargets, Queries(manager))
    {
        manager.SetPaintBakes(&mPaint);
        manager.SetStages(&mStages);
    }
    ~sJoined()
    {
        mManager.ClearQueue();
        mManager.SetPaintBakes(nullptr);
        mManager.SetStages(nullptr);
    }
    sJoined(const sJoined&) = delete;
    sJoined& operator=(const sJoined&) = delete;
    static BakeStagesPath::sCreatureJobQueue Queue(BlockData::cBlockDataManager& manager,
                                                   sHandedEntry& handed,
                                                   std::function<BlockData::IPartWorld*()> partWorld,
                                                   Skinner::cPartRenderMeshes::tLoadMeshes partMeshes)
    {
        BakeStagesPath::sCreatureJobQueue queue;
        queue.mPartWorld = std::move(partWorld);
        queue.mEnqueueModelBake = [&manager, &handed](const Zo::ResourceKey& key, const Bake::BakeParams& params,
                                                      cPaintBakeJob* request) {
            const bool queued = manager.EnqueueModelBake(key, params, request);
            if (const BlockData::BakeQueueEntry* entry = manager.FindEntry(key))
            {
                handed.mbQueued = true;
                handed.mBakedList = entry->mBakedList;
                handed.mLevelList = entry->mLevelList;
                handed.mRenderModels.assign(entry->mRenderModels.begin(), entry->mRenderModels.end());
            }
            return queued;
        };
        queue.mLoadPartMeshes = partMeshes;
        return queue;
    }
    BakeStagesPath::sStageQueries Queries(BlockData::cBlockDataManager& manager)
    {
        BakeStagesPath::sStageQueries queries;
        queries.mIsBaked = [&manager](const Zo::ResourceKey& key) { return manager.IsBaked(key, false); };
        queries.mIsQueued = [&manager](const Zo::ResourceKey& key, uint32_t id) { return manager.IsQueued(key, id); };
        queries.mStartCreatureJob = [this](const Zo::ResourceKey& key, const Bake::BakeParams& params) {
            return mCreatures.Start(key, params);
        };
        return queries;
    }

    BlockData::cBlockDataManager& mManager;
    // What the queue's entry for the creature job's paint request held when it was queued.
    sHandedEntry mHanded;
    BlockData::cPaintSystemBakes mPaint; // the editor skin's creature, the published paint system
    BakeTextures::cGraphicsBakeTargets mTargets;
    BakeStagesPath::cCreatureBakes mCreatures;
    BakeStagesPath::cBakeStages mStages;
};

TEST_F(CreatureBakeJobTest, ASavedCreatureIsBakedIntoItsModelsAndPaintedAndEndsWithStatusZeroOnce)
{
    sJoined joined(*mManager, &SmallCreature);
    gReadyLists.clear();
    GetEditorCallbackTable()->mTranslucency = &RecordReadyList;
    Bake::BakeParams params;
    params.mId = 0x1234u;
    ASSERT_TRUE(mManager->QueueBake(kSaved, params));
    ASSERT_EQ(gLoaded.size(), 1u);
    EXPECT_EQ(gLoaded[0], kSaved);
    EXPECT_EQ(mManager->GetQueueLength(), 1);
    RunFrames(600);

    // One result: the baked key, the request's id, status 0.
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_EQ(mFinished[0].mKey, kBaked);
    EXPECT_EQ(mFinished[0].mParamsId, 0x1234u);
    EXPECT_EQ(mFinished[0].mStatus, Bake::eBakeStatus::kBaked);
    EXPECT_EQ(mManager->GetStatus()->mPaintCompletions, 1u);
    EXPECT_FALSE(mManager->IsBaking());
    // The request painted with the creature's fourth effect.
    EXPECT_NE(std::find(mEffects.mWorld.mAttempts.begin(), mEffects.mWorld.mAttempts.end(), 0xD723B947u),
              mEffects.mWorld.mAttempts.end());
    // The builds ran in the order b (the baked group), then a (the part-set group).
    EXPECT_EQ(gBuiltGroups, (std::vector<uint32_t>{kBaked.mGroup, kPartSetGroup}));
    // The painter's results (specular exponent 20, phong 1, gloss 0.5) are in the bake
    // parameters of the models' material: parameter 1, 2 and 4, and a creature's mode 7. The
    // set-up had 0.2 as parameter 2.
    ASSERT_NE(gMaterial, nullptr);
    const int32_t index = gMaterial->FindData(kBakeParamsDataId);
    ASSERT_GE(index, 0);
    const cMaterialInfoData* entry = gMaterial->GetEntries()[size_t(index)];
    ASSERT_EQ(entry->mPayloadSize, sizeof(BakeParams));
    BakeParams written;
    std::memcpy(&written, entry->mPayload, sizeof written);
    EXPECT_EQ(written.mMode, 7);
    EXPECT_EQ(written.mParam1, 20.0f);
    EXPECT_EQ(written.mParam2, 1.0f);
    EXPECT_EQ(written.mParam4, 0.5f);
    // The model list took the part-set list's render model and is marked baked.
    cPropertyList* model = List(kBaked.mGroup);
    ASSERT_NE(model, nullptr);
    Zo::ResourceKey key;
    ASSERT_TRUE(cPropertyList::GetKey(model, BlockData::kRenderModelKeys[0], key));
    EXPECT_EQ(key, (Zo::ResourceKey{0x77u, 0x00B1B104u, 0x40626100u}));
    bool baked = false;
    EXPECT_TRUE(cPropertyList::GetBool(model, BlockData::kBaked, baked));
    EXPECT_TRUE(baked);
    // The size values of the rig: two body parts under the skin take the skin's torso box,
    // (-0.19, -0.07, -0.35) to (0.19, 0.07, 0.03), at (0, 0, 0.5) and (0, 0, 0.8), so the top
    // stands at 0.83 and the radius is sqrt(0.19^2 + 0.07^2 + 0.83^2).
    float top = 0.0f;
    float radius = 0.0f;
    EXPECT_TRUE(cPropertyList::GetFloat(model, BlockData::kSizeTop, top));
    EXPECT_TRUE(cPropertyList::GetFloat(model, BlockData::kSizeRadius, radius));
    EXPECT_FLOAT_EQ(top, 0.83f);
    EXPECT_FLOAT_EQ(radius, std::sqrt(0.19f * 0.19f + 0.07f * 0.07f + 0.83f * 0.83f));
    // The editor's callback saw the model list once it held them.
    GetEditorCallbackTable()->mTranslucency = nullptr;
    ASSERT_EQ(gReadyLists.size(), 1u);
    EXPECT_EQ(gReadyLists[0].first, (Zo::ResourceKey{kInstance, kPropertyListTypeId, kBaked.mGroup}));
    EXPECT_NE(gReadyLists[0].second, nullptr);
    model->Release();
    // The painted textures under the creature's texture group (variant 0x29): diffuse and
    // specular at the least texture size of 64.
    for (uint32_t group : {0x40622900u, 0x40622901u})
    {
        SCOPED_TRACE(testing::Message() << std::hex << group);
        cTexture* texture = Textures()->GetTexture(kInstance, group, 0);
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->GetRaster(), nullptr);
        EXPECT_EQ(texture->GetRaster()->width, 64);
        EXPECT_EQ(texture->GetRaster()->height, 64);
    }
}

// With the App's level-one switch the creature is baked into its own group and into level 1:
// the baked group 0x40626200 gives (0x40626200 AND 0xE1FFFFFF) OR 0x01000000 = 0x41626200,
// whose model is built after the baked and part-set ones and whose list takes the model
// list's values and the part-set list's render model, and is marked baked with it. The bake
// holds both lists from the paint request's enqueue to its end.
TEST_F(CreatureBakeJobTest, WithTheLevelOneSwitchACreatureBakesIntoItsLevelGroupAndLevelOne)
{
    constexpr uint32_t kLevelOneGroup = 0x41626200u;
    struct sSwitchOn
    {
        sSwitchOn() { AppPropertyList().SetBool(Bake::kAppBakeLevelOne, true); }
        ~sSwitchOn() { AppPropertyList().RemoveProperty(Bake::kAppBakeLevelOne); }
    } switchOn;
    auto* levelList = new cPropertyList;
    levelList->AddRef();
    levelList->SetProperty(BlockData::kBaked, ZoVariant(false));
    mProperties.AddPropertyList(levelList, kInstance, kLevelOneGroup);
    levelList->Release();
    sJoined joined(*mManager, &SmallCreature);
    ASSERT_TRUE(mManager->QueueBake(kSaved, Bake::BakeParams{}));
    // Until the paint request is queued, then to the bake's end: meanwhile its entry keeps
    // the model list and the level-1 list.
    for (int32_t n = 0; n < 600 && !joined.mHanded.mbQueued; ++n)
        RunFrames(1);
    ASSERT_TRUE(joined.mHanded.mbQueued);
    std::vector<Zo::ResourceKey> held;
    for (const std::weak_ptr<cPropertyList>& weak : {joined.mHanded.mBakedList, joined.mHanded.mLevelList})
        if (const std::shared_ptr<cPropertyList> list = weak.lock())
            held.push_back(list->GetResourceKey());
    EXPECT_EQ(held, (std::vector<Zo::ResourceKey>{{kInstance, kPropertyListTypeId, kBaked.mGroup},
                                                  {kInstance, kPropertyListTypeId, kLevelOneGroup}}));
    // No render model of the lists is loaded.
    EXPECT_TRUE(joined.mHanded.mRenderModels.empty());
    RunFrames(600);

    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_TRUE(joined.mHanded.mBakedList.expired() && joined.mHanded.mLevelList.expired())
        << "let go when the bake ended";
    EXPECT_EQ(mFinished[0].mKey, kBaked);
    EXPECT_EQ(mFinished[0].mStatus, Bake::eBakeStatus::kBaked);
    EXPECT_EQ(gBuiltGroups, (std::vector<uint32_t>{kBaked.mGroup, kPartSetGroup, kLevelOneGroup}));
    for (uint32_t group : {kBaked.mGroup, kLevelOneGroup})
    {
        SCOPED_TRACE(testing::Message() << std::hex << group);
        cPropertyList* list = List(group);
        ASSERT_NE(list, nullptr);
        bool baked = false;
        EXPECT_TRUE(cPropertyList::GetBool(list, BlockData::kBaked, baked) && baked);
        Zo::ResourceKey key;
        EXPECT_TRUE(cPropertyList::GetKey(list, BlockData::kRenderModelKeys[0], key));
        EXPECT_EQ(key, (Zo::ResourceKey{0x77u, 0x00B1B104u, 0x40626100u}));
        float top = 0.0f;
        EXPECT_TRUE(cPropertyList::GetFloat(list, BlockData::kSizeTop, top));
        EXPECT_FLOAT_EQ(top, 0.83f); // the rig's top, as the first case works it out
        list->Release();
    }
}

TEST_F(CreatureBakeJobTest, APartWithItsOwnModelGivesTheBakedModelsItsMeshWhereItsRecordStands)
{
    auto* block = new cPropertyList;
    block->AddRef();
    mProperties.AddPropertyList(block, kRigidBlock, kRigidBlockGroup);
    block->Release();
    gBuiltMeshes.clear();
    gPartMeshLoads.clear();
    sJoined joined(*mManager, &CreatureWithAPart);
    ASSERT_TRUE(mManager->QueueBake(kSaved, Bake::BakeParams{}));
    RunFrames(600);
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_EQ(mFinished[0].mStatus, Bake::eBakeStatus::kBaked);
    // Only the part of its own model was asked for its meshes (the body parts lie under the skin).
    EXPECT_EQ(gPartMeshLoads, (std::vector<Zo::ResourceKey>{{kRigidBlock, 0, kRigidBlockGroup}}));
    // The baked model and the part-set model each end with the triangle, placed at the part
    // (its record at (0.3, 0, 0.9), unturned and unscaled), its texture coordinates inside the
    // part's chart in their order (u grows from the first corner to the second, v to the third),
    // hung on the part's record: the third, so palette row 3 x 2.
    for (uint32_t group : {kBaked.mGroup, kPartSetGroup})
    {
        SCOPED_TRACE(testing::Message() << std::hex << group);
        ASSERT_EQ(gBuiltMeshes.count(group), 1u);
        const sBuiltMesh& built = gBuiltMeshes[group];
        ASSERT_GT(built.mPositions.size(), 3u);
        const size_t first = built.mPositions.size() - 3;
        const float expected[3][3] = {{0.3f, 0, 0.9f}, {1.3f, 0, 0.9f}, {0.3f, 1, 0.9f}};
        for (size_t v = 0; v < 3; ++v)
        {
            for (int a = 0; a < 3; ++a)
                EXPECT_NEAR(built.mPositions[first + v][size_t(a)], expected[v][a], 1e-5f) << "vertex " << v;
            EXPECT_EQ(built.mRows[first + v], 6u) << "vertex " << v;
            for (float c : built.mUvs[first + v])
            {
                EXPECT_GE(c, 0.0f);
                EXPECT_LE(c, 1.0f);
            }
        }
        const auto& uv = built.mUvs;
        EXPECT_GT(uv[first + 1][0], uv[first][0]);
        EXPECT_FLOAT_EQ(uv[first + 1][1], uv[first][1]);
        EXPECT_FLOAT_EQ(uv[first + 2][0], uv[first][0]);
        EXPECT_GT(uv[first + 2][1], uv[first][1]);
        // A whole-texture chart would leave (1, 0) and (0, 1): the chart is the part's own.
        EXPECT_LT(uv[first + 1][0] - uv[first][0], 1.0f);
    }
}

// The part of its own model gets its animation resource while the part pass gathers its mesh:
// built (the triangle has no deformation streams, so it is empty) and saved into the part
// information folder under the part's key with level 1 (its group has the part kind letter).
TEST_F(CreatureBakeJobTest, APartsMeshGetsItsAnimationResourceSavedIntoThePartInformationFolder)
{
    Zo::Test::ScratchDirectory scratch;
    ResourceManager resources;
    ASSERT_TRUE(resources.Initialize());
    ResourceManager* previous = ResourceManager::Set(&resources);
    const Zo::Test::tOnScopeEnd restoreResources{[&] {
        ResourceManager::Set(previous);
        resources.Shutdown();
    }};
    SetAppDirectory(kAppDirUserData, (scratch.Wide() + u"/").c_str());
    const Zo::Test::tOnScopeEnd restoreFolder{[&] { SetAppDirectory(kAppDirUserData, nullptr); }};
    IDatabase* folder = nullptr;
    ASSERT_TRUE(OpenFolderDatabase(kAppDirUserData, u"RigblockInfo", folder, BlockData::kRigblockInfoGroup));
    RegisterAppDatabase(BlockData::kRigblockInfoGroup, folder, nullptr);
    const Zo::Test::tOnScopeEnd closeDatabases{[&] { CloseAppDatabases(); }};
    folder->Release();
    Resource::InitSaveChain();
    const Zo::Test::tOnScopeEnd endSaveChain{[&] {
        Resource::ShutdownSaveChain();
        BakeStagesPath::ReleasePartAnimationsFactory();
    }};

    auto* block = new cPropertyList;
    block->AddRef();
    mProperties.AddPropertyList(block, kRigidBlock, kRigidBlockGroup);
    block->Release();
    {
        sJoined joined(*mManager, &CreatureWithAPart);
        ASSERT_TRUE(mManager->QueueBake(kSaved, Bake::BakeParams{}));
        RunFrames(600);
    }
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_TRUE(Resource::WaitForSaves());
    std::vector<uint8_t> stored;
    EXPECT_TRUE(Resource::ReadRecordBytes(GetAppDatabase(BlockData::kRigblockInfoGroup),
                                          {kRigidBlock, 0x2F4E681Bu, 0x41600000u}, stored));
    EXPECT_EQ(stored, (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(CreatureBakeJobTest, SkinnedPartMeshesKeepTheirBonesOnlyWhileTheBonesStayBelow129)
{
    for (uint32_t block : kSkinnedBlocks)
    {
        auto* list = new cPropertyList;
        list->AddRef();
        mProperties.AddPropertyList(list, block, kRigidBlockGroup);
        list->Release();
    }
    gBuiltMeshes.clear();
    sJoined joined(*mManager, &CreatureWithSkinnedParts);
    ASSERT_TRUE(mManager->QueueBake(kSaved, Bake::BakeParams{}));
    RunFrames(600);
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_EQ(mFinished[0].mStatus, Bake::eBakeStatus::kBaked);
    // Four records, so four part joints. The part-set model merges skinned meshes: the first
    // part's 100 bones keep it skinned (100 < 129), the second would bring 200 and merges
    // rigidly, so 4 + 100 joints. The baked model is rigid only: its four joints.
    ASSERT_EQ(gBuiltMeshes.count(kPartSetGroup), 1u);
    EXPECT_EQ(gBuiltMeshes[kPartSetGroup].mJoints, 104u);
    ASSERT_EQ(gBuiltMeshes.count(kBaked.mGroup), 1u);
    EXPECT_EQ(gBuiltMeshes[kBaked.mGroup].mJoints, 4u);
}

TEST_F(CreatureBakeJobTest, APaletteBuildsNoPartSetModelAndLeavesTheListsAlone)
{
    sJoined joined(*mManager, &SmallCreature);
    const Zo::ResourceKey palette{kInstance, Bake::kKindCreature, 0x406B7E00u}; // kind letter 'k'
    ASSERT_TRUE(mManager->QueueBake(palette, Bake::BakeParams{}));
    RunFrames(600);
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_EQ(mFinished[0].mKey, (Zo::ResourceKey{kInstance, Bake::kKindCreature, 0x406B6200u}));
    EXPECT_EQ(mFinished[0].mStatus, Bake::eBakeStatus::kBaked);
    EXPECT_EQ(gBuiltGroups, (std::vector<uint32_t>{0x406B6200u}));
}

// The sample head on the small creature's upper body part, at (0.3, 0, 0.9), unturned and
// unscaled, with its width handle saved at 0.8, as the sample creature saves it, and its
// block's list.
constexpr uint32_t kHeadInstance = 0x7B1C0002u, kHeadGroup = 0x40616000u, kHeadWidth = 0x68945B85u;
cEditorModel* CreatureWithAWideHead(const Zo::ResourceKey& key)
{
    cEditorModel* model = SmallCreature(key);
    auto* part = new cEditorRigblock;
    part->AddRef();
    part->mBlockInstanceId = kHeadInstance;
    part->mBlockGroupId = kHeadGroup;
    part->mSavedHandleChannels = {kHeadWidth};
    part->mSavedHandleWeights = {0.8f};
    // Its block's list, as the part's set-up takes it.
    GetPropertyManager()->GetPropertyList(kHeadInstance, kHeadGroup, part->mpPropList);
    const float at[3] = {0.3f, 0, 0.9f};
    part->SetPosition(at);
    model->AddRigblock(part);
    model->GetRigblocks()[1]->AddChild(part);
    part->Release();
    return model;
}

// The part pass loads a part's model through the program's model loading, posed with the
// handle values the part saves. The head's block names its width channel with the range -0.5
// to 1 (as the default data's head does), so its saved 0.8 puts the channel at -0.5 + 1.5 x 0.8
// = 0.7 and the model's half-width of 0.17 becomes 0.17 x (1 + 0.7 / 2) = 0.2295 (the model as
// stored would reach 0.17). Placed at x = 0.3, the head reaches x = 0.5295 in both baked models,
// beyond the skin (its torso box ends at x = 0.19).
TEST_F(CreatureBakeJobTest, APartsModelIsBakedPosedWithTheHandleValuesThePartSaves)
{
    // The program's model loading over a cache holding the sample head's stored form.
    ASSERT_TRUE(cGraphicsDevice::RegisterGraphicsTypes());
    ResourceManager resources;
    // Puts the program's resource manager back (and shuts the cache down) however the test
    // leaves, so a failed assertion leaves no later test a manager that is gone.
    struct sRestoreResources
    {
        ResourceManager* mResources;
        ResourceManager* mPrevious;
        bool mCacheMade = false;
        bool mRestored = false;
        void Restore()
        {
            if (mRestored)
                return;
            mRestored = true;
            if (mCacheMade)
                ShutdownResourceCache(mResources);
            SetResourceManager(mPrevious);
        }
        ~sRestoreResources() { Restore(); }
    } restore{&resources, GetResourceManager()};
    SetResourceManager(&resources);
    ASSERT_NE(CreateResourceCache(&resources), nullptr);
    restore.mCacheMade = true;
    std::string error;
    ASSERT_TRUE(RegisterSampleHeadModel(kHeadInstance, kHeadGroup, error)) << error;
    auto* block = new cPropertyList;
    block->AddRef();
    const uint32_t ids[1] = {kHeadWidth};
    const float ranges[2] = {-0.5f, 1.0f};
    cPropertyList::SetArrayUInt32(block, 0x1C0CB07Bu, 1, ids);    // deformChannelIds
    cPropertyList::SetArrayFloat(block, 0xB9189FB9u, 2, ranges); // deformChannelRanges
    mProperties.AddPropertyList(block, kHeadInstance, kHeadGroup);
    block->Release();

    gBuiltMeshes.clear();
    {
        sJoined joined(*mManager, &CreatureWithAWideHead, nullptr, nullptr);
        ASSERT_TRUE(mManager->QueueBake(kSaved, Bake::BakeParams{}));
        RunFrames(600);
    }
    restore.Restore();
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_EQ(mFinished[0].mStatus, Bake::eBakeStatus::kBaked);
    for (uint32_t group : {kBaked.mGroup, kPartSetGroup})
    {
        SCOPED_TRACE(testing::Message() << std::hex << group);
        ASSERT_EQ(gBuiltMeshes.count(group), 1u);
        float reach = -1.0f;
        for (const std::array<float, 3>& p : gBuiltMeshes[group].mPositions)
            reach = std::max(reach, p[0]);
        EXPECT_NEAR(reach, 0.5295f, 1e-5f);
    }
}

TEST_F(CreatureBakeJobTest, ACreatureWhoseSavedModelCannotBeLoadedEndsWithStatusOne)
{
    sJoined joined(*mManager, &NoModel);
    EXPECT_FALSE(mManager->QueueBake(kSaved, Bake::BakeParams{}));
    mServer.ProcessQueue();
    ASSERT_EQ(mFinished.size(), 1u);
    EXPECT_EQ(mFinished[0].mKey, kBaked);
    EXPECT_EQ(mFinished[0].mStatus, Bake::eBakeStatus::kNoResult);
    EXPECT_EQ(mManager->GetQueueLength(), 0);
    EXPECT_TRUE(gBuiltGroups.empty());
}

TEST(CreatureBakeKeys, ThePaintedTextureKeyDropsTheLevelAndTakesVariant0x29)
{
    EXPECT_EQ(BakeStagesPath::PaintedTextureKey({0x5A11u, Bake::kKindCreature, 0x42626200u}),
              (Zo::ResourceKey{0x5A11u, 0x2F4E681Cu, 0x40622900u}));
    EXPECT_EQ(BakeStagesPath::PaintedTextureKey({0x5A11u, Bake::kKindCreature, 0x40627E00u}),
              (Zo::ResourceKey{0x5A11u, 0x2F4E681Cu, 0x40622900u}));
}

// Virtual time that moves 0.6 ms on every reading of the performance counter (what the part
// pass's stopwatch reads at its start and after each part), in the stopwatches' calibrated
// ticks (a reading's overhead on top, which the stopwatch takes off again).
class cSteppingClock final : public Zo::Time::IClockSource
{
public:
    uint32_t TickCount() override { return mClock.TickCount(); }
    uint64_t PerformanceCounter() override
    {
        const Zo::StdC::TimerValues& timer = Zo::StdC::GetTimerValues();
        return mCounter.fetch_add(uint64_t(600.0 / double(timer.mMicrosecondsPerTick) + 0.5) + timer.mReadOverhead);
    }
    uint64_t PerformanceFrequency() override { return mClock.PerformanceFrequency(); }
    uint64_t TimeStampCounter() override { return mClock.TimeStampCounter(); }
    int64_t WallTimeMicroseconds() override { return mClock.WallTimeMicroseconds(); }
    void Sleep(uint32_t milliseconds) override { mClock.Sleep(milliseconds); }

private:
    Zo::Time::cManualClock mClock;
    std::atomic<uint64_t> mCounter{1'000'000};
};

// A part world that records what the instancing does: a part of block 0x9001 has no model
// (the default part stands in), every model has two handles, the first ranged [2, 6], the
// second without a range.
struct sRecordingPartWorld final : BlockData::IPartWorld
{
    struct sModel
    {
        Zo::ResourceKey mKey;
        float mScale = 0.0f;
        float mPosition[3] = {0, 0, 0};
        bool mbInWorld = false;
        std::vector<std::array<float, 3>> mHandles; // handle, mode, value (weight 1 checked)
    };
    void* LoadPart(const Zo::ResourceKey& key) override
    {
        mLoads.push_back(key);
        if (key.mInstance == 0x9001u)
            return nullptr;
        mModels.push_back(std::make_unique<sModel>());
        mModels.back()->mKey = key;
        return mModels.back().get();
    }
    void SetPartTransform(void* part, float scale, const float[9], const float position[3]) override
    {
        auto* model = static_cast<sModel*>(part);
        model->mScale = scale;
        std::copy(position, position + 3, model->mPosition);
    }
    bool IsInWorld(void* part) override { return static_cast<sModel*>(part)->mbInWorld; }
    void AddToWorld(void* part) override { static_cast<sModel*>(part)->mbInWorld = true; }
    int32_t GetHandleCount(void*) override { return 2; }
    bool GetHandleRange(void*, int32_t handle, float& minimum, float& maximum) override
    {
        minimum = 2.0f;
        maximum = 6.0f;
        return handle == 0;
    }
    void SetHandle(void* part, int32_t handle, int32_t mode, float value, float weight) override
    {
        EXPECT_EQ(weight, 1.0f);
        static_cast<sModel*>(part)->mHandles.push_back({float(handle), float(mode), value});
    }
    std::vector<Zo::ResourceKey> mLoads;
    std::vector<std::unique_ptr<sModel>> mModels;
};

// The creature job alone, its general jobs (skin, rig, model builds) on the main thread's
// record or on a job thread of their own.
void BakeAlone(bool threaded)
{
    gBuiltGroups.clear();
    const CreatureModelCreator previousCreator = CreatureModelCreatorSlot();
    CreatureModelCreatorSlot() = &CaptureBuild;
    const Zo::Test::tOnScopeEnd restoreCreator{[&] { CreatureModelCreatorSlot() = previousCreator; }};
    cJobManager jobs;
    jobs.Init(threaded ? 1u : 0u, nullptr);
    cJobThread* main = jobs.CreateThread(threaded ? kJobClassMain : 0xFFFFFFFFu, false, -1);
    IJobManager* previousJobs = SetJobManager(&jobs);
    const Zo::Test::tOnScopeEnd restoreJobs{[&] {
        SetJobManager(previousJobs);
        jobs.DestroyThread(main);
        jobs.Shutdown();
    }};

    // The two body parts, four more parts and a hidden one. The first more has a block
    // without a model and a saved handle value of 0.25, the second block 0x9004 at
    // (1, 2, 3) with the values 0.5 and 0.75.
    cEditorModel* model = SmallCreature(kSaved);
    for (int i = 0; i < 5; ++i)
    {
        auto* part = new cEditorRigblock;
        part->AddRef();
        part->SetFlag(cEditorRigblock::kFlagHidden, i == 4);
        part->mBlockGroupId = kRigidBlockGroup;
        if (i == 0)
        {
            part->mBlockInstanceId = 0x9001u;
            part->mSavedHandleWeights = {0.25f};
        }
        if (i == 1)
        {
            part->mBlockInstanceId = 0x9004u;
            const float at[3] = {1, 2, 3};
            part->SetPosition(at);
            part->mSavedHandleWeights = {0.5f, 0.75f};
        }
        model->AddRigblock(part);
        part->Release();
    }
    sRecordingPartWorld partWorld;
    std::vector<cPaintBakeJob*> handed;
    BakeStagesPath::sCreatureJobQueue queue;
    queue.mEnqueueModelBake = [&handed](const Zo::ResourceKey& key, const Bake::BakeParams& params,
                                        cPaintBakeJob* request) {
        EXPECT_EQ(key, kBaked);
        EXPECT_EQ(params.mId, 0x55u);
        request->AddRef();
        handed.push_back(request);
        return true;
    };
    queue.mPartWorld = [&partWorld]() -> BlockData::IPartWorld* { return &partWorld; };
    Skinner::cSkinBuilder builder(1.0f);
    Bake::BakeParams params;
    params.mId = 0x55u;
    cJob* job = BakeStagesPath::cCreatureBakeJob::Create(jobs, model, kSaved, params, builder, queue);
    model->Release();
    ASSERT_NE(job, nullptr);
    EXPECT_EQ(job->mClassMask, kJobClassMain);
    const auto* context = static_cast<const BakeStagesPath::cCreatureBakeJob*>(job->mUserData);
    job->Submit();
    {
        cSteppingClock clock;
        Zo::Time::cScopedClock scoped(clock);
        // Until the job has ended: the main thread's jobs, while the job thread runs its own.
        for (int64_t i = 0; i < 100'000'000 && job->GetState() != kJobDone; ++i)
            if (!jobs.RunJobs(main, nullptr, true))
                std::this_thread::yield();
    }
    EXPECT_EQ(job->GetState(), kJobDone);
    EXPECT_EQ(context->GetStep(), BakeStagesPath::cCreatureBakeJob::eStep::kDone);
    EXPECT_EQ(context->GetCellSize(), 0.035f);
    // Seven parts, the hidden one passed over but not kept: two parts a slice (a check after
    // 0.6 ms goes on, one after 1.2 ms ends the slice), so parts 0-1, 2-3, 4-5 and 6 take four
    // slices, the last part with no check after it.
    EXPECT_EQ(context->GetPartTransforms().size(), 6u);
    EXPECT_EQ(context->GetPartSlices(), 4u);
    EXPECT_EQ(gBuiltGroups, (std::vector<uint32_t>{kBaked.mGroup, kPartSetGroup}));
    // Beside the rig job every part but the hidden one got its model in the part world, as a
    // graphics model of its block: 0x9001 has none, so the default part (0x04F5F8CE in
    // 0x40606000) stands in. Each is posed by its placement and put into the world; the ranged
    // handle takes 2 + (6 - 2) x the part's first value in mode 3, the unranged one nothing.
    const std::vector<Zo::ResourceKey> loads{{0, 0x2F4E681Bu, 0},          {0, 0x2F4E681Bu, 0},
                                             {0x9001u, 0x2F4E681Bu, kRigidBlockGroup},
                                             {0x04F5F8CEu, 0x2F4E681Bu, 0x40606000u},
                                             {0x9004u, 0x2F4E681Bu, kRigidBlockGroup},
                                             {0, 0x2F4E681Bu, kRigidBlockGroup},
                                             {0, 0x2F4E681Bu, kRigidBlockGroup}};
    EXPECT_EQ(partWorld.mLoads, loads);
    ASSERT_EQ(context->GetPartModels().size(), 7u);
    EXPECT_EQ(context->GetPartModels()[6], nullptr);
    ASSERT_EQ(partWorld.mModels.size(), 6u);
    for (const auto& made : partWorld.mModels)
    {
        EXPECT_TRUE(made->mbInWorld);
        EXPECT_EQ(made->mScale, 1.0f);
    }
    EXPECT_EQ(partWorld.mModels[1]->mPosition[2], 0.8f);
    EXPECT_EQ(partWorld.mModels[3]->mPosition[0], 1.0f);
    EXPECT_EQ(partWorld.mModels[3]->mPosition[1], 2.0f);
    EXPECT_EQ(partWorld.mModels[3]->mPosition[2], 3.0f);
    EXPECT_EQ(partWorld.mModels[2]->mHandles, (std::vector<std::array<float, 3>>{{0, 3, 3.0f}}));
    EXPECT_EQ(partWorld.mModels[3]->mHandles, (std::vector<std::array<float, 3>>{{0, 3, 4.0f}}));
    EXPECT_TRUE(partWorld.mModels[0]->mHandles.empty());
    // Unthreaded, nothing else reads the clock during a slice: two parts a slice, so parts
    // 0-1, 2-3, 4-5 and 6 take four.
    if (!threaded) {
        EXPECT_EQ(context->GetInstanceSlices(), 4u);
    }
    // The paint request: the built skin (records for the two body parts, a mesh, weights and
    // charts), the creature's texture key and its fourth effect.
    ASSERT_EQ(handed.size(), 1u);
    const cPaintBakeJob* request = handed[0];
    ASSERT_EQ(request->mpMainSkin, context->GetSkin());
    Skinner::cCreatureSkin& skin = request->mpMainSkin->CreatureSkin();
    ASSERT_NE(skin.mPartData, nullptr);
    EXPECT_EQ(skin.mPartData->mRecords.size(), 2u);
    ASSERT_NE(skin.mSkinMesh, nullptr);
    EXPECT_GT(skin.mSkinMesh->TriangleCount(), 0);
    EXPECT_EQ(skin.mVertexWeights.size(), skin.mSkinMesh->mPositions.size());
    EXPECT_EQ(skin.mPartRects.size(), 2u);
    EXPECT_EQ(request->mTextureKey[0], kInstance);
    EXPECT_EQ(request->mTextureKey[1], 0x2F4E681Cu);
    EXPECT_EQ(request->mTextureKey[2], 0x40622900u);
    EXPECT_EQ(request->mSkinEffects[3], 0xD723B947u);
    EXPECT_EQ(request->mTextureSize, 64u);
    EXPECT_EQ(request->mpMainSkin->GetBakeMaterials().size(), 1u);
    job->Release();
    // The request holds the skin after the job has let go of it.
    EXPECT_EQ(handed[0]->mpMainSkin->CreatureSkin().mPartData->mRecords.size(), 2u);
    for (cPaintBakeJob* r : handed)
        r->Release();
    if (gMaterial)
        gMaterial->Release();
    gMaterial = nullptr;
}

// The small creature with five more parts on top, so that the part instancing takes several
// slices.
cEditorModel* CreatureWithManyParts(const Zo::ResourceKey& key)
{
    cEditorModel* model = SmallCreature(key);
    for (uint32_t block = 0x9004u; block < 0x9009u; ++block)
        AddPartOnTop(model, block);
    return model;
}

// The program quits while a creature's bake is instancing its parts: its part world goes with
// the manager's shutdown, after which the main thread's jobs still run (as a wait for the saves
// does). The bake's jobs touch neither the freed world nor the queue's functions again, whether
// the owner of the creature path stops its bakes first (as the editor host does) or the
// manager's shutdown alone cancels the current creature job.
void QuitDuringTheParts(cJobManager& jobs, cJobThread* main,
                        BlockData::cBlockDataManager& manager, uint32_t slicesBefore, bool ownerStops)
{
    auto world = std::make_unique<sRecordingPartWorld>();
    bool quit = false;
    int32_t askedAfterQuit = 0;
    sJoined joined(manager, &CreatureWithManyParts, [&]() -> BlockData::IPartWorld* {
        askedAfterQuit += quit ? 1 : 0;
        return world.get();
    });
    Bake::BakeParams params;
    params.mId = 0x4321u;
    ASSERT_TRUE(manager.QueueBake(kSaved, params));
    {
        cSteppingClock clock;
        Zo::Time::cScopedClock scoped(clock);
        // One job a call (the deadline has passed), the manager stepped when none is queued,
        // until the creature job has queued its part job (and that has had its slices).
        const uint64_t passed = 0;
        const BakeStagesPath::cCreatureBakeJob* bake = nullptr;
        for (int32_t n = 0; n < 10'000; ++n)
        {
            if (!joined.mCreatures.GetBakes().empty())
                bake = joined.mCreatures.GetBakes().front();
            if (bake && bake->GetStep() != BakeStagesPath::cCreatureBakeJob::eStep::kStart &&
                bake->GetInstanceSlices() == slicesBefore)
                break;
            if (!jobs.RunJobs(main, &passed, true))
                manager.Update();
        }
        ASSERT_NE(bake, nullptr);
        ASSERT_EQ(bake->GetInstanceSlices(), slicesBefore);
        ASSERT_EQ(bake->GetStep(), BakeStagesPath::cCreatureBakeJob::eStep::kSizeParts);
        EXPECT_EQ(world->mLoads.empty(), slicesBefore == 0);
        ASSERT_LT(world->mLoads.size(), 7u) << "the instancing ended before the quit";

        if (ownerStops)
            joined.mCreatures.Cancel();
        manager.Shutdown();
        world.reset();
        quit = true;
        for (int i = 0; i < 100 && jobs.RunJobs(main, nullptr, true); ++i)
        {
        }
    }
    EXPECT_EQ(askedAfterQuit, 0);
    // Nothing was handed on to be painted.
    EXPECT_TRUE(gBuiltGroups.empty());
}

TEST_F(CreatureBakeJobTest, QuittingWhileThePartJobIsQueuedLeavesTheGonePartWorldAlone)
{
    QuitDuringTheParts(mJobs, mMain, *mManager, 0, true);
}

TEST_F(CreatureBakeJobTest, QuittingBetweenThePartSlicesLeavesTheGonePartWorldAlone)
{
    QuitDuringTheParts(mJobs, mMain, *mManager, 1, true);
}

TEST_F(CreatureBakeJobTest, TheManagersShutdownAloneStopsTheQueuedPartJobOfTheCurrentCreatureJob)
{
    QuitDuringTheParts(mJobs, mMain, *mManager, 0, false);
}

TEST_F(CreatureBakeJobTest, TheManagersShutdownAloneStopsTheRunningPartJobOfTheCurrentCreatureJob)
{
    QuitDuringTheParts(mJobs, mMain, *mManager, 1, false);
}

TEST(CreatureBakeJob, TheJobBuildsTheSkinPassesThePartsInOneMillisecondSlicesAndHandsOverItsPaintRequest)
{
    BakeAlone(false);
}

TEST(CreatureBakeJob, TheSkinAndRigJobsRunOnAJobThread)
{
    BakeAlone(true);
}

} // namespace
