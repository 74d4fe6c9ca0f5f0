// The texture stages after a bake render, with recording targets that answer read-backs the
// way the texture manager does (a posted reply holding the image and the raster), real mip
// chain and compression jobs run on this thread, and libsquish decoding the DXT levels.
// Expected pixels are worked out by hand: a 4 x 4 opaque image whose left half is 8 and right
// half 16 in every colour byte gives 8 and 16 at level 1 and 12 at level 2.
#include "bake/stages/textures/BakeTextureStages.h"
#include "bake/stages/textures/BakeMapCompression.h"
#include "bake/stages/render/GeometryReady.h"
#include "bake/stages/tests/MeshStreams.h"
#include "bake/stages/tests/RecordingModelWriter.h"
#include "bake/stages/tests/RecordingRenderer.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/render/MeshData.h"
#include "graphics/core/textures/ImageData.h"
#include "graphics/core/textures/ImageLevel.h"
#include "graphics/core/textures/MipChain.h"

#include <squish.h>

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

using namespace BakeTextures;
using OV::Graphics::cImageLevel;
using OV::Graphics::cMipChain;

namespace {

constexpr Zo::ResourceKey kModel{0x1234u, 0x2399BE55u, 0x40636200u};

struct sStored
{
    Zo::ResourceKey mKey;
    int32_t mKind = 0;
    std::vector<int32_t> mSides;
    std::vector<std::vector<uint8_t>> mLevels;
    bool mCached = false;
};

class cRecordingTargets final : public IBakeTargets
{
public:
    tz::graphics::Raster* GetTargetRaster(BakeTarget target) override
    {
        return reinterpret_cast<tz::graphics::Raster*>(&mRasters[target]);
    }
    bool ReadBack(BakeTarget target) override
    {
        mReadBacks.push_back(target);
        const int32_t side = target == kTargetSmallColour ? 2 : 4;
        auto* image = new cImageData(2);
        image->AddRef();
        image->mWidth = image->mHeight = uint32_t(side);
        image->mPixels.resize(size_t(side * side * 4));
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                for (int32_t c = 0; c < 4; ++c)
                    image->mPixels[size_t((y * side + x) * 4 + c)] = c == 3 ? 255 : Shade(target, x < side / 2);
        auto* reply = new OV::MessageBasicRC(kMsgTextureReadBack);
        reply->AddRef();
        reply->SetObjectParam(0, image);
        reply->SetPointer(3, mpOtherRaster ? mpOtherRaster : GetTargetRaster(target));
        GetMessageManager()->Post(kMsgTextureReadBack, reply, 0);
        reply->Release();
        image->Release();
        return mbReadable;
    }
    bool StoreRaster(const Zo::ResourceKey& key, cMipChain* chain, bool saveToCache) override
    {
        sStored stored{key, chain->mLevels[0]->mKind, {}, {}, saveToCache};
        for (const cImageLevel* level : chain->mLevels)
        {
            stored.mSides.push_back(level->mWidth);
            stored.mLevels.push_back(level->mPixels);
        }
        mStored.push_back(stored);
        return true;
    }
    void ReleaseTargets() override { ++mReleases; }

    // Opaque; every colour byte: colour 8 on the left half and 16 on the right, bake-info 40,
    // normal 80.
    static uint8_t Shade(BakeTarget target, bool left)
    {
        switch (target)
        {
        case kTargetColour:
        case kTargetSmallColour: return left ? 8 : 16;
        case kTargetBakeInfo: return 40;
        default: return 80;
        }
    }

    std::map<int32_t, int32_t> mRasters;
    tz::graphics::Raster* mpOtherRaster = nullptr;
    bool mbReadable = true;
    std::vector<BakeTarget> mReadBacks;
    std::vector<sStored> mStored;
    int32_t mReleases = 0;
};

std::vector<uint32_t> StoredGroupsOf(const cRecordingTargets& targets)
{
    std::vector<uint32_t> groups;
    for (const sStored& stored : targets.mStored)
        groups.push_back(stored.mKey.mGroup);
    return groups;
}

class cStageHandler final : public Zo::Messaging::IHandler
{
public:
    explicit cStageHandler(cBakeTextureStages& stages) : mStages(stages) {}
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        if (id == kMsgBakeComplete || id == kMsgBakeExportReady)
        {
            ++mEnds[id];
            return true;
        }
        return mStages.HandleMessage(id, message);
    }
    cBakeTextureStages& mStages;
    std::map<uint32_t, int32_t> mEnds;
};

class BakeTextureStagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mServer.Init());
        SetMessageManager(&mServer);
        mJobs.Init(0, nullptr);
        mpThread = mJobs.CreateThread(0xFFFFFFFFu, false, -1);
        mpPreviousJobs = SetJobManager(&mJobs);
        for (uint32_t id : {kMsgBakeDrawn, kMsgTextureReadBack, kMsgBakeCompress, kMsgBakeImageCompressed,
                            kMsgBakeStoreImage, kMsgBakeMapsDone, kMsgBakeWriteDone, kMsgBakeComplete,
                            kMsgBakeExportReady})
            mServer.AddHandler(&mHandler, id);
        mSettings->AddRef();
    }
    void TearDown() override
    {
        mStages.End();
        for (uint32_t id : {kMsgBakeDrawn, kMsgTextureReadBack, kMsgBakeCompress, kMsgBakeImageCompressed,
                            kMsgBakeStoreImage, kMsgBakeMapsDone, kMsgBakeWriteDone, kMsgBakeComplete,
                            kMsgBakeExportReady})
            mServer.RemoveHandler(&mHandler, id, Zo::Messaging::kPriorityAny);
        mSettings->Release();
        AppPropertyList().RemoveProperty(kAppSmallColourReadBack);
        SetJobManager(mpPreviousJobs);
        mJobs.DestroyThread(mpThread);
        mJobs.Shutdown();
        SetMessageManager(nullptr);
    }
    // The jobs and the posted messages, until the bake has ended or nothing is left to run.
    void Run()
    {
        for (int32_t turn = 0; turn < 2000 && mHandler.mEnds.empty(); ++turn)
        {
            mJobs.RunJobs(mpThread, nullptr, true);
            mServer.ProcessQueue();
        }
    }
    void Bake(int32_t mode, int32_t compression = 0)
    {
        mSettings->SetProperty(kPropBakeMode, ZoVariant(int32_t(mode)));
        if (compression)
            mSettings->SetProperty(kPropCompression, ZoVariant(int32_t(compression)));
        mStages.Begin(kModel, mSettings);
        mServer.Send(kMsgBakeDrawn, nullptr);
        Run();
    }
    std::vector<uint32_t> StoredGroups() const { return StoredGroupsOf(mTargets); }

    Zo::Messaging::MessageServer mServer;
    cJobManager mJobs;
    cJobThread* mpThread = nullptr;
    IJobManager* mpPreviousJobs = nullptr;
    cRecordingTargets mTargets;
    cBakeTextureStages mStages{mTargets};
    cStageHandler mHandler{mStages};
    cPropertyList* mSettings = new cPropertyList;
};

TEST_F(BakeTextureStagesTest, TheModeNamesTheMapsStoredInOrderUnderTheDerivedKeysThenTheBakeCompletes)
{
    const struct
    {
        int32_t mMode;
        std::vector<BakeTarget> mReadBacks;
        std::vector<uint32_t> mGroups;
    } cases[] = {
        {0, {kTargetColour}, {0x40632900u}},
        {1, {kTargetColour, kTargetBakeInfo}, {0x40632900u, 0x40632901u}},
        {2, {kTargetColour, kTargetBakeInfo, kTargetNormalSpecular}, {0x40632900u, 0x40632901u, 0x40632902u}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.mMode);
        mTargets.mReadBacks.clear();
        mTargets.mStored.clear();
        mHandler.mEnds.clear();
        Bake(c.mMode);
        EXPECT_EQ(mTargets.mReadBacks, c.mReadBacks);
        EXPECT_EQ(StoredGroups(), c.mGroups);
        EXPECT_EQ(mHandler.mEnds[kMsgBakeComplete], 1);
        for (const sStored& stored : mTargets.mStored)
        {
            EXPECT_EQ(stored.mKey.mInstance, 0x1234u);
            EXPECT_EQ(stored.mKey.mType, kRasterType);
            EXPECT_EQ(stored.mKind, 2); // uncompressed without the setting
            EXPECT_EQ(stored.mSides, (std::vector<int32_t>{4, 2, 1}));
        }
        EXPECT_EQ(mStages.GetStoredKeys().size(), c.mGroups.size());
    }
    EXPECT_EQ(mTargets.mReleases, 3);
}

TEST_F(BakeTextureStagesTest, TheStoredChainHoldsTheBoxFilteredLevels)
{
    Bake(2);
    ASSERT_EQ(mTargets.mStored.size(), 3u);
    const sStored& colour = mTargets.mStored[0];
    EXPECT_EQ(colour.mLevels[0][0], 8);
    EXPECT_EQ(colour.mLevels[0][3 * 4], 16);
    EXPECT_EQ(colour.mLevels[1],
              (std::vector<uint8_t>{8, 8, 8, 255, 16, 16, 16, 255, 8, 8, 8, 255, 16, 16, 16, 255}));
    EXPECT_EQ(colour.mLevels[2], (std::vector<uint8_t>{12, 12, 12, 255}));
    EXPECT_EQ(mTargets.mStored[1].mLevels[2], (std::vector<uint8_t>{40, 40, 40, 255}));
    EXPECT_EQ(mTargets.mStored[2].mLevels[2], (std::vector<uint8_t>{80, 80, 80, 255}));
}

