/*
 * Tests the editor's skin part: drawing the skin in batches, finding the part under a point, ray
 * tests, build timing, and its life as a generated model, instance and drawable. The skin is fed
 * directly through its mSkin arrays, and small fakes stand in for the vertex ring, the point and
 * ray queries and the build hooks. Time comes from a manual clock. Clock, hooks and managers sit
 * in global slots, so a test that replaces one saves the old value and puts it back at the end.
 */
#include "editor/model/EditorSkinPart.h"

#include "Core/AxlKernel/time/ClockSource.h"
#include "app/kernel/tests/FakePropertyManager.h"
#include "bake/ModelDescription.h"
#include "editor/parts/tests/support/PartTestTree.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/PropertyManager.h"
#include "app/kernel/ResourceCache.h"
#include "app/resources/ResourceManager.h"
#include "editor/parts/tests/support/FakeEditorModelWorld.h"
#include "editor/parts/tests/support/FakeTextures.h"
#include "graphics/core/materials/Material.h"
#include "graphics/core/renderer/DrawStatistics.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/instance/CustomDrawable.h"
#include "graphics/mesh/instance/MeshDrawContext.h"
#include "graphics/mesh/instance/ModelInstance.h"
#include "graphics/mesh/loading/ModelInstanceLoading.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateBlock.h"
#include "platform/src/graphics/core/device/target/dx9/RenderStateDescription.h"
#include "platform/src/graphics/core/device/target/dx9/VertexDeclaration.h"
#include "platform/tests/GraphicsDeviceFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Records the batches it is asked for; refuses room for the batches listed in mRefuse.
class RecordingRing final : public ISkinVertexRing
{
public:
    explicit RecordingRing(uint32_t capacity) : mCapacity(capacity) {}
    uint32_t GetCapacity(uint32_t stride) override
    {
        // A vertex is six floats, three of position and three of normal: 24 bytes.
        EXPECT_EQ(stride, 24u);
        return mCapacity;
    }
    float* Begin(uint32_t count) override
    {
        // The number of this call, counted from 0 and taken before the request is recorded. A
        // refused call thus still shows in mAsked and uses up its number.
        const size_t call = mAsked.size();
        mAsked.push_back(count);
        for (size_t refused : mRefuse)
            if (refused == call)
                return nullptr;
        // Filled with a value the tests never expect, so that a vertex left unwritten shows.
        mData.assign(size_t(count) * 6, -99.0f);
        mPending = count;
        return mData.data();
    }
    void Submit(cDrawStatistics* statistics) override
    {
        // Counts the vertices of the latest Begin, so a refused batch never appears here.
        mDrawn.push_back(mPending);
        // Kept apart from mData, which the next Begin overwrites.
        mLast = mData;
        if (statistics) {
            statistics->mVertices += mPending;
            statistics->mDrawCalls += 1;
        }
    }
    uint32_t mCapacity;
    // Numbers of the Begin calls to refuse: {1} refuses the second batch.
    std::vector<size_t> mRefuse;
    std::vector<uint32_t> mAsked;
    std::vector<uint32_t> mDrawn;
    std::vector<float> mData, mLast;
    uint32_t mPending = 0;
};

struct SkinFixture : ::testing::Test
{
    cOVEditorSkinPart* skin = nullptr;
    // The skin's mSkin points into these vectors and does not own them, so they must not be
    // resized while it is in use without setting it again.
    std::vector<float> positions, normals;
    std::vector<uint32_t> positionIndices, normalIndices;

    void SetUp() override
    {
        skin = new cOVEditorSkinPart;
        skin->AddRef();
    }
    void TearDown() override { skin->Release(); }
    // Entry i uses position i % 3 and normal i % 2, so positions and normals run out of step and a
    // mixed up index shows. The argument counts index entries, not triangles, and need not be a
    // multiple of three.
    void SetTriangles(uint32_t entries)
    {
        positions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
        normals = {0, 0, 1, 0, 1, 0};
        positionIndices.resize(entries);
        normalIndices.resize(entries);
        for (uint32_t i = 0; i < entries; ++i) {
            positionIndices[i] = i % 3;
            normalIndices[i] = i % 2;
        }
        // Set after the resizing above, which may move the index arrays. The counts are of
        // positions and normals, three floats each, hence 3 and 2.
        skin->mSkin = {positions.data(), 3, normals.data(), 2, positionIndices.data(), normalIndices.data(), entries};
        skin->mbHasSkin = true;
    }
};

