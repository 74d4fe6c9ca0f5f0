/*
 * Runs the graphics host through its public calls against fakes of the resource, texture and
 * effects model side, with a real material manager beneath the material tests. The fixture puts
 * the managers into the App service table, builds the host from them and takes both down again
 * after each test. The fakes write what is asked of them, and the end of their effect resources,
 * into logs, so a test can compare the order of calls as well as the results. Reference and use
 * counts are compared with exact numbers, which shows what the host holds and what it gives back.
 * Most sharing between host and fakes goes through these counts, so a fake that counted
 * differently would change the expected values.
 */
#include "app/kernel/AppServiceTables.h"
#include "app/resources/ResourceManager.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/textures/ImageData.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/objects/IEffectsModel.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "graphics/core/textures/MaterialInfo.h"
#include "graphics/world/plexa/PlexaGraphicsHost.h"
#include "graphics/world/plexa/ISingleModelHandler.h"
#include "graphics/world/tests/GraphicsWorldFixture.h"
#include "effects/IMapInfo.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

namespace g = tz::graphics;

// An effect resource that logs its calls and its end.
class FakeEffectResource final : public IResourceObject, public Plexa::IEffectResource
{
public:
    // The count starts at 0, so whoever hands the object out must add the first reference;
    // FakeResources does that in both of its getters.
    FakeEffectResource(std::vector<std::string>* log, uint32_t instance) : mLog(log), mKey{instance, 0, 0} {}
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override
    {
        const int32_t left = --mRefs;
        if (left == 0) {
            // Logged before the delete because the text reads mKey. The log belongs to
            // FakeResources, so it is still there when a resource ends.
            mLog->push_back("gone " + std::to_string(mKey.mInstance));
            delete this;
        }
        return left;
    }
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }
    void Call(intptr_t a, intptr_t b, intptr_t c) override
    {
        // The three arguments are logged as their sum: a call with 1, 2, 3 on instance 2 gives
        // "call 2 6".
        mLog->push_back("call " + std::to_string(mKey.mInstance) + " " + std::to_string(a + b + c));
    }

private:
    std::vector<std::string>* mLog;
    Zo::ResourceKey mKey;
    int32_t mRefs = 0;
};

// A collection with one fixed value, so a test can tell a found collection from the 0 that stands
// for an absent one. It counts from 0 like FakeEffectResource.
class FakeCollection final : public IResourceObject, public Plexa::ICollectionResource
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override
    {
        const int32_t left = --mRefs;
        if (left == 0)
            delete this;
        return left;
    }
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }
    uint32_t GetCollectionValue() const override { return 0xC0FFEE; }

private:
    Zo::ResourceKey mKey;
    int32_t mRefs = 0;
};