TEST_F(BakeTextureStagesTest, TheCompressionSettingCompressesColourAndBakeInfoButNeverTheNormalMap)
{
    const struct
    {
        int32_t mValue;
        int32_t mKind; // of the colour and bake-info maps
    } cases[] = {{150, 4}, {599, 6}, {250, 2}, {450, 2}, {600, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "compression " << c.mValue);
        mTargets.mStored.clear();
        mHandler.mEnds.clear();
        Bake(2, c.mValue);
        ASSERT_EQ(mTargets.mStored.size(), 3u);
        EXPECT_EQ(mTargets.mStored[0].mKind, c.mKind);
        EXPECT_EQ(mTargets.mStored[1].mKind, c.mKind);
        EXPECT_EQ(mTargets.mStored[2].mKind, 2);
        EXPECT_EQ(mTargets.mStored[0].mSides, (std::vector<int32_t>{4, 2, 1}));
        EXPECT_EQ(mHandler.mEnds[kMsgBakeComplete], 1);
        if (c.mKind != 4)
            continue;
        // libsquish reads the DXT1 levels back: level 0 keeps its halves (8 and 16 lie on
        // the 5- and 6-bit grids within a step), level 2 is the 12 of its level.
        uint8_t rgba[16 * 4];
        squish::Decompress(rgba, mTargets.mStored[0].mLevels[0].data(), squish::kDxt1);
        EXPECT_NEAR(rgba[0], 8, 4);
        EXPECT_NEAR(rgba[3 * 4], 16, 4);
        squish::Decompress(rgba, mTargets.mStored[0].mLevels[2].data(), squish::kDxt1);
        EXPECT_NEAR(rgba[0], 12, 4);
        EXPECT_NEAR(rgba[1], 12, 4);
        EXPECT_EQ(rgba[3], 255);
    }
}

