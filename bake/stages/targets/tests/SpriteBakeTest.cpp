// The sprite bake on the headless device through the real bake renderer: the four sheets are
// drawn and read back in turn, their mips made by jobs (run here by the test, between frames,
// so a frame shows what the main thread did alone), stored under the sprite keys with the
// passes' formats once the jobs have answered, the list gets its properties and is saved, and
// the completion is posted once; a list without the model key draws and posts nothing.
#include "bake/stages/targets/SpriteBake.h"

#include "bake/stages/sprites/SpriteOutputs.h"

#include "app/kernel/JobManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/PropertyListResource.h"
#include "graphics/core/textures/ImageLevel.h"
#include "graphics/core/textures/MipChain.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/lighting/bake/tests/BakeTestSupport.h"

#include <vector>

namespace {

using namespace BakeTest;
using namespace BakeSprites;

constexpr uint32_t kDone = 0x0BADCAFEu;
constexpr uint32_t kWorldId = 0x5B;
const Zo::ResourceKey kModelKey{0x0000BEEFu, 0x1A99B06Bu, 0x40625A11u};

// Records what is stored: the keys, each chain's level kinds and sides.
class cRecordingStore final : public BakeTextures::IBakeTargets
{
public:
    tz::graphics::Raster* GetTargetRaster(BakeTextures::BakeTarget) override { return nullptr; }
    bool ReadBack(BakeTextures::BakeTarget) override { return false; }
    bool StoreRaster(const Zo::ResourceKey& key, OV::Graphics::cMipChain* chain, bool saveToCache) override
    {
        mKeys.push_back(key);
        mKinds.push_back(chain->mLevels.front()->mKind);
        mSides.push_back(chain->mLevels.front()->mWidth);
        mLevels.push_back(chain->mLevels.size());
        mToCache.push_back(saveToCache);
        return true;
    }
    void ReleaseTargets() override {}
    std::vector<Zo::ResourceKey> mKeys;
    std::vector<int32_t> mKinds, mSides;
    std::vector<size_t> mLevels;
    std::vector<bool> mToCache;
};

constexpr uint32_t kNoMesh = 0x0000DEADu;

// The model's mesh: bounds reaching 3 in x and 5 in z (none for kNoMesh).
bool LoadModel(uint32_t instance, uint32_t, cModelInstance*& out, uint32_t)
{
    if (instance == kNoMesh)
        return false;
    auto* mesh = new cModelInstance;
    mesh->AddRef();
    const float low[3] = {-2, -1, 0}, high[3] = {3, 1, 5};
    for (int i = 0; i < 3; ++i)
        mesh->boundsMin[i] = low[i], mesh->boundsMax[i] = high[i];
    out = mesh;
    return true;
}

// The lists saved.
std::vector<cPropertyList*> gSaved;
bool RecordSave(IResourceObject* resource, bool)
{
    auto* list = dynamic_cast<cPropertyListResource*>(resource);
    gSaved.push_back(list ? list->GetList() : nullptr);
    return true;
}

class SpriteBakeTest : public BakeFixture
{
protected:
    void SetUp() override
    {
        BakeFixture::SetUp();
        SetThumbnailRenderer(mManager); // as the graphics system publishes it
        Count(kDone);
        gSaved.clear();
        mWorld = static_cast<cModelWorldManager*>(GetModelManager())->CreateWorld(kWorldId, "sprites", true);
        ASSERT_NE(mWorld, nullptr);
        mPreviousLoaders = SetModelInstanceLoaders({&LoadModel, nullptr});
        mList->AddRef();
        ASSERT_TRUE(mJobs.Init(0, nullptr));
        mJobThread = mJobs.CreateThread(kJobClassGeneral, false, -1);
        ASSERT_NE(mJobThread, nullptr);
        mPreviousJobs = SetJobManager(&mJobs);
    }
    void TearDown() override
    {
        mBake.Cancel();
        SetJobManager(mPreviousJobs);
        mJobs.DestroyThread(mJobThread);
        mJobs.Shutdown();
        mList->Release();
        static_cast<cModelWorldManager*>(GetModelManager())->DestroyWorld(kWorldId);
        SetModelInstanceLoaders(mPreviousLoaders);
        SetThumbnailRenderer(nullptr);
        BakeFixture::TearDown();
    }
    // The jobs queued so far, then a frame, until the id has arrived (at most limit times).
    void JobsAndFramesUntil(uint32_t id, int32_t limit = 50)
    {
        for (int32_t n = 0; n < limit && mCounter.Count(id) == 0; ++n) {
            mJobs.RunJobs(mJobThread, nullptr, true);
            Frame();
        }
    }
    // Frames alone until at least count sheets wait on their jobs (at most limit frames).
    void FramesUntilCompressing(uint32_t count, int32_t limit = 50)
    {
        for (int32_t n = 0; n < limit && mBake.GetSheetsCompressing() < count; ++n)
            Frame();
    }
    void SetModelKey()
    {
        ZoVariant key;
        key.SetKey(ZoVariant::Key{{kModelKey.mInstance, kModelKey.mType, kModelKey.mGroup}});
        mList->SetProperty(kPropModelKey, key);
    }
    // The groups of the keys stored, in order.
    std::vector<uint32_t> StoredGroups() const
    {
        std::vector<uint32_t> groups;
        for (const Zo::ResourceKey& key : mStore.mKeys)
            groups.push_back(key.mGroup);
        return groups;
    }