// Resources of the effect kinds exist for even instances below 100, image data for instance
// 100 in group 5 (3 x 2 cells, a pitch of 4 for the types with one), collection 7 exists.
class FakeResources final : public ResourceManager
{
public:
    bool GetResource(const Zo::ResourceKey& key, IResourceObject** object, void*, IDatabase*, IResourceFactory*,
                     const Zo::ResourceKey*) override
    {
        *object = nullptr;
        // The key is kept before it is known whether anything matches, so failed requests are
        // recorded too and back() is the latest request.
        asked.push_back(key);
        if (key.mType == Plexa::kCollectionType && key.mInstance == 7 && key.mGroup == Plexa::kCollectionGroup)
            *object = new FakeCollection;
        else if (key.mInstance == 100 && key.mGroup == 5) {
            // Two of the five types carry a pitch, those of kinds 9 and 12. The image is built
            // with it and stores 4 in mExtraWord; the others store 0, which the map image test
            // expects back as the stride.
            const bool pitch = key.mType == 0x03E421E9 || key.mType == 0x03E421EA;
            auto* image = new cImageData(1, pitch);
            image->mWidth = 3;
            image->mHeight = 2;
            image->mExtraWord = pitch ? 4 : 0;
            // Eight bytes are two rows at the pitch of 4, although a row has 3 cells. The other
            // types get the same bytes, so the size is 8 for every kind.
            image->mPixels = {1, 2, 3, 4, 5, 6, 7, 8};
            *object = image;
        }
        else if (key.mType >= 0x03E421E9 && key.mType <= 0x03E421ED && key.mInstance % 2 == 0 && key.mInstance < 100)
            *object = new FakeEffectResource(&log, key.mInstance);
        // This reference is the caller's. Without it the first Release of a fake resource would
        // take the count from 0 to -1 and the object would not be deleted.
        if (*object)
            (*object)->AddRef();
        return *object != nullptr;
    }
    // Models: instance 1 as an arena, 2 as a compiled model only, others none.
    bool GetResourceAsync(const Zo::ResourceKey& key, cAsyncRequest** request, IResourceObject** object, void*,
                          void*, IDatabase*, IResourceFactory*, const Zo::ResourceKey*) override
    {
        *request = nullptr;
        *object = nullptr;
        // Type and instance must both match. Instance 2 is therefore refused as an arena and found
        // as a compiled model, which drives the host into its second choice; the group is not
        // looked at.
        const bool arena = key.mType == cPlexaGraphicsHost::kArenaModelType && key.mInstance == 1;
        const bool compiled = key.mType == cPlexaGraphicsHost::kCompiledModelType && key.mInstance == 2;
        if (!arena && !compiled)
            return false;
        *object = new FakeEffectResource(&log, key.mInstance);
        (*object)->AddRef();
        // The object is ready at once and the request stays null, so these tests cover the
        // immediate load and not one that completes later.
        return true;
    }
    std::vector<std::string> log;
    std::vector<Zo::ResourceKey> asked;
};

// Effects models that log how they were made.
class RecordingEffectsModel final : public IEffectsModel
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override
    {
        const int32_t left = --mRefs;
        if (left == 0)
            delete this;
        return left;
    }
    bool InitFromArena(IResourceObject* r) override { return Note("arena", r); }
    bool InitFromCompiledModel(IResourceObject* r) override { return Note("compiled", r); }
    void KeepRequest(cAsyncRequest*) override { sLog.push_back("request"); }
    // Has the plain function form the maker slot takes. The model leaves with one reference, which
    // the test that receives it gives back.
    static IEffectsModel* Make()
    {
        auto* model = new RecordingEffectsModel;
        model->AddRef();
        return model;
    }
    // Static because Make has no object or test to reach it through. It outlives a test, so a test
    // that compares it clears it first.
    static inline std::vector<std::string> sLog;

private:
    bool Note(const char* what, IResourceObject* r)
    {
        // Takes the instance from the resource and adds no reference to it, so a later "gone"
        // entry depends on the host's references alone.
        sLog.push_back(std::string(what) + " " + std::to_string(r->GetResourceKey().mInstance));
        return true;
    }
    int32_t mRefs = 0;
};

// The App's texture-manager entry: hands out its one texture for key (7, 0x70) with a use
// added, as the texture manager's kernel view does.
class RecordingTextures final : public ITextureManager
{
public:
    ITexture* GetTexture(Zo::ResourceKey key, uint32_t) override
    {
        // Recorded before the key is checked, so a texture that is not found still counts as asked
        // for.
        mAsked.push_back(key);
        if (key.mInstance != 7 || key.mGroup != 0x70)
            return nullptr;
        mTexture.AddUse();
        return &mTexture;
    }
    std::vector<Zo::ResourceKey> mAsked;
    // A plain member that use counts must not destroy; SetUp gives it a first use for the manager,
    // which keeps it above 0 while the host borrows it.
    cTextureEntry mTexture;
};