TEST_F(BakeTextureStagesTest, WithTheSmallColourSettingItsReadBackIsTheColourMapAndTheBakeEnds)
{
    // The small target's read-back was no bake target's: the stage ignored it and the bake
    // never ended.
    AppPropertyList().SetBool(kAppSmallColourReadBack, true);
    Bake(1);
    EXPECT_EQ(mTargets.mReadBacks, (std::vector<BakeTarget>{kTargetSmallColour, kTargetBakeInfo}));
    EXPECT_EQ(StoredGroups(), (std::vector<uint32_t>{0x40632900u, 0x40632901u}));
    EXPECT_EQ(mTargets.mStored[0].mSides, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(mHandler.mEnds[kMsgBakeComplete], 1);
}

TEST_F(BakeTextureStagesTest, ReadBacksOfOtherRastersOrOutsideABakeAreLeftAlone)
{
    int32_t other = 0;
    mTargets.mpOtherRaster = reinterpret_cast<tz::graphics::Raster*>(&other);
    Bake(0);
    EXPECT_TRUE(mTargets.mStored.empty());
    EXPECT_TRUE(mHandler.mEnds.empty()); // the reply was someone else's
    mStages.End();
    mTargets.mpOtherRaster = nullptr;
    mTargets.ReadBack(kTargetColour);
    Run();
    EXPECT_TRUE(mTargets.mStored.empty());
    EXPECT_FALSE(mStages.OnBakeDrawn());
}

TEST_F(BakeTextureStagesTest, AnExportKeepsTheTargetsAndIsToldInsteadOfTheCompletion)
{
    mSettings->SetProperty(kPropBakeMode, ZoVariant(int32_t(0)));
    mStages.Begin(kModel, mSettings, true);
    mServer.Send(kMsgBakeDrawn, nullptr);
    Run();
    EXPECT_EQ(mHandler.mEnds[kMsgBakeExportReady], 1);
    EXPECT_EQ(mHandler.mEnds.count(kMsgBakeComplete), 0u);
    EXPECT_EQ(mTargets.mReleases, 0);
    EXPECT_EQ(mTargets.mStored.size(), 1u);
}

TEST_F(BakeTextureStagesTest, ATargetThatCannotBeReadBackEndsTheMapsWithoutIt)
{
    mTargets.mbReadable = false;
    Bake(0);
    EXPECT_TRUE(mTargets.mStored.empty());
    EXPECT_EQ(mHandler.mEnds[kMsgBakeComplete], 1);
}

// ---- from the geometry on ----

// Mesh operations that record what is asked of them: the merge makes an empty mesh.
struct sOpsRecord
{
    std::vector<std::pair<size_t, float>> mMerges; // (meshes, scale)
    std::vector<std::pair<const cMeshData*, float>> mPlaced; // (mesh, its transform's x)
};
sOpsRecord gOps;

cMeshData* RecordMerge(const std::vector<cMeshData*>& meshes, float scale)
{
    gOps.mMerges.push_back({meshes.size(), scale});
    return cMeshData::Create();
}

void RecordPlace(const Transform& transform, cMeshData& mesh)
{
    gOps.mPlaced.push_back({&mesh, transform.mPosition[0]});
}

// Counts every message the stages see, and ends as the fixture's handler does.
class cCountingHandler final : public Zo::Messaging::IHandler
{
public:
    explicit cCountingHandler(cBakeTextureStages& stages) : mStages(stages) {}
    bool HandleMessage(uint32_t id, Zo::Messaging::IMessageRC* message) override
    {
        ++mSeen[id];
        if (id == kMsgBakeComplete || id == kMsgBakeExportReady || id == BakeRender::kMsgBakeThumbnailStarted)
            return true;
        return mStages.HandleMessage(id, message);
    }
    cBakeTextureStages& mStages;
    std::map<uint32_t, int32_t> mSeen;
};

constexpr uint32_t kGeometryMessages[] = {kMsgBakeSplatterDone, kMsgBakeBatchStep, kMsgBakeBatchDone,
                                          kMsgBakeDrawn, kMsgTextureReadBack, kMsgBakeCompress,
                                          kMsgBakeImageCompressed, kMsgBakeStoreImage, kMsgBakeMapsDone,
                                          kMsgBakeWriteDone, kMsgBakeComplete,
                                          BakeRender::kMsgBakeThumbnailStarted, Bake::kMsgBakeRenderedNothing};

class BakeGeometryStagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        gOps = {};
        ASSERT_TRUE(mServer.Init());
        SetMessageManager(&mServer);
        mJobs.Init(0, nullptr);
        mpThread = mJobs.CreateThread(0xFFFFFFFFu, false, -1);
        mpPreviousJobs = SetJobManager(&mJobs);
        for (uint32_t id : kGeometryMessages)
            mServer.AddHandler(&mHandler, id);
        mSettings->AddRef();
        mRenderer.mbAnswer = true;
        for (float x : {1.0f, 2.0f, 3.0f})
        {
            mLists.mMeshes.push_back(cMeshData::Create());
            Transform placement;
            const float position[3] = {x, 0, 0};
            placement.SetPosition(position);
            mLists.mTransforms.push_back(placement);
        }
    }
    void TearDown() override
    {
        mStages.End();
        if (!mbJobsShutDown)
            Run();
        for (uint32_t id : kGeometryMessages)
            mServer.RemoveHandler(&mHandler, id, Zo::Messaging::kPriorityAny);
        for (cMeshData* mesh : mLists.mMeshes)
            mesh->Release();
        mSettings->Release();
        AppPropertyList().RemoveProperty(BakeRender::kAppMergeScale);
        SetJobManager(mpPreviousJobs);
        if (!mbJobsShutDown)
        {
            mJobs.DestroyThread(mpThread);
            mJobs.Shutdown();
        }
        SetMessageManager(nullptr);
    }
    void Run()
    {
        for (int32_t turn = 0; turn < 2000 && !mHandler.mSeen.count(kMsgBakeComplete); ++turn)
        {
            mJobs.RunJobs(mpThread, nullptr, true);
            mServer.ProcessQueue();
        }
    }
    // The bake of the fixture's three parts from its geometry on.
    void Bake(int32_t mode)
    {
        mSettings->SetProperty(kPropBakeMode, ZoVariant(int32_t(mode)));
        mStages.Begin(kModel, mSettings);
        ASSERT_TRUE(mStages.OnBakeGeometryReady(mLists));
        Run();
    }
    int32_t Seen(uint32_t id) { return mHandler.mSeen[id]; }

    Zo::Messaging::MessageServer mServer;
    cJobManager mJobs;
    cJobThread* mpThread = nullptr;
    IJobManager* mpPreviousJobs = nullptr;
    cRecordingTargets mTargets;
    BakeRenderTest::cRecordingRenderer mRenderer;
    cBakeTextureStages mStages{mTargets, &mRenderer, BakeRender::sBakeMeshOps{&RecordMerge, &RecordPlace}};
    cCountingHandler mHandler{mStages};
    cPropertyList* mSettings = new cPropertyList;
    BakeRender::sBakeGeometryLists mLists;
    bool mbJobsShutDown = false;
};