TEST_F(SkinFixture, BatchesAreWholeTrianglesOfTheRing)
{
    struct Case
    {
        uint32_t capacity;
        uint32_t entries;
        std::vector<uint32_t> drawn;
    };
    // The batch size is the capacity rounded down to a multiple of three: a ring of 1000 takes 999
    // vertices, so 2000 entries go out as 999, 999 and 2. The last batch takes whatever is left,
    // even if that is no whole triangle.
    const Case cases[] = {
        {1000, 2000, {999, 999, 2}},
        {1000, 0, {}},
        {3, 7, {3, 3, 1}},
        {2, 6, {}}, // a ring below one triangle draws nothing rather than looping
        {0, 6, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.capacity << " " << c.entries);
        SetTriangles(c.entries);
        RecordingRing ring(c.capacity);
        cDrawStatistics statistics;
        EXPECT_EQ(skin->DrawSkin(ring, &statistics), c.drawn.size());
        EXPECT_EQ(ring.mDrawn, c.drawn);
        EXPECT_EQ(statistics.mDrawCalls, c.drawn.size());
    }
}

TEST_F(SkinFixture, SkippedBatchesAndInflatedVertices)
{
    SetTriangles(9);
    RecordingRing ring(6);
    ring.mRefuse = {1};
    // The nine entries make batches of 6 and 3, and the ring refuses the second. It is neither
    // counted nor asked for again.
    EXPECT_EQ(skin->DrawSkin(ring, nullptr), 1u);
    EXPECT_EQ(ring.mAsked, (std::vector<uint32_t>{6, 3}));
    EXPECT_EQ(ring.mDrawn, (std::vector<uint32_t>{6}));
    // Entry 7 (of the last batch, the first one refused): position 1, normal 1.
    skin->mbInflate = true;
    RecordingRing all(9);
    skin->DrawSkin(all, nullptr);
    // Six floats per vertex, so entry 7 starts at float 42.
    const float* v = all.mLast.data() + 6 * 7;
    // Position 1 is (1, 0, 0) and normal 1 is (0, 1, 0), so inflating moves the vertex along y
    // only. The normal itself is passed on unchanged.
    const float expected[6] = {1, 0.0048828125f, 0, 0, 1, 0};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(v[i], expected[i]) << i;
    // No skin: nothing at all.
    skin->mbHasSkin = false;
    RecordingRing none(9);
    EXPECT_EQ(skin->DrawSkin(none, nullptr), 0u);
    // The check comes before the ring is touched: not even an empty batch is asked for.
    EXPECT_TRUE(none.mAsked.empty());
}

TEST(SkinnerRequest, PartsBuiltOnBothSidesStandTwice)
{
    KernelTest::FakePropertyManager properties;
    auto* own = new cPropertyList;
    own->AddRef();
    own->SetResourceKey({0x10, 0, 0x20});
    properties.Add(own);
    auto* fallback = new cPropertyList;
    fallback->AddRef();
    // The list that stands in for parts whose own key finds none.
    fallback->SetResourceKey({kSkinDefaultPartList, 0, kSkinDefaultPartGroup});
    properties.Add(fallback);

    auto* description = new cModelDescription;
    description->AddRef();
    description->mPartRecords.resize(3);
    // The two words name the part's property list, instance at 136 and group at 132, and match the
    // key of the list made first. The other two records leave them unset and fall back to the
    // default list.
    description->mPartRecords[0].SetWord(136, 0x10);
    description->mPartRecords[0].SetWord(132, 0x20);
    description->mPartRecords[1].SetWord(8, 0x2);
    description->mPartRecords[2].SetWord(8, 0x5);
    {
        // The request lives in a block of its own, so its end gives back the reference it holds on
        // the description, which the count of 1 below checks.
        cSkinnerRequest request(description);
        EXPECT_EQ(description->GetRefCount(), 2);
        // Record 1, with the value 2 in word 8, stands twice. Record 2, with 5, stands once like
        // record 0. The lists and values below stay at one per record.
        EXPECT_EQ(request.mPartIndices, (tEditorVector<uint8_t>{0, 1, 1, 2}));
        ASSERT_EQ(request.mPartLists.size(), 3u);
        EXPECT_EQ(request.mPartLists[0], own);
        EXPECT_EQ(request.mPartLists[1], fallback);
        EXPECT_EQ(request.mPartValues.size(), 3u);
        EXPECT_EQ(request.mPartValues[2], (std::array<float, 4>{0, 0, 1, 1}));
    }
    EXPECT_EQ(description->GetRefCount(), 1);
    description->Release();
    own->Release();
    fallback->Release();
}