// Builds a host for each test and keeps the render states the tests make. The helpers below
// shorten material descriptions and read back the constants the host stored.
class PlexaGraphicsHostTest : public GraphicsWorldFixture
{
protected:
    void SetUp() override
    {
        GraphicsWorldFixture::SetUp();
        // The three managers must be in the App service table before Init, because Init takes them
        // from there.
        SetResourceManager(&mResources);
        mMaterials = new Materials::cMaterialManager();
        SetMaterialManager(mMaterials);
        mTextures.mTexture.mUseCount = 1; // the manager's own
        SetTextureManager(static_cast<ITextureManager*>(&mTextures));
        mHost = new cPlexaGraphicsHost;
        ASSERT_TRUE(mHost->Init());
    }
    void TearDown() override
    {
        // Reset comes while the managers are still in place, since it releases the handles,
        // materials and managers the host holds. The Release after it gives up the count of 1 from
        // construction and destroys the host.
        mHost->Reset();
        mHost->Release();
        SetResourceManager(nullptr);
        SetMaterialManager(nullptr);
        SetTextureManager(nullptr);
        // The materials go before the state blocks, because UseState stores plain pointers to
        // those blocks in them.
        mMaterials->Shutdown();
        mMaterials->Release();
        for (g::RenderStateBlock* block : mBlocks)
            DestroyRenderStateBlock(block);
        for (void* d : mDescriptions) {
            // The description was set up in raw memory, and free runs no clean-up of its own, so
            // Clear has to come first.
            static_cast<g::RenderStateDescription*>(d)->Clear();
            std::free(d);
        }
        GraphicsWorldFixture::TearDown();
    }
    // A state carrying shader-data ids, blending (flag 0x100000) when asked.
    g::RenderStateBlock* Block(const std::vector<uint32_t>& ids, bool blending)
    {
        const uint32_t size = g::RenderStateDescription::GetSizeRequirements(8).kinds[0].size;
        // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded
        // up to the next 16: 100 would become 112, and 112 stays. The capacity of 8 must be the
        // same in the size request and in Init.
        mDescriptions.push_back(std::aligned_alloc(16, (size + 15) & ~15u));
        g::RenderStateDescription* d = g::RenderStateDescription::Init(mDescriptions.back(), 0, 8);
        // The tests vary the ids alone, so all ids share one zero value.
        const uint32_t value = 0;
        for (uint32_t id : ids)
            EXPECT_TRUE(d->SetShaderData(id, &value, sizeof value, 4, 0, 0));
        mBlocks.push_back(CreateRenderStateBlock(d));
        // Set directly on the finished block, so the same ids can be tried with and without
        // blending.
        if (blending)
            mBlocks.back()->stateFlags |= 0x100000;
        return mBlocks.back();
    }
    void UseState(uint32_t materialId, g::RenderStateBlock* block)
    {
        // Relies on the manager giving a material for an id it has not seen before, as the result
        // is used without a null check.
        Materials::cMaterial* material = mMaterials->GetMaterial(materialId);
        material->mPasses[0] = {0, 1};
        material->mStates[0] = block;
        material->mLoaded = 1; // a loaded material keeps its states
    }
    static Plexa::EffectMaterialBuildParameter Constant(uint64_t id, float value)
    {
        // Type and count keep their defaults, which mark a single number. The constant's index is
        // in the id: 0x10000 + 16 * index.
        Plexa::EffectMaterialBuildParameter p;
        p.id = id;
        p.value.number = value;
        return p;
    }
    static Plexa::EffectMaterialBuildParameter Array(uint64_t id, const float* values, uint16_t count)
    {
        Plexa::EffectMaterialBuildParameter p;
        p.id = id;
        // Only the pointer is stored, so the caller's floats must live until the material is
        // built.
        p.value.array = values;
        p.count = count;
        p.type = 1;
        // Count is what the parameter reads and arrayLength what the array holds. They agree here;
        // the overrun cases lower arrayLength afterwards.
        p.arrayLength = count;
        return p;
    }
    // The 64 constants of the stored info (empty when it has none).
    std::vector<float> Constants(uint32_t materialId) const
    {
        const cPlexaGraphicsHost::EffectMaterial* stored = mHost->FindEffectMaterial(materialId);
        if (!stored)
            return {};
        // 518 is the host's kConstantsId. FindData answers an index into the entries, or a
        // negative number when the info has no such data.
        const int32_t index = stored->info->FindData(518);
        if (index < 0)
            return {};
        const auto* values = static_cast<const float*>(stored->info->GetEntries()[size_t(index)]->mPayload);
        // Copies the whole block of kConstantCount floats, so constants nobody wrote are compared
        // as well.
        return std::vector<float>(values, values + 64);
    }