TEST_F(BakeGeometryStagesTest, FromTheGeometryTheModelIsDrawnPlacedABatchAStepDrawnAgainReadAndStored)
{
    mSettings->SetProperty(BakeBatches::kPropBatchSize, ZoVariant(int32_t(2)));
    AppPropertyList().SetProperty(BakeRender::kAppMergeScale, ZoVariant(2.5f));
    std::vector<std::pair<size_t, float>> instances;
    mLists.mPlaceRenderInstance = [&instances](size_t part, const Transform& transform) {
        instances.push_back({part, transform.mPosition[0]});
    };
    Bake(0);
    // The render job: started once, the holder's meshes handed over, the first request at
    // the default side; its merge of the three parts at the App's scale.
    EXPECT_EQ(Seen(BakeRender::kMsgBakeThumbnailStarted), 1);
    ASSERT_NE(mStages.GetMeshHolder(), nullptr);
    EXPECT_TRUE(mStages.GetMeshHolder()->IsStarted());
    ASSERT_FALSE(mRenderer.mModels.empty());
    EXPECT_EQ(mRenderer.mModels[0], mLists.mMeshes);
    EXPECT_EQ(mRenderer.mTransformCounts[0], 3u);
    EXPECT_EQ(mRenderer.mDrawn, (std::vector<BakeRenderTest::Drawn>{{256, 0, kMsgBakeSplatterDone}}));
    EXPECT_EQ(Seen(Bake::kMsgBakeRenderedNothing), 0);
    ASSERT_FALSE(gOps.mMerges.empty());
    EXPECT_EQ(gOps.mMerges[0], (std::pair<size_t, float>{3, 2.5f}));
    // Batches of two: two steps, each part placed once by its own transform, in order, as a
    // copy: the parts' own meshes (their models', which others draw) stay where they were.
    EXPECT_EQ(Seen(kMsgBakeBatchStep), 2);
    ASSERT_EQ(gOps.mPlaced.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(gOps.mPlaced[i].second, float(i + 1));
        EXPECT_NE(gOps.mPlaced[i].first, mLists.mMeshes[i]);
    }
    // Each part's render instance stands at its transform, as its mesh is placed.
    EXPECT_EQ(instances, (std::vector<std::pair<size_t, float>>{{0, 1.0f}, {1, 2.0f}, {2, 3.0f}}));
    // Then the placed parts as one mesh (merged unscaled) into the final colour target.
    EXPECT_EQ(Seen(kMsgBakeBatchDone), 1);
    ASSERT_EQ(gOps.mMerges.size(), 2u);
    EXPECT_EQ(gOps.mMerges[1], (std::pair<size_t, float>{3, 1.0f}));
    ASSERT_EQ(mRenderer.mModels.size(), 2u);
    EXPECT_EQ(mRenderer.mModels[1].size(), 1u);
    EXPECT_EQ(mRenderer.mFinal, (std::vector<uint32_t>{kMsgBakeDrawn}));
    EXPECT_EQ(mRenderer.mFinalParameters, (std::vector<float>{5.551789283752441f})); // bits 0x40B1A842
    EXPECT_TRUE(mRenderer.mQueued.empty());
    // And the texture stages to the end.
    EXPECT_EQ(mTargets.mReadBacks, (std::vector<BakeTarget>{kTargetColour}));
    EXPECT_EQ(StoredGroupsOf(mTargets), (std::vector<uint32_t>{0x40632900u}));
    EXPECT_EQ(Seen(kMsgBakeComplete), 1);
}

TEST_F(BakeGeometryStagesTest, BakeMode3DrawsNothingAndStartsNoTextureStage)
{
    Bake(3);
    EXPECT_EQ(Seen(BakeRender::kMsgBakeThumbnailStarted), 1);
    EXPECT_EQ(Seen(Bake::kMsgBakeRenderedNothing), 1);
    EXPECT_TRUE(mRenderer.mDrawn.empty());
    EXPECT_TRUE(mRenderer.mFinal.empty());
    for (uint32_t id : {kMsgBakeSplatterDone, kMsgBakeBatchStep, kMsgBakeBatchDone, kMsgBakeDrawn,
                        kMsgTextureReadBack, kMsgBakeStoreImage, kMsgBakeMapsDone, kMsgBakeComplete})
        EXPECT_EQ(Seen(id), 0) << std::hex << id;
    EXPECT_TRUE(gOps.mPlaced.empty());
    EXPECT_TRUE(mTargets.mReadBacks.empty());
    EXPECT_TRUE(mTargets.mStored.empty());
}

