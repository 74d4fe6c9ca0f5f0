#include "app/kernel/assets/AssetPreloadSet.h"
#include "app/kernel/AsyncRequestManager.h"
#include "app/kernel/JobManager.h"
#include "app/kernel/JobThread.h"
#include "app/kernel/effects/EffectsManager.h"
#include "app/kernel/render/ITextureManager.h"
#include "app/kernel/tests/FakePropertyManager.h"

#include "app/resources/ResourceManager.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <vector>

namespace {

using KernelTest::FakePropertyManager;
using KernelTest::Held;

using Pair = std::pair<uint32_t, uint32_t>; // instance, group

class Effects : public EffectsManager
{
public:
    void Update(float, float) override {}
    void SetEffectFlag(int32_t, bool) override {}
    void SetParticleMotionCallback(int32_t, ParticleMotionCallback) override {}
    int32_t ListDependencies(uint32_t instance, uint32_t group, PreloadItem* items, int32_t capacity) override
    {
        ++mListings[{instance, group}];
        const std::vector<PreloadItem>& list = mItems[{instance, group}];
        if (items)
            for (int32_t i = 0; i < capacity && i < int32_t(list.size()); ++i)
                items[i] = list[size_t(i)];
        return int32_t(list.size());
    }
    std::map<Pair, std::vector<PreloadItem>> mItems;
    std::map<Pair, int> mListings;
};

class Texture : public ITexture
{
public:
    uint32_t GetFlags() const override { return mFlags; }
    void ReleaseUse() override { --mUses; }
    uint32_t mFlags = 0;
    int mUses = 0;
};

class Textures : public ITextureManager
{
public:
    ITexture* GetTexture(Zo::ResourceKey key, uint32_t flags) override
    {
        mAsked.push_back(key);
        EXPECT_EQ(flags, 0u);
        const auto it = mTextures.find({key.mInstance, key.mGroup});
        if (it == mTextures.end())
            return nullptr;
        ++it->second.mUses;
        return &it->second;
    }
    std::map<Pair, Texture> mTextures;
    std::vector<Zo::ResourceKey> mAsked;
};

class Model : public IResourceObject
{
public:
    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override { return --mRefCount; } // lives in the test
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }
    Zo::ResourceKey mKey;
    int32_t mRefCount = 1;
};

// Models by instance: cached ones come back at once, others as a request that finishes
// when its job runs; types listed as refused fail.
class Resources : public ResourceManager
{
public:
    bool GetResourceAsync(const Zo::ResourceKey& key, cAsyncRequest** request, IResourceObject** object, void*,
                          void*, IDatabase*, IResourceFactory*, const Zo::ResourceKey*) override
    {
        mAsked.push_back(key);
        if (key.mType == mRefusedType)
            return false;
        Model& model = mModels[key.mInstance];
        if (mCached.count(key.mInstance)) {
            model.AddRef();
            *object = &model;
            return true;
        }
        cJob* job = nullptr;
        EXPECT_TRUE(mJobs->CreateJob(&job));
        job->mFunction = [](cJob* self, void* data) {
            auto* result = static_cast<Model*>(data);
            result->AddRef();
            self->SetResultWith(static_cast<IResourceObject*>(result),
                                [](void* p) { static_cast<IResourceObject*>(p)->Release(); });
            return true;
        };
        job->mUserData = &model;
        job->mClassMask = 1;
        *request = new cAsyncRequest(job);
        job->Submit();
        job->Release();
        return true;
    }
    cJobManager* mJobs = nullptr;
    uint32_t mRefusedType = 0;
    std::map<uint32_t, Model> mModels;
    std::map<uint32_t, bool> mCached;
    std::vector<Zo::ResourceKey> mAsked;
};

PreloadItem Item(uint32_t instance, uint32_t group, int32_t kind)
{
    PreloadItem item;
    item.mInstance = instance;
    item.mGroup = group;
    item.mKind = kind;
    return item;
}

class AssetPreloadSetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mJobs.Init(0, nullptr));
        mMain = mJobs.CreateThread(1, false, -1);
        mPreviousJobs = SetJobManager(&mJobs);
        mResources.mJobs = &mJobs;
        mPreviousResources = ResourceManager::Set(&mResources);
        SetEffectsManager(&mEffects);
        SetTextureManager(static_cast<ITextureManager*>(&mTextures));
        ASSERT_TRUE(mSet.Create());
    }
    void TearDown() override
    {
        mSet.Destroy();
        SetEffectsManager(nullptr);
        SetTextureManager(nullptr);
        ResourceManager::Set(mPreviousResources);
        SetJobManager(mPreviousJobs);
        mJobs.Shutdown();
    }
    void RunOneJob()
    {
        const uint64_t past = 0;
        ASSERT_TRUE(mJobs.RunJobs(mMain, &past, true));
    }

    cJobManager mJobs;
    cJobThread* mMain = nullptr;
    IJobManager* mPreviousJobs = nullptr;
    ResourceManager* mPreviousResources = nullptr;
    Effects mEffects;
    Textures mTextures;
    Resources mResources;
    FakePropertyManager mProperties;
    AssetPreloadSet mSet;
};

TEST_F(AssetPreloadSetTest, TexturesAndModelsAreStartedOnceAndCountedUntilTheyArrive)
{
    mTextures.mTextures[{1, 9}];
    mEffects.mItems[{100, 5}] = {Item(1, 9, PreloadItem::kTexture), Item(2, 9, PreloadItem::kModel),
                                 Item(1, 9, PreloadItem::kTexture), Item(77, 9, 3) /* ignored kind */};
    mSet.AddEffect(100, 5);
    mSet.AddEffect(100, 5); // a second time adds nothing
    EXPECT_EQ(mEffects.mListings[Pair(100, 5)], 2); // the count, then the items, once
    EXPECT_EQ(mSet.GetTextureCount(), 1u);
    EXPECT_EQ(mSet.GetModelCount(), 1u);
    ASSERT_EQ(mTextures.mAsked.size(), 1u);
    EXPECT_EQ(mTextures.mAsked[0], (Zo::ResourceKey{1, 0, 9}));
    EXPECT_EQ(mTextures.mTextures[Pair(1, 9)].mUses, 1);
    ASSERT_EQ(mResources.mAsked.size(), 1u);
    EXPECT_EQ(mResources.mAsked[0], (Zo::ResourceKey{2, AssetPreloadSet::kModelType, 9}));

    EXPECT_FALSE(mSet.IsCompleteNoUpdate());
    EXPECT_FALSE(mSet.IsComplete());
    EXPECT_EQ(mSet.GetPending(), 2);
    mTextures.mTextures[{1, 9}].mFlags = ITexture::kFlagLoaded;
    EXPECT_FALSE(mSet.IsComplete());
    EXPECT_EQ(mSet.GetPending(), 1);
    RunOneJob();
    EXPECT_TRUE(mSet.IsComplete());
    EXPECT_EQ(mSet.GetLoadedCount(), 1u);
    EXPECT_EQ(mResources.mModels[2].mRefCount, 2); // the set holds it

    mSet.Clear();
    EXPECT_EQ(mResources.mModels[2].mRefCount, 1);
    EXPECT_EQ(mTextures.mTextures[Pair(1, 9)].mUses, 0);
    EXPECT_EQ(mSet.GetModelCount(), 0u);
    mSet.AddEffect(100, 5); // after Clear the effect is new again
    EXPECT_EQ(mSet.GetModelCount(), 1u);
}