    FakeResources mResources;
    RecordingTextures mTextures;
    Materials::cMaterialManager* mMaterials = nullptr;
    cPlexaGraphicsHost* mHost = nullptr;
    std::vector<void*> mDescriptions;
    std::vector<g::RenderStateBlock*> mBlocks;
};

// Follows one index through acquire, release and reuse, and checks that wrong or repeated releases
// leave the table and the free list alone.
TEST_F(PlexaGraphicsHostTest, ReleasedHandlesAreReusedAndNeverReleasedTwice)
{
    int32_t first = -1, second = -1;
    // Instance 3 is odd, so the fake has no resource for it and the failure comes from the lookup,
    // not from the kind.
    EXPECT_FALSE(mHost->AcquireResourceHandle(9, 3, 0, first)) << "no resource";
    EXPECT_FALSE(mHost->AcquireResourceHandle(14, 2, 0, first)) << "no such kind";
    EXPECT_FALSE(mHost->AcquireResourceHandle(9, 0xFFFFFFFFu, 0xFFFFFFFFu, first)) << "no key";
    ASSERT_TRUE(mHost->AcquireResourceHandle(9, 2, 0, first));
    ASSERT_TRUE(mHost->AcquireResourceHandle(13, 4, 0, second));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(mHost->CallResourceHandle(first, 1, 2, 3), 1);

    mHost->ReleaseResourceHandle(first);
    // If this put index 0 on the free list again, the next two acquires would both get 0 and share
    // one entry.
    mHost->ReleaseResourceHandle(first); // already released: nothing
    mHost->ReleaseResourceHandle(7);     // outside the table: nothing
    EXPECT_EQ(mHost->GetFreeHandleCount(), 1u);
    EXPECT_EQ(mHost->CallResourceHandle(first, 1, 1, 1), 0) << "a released handle calls nothing";
    EXPECT_EQ(mHost->CallResourceHandle(-1, 1, 1, 1), 0);
    EXPECT_EQ(mHost->CallResourceHandle(99, 1, 1, 1), 0);

    int32_t third = -1, fourth = -1;
    ASSERT_TRUE(mHost->AcquireResourceHandle(10, 6, 0, third));
    ASSERT_TRUE(mHost->AcquireResourceHandle(10, 8, 0, fourth));
    EXPECT_EQ(third, first) << "the released index comes back";
    // The free list held index 0 alone and is empty after the third acquire, so the table grows to
    // index 2.
    EXPECT_EQ(fourth, 2) << "and only once";
    EXPECT_EQ(mHost->CallResourceHandle(third, 0, 0, 1), 1);
    // "gone 2" stands before the call on instance 6: the resource is let go at its release and not
    // when the index is reused.
    EXPECT_EQ(mResources.log, (std::vector<std::string>{"call 2 6", "gone 2", "call 6 1"}));
    mResources.log.clear();
    mHost->Reset();
    // Reset goes through the table by index. Index 0 now holds instance 6, index 1 instance 4 and
    // index 2 instance 8.
    EXPECT_EQ(mResources.log, (std::vector<std::string>{"gone 6", "gone 4", "gone 8"}));
    EXPECT_EQ(mHost->GetHandleTableSize(), 0u);
}