// A first render the renderer refuses would never be answered, and the bake would wait for it
// for ever: the render job tells the queue that nothing was drawn, once, as for bake mode 3.
TEST_F(BakeGeometryStagesTest, AFirstRenderTheRendererRefusesTellsTheQueueOnceAndStartsNoTextureStage)
{
    mRenderer.mbRefuseBakeTargets = true;
    Bake(1);
    EXPECT_EQ(mRenderer.mDrawn, (std::vector<BakeRenderTest::Drawn>{{256, 1, kMsgBakeSplatterDone}}));
    EXPECT_EQ(Seen(Bake::kMsgBakeRenderedNothing), 1);
    for (uint32_t id : {kMsgBakeSplatterDone, kMsgBakeBatchStep, kMsgBakeDrawn, kMsgTextureReadBack,
                        kMsgBakeStoreImage, kMsgBakeMapsDone, kMsgBakeComplete})
        EXPECT_EQ(Seen(id), 0) << std::hex << id;
    EXPECT_TRUE(mRenderer.mFinal.empty());
    EXPECT_TRUE(mTargets.mReadBacks.empty());
}

TEST_F(BakeGeometryStagesTest, WithTheQueuedDrawSettingFalseTheKeptRequestIsDrawnInsteadOfTheBatchEnd)
{
    mRenderer.mbQueuedKept = true;
    mSettings->SetProperty(kPropQueuedFinalDraw, ZoVariant(false));
    Bake(0);
    EXPECT_EQ(mRenderer.mQueued, (std::vector<uint32_t>{kMsgBakeDrawn}));
    EXPECT_EQ(Seen(kMsgBakeBatchDone), 0);
    EXPECT_TRUE(mRenderer.mFinal.empty());
    EXPECT_EQ(Seen(kMsgBakeComplete), 1);
}

TEST_F(BakeGeometryStagesTest, AKeptRequestThatCannotBeDrawnStillEndsTheBakeWithTheMapsAsTheyAre)
{
    mRenderer.mbQueuedKept = false; // no kept request: nothing drawn, no reply
    mSettings->SetProperty(kPropQueuedFinalDraw, ZoVariant(false));
    Bake(0);
    EXPECT_EQ(mRenderer.mQueued, (std::vector<uint32_t>{kMsgBakeDrawn}));
    EXPECT_EQ(Seen(kMsgBakeBatchDone), 0);
    EXPECT_TRUE(mRenderer.mFinal.empty());
    EXPECT_EQ(Seen(kMsgBakeDrawn), 1);
    EXPECT_EQ(mTargets.mReadBacks, (std::vector<BakeTarget>{kTargetColour}));
    EXPECT_EQ(Seen(kMsgBakeComplete), 1);
}

