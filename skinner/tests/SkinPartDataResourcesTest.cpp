/*
 * Runs the skin's resource functions against fakes, then checks the order in which a build record
 * lets go of what it holds. The fixture registers a fake database, factory and cache with a
 * resource manager and installs that manager and the fake model services as globals.
 * LoadEditorModel and CreatePartData take a key and go through both, and the fakes' counters show
 * which services were called. AddModel has to come before a call that should find its instance.
 */
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyList.h"
#include "app/resources/ResourceManager.h"
#include "app/resources/tests/ResourceTestSupport.h"
#include "skinner/SkinPartData.h"
#include "skinner/SkinPartDataResources.h"

#include <gtest/gtest.h>

#include <map>

using namespace Skinner;

namespace {

constexpr uint32_t kCreatureType = 0x9EA3031Au; // "creature"

// Counts references but never deletes itself. The map in FakeModels owns it, so a test can still
// read mRefs after the last release.
struct FakeModel final : ISkinEditorModel
{
    explicit FakeModel(uint32_t kind) : mKind(kind) {}
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    uint32_t GetModelKind() const override { return mKind; }
    uint32_t mKind;
    int32_t mRefs = 0;
};

// Models by resource instance: their kind, model type and whether the fill works.
struct FakeModels final : ISkinModelServices
{
    FakeModels() = default;
    // A copy would share mList and release it a second time in its destructor.
    FakeModels(const FakeModels&) = delete;
    struct Entry
    {
        uint32_t kind;
        uint32_t type;
        bool fills;
    };
    ISkinEditorModel* LoadEditorModel(IResourceObject* resource) override
    {
        auto& m = mModels.at(resource->GetResourceKey().mInstance);
        m->AddRef();
        return m.get();
    }
    void SummarizeModelResource(IResourceObject* resource, void* summary) override
    {
        *static_cast<uint32_t*>(summary) = resource->GetResourceKey().mInstance;
    }
    cPropertyList* GetModelProperties(IResourceObject* resource) override
    {
        // The calls that follow get only the shared property list, so the instance is remembered
        // here. GetModelType and FillPartDataFromProperties answer for the model asked about last.
        mAsked = resource->GetResourceKey().mInstance;
        return mList;
    }
    uint32_t GetModelType(const cPropertyList*) override { return mEntries.at(mAsked).type; }
    bool FillPartDataFromProperties(cSkinPartData& data, const cPropertyList*) override
    {
        ++mFills;
        data.mHeader[0] = mEntries.at(mAsked).type;
        return mEntries.at(mAsked).fills;
    }
    void BakePartData(cSkinPartData& data) override
    {
        ++mBakes;
        data.mDataFlags |= 0x80;
    }

    std::map<uint32_t, std::unique_ptr<FakeModel>> mModels;
    std::map<uint32_t, Entry> mEntries;
    cPropertyList* mList = [] {
        auto* list = new cPropertyList();
        list->AddRef();
        return list;
    }();
    ~FakeModels() { mList->Release(); }
    uint32_t mAsked = 0;
    int mFills = 0;
    int mBakes = 0;
};

class SkinPartDataResourcesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mManager.Initialize());
        mManager.RegisterDatabase(true, &mDatabase, 0);
        mManager.RegisterFactory(true, &mFactory, 0);
        mManager.RegisterCache(true, &mCache, 0);
        SetResourceManager(&mManager);
        SetSkinModelServices(&mModels);
    }
    void TearDown() override
    {
        // The globals are cleared first, so the manager and models cannot be reached through them
        // during teardown. The cached objects are released before Shutdown.
        SetSkinModelServices(nullptr);
        SetResourceManager(nullptr);
        mManager.RegisterCache(false, &mCache, 0);
        mManager.RegisterFactory(false, &mFactory, 0);
        for (auto& [key, object] : mCache.mObjects)
            object->Release();
        mCache.mObjects.clear();
        mManager.Shutdown();
    }
    // The key's type and the model's own kind are separate arguments so that they can disagree.
    // The group is fixed at 0x10, and the keys in the tests must repeat it.
    void AddModel(uint32_t instance, uint32_t keyType, uint32_t kind, uint32_t modelType, bool fills = true)
    {
        mDatabase.Add(Zo::ResourceKey{instance, keyType, 0x10});
        mModels.mModels[instance] = std::make_unique<FakeModel>(kind);
        mModels.mEntries[instance] = {kind, modelType, fills};
    }
    size_t PartDataCached() const
    {
        size_t n = 0;
        for (auto& [key, object] : mCache.mObjects)
            n += key.mType == kSkinPartDataType ? 1 : 0;
        return n;
    }

    ResourceManager mManager;
    FakeDatabase mDatabase{1};
    FakeFactory mFactory{{kModelKindCreature, kModelKindFlora}};
    KeepingCache mCache;
    FakeModels mModels;
};

} // namespace