// Answers one fixed list of owners.
class FixedPointQuery final : public ISkinPointQuery
{
public:
    // Ignores the point and returns false when there are no owners, the case in which the skin has
    // to fall back to the nearest segment.
    bool QueryPoint(const float[3], std::vector<SkinPointWeight>& out) override
    {
        out = mOwners;
        return !mOwners.empty();
    }
    std::vector<SkinPointWeight> mOwners;
};

TEST_F(SkinFixture, PartAtSkinPoint)
{
    PartTestTree tree;
    // The only part with these flags, and so the only one the fallback can choose. It wins from 50
    // units away because parts without the flags are not considered.
    cEditorRigblock* a = tree.Make({cEditorRigblock::kFlagOwnSkin, cEditorRigblock::kFlagBody});
    cEditorRigblock* b = tree.Make();
    cEditorRigblock* c = tree.Make();
    const float far[3] = {50, 0, 0};
    a->SetPosition(far);
    skin->SetParts({a, b, c});
    // The skin's own order, in which part 1 stands twice. A mapped id is looked up here first: 3
    // gives part 2, which is c, and 2 gives part 1, which is b. Unmapped ids index the parts
    // directly.
    skin->mPartIndices = {0, 1, 1, 2};
    FixedPointQuery query;
    skin->mPointQuery = &query;
    const float point[3] = {0, 0, 0};
    struct Case
    {
        std::vector<SkinPointWeight> owners;
        cEditorRigblock* expected;
    };
    const Case cases[] = {
        {{{1, 0.2f}, {2, 0.7f}, {0, 0.7f}}, c},           // heaviest, first of equals
        {{{kSkinPointIdMapped | 3, 1}}, c},               // mapped through the skin order
        {{{kSkinPointIdMapped | 2, 1}}, b},
        {{{kSkinPointIdMapped | 4, 1}}, a},               // past the skin order: the nearest segment
        {{{7, 1}}, a},                                    // past the parts
        {{}, a},
    };
    for (const Case& k : cases) {
        query.mOwners = k.owners;
        EXPECT_EQ(skin->FindPartAtSkinPoint(point), k.expected) << k.owners.size();
    }
    // Without a there is no flagged part left, so the fallback finds nothing. Setting new parts
    // also gives back the references on the old ones.
    skin->SetParts({b, c});
    query.mOwners.clear();
    EXPECT_EQ(skin->FindPartAtSkinPoint(point), nullptr);
    // One reference from the tree and one from the skin, the latter gone once the list is emptied
    // below.
    EXPECT_EQ(b->GetRefCount(), 2);
    skin->SetParts({});
    EXPECT_EQ(a->GetRefCount(), 1);
    EXPECT_EQ(b->GetRefCount(), 1);
}

// Static, since the hooks in the next test capture nothing and have no other way to hand over what
// they saw.
struct Calls
{
    static inline std::vector<uint32_t> sRegistered;
    static inline std::vector<uint32_t> sRemoved;
};