TEST_F(BakeGeometryStagesTest, MeshesDrawnDirectlyGoToTheFinalDrawAtTheirTransformsWithNothingPlacedOrMerged)
{
    mSettings->SetProperty(kPropDrawMeshesDirectly, ZoVariant(true));
    mSettings->SetProperty(BakeRender::kPropFinalDrawParameter, ZoVariant(0.75f));
    Bake(0);
    EXPECT_TRUE(gOps.mPlaced.empty());
    ASSERT_EQ(gOps.mMerges.size(), 1u); // the first render's merge only
    ASSERT_EQ(mRenderer.mModels.size(), 2u);
    EXPECT_EQ(mRenderer.mModels[1], mLists.mMeshes);
    ASSERT_EQ(mRenderer.mTransforms[1].size(), 3u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(mRenderer.mTransforms[1][i].mPosition[0], float(i + 1));
    EXPECT_EQ(mRenderer.mFinal, (std::vector<uint32_t>{kMsgBakeDrawn}));
    EXPECT_EQ(mRenderer.mFinalParameters, (std::vector<float>{0.75f})); // the settings' own
    EXPECT_EQ(Seen(kMsgBakeComplete), 1);
}

TEST_F(BakeGeometryStagesTest, MeshesDrawnDirectlyAreWrittenWithTextureSetOneAsTheirFirstSetAsPlacedPartsAre)
{
    // Each part has set 0 (0, 0) and set 1 (5, 6); the written copy keeps one set: set 0 with
    // set 1's values. The parts' own meshes keep both.
    for (cMeshData* mesh : mLists.mMeshes)
    {
        RefSlot32 set0 = MakeStream(kUsageTexCoord, kTypeVector2, kDomainSurface, std::vector<std::array<float, 2>>{{0, 0}});
        RefSlot32 set1 = MakeStream(kUsageTexCoord, kTypeVector2, kDomainSurface, std::vector<std::array<float, 2>>{{5, 6}});
        set1.mUsageIndex = 1;
        mesh->mStreams.push_back(set0);
        mesh->mStreams.push_back(set1);
    }
    BakeWritesTest::cRecordingModelWriter writer;
    mStages.SetModelWriter(&writer);
    mSettings->SetProperty(kPropDrawMeshesDirectly, ZoVariant(true));
    Bake(0);
    ASSERT_EQ(Seen(kMsgBakeComplete), 1);
    ASSERT_EQ(writer.mStarted.size(), 2u);
    EXPECT_EQ(writer.mStarted[1].mWhat, "baked meshes");
    using Sets = std::vector<std::pair<int32_t, float>>;
    EXPECT_EQ(writer.mStarted[1].mTexCoordSets, (std::vector<Sets>(3, Sets{{0, 5.0f}})));
    for (size_t i = 0; i < 3; ++i)
        EXPECT_GE(mLists.mMeshes[i]->FindStream(kUsageTexCoord, 1), 0);
    mStages.End();
    mStages.SetModelWriter(nullptr);
}

TEST_F(BakeGeometryStagesTest, AHolderLetGoBeforeItsRenderStartedPostsThatItStartedOnceAndAStartedOneNothing)
{
    for (bool started : {false, true})
    {
        SCOPED_TRACE(testing::Message() << "started " << started);
        mHandler.mSeen.clear();
        auto* holder = new BakeRender::cBakeMeshHolder(kModel, 1.0f, mLists);
        holder->AddRef();
        if (started)
            holder->MarkStarted();
        holder->Release();
        mServer.ProcessQueue();
        EXPECT_EQ(Seen(BakeRender::kMsgBakeThumbnailStarted), started ? 0 : 1);
    }
    // The holder took a reference on each mesh and let it go.
    for (cMeshData* mesh : mLists.mMeshes)
        EXPECT_EQ(mesh->GetRefCount(), 1);
}

TEST_F(BakeGeometryStagesTest, AHolderWhoseRenderJobNeverRanPostsThatItStartedWhenTheJobGoes)
{
    mSettings->SetProperty(kPropBakeMode, ZoVariant(int32_t(0)));
    mStages.Begin(kModel, mSettings);
    ASSERT_TRUE(mStages.OnBakeGeometryReady(mLists));
    // The jobs are cancelled before they ran: the render job's record lets its holder go,
    // and the stages theirs at the end of the bake.
    mStages.End();
    mServer.ProcessQueue();
    EXPECT_EQ(Seen(BakeRender::kMsgBakeThumbnailStarted), 0); // the render job still holds it
    mJobs.DestroyThread(mpThread);
    mJobs.Shutdown();
    mbJobsShutDown = true;
    mServer.ProcessQueue();
    EXPECT_EQ(Seen(BakeRender::kMsgBakeThumbnailStarted), 1);
    EXPECT_TRUE(mRenderer.mDrawn.empty());
    for (cMeshData* mesh : mLists.mMeshes)
        EXPECT_EQ(mesh->GetRefCount(), 1);
}

TEST_F(BakeGeometryStagesTest, WithAJobThreadBesideTheMainThreadTheMergeAndRenderStillEndInOneBake)
{
    // A job thread that may take the merge (and the texture jobs); this thread runs only the
    // main-thread jobs.
    ASSERT_NE(mJobs.CreateThread(kJobClassGeneral, true, -1), nullptr);
    cJobThread* main = mJobs.CreateThread(kJobClassMain, false, -1);
    mSettings->SetProperty(kPropBakeMode, ZoVariant(int32_t(0)));
    mStages.Begin(kModel, mSettings);
    ASSERT_TRUE(mStages.OnBakeGeometryReady(mLists));
    for (int64_t turn = 0; turn < 10000000 && !mHandler.mSeen.count(kMsgBakeComplete); ++turn)
    {
        mJobs.RunJobs(main, nullptr, true);
        mServer.ProcessQueue();
        std::this_thread::yield();
    }
    EXPECT_EQ(Seen(kMsgBakeComplete), 1);
    EXPECT_EQ(gOps.mMerges.size(), 2u);
    EXPECT_EQ(Seen(BakeRender::kMsgBakeThumbnailStarted), 1);
    EXPECT_EQ(mRenderer.mDrawn.size(), 1u);
    mJobs.DestroyThread(main);
}

TEST_F(BakeGeometryStagesTest, WithAModelWriterTheBakeCompletesOnlyOnceThePlacedPartsAndTheirLevelModelAreWritten)
{
    BakeWritesTest::cRecordingModelWriter writer;
    mStages.SetModelWriter(&writer);
    Bake(2);
    // The three maps are stored, then the writes start: the level-of-detail model under "~",
    // then the baked meshes under the model's own group, last.
    EXPECT_EQ(StoredGroupsOf(mTargets), (std::vector<uint32_t>{0x40632900u, 0x40632901u, 0x40632902u}));
    ASSERT_EQ(writer.mStarted.size(), 2u);
    EXPECT_EQ(writer.mStarted[0].mGroup, 0x40637E00u);
    EXPECT_EQ(writer.mStarted[1].mGroup, 0x40636200u);
    EXPECT_EQ(writer.mStarted[1].mInstance, 0x1234u);
    // The baked meshes are the parts' placed copies, not the parts' own meshes.
    ASSERT_EQ(gOps.mPlaced.size(), 3u);
    ASSERT_EQ(writer.mStarted[1].mMeshes.size(), 3u);
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(writer.mStarted[1].mMeshes[i], gOps.mPlaced[i].first);
        EXPECT_NE(writer.mStarted[1].mMeshes[i], mLists.mMeshes[i]);
    }
    // Both take the texture set of mode 2: its three maps and the parameters (528).
    for (const auto& write : writer.mStarted)
    {
        EXPECT_EQ(write.mSetEntries, (std::vector<uint32_t>{kShaderDataTextureSet, 528u}));
        EXPECT_EQ(write.mSetSlots, 3u);
    }
    // The bake completed once, after both writes had run.
    EXPECT_EQ(writer.RunOrder(), (std::vector<std::string>{"baked meshes", "level-of-detail model"}));
    EXPECT_EQ(Seen(kMsgBakeWriteDone), 1);
    EXPECT_EQ(Seen(kMsgBakeComplete), 1);
}