// Checks where parameters land in the block of 64 constants. An id of 0x10000 + 16 * 62 starts at
// index 62, so of five floats 1 and 2 go to 62 and 63 and the other three are dropped.
TEST_F(PlexaGraphicsHostTest, ConstantsAreWrittenAsFarAsTheyFit)
{
    const float five[5] = {1, 2, 3, 4, 5};
    const float three[3] = {7, 8, 9};
    Plexa::EffectMaterialBuild description;
    description.instance = 0x55;
    description.group = 0;
    // The order matters, as a later parameter overwrites an earlier one: index 1 first gets 0.5
    // and then 8 from the array that starts at 0.
    description.parameters = {
        Constant(0x10000 + 16 * 70, 9.0f), // index 70: past the block
        Constant(0x10000 + 16 * 1, 0.5f),
        Array(0x10000 + 16 * 62, five, 5), // 62 and 63 only
        Array(8, three, 3),                // from index 0
    };
    ASSERT_TRUE(mHost->BuildEffectMaterial(0x77, 0, description));
    std::vector<float> expected(64, 0.0f);
    expected[0] = 7;
    expected[1] = 8; // the array from 0 overwrote index 1
    expected[2] = 9;
    expected[62] = 1;
    expected[63] = 2;
    EXPECT_EQ(Constants(0x77), expected);
    // Five floats under id 517 from parameter 9.
    description.parameters = {Array(9, five, 5)};
    ASSERT_TRUE(mHost->BuildEffectMaterial(0x78, 0, description));
    const cMaterialInfo* info = mHost->FindEffectMaterial(0x78)->info;
    ASSERT_EQ(info->FindData(517), 0);
    EXPECT_EQ(std::memcmp(info->GetEntries()[0]->mPayload, five, sizeof five), 0);
    EXPECT_EQ(info->FindData(518), -1) << "no constants, no block";

    // A parameter reading past its array refuses the description and keeps the old record.
    const struct
    {
        uint64_t id;
        uint16_t count;
        uint32_t length;
    } overruns[] = {{0x10000 + 16 * 62, 5, 4}, {8, 3, 2}, {9, 5, 4}};
    // Each case counts one float more than its array holds. The first is refused although only two
    // of its floats would fit the block, so the check compares count with arrayLength and not with
    // what would be stored.
    for (const auto& o : overruns) {
        Plexa::EffectMaterialBuildParameter p = Array(o.id, five, o.count);
        p.arrayLength = o.length;
        // A valid constant comes first. If it reached the stored record before the bad parameter
        // was found, index 0 would read 3 instead of 7.
        description.parameters = {Constant(0x10000, 3.0f), p};
        EXPECT_FALSE(mHost->BuildEffectMaterial(0x77, 0, description)) << o.id;
        EXPECT_EQ(Constants(0x77), expected);
    }
}

// A second build under the same effect id replaces the first info, while a description without
// material leaves no record at all.
TEST_F(PlexaGraphicsHostTest, BuildingTwiceKeepsOneRecordWithTheSecondInfo)
{
    Plexa::EffectMaterialBuild none;
    EXPECT_FALSE(mHost->BuildEffectMaterial(0x77, 0, none));
    EXPECT_EQ(mHost->FindEffectMaterial(0x77), nullptr);
    EXPECT_FALSE(mHost->HasEffectMaterial(0x77));

    Plexa::EffectMaterialBuild description;
    description.instance = 0x55;
    description.group = 0;
    description.parameters = {Constant(0x10000, 1.0f)};
    ASSERT_TRUE(mHost->BuildEffectMaterial(0x77, 0, description));
    description.parameters = {Constant(0x10000, 2.0f)};
    ASSERT_TRUE(mHost->BuildEffectMaterial(0x77, 0, description));
    EXPECT_TRUE(mHost->HasEffectMaterial(0x77));
    // The record is kept under the effect id 0x77, but its material is the compiled one of the
    // description's instance 0x55.
    EXPECT_EQ(mHost->FindEffectMaterial(0x77)->material, mMaterials->GetMaterial(0x55));
    EXPECT_EQ(Constants(0x77)[0], 2.0f);
    EXPECT_EQ(mHost->FindEffectMaterial(0x77)->info->GetRefCount(), 1) << "the first info was let go";
}