TEST_F(SkinFixture, RegistrationAndTiming)
{
    // A reference to the global slot: the assignments below replace the hooks for the whole
    // process until the saved copy is put back.
    SkinModelRegistry& registry = SkinModelRegistrySlot();
    const SkinModelRegistry saved = registry;
    registry.mRegister = [](cOVEditorSkinPart*, uint32_t instance, uint32_t) {
        Calls::sRegistered.push_back(instance);
        return true;
    };
    registry.mUnregister = [](uint32_t instance, uint32_t) {
        Calls::sRemoved.push_back(instance);
        return true;
    };
    Zo::Time::cManualClock clock;
    Zo::Time::IClockSource* previous = Zo::Time::SetClockSource(&clock);

    // Instance id 0 means that no model is registered, so no hook runs, but the group id is stored
    // all the same. Unregistering is then silent too.
    skin->RegisterSkin(0, 0x55, true);
    EXPECT_TRUE(Calls::sRegistered.empty());
    EXPECT_EQ(skin->mGroupId, 0x55u);
    skin->UnregisterSkin();
    EXPECT_TRUE(Calls::sRemoved.empty());

    skin->RegisterSkin(0x1234, 0x55, true);
    EXPECT_EQ(Calls::sRegistered, (std::vector<uint32_t>{0x1234}));
    EXPECT_FALSE(skin->IsSkinOverdue());
    // The timer starts with the registration. 150 ms is still in time and 150 + 60 = 210 ms is
    // overdue, so the limit lies between the two.
    clock.AdvanceMilliseconds(150);
    EXPECT_FALSE(skin->IsSkinOverdue());
    clock.AdvanceMilliseconds(60);
    EXPECT_TRUE(skin->IsSkinOverdue());
    // A finished skin is never overdue, however much time has passed.
    skin->mbFinished = true;
    EXPECT_FALSE(skin->IsSkinOverdue());
    skin->mbFinished = false;
    // The clock stands still here, so the time already elapsed must be dropped for the skin to be
    // in time again.
    skin->RestartSkinTimer();
    EXPECT_FALSE(skin->IsSkinOverdue());
    skin->UnregisterSkin();
    EXPECT_EQ(Calls::sRemoved, (std::vector<uint32_t>{0x1234}));
    EXPECT_EQ(skin->mInstanceId, 0u);

    // Zero or a negative value leaves a setting as it is: the first stays at its default of 0.05
    // here, and the second stays at 0.5 in the next call. Setting the second also sets the third,
    // the current resolution, to the same value.
    skin->SetSkinFloats(0, 0.5f);
    EXPECT_EQ(skin->mFloats[0], 0.05f);
    EXPECT_EQ(skin->mFloats[1], 0.5f);
    EXPECT_EQ(skin->mFloats[2], 0.5f);
    skin->SetSkinFloats(0.3f, -1);
    EXPECT_EQ(skin->mFloats[0], 0.3f);
    EXPECT_EQ(skin->mFloats[1], 0.5f);

    Zo::Time::SetClockSource(previous);
    registry = saved;
}

TEST_F(SkinFixture, TheBuildThatCameDueFinishesTheSkinUntilItIsRegisteredAgain)
{
    SkinBuildService& service = SkinBuildServiceSlot();
    const SkinBuildService saved = service;
    static int sBuilds = 0;
    // A static is initialised only once in the process, so it is set back for each run of the
    // test.
    sBuilds = 0;
    // Replaces the real build with one that only counts and succeeds, so the test sees the timing
    // logic around it alone.
    service.mBuildFromParts = [](cOVEditorSkinPart*, const tEditorVector<cEditorRigblock*>&, bool) {
        ++sBuilds;
        return true;
    };
    Zo::Time::cManualClock clock;
    Zo::Time::IClockSource* previous = Zo::Time::SetClockSource(&clock);
    // The timer starts even though instance id 0 registers no model.
    skin->RegisterSkin(0, 0x55, true);
    // A build ahead of time must not stop the timer, or the skin would not be overdue after the
    // 210 ms below.
    EXPECT_TRUE(skin->BuildFromParts({}, false)); // not yet due: the skin waits on
    clock.AdvanceMilliseconds(210);
    EXPECT_TRUE(skin->IsSkinOverdue());
    // This build runs while the skin is overdue and marks it finished. Another 500 ms then change
    // nothing, until the next registration starts the wait again.
    EXPECT_TRUE(skin->BuildFromParts({}, false));
    EXPECT_FALSE(skin->IsSkinOverdue());
    clock.AdvanceMilliseconds(500);
    EXPECT_FALSE(skin->IsSkinOverdue()); // no build every frame from now on
    skin->RegisterSkin(0, 0x55, true);
    clock.AdvanceMilliseconds(210);
    EXPECT_TRUE(skin->IsSkinOverdue());
    EXPECT_EQ(sBuilds, 2);
    Zo::Time::SetClockSource(previous);
    service = saved;
}

} // namespace