TEST_F(AssetPreloadSetTest, CachedModelsAndMissingTexturesNeverCountAsPending)
{
    mResources.mCached[4] = true;
    mResources.mRefusedType = AssetPreloadSet::kModelType;
    mEffects.mItems[{100, 5}] = {Item(4, 9, PreloadItem::kModel), Item(6, 9, PreloadItem::kTexture)};
    mSet.AddEffect(100, 5);
    ASSERT_EQ(mResources.mAsked.size(), 2u);
    EXPECT_EQ(mResources.mAsked[1], (Zo::ResourceKey{4, AssetPreloadSet::kModelTypeFallback, 9}));
    EXPECT_EQ(mSet.GetLoadedCount(), 1u);
    EXPECT_EQ(mResources.mModels[4].mRefCount, 2);
    EXPECT_FALSE(mSet.IsCompleteNoUpdate()); // not counted again yet
    mSet.Update();
    EXPECT_TRUE(mSet.IsCompleteNoUpdate());
    mSet.Destroy();
    EXPECT_EQ(mResources.mModels[4].mRefCount, 1);
    EXPECT_FALSE(mSet.IsCreated());
}

TEST_F(AssetPreloadSetTest, NestedEffectsAndModelListsAreFollowedWithoutLooping)
{
    mResources.mCached[50] = true;
    mResources.mCached[51] = true;
    Held<cPropertyList> list;
    list->SetResourceKey({30, kPropertyListTypeId, 8});
    ZoVariant key;
    key.SetKey(ZoVariant::Key{{50, 0x12345678, 3}});
    list->SetProperty(AssetPreloadSet::kModelKeyProperty + 2, key);
    mProperties.Add(list.get());
    mEffects.mItems[{100, 5}] = {Item(100, 5, PreloadItem::kEffect), Item(200, 5, PreloadItem::kEffect)};
    mEffects.mItems[{200, 5}] = {Item(100, 5, PreloadItem::kEffect), Item(30, 8, PreloadItem::kModelList),
                                 Item(30, 8, PreloadItem::kModelList), Item(31, 8, PreloadItem::kModelList)};
    mSet.AddEffect(100, 5);
    EXPECT_EQ(mEffects.mListings[Pair(100, 5)], 2);
    EXPECT_EQ(mEffects.mListings[Pair(200, 5)], 2);
    // Only the third key property is set: one model, from that key's instance and group.
    ASSERT_EQ(mResources.mAsked.size(), 1u);
    EXPECT_EQ(mResources.mAsked[0], (Zo::ResourceKey{50, AssetPreloadSet::kModelType, 3}));
    EXPECT_EQ(mSet.GetModelCount(), 1u);
    EXPECT_EQ(list->GetRefCount(), 2); // the test's and the manager's: the set gave its back
}

TEST_F(AssetPreloadSetTest, LongListingsAndAMissingEffectsManager)
{
    std::vector<PreloadItem>& items = mEffects.mItems[{100, 5}];
    for (uint32_t i = 0; i < 100; ++i) // more than fit on the stack
        items.push_back(Item(1000 - i, i % 3, PreloadItem::kTexture));
    mSet.AddEffect(100, 5);
    EXPECT_EQ(mSet.GetTextureCount(), 100u);
    EXPECT_TRUE(mSet.IsComplete()); // no texture came back: nothing to wait for

    SetEffectsManager(nullptr);
    mSet.AddEffect(300, 5);
    EXPECT_TRUE(mSet.IsComplete());
}

TEST_F(AssetPreloadSetTest, DeeplyNestedEffectsDoNotExhaustTheStack)
{
    const uint32_t depth = 50000;
    for (uint32_t i = 0; i < depth; ++i)
        mEffects.mItems[{i, 1}] = {Item(i + 1, 1, PreloadItem::kEffect)};
    mEffects.mItems[{depth, 1}] = {Item(5, 5, PreloadItem::kTexture)};
    mSet.AddEffect(0, 1);
    EXPECT_EQ(mSet.GetTextureCount(), 1u);
    EXPECT_EQ(mEffects.mListings[Pair(depth, 1)], 2);
}

} // namespace