TEST_F(PlexaGraphicsHostTest, TextureParametersComeFromTheAppsTextureManager)
{
    Plexa::EffectMaterialBuild description;
    description.instance = 0x55;
    description.group = 0;
    Plexa::EffectMaterialBuildParameter texture;
    texture.id = 1; // sampler 1
    texture.type = Plexa::EffectMaterialBuildParameter::kTypeTexture;
    // The key has the group in its high half and the instance in its low half, here group 0x70 and
    // instance 7.
    texture.value.key = (uint64_t(0x70) << 32) | 7;
    Plexa::EffectMaterialBuildParameter unknown = texture;
    unknown.id = 0;
    unknown.value.key = (uint64_t(0x70) << 32) | 8;
    // The texture that cannot be found comes first, so the test also shows that it takes no slot
    // and does not stop the build.
    description.parameters = {unknown, texture};
    ASSERT_TRUE(mHost->BuildEffectMaterial(0x77, 0, description));
    ASSERT_EQ(mTextures.mAsked.size(), 2u);
    EXPECT_EQ(mTextures.mAsked[1], (Zo::ResourceKey{7, 0, 0x70}));
    const cMaterialInfo* info = mHost->FindEffectMaterial(0x77)->info;
    const int32_t index = info->FindData(525);
    ASSERT_GE(index, 0);
    const cMITextureSet& set = static_cast<const cMITextureSetData*>(info->GetEntries()[size_t(index)])->mSet;
    ASSERT_EQ(set.mCount, 1u);
    EXPECT_EQ(set.mSlots[0].mSampler, 1u);
    EXPECT_EQ(set.mSlots[0].mTexture, &mTextures.mTexture);
    // The set holds one use beside the manager's; the use handed out went back.
    EXPECT_EQ(mTextures.mTexture.GetUseCount(), 2);
    mHost->Reset();
    // Reset drops the stored info, and the use its texture set held goes with it.
    EXPECT_EQ(mTextures.mTexture.GetUseCount(), 1);
}

// The cases show the ladder of shader data: id 2 gives mode 2, ids 2 and 5 give 3, and 2, 5 and 19
// give 4. Without id 2 the mode stays 32 even when 5 and 19 are there, and so it does when the
// state does not blend.
TEST_F(PlexaGraphicsHostTest, BlendModeFollowsTheShaderDataOfTheBlendingPass)
{
    const struct
    {
        std::vector<uint32_t> ids;
        bool blending;
        int32_t mode;
        int32_t expected;
    } cases[] = {
        {{2, 5}, true, 32, 3},      {{2, 5}, true, 0, 3},       {{2, 5}, true, 1, 1},
        {{2}, true, 32, 2},         {{2, 5, 19}, true, 32, 4},  {{5, 19}, true, 32, 32},
        {{2, 5}, false, 32, 32},
    };
    uint32_t id = 0x100;
    for (const auto& c : cases) {
        // Every case takes a new material id, starting at 0x101, so no state is left over from the
        // case before.
        UseState(++id, Block(c.ids, c.blending));
        EXPECT_EQ(mHost->ChooseEffectBlend(id, 0, c.mode), c.expected) << id;
    }
    // A material built for an effect id is found under that id.
    UseState(0x55, Block({2}, true));
    Plexa::EffectMaterialBuild description;
    description.instance = 0x55;
    description.group = 0;
    ASSERT_TRUE(mHost->BuildEffectMaterial(0x999, 0, description));
    // 0x999 has no state of its own here; the answer 2 comes through its record from the state of
    // material 0x55.
    EXPECT_EQ(mHost->ChooseEffectBlend(0x999, 0, 32), 2);
}

TEST_F(PlexaGraphicsHostTest, CollectionValueAndModelsWithoutTheirMakers)
{
    EXPECT_EQ(mHost->GetCollectionValue(7, 123), 0xC0FFEEu);
    EXPECT_EQ(mHost->GetCollectionValue(8, 0), 0u) << "an absent collection";
    // Starts as a pointer that is not null and is never followed, so the null check below proves
    // that a failed load clears it.
    IEffectsModel* model = reinterpret_cast<IEffectsModel*>(this);
    // The fake does have an arena for instance 1, whatever the group, so what fails here is the
    // empty maker slot.
    EXPECT_FALSE(mHost->LoadEffectModel(1, 2, model)) << "no effects models yet";
    EXPECT_EQ(model, nullptr);
}