    cJobManager mJobs;
    cJobThread* mJobThread = nullptr;
    IJobManager* mPreviousJobs = nullptr;
    cRecordingStore mStore;
    cSpriteBake mBake{mStore, &RecordSave};
    cPropertyList* mList = new cPropertyList;
    cModelWorld* mWorld = nullptr;
    ModelInstanceLoaders mPreviousLoaders;
};

TEST_F(SpriteBakeTest, FourSheetsAreStoredUnderTheSpriteKeysAndTheListIsSavedBeforeTheCompletion)
{
    SetModelKey();
    ASSERT_TRUE(mBake.Start(mList, mWorld, kDone));
    EXPECT_FALSE(mBake.Start(mList, mWorld, kDone)); // one bake at a time
    // t = max(3, 2, 1, 1, 5 / 2).
    EXPECT_EQ(mBake.GetHalfExtent(), 3.0f);
    JobsAndFramesUntil(kDone);
    EXPECT_EQ(mCounter.Count(kDone), 1);
    EXPECT_FALSE(mBake.IsActive());

    // Sheet order: the first pass's top view and side atlas (DXT5), then the second's (DXT1);
    // each 512 sheet halved to 256, so 9 levels down to 1 x 1.
    const uint32_t groups[4] = {0x40622800u, 0x40622801u, 0x40622C00u, 0x40622C01u};
    ASSERT_EQ(mStore.mKeys.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(testing::Message() << "sheet " << i);
        EXPECT_EQ(mStore.mKeys[i], (Zo::ResourceKey{0x0000BEEFu, 0x2F4E681Cu, groups[i]}));
        EXPECT_EQ(mStore.mKinds[i], i < 2 ? 6 : 4);
        EXPECT_EQ(mStore.mSides[i], 256);
        EXPECT_EQ(mStore.mLevels[i], 9u);
        EXPECT_TRUE(mStore.mToCache[i]);
    }
    ASSERT_EQ(gSaved.size(), 1u);
    EXPECT_EQ(gSaved[0], mList);
    float t = 0;
    EXPECT_TRUE(cPropertyList::GetFloat(mList, kPropHalfExtent, t));
    EXPECT_EQ(t, 3.0f);
    uint32_t count = 0;
    const Zo::ResourceKey* keys = nullptr;
    EXPECT_TRUE(cPropertyList::GetArrayKey(mList, kPropSideAtlases, count, keys));
    EXPECT_EQ(count, 2u);
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(mCounter.Count(kDone), 1); // posted once
}

TEST_F(SpriteBakeTest, TheSheetsAreHandedToJobsAndStoredOnlyOnceTheJobsHaveAnswered)
{
    SetModelKey();
    ASSERT_TRUE(mBake.Start(mList, mWorld, kDone));
    // Frames without the jobs running: all four sheets are drawn and read, and the main thread
    // has made none of their mips.
    FramesUntilCompressing(4);
    EXPECT_EQ(mBake.GetSheetsCompressing(), 4u);
    EXPECT_TRUE(mBake.IsActive());
    EXPECT_TRUE(mStore.mKeys.empty());
    EXPECT_TRUE(gSaved.empty());
    EXPECT_EQ(mCounter.Count(kDone), 0);
    JobsAndFramesUntil(kDone);
    EXPECT_EQ(mBake.GetSheetsCompressing(), 0u);
    EXPECT_EQ(StoredGroups(), (std::vector<uint32_t>{0x40622800u, 0x40622801u, 0x40622C00u, 0x40622C01u}));
    EXPECT_EQ(gSaved.size(), 1u);
    EXPECT_EQ(mCounter.Count(kDone), 1);
}

TEST_F(SpriteBakeTest, OnlyTheRunningBakesOwnJobAnswersAreStored)
{
    SetModelKey();
    ASSERT_TRUE(mBake.Start(mList, mWorld, kDone));
    FramesUntilCompressing(2);
    ASSERT_GE(mBake.GetSheetsCompressing(), 2u);
    // The jobs end and post their answers; the bake is cancelled before they are delivered.
    mJobs.RunJobs(mJobThread, nullptr, true);
    mBake.Cancel();
    EXPECT_EQ(mBake.GetSheetsCompressing(), 0u);
    ASSERT_TRUE(mBake.Start(mList, mWorld, kDone));
    // While the new bake waits on a job, an answer of the same kind that is not one of its own
    // comes: a one-level chain.
    FramesUntilCompressing(1);
    ASSERT_GE(mBake.GetSheetsCompressing(), 1u);
    OV::Graphics::cMipChain* foreign = OV::Graphics::cMipChain::Create();
    OV::Graphics::cImageLevel* level = OV::Graphics::cImageLevel::Create(1, 1, 2);
    foreign->Add(level);
    level->Release();
    auto* reply = new OV::MessageBasicRC(kMsgSpriteSheetCompressed, 1);
    reply->AddRef();
    reply->SetObjectParam(0, foreign);
    foreign->Release();
    mServer.Post(kMsgSpriteSheetCompressed, reply, 0);
    reply->Release();
    JobsAndFramesUntil(kDone);
    // The new bake's own four sheets, each once, each its whole chain.
    EXPECT_EQ(StoredGroups(), (std::vector<uint32_t>{0x40622800u, 0x40622801u, 0x40622C00u, 0x40622C01u}));
    EXPECT_EQ(mStore.mLevels, (std::vector<size_t>{9, 9, 9, 9}));
    EXPECT_EQ(gSaved.size(), 1u);
    EXPECT_EQ(mCounter.Count(kDone), 1);
}

TEST_F(SpriteBakeTest, AListWithoutTheModelKeyOrAModelWithoutARenderModelDrawsAndPostsNothing)
{
    EXPECT_FALSE(mBake.Start(mList, mWorld, kDone));
    EXPECT_FALSE(mBake.Start(nullptr, mWorld, kDone));
    ZoVariant key;
    key.SetKey(ZoVariant::Key{{kNoMesh, kModelKey.mType, kModelKey.mGroup}});
    mList->SetProperty(kPropModelKey, key);
    EXPECT_FALSE(mBake.Start(mList, mWorld, kDone));
    EXPECT_FALSE(mBake.IsActive());
    for (int frame = 0; frame < 3; ++frame)
        Frame();
    EXPECT_EQ(mCounter.Count(kDone), 0);
    EXPECT_TRUE(mStore.mKeys.empty());
    EXPECT_TRUE(gSaved.empty());
}

} // namespace