TEST_F(SkinPartDataResourcesTest, EditorModelKindMustMatchTheKey)
{
    AddModel(1, kModelKindCreature, kModelKindFlora, kCreatureType); // a "crt" key holding a "flr" model
    AddModel(2, kModelKindFlora, kModelKindCreature, kCreatureType); // a "flr" key holding a "crt" model
    AddModel(3, kModelKindCreature, kModelKindCreature, kCreatureType);
    ISkinEditorModel* model = nullptr;
    uint32_t summary = 0;
    // The check is one-sided: a creature key accepts the flora model here, while the flora key
    // below refuses the creature model.
    ASSERT_TRUE(LoadEditorModel({1, kModelKindCreature, 0x10}, &model, &summary));
    EXPECT_EQ(model, mModels.mModels[1].get());
    EXPECT_EQ(summary, 1u);
    EXPECT_EQ(mModels.mModels[1]->mRefs, 1);
    model = nullptr;
    EXPECT_FALSE(LoadEditorModel({2, kModelKindFlora, 0x10}, &model, nullptr));
    EXPECT_EQ(model, nullptr);
    // The service had already added a reference, so a refused model has to be released before
    // false is returned.
    EXPECT_EQ(mModels.mModels[2]->mRefs, 0); // dropped again
    EXPECT_TRUE(LoadEditorModel({3, kModelKindCreature, 0x10}, &model, nullptr));
    EXPECT_FALSE(LoadEditorModel({9, kModelKindCreature, 0x10}, &model, nullptr)); // no resource
    SetResourceManager(nullptr);
    EXPECT_FALSE(LoadEditorModel({3, kModelKindCreature, 0x10}, &model, nullptr));
}

TEST_F(SkinPartDataResourcesTest, PartDataIsMadeCachedAndReturned)
{
    AddModel(5, kModelKindCreature, kModelKindCreature, kCreatureType);
    cSkinPartData* data = nullptr;
    ASSERT_TRUE(CreatePartData({5, kModelKindCreature, 0x10}, &data, true));
    EXPECT_EQ(data->GetResourceKey(), (Zo::ResourceKey{5, kSkinPartDataType, 0x10}));
    EXPECT_EQ(data->mHeader[0], kCreatureType);
    EXPECT_EQ(PartDataCached(), 1u);
    cSkinPartData* again = nullptr;
    ASSERT_TRUE(CreatePartData({5, kModelKindCreature, 0x10}, &again, true));
    EXPECT_EQ(again, data);
    EXPECT_EQ(mModels.mFills, 1);
    // Both calls returned the same object with a reference each, so it takes two releases. What
    // the cache keeps is released in TearDown.
    again->Release();
    data->Release();
}

TEST_F(SkinPartDataResourcesTest, UnlistedTypesAndFailedFillsGiveNone)
{
    AddModel(6, kModelKindCreature, kModelKindCreature, 0x12345678u);
    AddModel(7, kModelKindCreature, kModelKindCreature, kCreatureType, false);
    cSkinPartData* data = nullptr;
    // Model 6 has a type that is not accepted, and model 7 has an accepted one whose fill fails.
    // Either way data stays null and nothing is cached.
    EXPECT_FALSE(CreatePartData({6, kModelKindCreature, 0x10}, &data, true));
    EXPECT_FALSE(CreatePartData({7, kModelKindCreature, 0x10}, &data, true));
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(PartDataCached(), 0u);
}