// The two object maps are separate even under equal keys, and each entry holds one reference. The
// counted objects start at 0, so refs shows exactly what the host holds.
TEST_F(PlexaGraphicsHostTest, MapsOfTheBaseHoldTheirObjects)
{
    struct Counted final : Zo::COM::IRefCount
    {
        int32_t AddRef() override { return ++refs; }
        int32_t Release() override { return --refs; }
        int32_t refs = 0;
    } a, b;
    mHost->SetObject1(5, &a);
    mHost->SetObject2(5, &b);
    EXPECT_EQ(mHost->GetObject1(5), &a);
    EXPECT_EQ(mHost->GetObject2(5), &b);
    mHost->SetObject1(5, &b);
    // Replacing the entry released a, while b is now held twice, once by each map.
    EXPECT_EQ(a.refs, 0);
    EXPECT_EQ(b.refs, 2);
    EXPECT_EQ(mHost->GetObject1(6), nullptr);
    // The objects live on the stack and end with this test, before TearDown resets the host, so
    // their entries must be removed here.
    mHost->SetObject1(5, nullptr);
    mHost->SetObject2(5, nullptr);
    EXPECT_EQ(b.refs, 0);
    // The group is the key's high half: (5, group 1) is another entry than (5, group 0).
    mHost->SetObject1(Plexa::IGraphicsHost::MapKey(5, 1), &a);
    EXPECT_EQ(mHost->GetObject1(5), nullptr);
    EXPECT_EQ(mHost->GetObject1(0x100000005u), &a);
    mHost->SetObject1(Plexa::IGraphicsHost::MapKey(5, 1), nullptr);
    EXPECT_EQ(a.refs, 0);
}

TEST_F(PlexaGraphicsHostTest, EffectModelsFromAnArenaElseACompiledModel)
{
    // The slot is shared by the whole program. It is set back to null at the end because the test
    // of a missing maker expects it empty.
    EffectsModelMakerSlot() = &RecordingEffectsModel::Make;
    RecordingEffectsModel::sLog.clear();
    for (uint32_t instance : {1u, 2u}) {
        IEffectsModel* model = nullptr;
        ASSERT_TRUE(mHost->LoadEffectModel(instance, 0, model));
        ASSERT_NE(model, nullptr);
        // Gives back the reference the load handed out, which ends the model.
        model->Release();
    }
    IEffectsModel* none = nullptr;
    EXPECT_FALSE(mHost->LoadEffectModel(3, 0, none));
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(RecordingEffectsModel::sLog, (std::vector<std::string>{"arena 1", "compiled 2"}));
    // Both resources are gone although the host still lives, so it dropped its references once the
    // models were initialised.
    EXPECT_EQ(mResources.log, (std::vector<std::string>{"gone 1", "gone 2"})) << "the host keeps no resource";
    EffectsModelMakerSlot() = nullptr;
}

} // namespace

namespace {

// A handler whose calls do nothing and whose count is all that matters. It starts at 1 for the
// test that owns it on the stack, and Release never deletes.
class CountedHandler final : public ISingleModelHandler
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override { return --mRefs; }
    bool Create(uint64_t, int32_t&, float) override { return true; }
    void ReleaseEntry(int32_t) override {}
    void SetVisible(int32_t, bool) override {}
    void SetTransform(int32_t, const Transform&) override {}
    void SetColor(int32_t, const float*, float) override {}
    void SetCustom(int32_t, uint32_t, float) override {}
    void SetMaterial(int32_t, uint64_t) override {}
    int32_t mRefs = 1;
};

// Keys are compared in full: 0x100000002 and 0x2 share their low half and are still different
// entries.
TEST_F(PlexaGraphicsHostTest, SingleModelHandlersAreKeptByKeyAndParticleKindsStayTheBase)
{
    CountedHandler first, second;
    mHost->SetSingleModelHandler(0x100000002, &first);
    EXPECT_EQ(mHost->FindSingleModelHandler(0x100000002), &first);
    EXPECT_EQ(mHost->FindSingleModelHandler(0x2), nullptr);
    mHost->SetSingleModelHandler(0x100000002, &second);
    // Back to the test's own reference, while the handler that took the key stands at 2.
    EXPECT_EQ(first.mRefs, 1);
    EXPECT_EQ(second.mRefs, 2);
    mHost->Reset();
    EXPECT_EQ(second.mRefs, 1);
    EXPECT_EQ(mHost->FindSingleModelHandler(0x100000002), nullptr);
    // No custom particle kind is registered.
    for (uint32_t kind = 16; kind < 32; ++kind)
        EXPECT_EQ(mHost->FindCustomParticleKind(kind), nullptr);
    EXPECT_EQ(mHost->GetDefaultParticleKind(0x1234, 0, 6), 6u);
}

} // namespace