namespace {

class FixedRay final : public ISkinRayQuery
{
public:
    // Reports a hit at distance 2 for any ray and keeps the direction it was given, so the test
    // can see what reached the query.
    bool RaySkinMesh(SkinRay& ray) override
    {
        std::copy(ray.mDirection, ray.mDirection + 3, mSeen);
        ray.mDistance = 2;
        return true;
    }
    float mSeen[3] = {0, 0, 0};
};

TEST_F(SkinFixture, RayTestNormalisesTheDirectionAndNeedsASkin)
{
    FixedRay query;
    skin->mRayQuery = &query;
    SkinRay ray;
    ray.mDirection[0] = 3;
    ray.mDirection[1] = 0;
    ray.mDirection[2] = 4;
    // The ray is normalised even though the test then fails for want of a skin: (3, 0, 4) has
    // length 5 and becomes (0.6, 0, 0.8).
    EXPECT_FALSE(skin->RaySkin(ray)); // no skin yet
    EXPECT_FLOAT_EQ(ray.mDirection[0], 0.6f);
    SetTriangles(3);
    EXPECT_TRUE(skin->RaySkin(ray));
    EXPECT_FLOAT_EQ(query.mSeen[2], 0.8f);
    EXPECT_EQ(ray.mDistance, 2.0f);
}

} // namespace

namespace {

// The resource cache and property manager a generated model registers in.
struct SkinModelFixture : SkinFixture
{
    void SetUp() override
    {
        // The base fixture makes the skin first. The managers only have to be in place before a
        // test registers it.
        SkinFixture::SetUp();
        mPreviousResources = GetResourceManager();
        SetResourceManager(&mResources);
        ASSERT_NE(CreateResourceCache(&mResources), nullptr);
        mPreviousProperties = GetPropertyManager();
        SetPropertyManager(&mProperties);
    }
    void TearDown() override
    {
        // The skin goes first, while the cache and both managers are still set, since a skin that
        // is still registered needs them on its way out. The rest is undone in the reverse order
        // of SetUp.
        SkinFixture::TearDown();
        SetPropertyManager(mPreviousProperties);
        ShutdownResourceCache(&mResources);
        SetResourceManager(mPreviousResources);
    }
    // On a hit the caller gets a reference of its own and must release it. Returns null when
    // nothing is cached under the key or when the object is not a game model.
    cGameModel* Cached(uint32_t instance, uint32_t group)
    {
        IResourceObject* object = nullptr;
        if (!mResources.FindCachedResource({instance, kGameModelResourceType, group}, &object) || !object)
            return nullptr;
        return dynamic_cast<cGameModel*>(object);
    }
    ResourceManager mResources;
    ResourceManager* mPreviousResources = nullptr;
    // Declared after mResources, whose address it takes, so it is also destroyed before it.
    cPropertyManager mProperties{&mResources};
    IPropertyManager* mPreviousProperties = nullptr;
};

TEST_F(SkinModelFixture, TheSkinIsAGeneratedModelUntilUnregistered)
{
    // Only positions are set, without normals or indices: the bounds of the model need nothing
    // else.
    positions = {-1, 2, 0, 3, -2, 0.5f, 0, 0, 4};
    skin->mSkin.mPositions = positions.data();
    skin->mSkin.mPositionCount = 3;
    skin->mbHasSkin = true;
    skin->RegisterSkin(0x4321, 0xEFEB80ECu, true);
    cGameModel* model = Cached(0x4321, 0xEFEB80ECu);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->mDrawableFactory, skin->GetDrawableFactory());
    // The box of the three positions; the radius is half its diagonal |(4, 4, 4)| / 2.
    EXPECT_EQ((std::vector<float>(model->mBoundsMin, model->mBoundsMin + 3)), (std::vector<float>{-1, -2, 0}));
    EXPECT_EQ((std::vector<float>(model->mBoundsMax, model->mBoundsMax + 3)), (std::vector<float>{3, 2, 4}));
    EXPECT_FLOAT_EQ(model->mScale, 2.0f * std::sqrt(3.0f));
    // Gives back the reference from Cached, so that the cache's own hold on the model is what
    // UnregisterSkin has to end.
    model->Release();
    skin->UnregisterSkin();
    EXPECT_EQ(Cached(0x4321, 0xEFEB80ECu), nullptr);
}