TEST_F(SkinPartDataResourcesTest, VariantsDeriveFromTheBaseData)
{
    AddModel(8, kModelKindCreature, kModelKindCreature, kCreatureType);
    AddModel(9, kModelKindCreature, kModelKindCreature, 0x12345678u);
    // The variant sits in the bits from 24 up, above the plain group: 0x10 becomes 0x01000010 for
    // baked and 0x02000010 for own.
    const uint32_t baked = 0x10 | (1u << 24), own = 0x10 | (2u << 24);
    cSkinPartData* data = nullptr;
    // The base of model 9 cannot be made: nothing is created or baked.
    EXPECT_FALSE(CreatePartData({9, kModelKindCreature, baked}, &data, true));
    EXPECT_EQ(mModels.mFills, 0);
    EXPECT_EQ(mModels.mBakes, 0);
    EXPECT_EQ(PartDataCached(), 0u);

    ASSERT_TRUE(CreatePartData({8, kModelKindCreature, baked}, &data, true));
    EXPECT_EQ(data->GetResourceKey(), (Zo::ResourceKey{8, kSkinPartDataType, baked}));
    EXPECT_EQ(data->mDataFlags & 0x80u, 0x80u);
    EXPECT_EQ(mModels.mBakes, 1);
    cSkinPartData* base = nullptr;
    // Baking works on a separate object, so the base asked for here lacks the 0x80 mark that
    // BakePartData sets.
    ASSERT_TRUE(CreatePartData({8, kModelKindCreature, 0x10}, &base, true));
    EXPECT_NE(base, data);
    EXPECT_EQ(base->mDataFlags & 0x80u, 0u); // the cached base is not baked
    cSkinPartData* under = nullptr;
    ASSERT_TRUE(CreatePartData({8, kModelKindCreature, own}, &under, true));
    EXPECT_EQ(under, base);
    // The own variant is the base object itself under a new key, so base now reports group
    // 0x02000010 too. One fill served all three requests.
    EXPECT_EQ(under->GetResourceKey().mGroup, own);
    EXPECT_EQ(mModels.mFills, 1);
    for (cSkinPartData* d : {data, base, under})
        d->Release();
}

#include "skinner/SkinBuildRecord.h"

#include <string>

namespace {

// Shared log of both fakes below, which is why the test clears it first.
std::vector<std::string> gReleases;

struct NamedCounted final : Zo::COM::IRefCount
{
    explicit NamedCounted(std::string name) : mName(std::move(name)) {}
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override
    {
        gReleases.push_back(mName);
        return --mCount;
    }
    std::string mName;
    int32_t mCount = 1;
};

struct NamedModel final : ISkinUseCounted
{
    NamedModel(std::string name, int32_t uses) : mName(std::move(name)), mUses(uses) {}
    int32_t GetUseCount() const override { return mUses; }
    void ReleaseUse() override { gReleases.push_back(mName + " use"); }
    void ReleaseThroughOwner() override { gReleases.push_back(mName + " owner"); }
    std::string mName;
    int32_t mUses;
};

} // namespace

TEST(SkinBuildRecordTest, ReleasesInOrder)
{
    gReleases.clear();
    NamedCounted mesh("mesh"), t0("texture 0"), t1("texture 1");
    // The use count picks the way out: part 0 with 3 uses gives back a use, while the model with 1
    // and part 1 with 0 are released through the owner.
    NamedModel model("model", 1), p0("part 0", 3), p1("part 1", 0);
    auto* data = new cSkinPartData();
    // One reference is for the record, which takes it over without adding its own. The other stays
    // with the test so that the count can be read afterwards.
    data->AddRef();
    data->AddRef();
    {
        // The releases happen in the record's destructor, at the end of this block.
        SkinBuildRecord record;
        record.mPartData = data;
        record.mModel = &model;
        record.mMesh = &mesh;
        record.mPartModels = {&p0, &p1};
        record.mTextures = {&t0, &t1};
    }
    EXPECT_EQ(gReleases, (std::vector<std::string>{"texture 0", "texture 1", "part 0 use", "part 1 owner", "mesh",
                                                   "model owner"}));
    EXPECT_EQ(data->GetRefCount(), 1);
    data->Release();
    SkinBuildRecord empty; // nothing to release
}