// Takes image data through find, read, release and reuse for all five kinds, then through the
// requests that must fail.
TEST_F(PlexaGraphicsHostTest, MapImagesAreTheImageDataOfTheirKind)
{
    const uint64_t id = uint64_t(5) << 32 | 100;
    // Kinds 9 to 13 ask for the five image-data types.
    const uint32_t types[5] = {0x03E421E9, 0x03E421EC, 0x03E421ED, 0x03E421EA, 0x03E421EB};
    int32_t handles[5];
    for (int32_t kind = 9; kind <= 13; ++kind) {
        ASSERT_TRUE(mHost->FindMapImage(kind, id, handles[kind - 9])) << kind;
        // The types do not rise with the kinds: kind 10 asks for the type ending in EC and kind 12
        // for the one ending in EA.
        EXPECT_EQ(mResources.asked.back().mType, types[kind - 9]);
        EXPECT_EQ(mResources.asked.back().mInstance, 100u);
        EXPECT_EQ(mResources.asked.back().mGroup, 5u);
    }
    EXPECT_EQ(mHost->GetMapImageCount(), 5u);
    struct Expected
    {
        int32_t kind;
        uint32_t height, stride;
    } expected[] = {{9, 2, 4}, {10, 2, 0}, {11, 2, 0}, {12, 12, 4}, {13, 12, 0}};
    // The fake image is 2 high. Kinds 12 and 13 are cubes and report 2 * 6 = 12, while width,
    // stride and byte size stay those of the image data.
    for (const Expected& e : expected) {
        Plexa::MapImage image;
        ASSERT_TRUE(mHost->GetMapImage(handles[e.kind - 9], image)) << e.kind;
        EXPECT_EQ(image.mWidth, 3u);
        EXPECT_EQ(image.mHeight, e.height) << e.kind; // a cube's six faces one below the other
        EXPECT_EQ(image.mStride, e.stride) << e.kind;
        EXPECT_EQ(image.mSize, 8u);
        ASSERT_NE(image.mPixels, nullptr);
        EXPECT_EQ(image.mPixels[7], 8);
    }
    // A released handle answers nothing and is reused.
    mHost->ReleaseMapImage(handles[1]);
    mHost->ReleaseMapImage(handles[1]);
    Plexa::MapImage image;
    EXPECT_FALSE(mHost->GetMapImage(handles[1], image));
    int32_t again = -1;
    // Index 1 is free again, so the new image takes it instead of lengthening the table.
    ASSERT_TRUE(mHost->FindMapImage(10, id, again));
    EXPECT_EQ(again, handles[1]);
    // Unknown images, kinds and keys, and resources that are no image data.
    int32_t none = 0;
    EXPECT_FALSE(mHost->FindMapImage(10, uint64_t(5) << 32 | 101, none));
    // The handle went in as 0, which is a valid index, so a failed search has to overwrite it with
    // -1.
    EXPECT_EQ(none, -1);
    EXPECT_FALSE(mHost->FindMapImage(14, id, none));
    EXPECT_FALSE(mHost->FindMapImage(10, ~0ull, none));
    // Id 2 means instance 2 in group 0, for which the fake does return a resource, but one without
    // image data, so the host must refuse it.
    EXPECT_FALSE(mHost->FindMapImage(10, 2, none)) << "an effect resource";
    EXPECT_FALSE(mHost->GetMapImage(-1, image));
    EXPECT_FALSE(mHost->GetMapImage(99, image));
    mHost->Reset();
    EXPECT_EQ(mHost->GetMapImageCount(), 0u);
}