TEST_F(SkinModelFixture, ADrawableThatOutlivesItsSkinDrawsNothing)
{
    SetTriangles(3);
    skin->RegisterSkin(0x4322, 0xEFEB80ECu, true);
    cGameModel* model = Cached(0x4322, 0xEFEB80ECu);
    ASSERT_NE(model, nullptr);
    ICustomDrawable* drawable = model->mDrawableFactory->CreateDrawable();
    ASSERT_NE(drawable, nullptr);
    // Holds the drawable past the skin's end, so that it can still be asked to draw below.
    drawable->AddRef();
    IModelDrawableFactory* factory = skin->GetDrawableFactory();
    EXPECT_EQ(model->mDrawableFactory, factory);
    // The cache still holds the model when the skin goes.
    skin->mInstanceId = 0;
    // With the instance id cleared above the skin no longer knows its registration, so its end
    // leaves the model in the cache, still pointing at the factory.
    skin->Release();
    // A fresh skin, since the fixture's TearDown releases whatever this member points to.
    skin = new cOVEditorSkinPart;
    skin->AddRef();
    float low[3], high[3], radius = -1;
    // The factory outlives its skin and must still answer: it writes a radius of 0 over the -1 set
    // above.
    factory->ComputeBounds(low, high, &radius);
    EXPECT_EQ(radius, 0.0f);
    auto* instance = new cModelInstance;
    instance->AddRef();
    MeshDrawContext context;
    drawable->Draw(*instance, context, nullptr); // the skin is gone: nothing is dispatched
    instance->Release();
    drawable->Release();
    model->Release();
    // No skin will unregister this model any more, so the test removes it by its key before the
    // cache is shut down.
    EXPECT_TRUE(UnregisterModelResource(0x4322, 0xEFEB80ECu));
}

TEST(SkinMaterial, OnlyAMaterialWhosePassForTheModeIsOnDraws)
{
    // Without a pass record the render mode is 0.
    Materials::cMaterial material;
    EXPECT_FALSE(cOVEditorSkinPart::IsMaterialOnForMode(nullptr));
    EXPECT_FALSE(cOVEditorSkinPart::IsMaterialOnForMode(&material));
    // Pass 1 belongs to another mode. With mode 0 only pass 0 decides, so the material still does
    // not draw.
    material.mPasses[1].mEnabled = 1;
    EXPECT_FALSE(cOVEditorSkinPart::IsMaterialOnForMode(&material));
    material.mPasses[0].mEnabled = 1;
    EXPECT_TRUE(cOVEditorSkinPart::IsMaterialOnForMode(&material));
    // Without a material manager the skin finds no material and Dispatch returns at once.
    auto* skin = new cOVEditorSkinPart;
    skin->AddRef();
    skin->SetSkinMaterial(0xCA9BB36Fu);
    EXPECT_EQ(skin->FindSkinMaterial(), nullptr);
    skin->Release();
}

TEST(SkinTextures, TheSkinHoldsAUseOfEachTexture)
{
    TestTexture diffuse, normal;
    auto* skin = new cOVEditorSkinPart;
    skin->AddRef();
    skin->SetSkinTextures(&diffuse, &normal, nullptr);
    EXPECT_EQ(skin->GetSkinTexture(0), &diffuse);
    EXPECT_EQ(skin->GetSkinTexture(1), &normal);
    EXPECT_EQ(skin->GetSkinTexture(2), nullptr);
    // A texture starts with one use, its owner's, and the skin adds one for each slot it fills.
    EXPECT_EQ(diffuse.GetUseCount(), 2);
    // The same texture now fills two slots and counts for both: 1 + 2 = 3. The texture replaced in
    // slot 0 loses its use.
    skin->SetSkinTextures(&normal, &normal, nullptr);
    EXPECT_EQ(diffuse.GetUseCount(), 1);
    EXPECT_EQ(normal.GetUseCount(), 3);
    // The textures live on the stack, so the skin must give back its uses before they go out of
    // scope.
    skin->Release();
    EXPECT_EQ(normal.GetUseCount(), 1);
}

} // namespace