TEST_F(BakeGeometryStagesTest, AHighDetailBakeWritesEachPartsHighDetailCopyBesideItsPlacedCopy)
{
    // With flag 0x100 the batch step keeps a high-detail copy of each placed part in the
    // holder, and the writes write them under the part-set group ("q"); without the flag
    // there are none and nothing is written there.
    for (const uint16_t flags : {uint16_t(0), uint16_t(0x100)})
    {
        SCOPED_TRACE(flags);
        gOps = {};
        mHandler.mSeen.clear();
        BakeWritesTest::cRecordingModelWriter writer;
        mStages.SetModelWriter(&writer);
        mSettings->SetProperty(kPropBakeMode, ZoVariant(int32_t(0)));
        mStages.Begin(kModel, mSettings);
        mStages.SetEntryFlags(flags);
        ASSERT_TRUE(mStages.OnBakeGeometryReady(mLists));
        Run();
        EXPECT_EQ(Seen(kMsgBakeComplete), 1);
        ASSERT_NE(mStages.GetMeshHolder(), nullptr);
        const std::vector<cMeshData*>& high = mStages.GetMeshHolder()->GetLists().mHiresMeshes;
        std::vector<std::string> written;
        for (const auto& write : writer.mStarted)
            written.push_back(write.mWhat);
        ASSERT_EQ(gOps.mPlaced.size(), 3u);
        if (flags == 0)
        {
            EXPECT_TRUE(high.empty());
            EXPECT_EQ(written, (std::vector<std::string>{"level-of-detail model", "baked meshes"}));
        }
        else
        {
            ASSERT_EQ(high.size(), 3u);
            for (size_t i = 0; i < 3; ++i)
            {
                ASSERT_NE(high[i], nullptr);
                EXPECT_NE(high[i], gOps.mPlaced[i].first);
                EXPECT_NE(high[i], mLists.mMeshes[i]);
            }
            ASSERT_EQ(written, (std::vector<std::string>{"level-of-detail model", "high-detail meshes", "baked meshes"}));
            EXPECT_EQ(writer.mStarted[1].mMeshes, high);
            EXPECT_EQ(writer.mStarted[1].mGroup, 0x40637100u); // the part-set group, variant "q"
        }
        mStages.End();
        mStages.SetModelWriter(nullptr);
    }
}

TEST_F(BakeGeometryStagesTest, MapsDoneWithoutBakedMeshesWriteNoModelAndTheBakeCompletes)
{
    BakeWritesTest::cRecordingModelWriter writer;
    mStages.SetModelWriter(&writer);
    mStages.Begin(kModel, mSettings); // no geometry: no placed parts
    EXPECT_TRUE(mStages.OnBakeMapsDone());
    Run();
    EXPECT_TRUE(writer.mStarted.empty());
    EXPECT_EQ(Seen(kMsgBakeComplete), 1);
}

TEST_F(BakeGeometryStagesTest, AWriteNoticeNamingAnotherModelDoesNotCompleteTheBake)
{
    mStages.Begin(kModel, mSettings);
    for (uint32_t instance : {0x999u, 0x1234u})
    {
        auto* notice = new OV::MessageBasicRC(kMsgBakeWriteDone, 2);
        notice->AddRef();
        notice->SetUInt32(0, instance);
        notice->SetUInt32(1, kModel.mGroup);
        mServer.Send(kMsgBakeWriteDone, notice);
        notice->Release();
        EXPECT_EQ(Seen(kMsgBakeComplete), instance == 0x1234u ? 1 : 0);
    }
}

} // namespace