namespace {

TEST(SkinInstance, OneInstanceMarkedAsASkinOnItsLayers)
{
    FakeEditorModelWorld world;
    auto* skin = new cOVEditorSkinPart;
    skin->AddRef();
    skin->CreateSkinInstance(&world); // instance id 0: none
    EXPECT_EQ(skin->mpInstance, nullptr);
    skin->RegisterSkin(0x55, 0xEFEB80ECu, true);
    skin->CreateSkinInstance(&world);
    ASSERT_NE(skin->mpInstance, nullptr);
    EXPECT_TRUE(skin->mpInstance->mFlags & 0x400);
    // The instance is on two layers at once, that of its group id and that of skins in general.
    EXPECT_EQ(skin->mpInstance->mLayerMask, world.TagMask(0xEFEB80ECu) | world.TagMask(kSkinLayerTag));
    EditorInstance* first = skin->mpInstance;
    // A second call keeps the existing instance instead of making another.
    skin->CreateSkinInstance(&world);
    EXPECT_EQ(skin->mpInstance, first);
    // Lets the instance go as well. If it were kept, the call for the full world below would
    // change nothing and the old layer mask would remain.
    skin->UnregisterSkin();

    // A world whose 64 layer bits are taken puts the instance on none.
    FakeEditorModelWorld full;
    // Each new tag takes one bit of the 64 bit mask, so these 64 leave none for the skin's two
    // tags.
    for (uint32_t tag = 1; tag <= 64; ++tag)
        full.GetTagBit(tag);
    skin->RegisterSkin(0x56, 0xEFEB80ECu, true);
    skin->CreateSkinInstance(&full);
    ASSERT_NE(skin->mpInstance, nullptr);
    EXPECT_EQ(skin->mpInstance->mLayerMask, 0u);
    skin->UnregisterSkin();
    skin->Release();
}

} // namespace

namespace {

// Memory from aligned_alloc has to go back through free; the default deleter of unique_ptr would
// call delete.
struct FreeDeleter
{
    void operator()(void* p) const { std::free(p); }
};
using Storage = std::unique_ptr<void, FreeDeleter>;
// Gives zeroed memory on a 16 byte boundary. The size is rounded up to a multiple of 16 because
// aligned_alloc expects a multiple of the alignment: 20 becomes (20 + 15) & ~15 = 32.
Storage Allocate(size_t size)
{
    const size_t rounded = (size + 15) & ~size_t(15);
    void* p = std::aligned_alloc(16, rounded);
    std::memset(p, 0, rounded);
    return Storage(p);
}

class SkinLayout : public GraphicsDeviceFixture
{
};

TEST_F(SkinLayout, OnlyStatesThatBindPositionAndNormalFit)
{
    using namespace tz::graphics;
    EXPECT_FALSE(cOVEditorSkinPart::IsSkinLayout(nullptr));
    // Position and normal must both be there and nothing else: an added texture coordinate fails
    // just as a missing normal does.
    struct Case
    {
        std::vector<VertexElementDescription> elements;
        bool fits;
    };
    // Usages 0 position, 3 normal, 5 texture coordinate; types 1 two floats, 2 three floats.
    const Case cases[] = {
        {{}, false}, // no layout bound
        {{{0, 2, 0, 0}, {3, 2, 0, 0}}, true},
        {{{0, 2, 0, 0}, {3, 2, 0, 0}, {5, 1, 0, 0}}, false},
        {{{0, 2, 0, 0}}, false},
    };
    // The driver keeps every layout it has seen in a list until it is reset: the memory stays.
    std::vector<Storage> layouts;
    // The layouts to take off the driver's list at the end, one for each case that has elements.
    std::vector<VertexDeclaration*> bound;
    for (const Case& c : cases) {
        Storage descriptionMemory = Allocate(RenderStateDescription::GetSizeRequirements(4).kinds[0].size);
        RenderStateDescription* description = RenderStateDescription::Init(descriptionMemory.get(), 0, 4);
        // The empty case leaves the description without a declaration, so the compiled block has
        // no layout to look at.
        if (!c.elements.empty()) {
            layouts.push_back(Allocate(VertexDeclaration::SizeFor(uint32_t(c.elements.size()))));
            VertexDeclaration* layout =
                VertexDeclaration::Init(layouts.back().get(), uint32_t(c.elements.size()), c.elements.data());
            ASSERT_NE(layout, nullptr);
            description->SetDeclaration(layout, 1);
            bound.push_back(layout);
        }
        Storage blockMemory = Allocate(RenderStateBlock::GetSizeRequirements(description).kinds[0].size);
        RenderStateBlock* block = RenderStateBlock::Compile(blockMemory.get(), description);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(cOVEditorSkinPart::IsSkinLayout(block), c.fits) << c.elements.size();
        // Block and description are let go before the end of the turn, when the storage under them
        // is freed. The layout must outlast this, so its storage sits in the list outside the
        // loop.
        RenderStateBlock::Release(block);
        description->Clear();
    }
    // Each layout is forgotten while its storage still exists; the vector holding that memory is
    // destroyed only after this loop.
    for (VertexDeclaration* layout : bound)
        layout->ReleaseAndForget();
}

} // namespace
