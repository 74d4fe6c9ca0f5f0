/*
 * Checks the effects renderer from its box and sort helpers up to whole draws on the headless
 * device. The drawing tests share one path: they create sets, models or labels, call Draw, and
 * read the outcome from the owners' order list, the renderer's statistics or the device's call
 * log. The property list, the buffer draws, the render-target lookup, the messenger slot and the
 * message manager are shared by the whole program, so whatever a test installs there is taken out
 * again by the test or by TearDown.
 */
#include "graphics/objects/effects_renderer/tests/EffectsTestSupport.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/renderer/draw/BufferDraw.h"
#include "graphics/core/renderer/draw/QuadIndexBuffer.h"
#include "graphics/core/system/GraphicsObjects.h"
#include "platform/src/graphics/core/device/target/dx9/Raster.h"
#include "graphics/objects/effects_renderer/EffectsDrawHelpers.h"
#include "graphics/objects/effects_renderer/EffectsRenderer.h"
#include "graphics/objects/effects_renderer/EffectsRendererSystem.h"
#include "graphics/world/VertexFormats.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/tests/GraphicsWorldFixture.h"
#include "graphics/world/tests/HeadlessDevice.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/mesh/instance/tests/InstanceTestSupport.h"
#include "platform/src/graphics/core/device/target/dx9/GraphicsSlot.h"
#include "graphics/lighting/ColorConstant.h"
#include "graphics/mesh/upload/StaticBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/Geometry.h"
#include "platform/src/graphics/core/device/target/dx9/IndexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/VertexBuffer.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

namespace {

using namespace Plexa;
using EffectsTest::FakeCamera;
using EffectsTest::FakeRegistry;
using EffectsTest::FakeResources;
using EffectsTest::RecordingOwner;

// The only texture key the fake resources are given; 0x9999, used further down, therefore finds
// nothing.
constexpr uint64_t kTexture = 0x1234;

// Each test gets a fresh renderer, system, resource table and viewer, so handles start at 0 and
// the counters hold only what that test caused. A handle is also the index into the vector its
// getter returns, which is why tests read GetTextureSets()[0] after adding their first set.
class EffectsRendererTest : public GraphicsWorldFixture
{
protected:
    void SetUp() override
    {
        GraphicsWorldFixture::SetUp();
        AttachBackBuffer({mD3D, mDevice});
        mSystem.Create();
        mResources.mTextures = {kTexture};
        for (uint32_t kind = 0; kind < 11; ++kind)
            for (bool first : {true, false})
                mResources.mMaterialIds.insert(
                    Zo::StdC::FNV1HashString8NoCase(cEffectsRenderer::ParticleMaterialName(first, kind)));
        AppPropertyList().SetBool(3, true); // effects are drawn
        AppPropertyList().SetBool(0xDCD55DA1, true);
        AppPropertyList().SetBool(0xE83CEDC7, true);
        mRenderer = new cEffectsRenderer(&mResources, &mSystem);
        mRenderer->Initialize(0);
        // A failed ASSERT only leaves SetUp. GoogleTest then skips the test body but still runs
        // TearDown, so the renderer has to be assigned before this line.
        ASSERT_TRUE(mViewer.Initialize(false));
        mViewer.SetViewportXYWH(0, 0, 640, 480);
        mRenderer->SetViewer(&mViewer, nullptr);
    }
    // The renderer goes first, while the system, the viewer and the device are still there. The
    // property list outlives the test, so it is emptied here: the alpha cut that one test stores
    // under 56 would otherwise decide what later tests draw.
    void TearDown() override
    {
        mRenderer->Release();
        AppPropertyList().Clear();
        mViewer.Shutdown();
        DetachBackBuffer();
        mSystem.Destroy();
        ClearVertexDeclarationCache();
        GraphicsWorldFixture::TearDown();
    }

    // Gives the settings that the drawing tests start from: the known texture, with layer,
    // priority and extra flags as the caller wants. The no-cull flag is added to whatever flags
    // are passed, so a test about culling has to overwrite mDrawFlags afterwards.
    static DrawSettings Textured(uint8_t layer = 0, int16_t priority = 0, uint8_t flags = 0)
    {
        DrawSettings settings;
        settings.mFirstKey = kTexture;
        settings.mDrawMode = 4;
        settings.mLayer = layer;
        settings.mSortPriority = priority;
        // Never culled: the order, not the view, is under test.
        settings.mDrawFlags = uint8_t(flags | DrawSettings::kFlagNoCull);
        return settings;
    }
    // Creates, bounds and activates a set in that order. The box is centred on the point, so the
    // point's distance from the camera decides the sorting: x = 10 from a camera at the origin
    // gives a squared distance of 100. Tests that need an inactive set switch it off afterwards.
    int32_t AddSet(RecordingOwner* owner, const DrawSettings& settings, float x, float y = 0.0f, float z = 0.0f)
    {
        int32_t handle = -1;
        EXPECT_TRUE(mRenderer->CreateTextureParticleSet(owner, settings, handle));
        const float box[6] = {x - 1, y - 1, z - 1, x + 1, y + 1, z + 1};
        mRenderer->SetTextureParticleSetBounds(handle, box, 0.0f);
        mRenderer->SetTextureParticleSetActive(handle, true);
        return handle;
    }

    cEffectsRendererSystem mSystem;
    FakeResources mResources;
    cEffectsRenderer* mRenderer = nullptr;
    cViewer mViewer;
};

// ---- Helpers -------------------------------------------------------------------------------

TEST(EffectsDrawHelpersTest, FastSinCosIsWithinTheSecondOrderBoundOfTheLibrary)
{
    float s = 0, c = 0;
    // Half a turn and a quarter turn are table angles, with no remainder to approximate, so these
    // two are held to 1e-6 and not to the wider bound used below.
    FastSinCos(float(M_PI / 2), s, c);
    EXPECT_NEAR(s, 1.0f, 1e-6f);
    EXPECT_NEAR(c, 0.0f, 1e-6f);
    FastSinCos(float(-M_PI), s, c);
    EXPECT_NEAR(s, 0.0f, 1e-6f);
    EXPECT_NEAR(c, -1.0f, 1e-6f);
    // Between table angles the remainder is at most pi/16: the error is below r^3/6.
    const double bound = std::pow(M_PI / 16.0, 3) / 6.0 + 1e-6;
    // The fixed seed gives the same 2,000 angles on each run with a given library, so a failure
    // can be repeated. The range of -20 to 20 covers more than three turns each way and so also
    // tests the wrapping of angles, negative ones included.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> angle(-20.0f, 20.0f);
    for (int i = 0; i < 2000; ++i) {
        const float x = angle(random);
        FastSinCos(x, s, c);
        ASSERT_NEAR(s, std::sin(double(x)), bound) << x;
        ASSERT_NEAR(c, std::cos(double(x)), bound) << x;
    }
}

TEST(EffectsDrawHelpersTest, BoxesMoveByScaleAndPositionAndEmptyBoxesStayEmpty)
{
    // Scale is applied before position: the x range 1..3 becomes 2..6 and then 12..16. The other
    // order would give 22..26. The flags say which parts of the transform count, so both have to
    // be set here.
    float box[6] = {1, 2, 3, 3, 4, 5};
    Transform transform;
    transform.mScale = 2.0f;
    transform.mPosition[0] = 10.0f;
    transform.mFlags = Transform::kFlagScale | Transform::kFlagPosition;
    TransformBoxByTransform(box, transform);
    EXPECT_EQ(std::vector<float>(box, box + 6), (std::vector<float>{12, 4, 6, 16, 8, 10}));
    // An empty box holds limits near the end of the float range. Scaling them by 2 would overflow
    // to infinity, so the transform has to leave such a box untouched; the exact comparison of
    // empty[3] shows that it did.
    float empty[6];
    MakeEmptyBox(empty);
    TransformBoxByTransform(empty, transform);
    EXPECT_TRUE(IsEmptyBox(empty));
    EXPECT_EQ(empty[3], -3.402823e38f);
    // A quarter turn about z: x goes to y; the box (0..2, 0..1, 0..1) becomes (-1..0, 0..2).
    Transform turned;
    turned.mFlags = Transform::kFlagRotation;
    // The rotation is stored in rows of three, each row the image of one axis: row 0 sends x to +y
    // and row 1 sends y to -x. The corners swap their order under the minus sign, so the result
    // must be sorted again into minimum and maximum, giving -1..0 for x.
    turned.mRotation.m[0] = 0, turned.mRotation.m[1] = 1, turned.mRotation.m[3] = -1, turned.mRotation.m[4] = 0;
    float unit[6] = {0, 0, 0, 2, 1, 1};
    TransformBoxByTransform(unit, turned);
    EXPECT_EQ(std::vector<float>(unit, unit + 6), (std::vector<float>{-1, 0, 0, 0, 2, 1}));
}

TEST(EffectsDrawHelpersTest, UnitVectorsPackToRoundedBytes)
{
    // The input has length 2 but packs as if it had length 1, so the vector is normalised first.
    // The bytes fit (c + 1) * 127 for each component c: 1 gives 254, 0 gives 127 and -1 gives 0.
    // The x component lands in the lowest byte and w in the highest.
    const float x[3] = {2, 0, 0};
    // (1, 0, 0) and w -1: 254, 127, 127, 0.
    EXPECT_EQ(PackUnitVector(x, -1.0f), 0x007F7FFEu);
}

TEST(EffectsDrawHelpersTest, SortKeysOrderLikeTheirPriorityAndValuePairs)
{
    // The keys sorted descending give the same order as the (priority, value) pairs sorted
    // descending, negative values after the non-negative ones of their priority.
    std::mt19937 random(3);
    // Sixteen priorities, -8 to 7, are as many as four bits can hold, so both ends of the range
    // are covered.
    std::uniform_int_distribution<int> priority(-8, 7);
    std::uniform_real_distribution<float> distance(0.0f, 1.0e4f), offset(-3.0f, 3.0f);
    struct Entry
    {
        int p;
        float v;
        uint32_t key;
    };
    std::vector<Entry> entries;
    for (int i = 0; i < 500; ++i) {
        const int p = priority(random);
        // Every fifth entry gets an offset, 100 of the 500. For the others v is simply d2. A
        // negative offset can push v below zero: d2 = 100 with o = -2 gives (200 - 2) * -2 + 100 =
        // -296, which has to sort after the non-negative values of its own priority.
        const float d2 = distance(random), o = i % 5 == 0 ? offset(random) : 0.0f;
        const float v = (2.0f * d2 + o) * o + d2;
        entries.push_back({p, v, ParticleSortKey(p, d2, o)});
    }
    // The same entries are sorted twice, once by the packed key and once by the plain pair, and
    // then compared rank by rank. Both sorts are descending.
    std::vector<Entry> byKey = entries, byPair = entries;
    std::stable_sort(byKey.begin(), byKey.end(), [](const Entry& a, const Entry& b) { return a.key > b.key; });
    std::stable_sort(byPair.begin(), byPair.end(), [](const Entry& a, const Entry& b) {
        return a.p != b.p ? a.p > b.p : a.v > b.v;
    });
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(byKey[i].p, byPair[i].p) << i;
        // Keys drop the low four bits: values that close may swap.
        EXPECT_NEAR(byKey[i].v, byPair[i].v, std::fabs(byPair[i].v) * 1e-5f + 1e-30f) << i;
    }
}

// Acquire and Release have to balance, and an Acquire that follows them must again hand out a
// filled index buffer and not just a pointer. The buffer is therefore locked and its content read.
TEST_F(EffectsRendererTest, TheThirdQuadBufferAcquireAfterTwoReleasesRebuildsIt)
{
    Materials::IQuadIndexBuffer& shared = Materials::SharedQuadIndexBuffer();
    ASSERT_NE(shared.Acquire(), nullptr);
    ASSERT_NE(shared.Acquire(), nullptr);
    shared.Release();
    shared.Release();
    tz::graphics::IndexBuffer* quads = shared.Acquire();
    ASSERT_NE(quads, nullptr);
    void* data = nullptr;
    ASSERT_EQ(quads->D3DBuffer()->Lock(0, 0, &data, D3DLOCK_READONLY), D3D_OK);
    // A quad takes six indices over four vertices, so index 6 is the first one of the second quad
    // and must name vertex 4.
    EXPECT_EQ(static_cast<const uint16_t*>(data)[6], 4);
    quads->D3DBuffer()->Unlock();
    shared.Release();
}

// ---- Entries -------------------------------------------------------------------------------

TEST_F(EffectsRendererTest, ReleasedHandlesAreReusedLastReleasedFirst)
{
    std::vector<int> order;
    RecordingOwner owner(&order, 0);
    for (int i = 0; i < 6; ++i)
        AddSet(&owner, Textured(), 0.0f);
    mRenderer->ReleaseTextureParticleSet(3);
    mRenderer->ReleaseTextureParticleSet(5);
    mRenderer->ReleaseTextureParticleSet(5); // a free slot: nothing happens
    mRenderer->ReleaseTextureParticleSet(40); // outside the vector
    EXPECT_EQ(AddSet(&owner, Textured(), 0.0f), 5);
    EXPECT_EQ(AddSet(&owner, Textured(), 0.0f), 3);
    EXPECT_EQ(AddSet(&owner, Textured(), 0.0f), 6);
    EXPECT_EQ(mRenderer->GetTextureSets().size(), 7u);
    EXPECT_EQ(mResources.mTexturesHeld, 7);
}

// Covers the growth of bounds by the particle size and the light sample that follows them. An
// empty box must not grow, or it would turn into a real one, and as it has no usable centre its
// sample is put at the origin.
TEST_F(EffectsRendererTest, AnEmptyBoxStaysEmptyAndItsSampleSitsAtTheOrigin)
{
    FakeRegistry registry;
    mRenderer->SetLightRegistry(&registry);
    RecordingOwner owner(nullptr, 0);
    int32_t handle = -1;
    ASSERT_TRUE(mRenderer->CreateTextureParticleSet(&owner, Textured(), handle));
    float box[6];
    MakeEmptyBox(box);
    mRenderer->SetTextureParticleSetBounds(handle, box, 4.0f);
    EXPECT_TRUE(IsEmptyBox(mRenderer->GetTextureSets()[0].mBounds));
    EXPECT_EQ(mRenderer->GetTextureSets()[0].mBounds[3], -3.402823e38f);
    ASSERT_EQ(registry.mSamples.size(), 1u);
    EXPECT_EQ(std::vector<float>(registry.mSamples[0]->mPoint, registry.mSamples[0]->mPoint + 3),
              (std::vector<float>{0, 0, 0}));
    // A real box grows by half the particle size and moves the sample to its centre.
    const float real[6] = {0, 0, 0, 2, 4, 6};
    mRenderer->SetTextureParticleSetBounds(handle, real, 4.0f);
    EXPECT_EQ(std::vector<float>(mRenderer->GetTextureSets()[0].mBounds, mRenderer->GetTextureSets()[0].mBounds + 6),
              (std::vector<float>{-2, -2, -2, 4, 6, 8}));
    EXPECT_EQ(registry.mLog, (std::vector<std::string>{"add", "move"}));
    EXPECT_EQ(registry.mSamples[0]->mPoint[2], 3.0f);
    // The registry is a local of this test while the renderer lives until TearDown, so the
    // renderer must let go of it before the function ends.
    mRenderer->SetLightRegistry(nullptr);
}

TEST_F(EffectsRendererTest, TheBuiltInKeyGivesThePlaceholderAndTheCubeWhateverUseDefaultsSays)
{
    for (bool defaults : {false, true}) {
        mRenderer->SetUseDefaults(defaults);
        DrawSettings settings = Textured();
        settings.mFirstKey = kBuiltInResourceKey;
        int32_t handle = -1;
        // Without this check, the comparison below could also succeed with a null texture on both
        // sides.
        ASSERT_NE(mSystem.GetPlaceholder(), nullptr);
        ASSERT_TRUE(mRenderer->CreateTextureParticleSet(nullptr, settings, handle));
        EXPECT_EQ(mRenderer->GetTextureSets()[size_t(handle)].mTexture1, mSystem.GetPlaceholder());
        ASSERT_TRUE(mRenderer->CreateModelParticleSet(nullptr, settings, handle));
        EXPECT_EQ(mRenderer->GetModelSets()[size_t(handle)].mModel, mSystem.GetDefaultModel());
    }
}

// With use-defaults off, a model set whose model is not found is refused and leaves no entry
// behind; with it on, the same settings get the default cube. The last part shows that a refused
// texture set keeps no hold on any texture either.
TEST_F(EffectsRendererTest, AModelSetWithoutAModelNeedsUseDefaults)
{
    DrawSettings settings = Textured();
    settings.mFirstKey = kNoResource;
    int32_t handle = -1;
    EXPECT_FALSE(mRenderer->CreateModelParticleSet(nullptr, settings, handle));
    EXPECT_TRUE(mRenderer->GetModelSets().empty());
    mRenderer->SetUseDefaults(true);
    ASSERT_TRUE(mRenderer->CreateModelParticleSet(nullptr, settings, handle));
    EXPECT_EQ(mRenderer->GetModelSets()[size_t(handle)].mModel, mSystem.GetDefaultModel());
    // A texture set without its texture is refused, its material kept for use-defaults.
    settings.mFirstKey = 0x9999;
    mRenderer->SetUseDefaults(false);
    EXPECT_FALSE(mRenderer->CreateTextureParticleSet(nullptr, settings, handle));
    EXPECT_EQ(mResources.mTexturesHeld, 0);
}

// Setting the same owner twice sends two messages: the renderer does not compare the new owner
// with the old one. Code that listens for the message therefore cannot take it as proof that the
// owner is a different one.
TEST_F(EffectsRendererTest, EveryOwnerChangeSendsTheOwnerMessage)
{
    mRenderer->SetUseDefaults(true);
    int32_t handle = -1;
    ASSERT_TRUE(mRenderer->CreateSingleModel(kNoResource, handle, 1.0f));
    FakeCamera owner; // any counted object
    mRenderer->SetSingleModelOwner(handle, &owner);
    mRenderer->SetSingleModelOwner(handle, &owner);
    ASSERT_EQ(mResources.mMessages.size(), 2u);
    EXPECT_EQ(mResources.mMessages[1].first, Zo::StdC::FNV1HashString8NoCase("MessageEffectsModelOwner"));
    EXPECT_EQ(mResources.mMessages[1].second, mSystem.GetDefaultModel());
    EXPECT_EQ(mSystem.GetDefaultModel()->GetOwner(), &owner);
    // The default model belongs to mSystem and lives longer than the local camera object, so its
    // owner is cleared before that object goes away.
    mSystem.GetDefaultModel()->SetOwner(nullptr);
}

// For a key with a custom handler, the renderer keeps an entry without a model and passes each
// change on to the handler. The handler can refuse to create, and then no entry is added.
TEST_F(EffectsRendererTest, ACustomHandlerMakesAndUpdatesItsSingleModels)
{
    EffectsTest::FakeHandler handler;
    mResources.mHandlers[0x4242] = &handler;
    int32_t handle = -1;
    handler.mCreates = false;
    EXPECT_FALSE(mRenderer->CreateSingleModel(0x4242, handle, 2.0f));
    EXPECT_TRUE(mRenderer->GetSingleModels().empty());
    handler.mCreates = true;
    ASSERT_TRUE(mRenderer->CreateSingleModel(0x4242, handle, 2.0f));
    EXPECT_EQ(mRenderer->GetSingleModels()[size_t(handle)].mModel, nullptr);
    mRenderer->SetSingleModelVisible(handle, true);
    mRenderer->SetSingleModelTransform(handle, Transform());
    const float colour[3] = {1, 1, 1};
    mRenderer->SetSingleModelColor(handle, colour, 1.0f);
    mRenderer->SetSingleModelCustom(handle, 3, 0.5f);
    mRenderer->SetSingleModelMaterial(handle, 9);
    EntryShaderDataTarget target;
    target.mKind = EntryShaderDataTarget::kSingleModel;
    target.mHandle = handle;
    EXPECT_FALSE(mRenderer->SetEntryShaderData(target)); // the handler's entries take none
    mRenderer->ReleaseSingleModel(handle);
    // Both attempts to create appear, the refused one included, with the scale 2.0 passed on as 2.
    // The shader data call leaves no trace, since the renderer turned it down before reaching the
    // handler.
    EXPECT_EQ(handler.mLog, (std::vector<std::string>{"create 2", "create 2", "visible", "transform", "colour",
                                                      "custom 3", "material 9", "release 7"}));
    EXPECT_EQ(handler.mRefs, 1);
}

// For each vertex kind the renderer writes the byte offsets of its elements and returns how many
// there are. Kinds it has no layout for, such as 1, 12 and 31, return 0 and so compare equal to an
// empty list. The longest row here has five offsets, which fit the array of eight.
TEST_F(EffectsRendererTest, VertexLayoutsReportTheirElementOffsets)
{
    const struct
    {
        uint32_t kind;
        std::vector<int32_t> offsets;
    } cases[] = {
        {0, {0, 12, 16}},     {2, {0, 16, 32, 36}}, {3, {0, 16, 32, 36}}, {4, {0, 16, 32, 44, 48}},
        {5, {0, 12}},         {6, {0, 12, 16}},     {7, {0, 12, 16}},     {8, {0, 12, 16}},
        {9, {0, 64}},         {1, {}},              {12, {}},             {31, {}},
    };
    for (const auto& test : cases) {
        int32_t offsets[8];
        const uint32_t count = mRenderer->GetParticleVertexLayout(test.kind, offsets);
        EXPECT_EQ(std::vector<int32_t>(offsets, offsets + count), test.offsets) << test.kind;
    }
}

// A set is streamed when its box is in view or when it carries the no-cull flag. The set at y = 20
// passes by its position, the one at y = -20 fails, and the one at y = -30 is streamed because
// Textured gave it the flag.
TEST_F(EffectsRendererTest, ASetOutsideTheViewIsNotStreamedUnlessItIsNeverCulled)
{
    std::vector<int> order;
    RecordingOwner ahead(&order, 1), behind(&order, 2), kept(&order, 3);
    // The camera looks along +y from the origin.
    DrawSettings culled = Textured();
    culled.mDrawFlags = 0;
    AddSet(&ahead, culled, 0.0f, 20.0f);
    AddSet(&behind, culled, 0.0f, -20.0f);
    AddSet(&kept, Textured(), 0.0f, -30.0f);
    mRenderer->Draw(kPassMain, 0, &mViewer);
    // Only which sets were streamed matters here, not their order, so the list is sorted before it
    // is compared.
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

// The renderer walks a list of kinds in the caller's order of preference and returns the first one
// it supports. The value 32 ends the list and is also the answer when nothing fits: {1, 32, 0}
// gives 32, because the walk stops before it reaches the supported kind 0.
TEST_F(EffectsRendererTest, ChooseParticleKindTakesTheFirstSupportedKind)
{
    const struct
    {
        std::vector<uint32_t> wanted;
        uint32_t expected;
    } cases[] = {{{1, 10, 31, 3, 32}, 3}, {{1, 32, 0}, 32}, {{15, 0, 2}, 0}, {{9}, 9}};
    for (const auto& test : cases) {
        std::vector<uint32_t> list = test.wanted;
        // The function receives only a pointer and no length, so each list needs the closing 32 or
        // the walk would run past its end.
        list.push_back(32);
        EXPECT_EQ(mRenderer->ChooseParticleKind(list.data()), test.expected);
    }
}

// A newly set registry is filled from what is already there, but only with active texture sets and
// visible single models. Two sets and two models exist and one of each is switched off, so two
// samples are expected, the set's before the model's.
TEST_F(EffectsRendererTest, ANewRegistryGetsSamplesForActiveSetsAndVisibleSingleModels)
{
    RecordingOwner owner(nullptr, 0);
    AddSet(&owner, Textured(), 5.0f);
    const int32_t inactive = AddSet(&owner, Textured(), 9.0f);
    mRenderer->SetTextureParticleSetActive(inactive, false);
    mRenderer->SetUseDefaults(true);
    int32_t model = -1, hidden = -1;
    ASSERT_TRUE(mRenderer->CreateSingleModel(kNoResource, model, 1.0f));
    ASSERT_TRUE(mRenderer->CreateSingleModel(kNoResource, hidden, 1.0f));
    mRenderer->SetSingleModelVisible(model, true);
    FakeRegistry registry;
    mRenderer->SetLightRegistry(&registry);
    ASSERT_EQ(registry.mSamples.size(), 2u);
    EXPECT_EQ(registry.mSamples[0]->mPoint[0], 5.0f);
    EXPECT_EQ(registry.mSamples[1]->mPoint[0], 0.0f); // the cube's own centre
    FakeRegistry other;
    // Changing the registry takes both samples out of the old one and adds two to the new one, so
    // no sample stays registered in two places.
    mRenderer->SetLightRegistry(&other);
    EXPECT_EQ(std::count(registry.mLog.begin(), registry.mLog.end(), "remove"), 2);
    EXPECT_EQ(other.mSamples.size(), 2u);
    mRenderer->SetLightRegistry(nullptr);
}

// A renderer that is destroyed must withdraw its samples, since the registry goes on living with
// pointers to them. The test makes its own renderer so that it can drop the last reference itself
// and look at the registry afterwards; Release returning 0 confirms that nothing else kept the
// renderer alive.
TEST_F(EffectsRendererTest, ADeletedRendererTakesItsSamplesOutOfTheRegistry)
{
    FakeRegistry registry;
    auto* renderer = new cEffectsRenderer(&mResources, &mSystem);
    renderer->Initialize(0);
    renderer->SetUseDefaults(true);
    renderer->SetLightRegistry(&registry);
    int32_t handle = -1;
    ASSERT_TRUE(renderer->CreateSingleModel(kNoResource, handle, 1.0f));
    renderer->SetSingleModelTransform(handle, Transform());
    RecordingOwner owner(nullptr, 0);
    int32_t set = -1;
    ASSERT_TRUE(renderer->CreateTextureParticleSet(&owner, Textured(), set));
    const float box[6] = {0, 0, 0, 1, 1, 1};
    renderer->SetTextureParticleSetBounds(set, box, 0.0f);
    // One entry for the model and one for the set. Neither was made visible or active: giving them
    // a transform or bounds is enough to get a sample while a registry is set.
    EXPECT_EQ(registry.mLog, (std::vector<std::string>{"add", "add"}));
    EXPECT_EQ(renderer->Release(), 0);
    EXPECT_EQ(std::count(registry.mLog.begin(), registry.mLog.end(), "remove"), 2);
}

// A set's shader data is a block of 64 words. A longer write is refused as a whole, not cut short,
// and the block is not even created: mShaderData is still null after the attempt. The write of
// exactly 64 reaches the last word, index 63.
TEST_F(EffectsRendererTest, AShaderDataWriteOfMoreThanSixtyFourWordsIsRefused)
{
    RecordingOwner owner(nullptr, 0);
    const int32_t handle = AddSet(&owner, Textured(), 0.0f);
    std::vector<uint32_t> words(65, 7);
    EntryShaderDataTarget target;
    target.mHandle = handle;
    target.mWordCount = 65;
    target.mWords = words.data();
    EXPECT_FALSE(mRenderer->SetEntryShaderData(target));
    EXPECT_EQ(mRenderer->GetTextureSets()[0].mShaderData, nullptr);
    target.mWordCount = 64;
    EXPECT_TRUE(mRenderer->SetEntryShaderData(target));
    EXPECT_EQ((*mRenderer->GetTextureSets()[0].mShaderData)[63], 7u);
    target.mKind = 1; // model particle sets take no shader data
    EXPECT_FALSE(mRenderer->SetEntryShaderData(target));
}

// A set that writes only a few words must not lose the other parameters of its material. The block
// is therefore filled from the material's own data first, and the written words are laid over it.
TEST_F(EffectsRendererTest, ASetsShaderDataStartsFromItsMaterialsOwnParameters)
{
    std::vector<uint32_t> own(64);
    for (uint32_t i = 0; i < 64; ++i)
        own[i] = 100 + i;
    auto* info = new cMaterialInfo;
    info->AddRef();
    // The size is given in bytes: 64 words of 4 bytes are 256.
    info->AddData(new cMIDataBlock(518, 256, own.data()));
    mResources.mMaterials.insert(0xABC);
    mResources.mInfos[0xABC] = info;
    DrawSettings settings;
    // In material mode the first key names the material and the second key the texture, whereas
    // Textured puts the texture in the first.
    settings.mDrawMode = DrawSettings::kMaterialMode;
    settings.mFirstKey = 0xABC;
    settings.mSecondKey = kTexture;
    int32_t handle = -1;
    ASSERT_TRUE(mRenderer->CreateTextureParticleSet(nullptr, settings, handle));
    const uint32_t words[2] = {7, 8};
    EntryShaderDataTarget target;
    target.mHandle = handle;
    target.mWordCount = 2;
    target.mWords = words;
    ASSERT_TRUE(mRenderer->SetEntryShaderData(target));
    const auto& block = *mRenderer->GetTextureSets()[size_t(handle)].mShaderData;
    EXPECT_EQ(block[0], 7u);
    EXPECT_EQ(block[1], 8u);
    EXPECT_EQ(block[2], 102u);
    EXPECT_EQ(block[63], 163u);
    // Shutdown empties the renderer while the material info is still alive; TearDown would come
    // only after the test has given up its reference.
    mRenderer->Shutdown();
    info->Release();
}

// ---- Stages --------------------------------------------------------------------------------

TEST_F(EffectsRendererTest, LayersDrawByPriorityThenFarthestFirst)
{
    std::vector<int> order;
    RecordingOwner near(&order, 1), far(&order, 2), high(&order, 3), low(&order, 4), negative(&order, 5);
    AddSet(&near, Textured(0, 0), 10.0f);
    AddSet(&far, Textured(0, 0), 50.0f);
    AddSet(&high, Textured(0, 7), 1.0f);
    AddSet(&low, Textured(0, -8), 1000.0f);
    DrawSettings offset = Textured(0, 0);
    offset.mSortOffset = -2.0f; // v = (2 d2 - 2)(-2) + d2 < 0
    AddSet(&negative, offset, 100.0f);
    mRenderer->Draw(kPassMain, 0, &mViewer);
    EXPECT_EQ(order, (std::vector<int>{3, 2, 1, 5, 4}));
    EXPECT_EQ(mRenderer->GetStatistics().mParticleSets, 5u);
}

// Sets that leave the shader data alone can be sent together, while a set that changes it forces
// what was collected so far to be flushed. The number of flushes shows which of the two happened.
TEST_F(EffectsRendererTest, SetsShareABatchUnlessOneChangesShaderData)
{
    ASSERT_NE(Materials::BufferDrawCreate(), nullptr);
    RecordingOwner a(nullptr, 1), b(nullptr, 2);
    // Flags 0x01 and 0x02 together write no box centre: both sets go into one batch.
    const int32_t first = AddSet(&a, Textured(0, 0, 0x03), 1.0f);
    const int32_t second = AddSet(&b, Textured(0, 0, 0x03), 2.0f);
    mRenderer->Draw(kPassMain, 0, &mViewer);
    EXPECT_EQ(mRenderer->GetStatistics().mFlushes, 1u);
    // Without them each set writes its box centre: the next set starts a batch of its own.
    mRenderer->ReleaseTextureParticleSet(first);
    mRenderer->ReleaseTextureParticleSet(second);
    AddSet(&a, Textured(), 1.0f);
    AddSet(&b, Textured(), 2.0f);
    mRenderer->Draw(kPassMain, 0, &mViewer);
    // The statistics start again with each Draw: the second draw reports 2 flushes of its own and
    // not 3 for both.
    EXPECT_EQ(mRenderer->GetStatistics().mFlushes, 2u);
    Materials::BufferDrawDestroy();
}

// Switching a set off takes it out of the list of active sets but keeps its entry and handle, so
// switching it on again needs no new creation. Back in the list, it is sorted as usual: at x = 2
// it is farther away than the set at x = 1 and is drawn first.
TEST_F(EffectsRendererTest, AnInactiveSetLeavesTheListAndReturnsWhenActiveAgain)
{
    std::vector<int> order;
    RecordingOwner a(&order, 1), b(&order, 2);
    AddSet(&a, Textured(), 1.0f);
    const int32_t second = AddSet(&b, Textured(), 2.0f);
    mRenderer->SetTextureParticleSetActive(second, false);
    mRenderer->Draw(kPassMain, 0, &mViewer);
    EXPECT_EQ(order, (std::vector<int>{1}));
    EXPECT_EQ(mRenderer->GetActiveTextureSets(), (std::vector<uint16_t>{0}));
    EXPECT_FALSE(mRenderer->GetTextureSets()[1].mListed);
    mRenderer->SetTextureParticleSetActive(second, true);
    order.clear();
    mRenderer->Draw(kPassMain, 0, &mViewer);
    EXPECT_EQ(order, (std::vector<int>{2, 1}));
}

// The render-target manager's part: one keyed target.
class OneTarget final : public IRenderTargetLookup
{
public:
    tz::graphics::Raster* mRaster = nullptr;
    tz::graphics::Raster* FindTarget(uint32_t key0, uint32_t key1) override
    {
        // Only the key pair (0x77, 0) finds the target; any other pair gets null, so a wrong layer
        // key would show up as a draw that leaves the raster without the expected clear.
        return key0 == 0x77 && key1 == 0 ? mRaster : nullptr;
    }
    bool GetTargetRect(uint32_t, uint32_t, int32_t rect[4]) override
    {
        rect[0] = rect[1] = 0;
        rect[2] = rect[3] = 8;
        return true;
    }
};

// Adding the set marks its layer for clearing, and the draw clears the target once and removes the
// mark. The colour is read back from the raster itself, so the test covers the whole way from the
// flag to the pixels.
TEST_F(EffectsRendererTest, ALayerOneSetWithFlag0x20ClearsItsTargetToTheNormalColour)
{
    OneTarget targets;
    targets.mRaster = CreateRaster(8, 8, 1, tz::graphics::kRasterRenderTexture, D3DFMT_A8R8G8B8);
    ASSERT_NE(targets.mRaster, nullptr);
    SetRenderTargetLookup(&targets);
    mRenderer->SetLayerTarget(1, 0x77);
    std::vector<int> order;
    RecordingOwner owner(&order, 1);
    AddSet(&owner, Textured(1, 0, 0x20), 0.0f);
    EXPECT_TRUE(mRenderer->GetClearLayerTarget(1));
    mRenderer->Draw(kPassMain, 0, &mViewer);
    EXPECT_EQ(order, (std::vector<int>{1}));
    EXPECT_FALSE(mRenderer->GetClearLayerTarget(1));
    // (0.5, 0.5, 1, 0) as A8R8G8B8: the halves round to 128 (the layer may truncate to 127).
    std::vector<uint32_t> pixels(64);
    ASSERT_TRUE(targets.mRaster->GetPixels(pixels.data(), 0));
    // Pixel 9 is column 1 of row 1 in the 8 by 8 target. The tolerance of 0.5 around 127.5 accepts
    // 127 and 128 and nothing else.
    const uint32_t pixel = pixels[9];
    EXPECT_EQ(pixel >> 24, 0u);
    EXPECT_NEAR(double((pixel >> 16) & 0xFF), 127.5, 0.5);
    EXPECT_NEAR(double((pixel >> 8) & 0xFF), 127.5, 0.5);
    EXPECT_EQ(pixel & 0xFF, 0xFFu);
    // The renderer is shut down and the lookup removed before the raster is destroyed, so neither
    // can still reach it. The clear colours are asked for afterwards, since they do not depend on
    // any target.
    mRenderer->Shutdown();
    SetRenderTargetLookup(nullptr);
    DestroyRaster(targets.mRaster);
    float colour[4];
    mRenderer->GetLayerClearColor(1, colour);
    EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{0.5f, 0.5f, 1.0f, 0.0f}));
    mRenderer->GetLayerClearColor(2, colour);
    EXPECT_EQ(std::vector<float>(colour, colour + 4), (std::vector<float>{0, 0, 0, 0}));
}

// The shadow bit narrows the draw even though the main bit is set along with it. A set without the
// shadow flag is then skipped.
TEST_F(EffectsRendererTest, ShadowPassesDrawOnlySetsWithTheShadowFlag)
{
    std::vector<int> order;
    RecordingOwner plain(&order, 1), shadow(&order, 2);
    AddSet(&plain, Textured(), 0.0f);
    AddSet(&shadow, Textured(0, 0, DrawSettings::kFlagShadow), 0.0f);
    mRenderer->Draw(kPassMain | kPassShadow, 0, &mViewer);
    EXPECT_EQ(order, (std::vector<int>{2}));
}

// Drawing is held back in two ways: by property 3 and by a stage whose name gives no pass bits.
// The closing draw with the same set and the property on again shows that the set was ready all
// along and that the empty list before it came from those two conditions.
TEST_F(EffectsRendererTest, NothingIsDrawnWhenDrawingIsOffOrWithoutPassBits)
{
    std::vector<int> order;
    RecordingOwner owner(&order, 1);
    AddSet(&owner, Textured(), 0.0f);
    IEffectsStageHook* hook = mRenderer->GetStageHook();
    uint32_t bits = 0xFFFFFFFF;
    ASSERT_TRUE(EffectsStagePassBits("renderEffectsMain", bits));
    EXPECT_EQ(bits, 0xF986u);
    AppPropertyList().SetBool(3, false);
    hook->Draw(bits, 0, &mViewer);
    AppPropertyList().SetBool(3, true);
    ASSERT_TRUE(EffectsStagePassBits("renderEffectsFramebuffer", bits));
    hook->Draw(bits, 0, &mViewer); // the framebuffer stage passes nothing
    EXPECT_TRUE(order.empty());
    // An unknown stage name is reported by the return value, so callers have to check it before
    // they use the bits. They are fetched again on the next line for that reason.
    EXPECT_FALSE(EffectsStagePassBits("renderEffects", bits));
    ASSERT_TRUE(EffectsStagePassBits("renderEffectsMain", bits));
    hook->Draw(bits, 0, &mViewer);
    EXPECT_EQ(order, (std::vector<int>{1}));
}

TEST_F(EffectsRendererTest, KeepStatesLeavesTheRequestedRenderStatesAlone)
{
    RecordingOwner owner(nullptr, 0);
    AddSet(&owner, Textured(), 0.0f);
    // This is a copy, taken before anything is drawn. The draw with kPassKeepStates has to come
    // first, because the plain draw after it does change the states and would spoil the
    // comparison. That second draw also proves that the comparison can fail at all.
    tz::graphics::RequestedState before = tz::graphics::Driver().requested;
    mRenderer->Draw(kPassMain | kPassKeepStates, 0, &mViewer);
    EXPECT_EQ(std::memcmp(before.renderStates, tz::graphics::Driver().requested.renderStates,
                          sizeof before.renderStates),
              0);
    mRenderer->Draw(kPassMain, 0, &mViewer);
    EXPECT_NE(std::memcmp(before.renderStates, tz::graphics::Driver().requested.renderStates,
                          sizeof before.renderStates),
              0);
}

// A reservation larger than the buffer is cut down rather than refused, so the caller must use the
// returned number and come back for the rest. The count is in quads: 2,046 quads take 8,184
// vertices.
TEST_F(EffectsRendererTest, AFullImmediateBufferIsFlushedAndTheReservationRetried)
{
    ASSERT_NE(Materials::BufferDrawCreate(), nullptr);
    Materials::cBufferDraw* draw = Materials::GetBufferDraw();
    // Streaming as a layer does: a quad batch in the textured format.
    draw->BeginBatch(Materials::kDrawQuads, 2);
    void* vertices = nullptr;
    uint32_t stride = 0;
    EXPECT_EQ(mRenderer->ReserveVertices(3000, &vertices, &stride), 2046u); // 8,184 vertices at most
    EXPECT_EQ(stride, 24u);
    // The buffer is full at this point, so this succeeds only if the batch is flushed and the
    // reservation tried again on an empty buffer.
    EXPECT_GT(mRenderer->ReserveVertices(10, &vertices, &stride), 0u);
    EXPECT_NE(vertices, nullptr);
    draw->EndBatch(nullptr);
    Materials::BufferDrawDestroy();
}

// Reads the debug lines back from the vertex buffer and looks for their draw call. A box has 12
// edges, so one listed box must give a line list of 12 primitives.
TEST_F(EffectsRendererTest, TheDebugFlagDrawsEveryListedBoxAsTwelveLines)
{
    ASSERT_NE(Materials::BufferDrawCreate(), nullptr);
    RecordingOwner owner(nullptr, 0);
    AddSet(&owner, Textured(), 5.0f);
    EffectsViewCamera record;
    mRenderer->FillViewData(record);
    mRenderer->Draw(kPassMain, 0, &mViewer);
    EXPECT_EQ(mRenderer->GetStatistics().mBoxes, 0u);
    // The flag is set in the record after FillViewData returned and is not handed over again. The
    // next draw still sees it, so the renderer reads the caller's record at draw time, and the
    // record has to stay alive until then.
    record.mDebugBounds = 1;
    compat::d3d9::ClearCallLog();
    mRenderer->Draw(kPassMain, 0, &mViewer);
    EXPECT_EQ(mRenderer->GetStatistics().mBoxes, 1u);
    // The box (4, -1, -1)-(6, 1, 1): the first edge runs from corner 0 to corner 1 in magenta.
    tz::graphics::VertexBuffer* lines = Materials::GetBufferDraw()->Buffer(0);
    ASSERT_NE(lines, nullptr);
    const auto* bytes = static_cast<const uint8_t*>(lines->Lock(tz::graphics::kBufferRead, 0, 0));
    ASSERT_NE(bytes, nullptr);
    float first[3], second[3];
    uint32_t colour = 0;
    // A line vertex takes 16 bytes, a position of 12 and a colour of 4, so the second vertex
    // starts at byte 16.
    std::memcpy(first, bytes, 12);
    std::memcpy(&colour, bytes + 12, 4);
    std::memcpy(second, bytes + 16, 12);
    lines->Unlock();
    EXPECT_EQ(std::vector<float>(first, first + 3), (std::vector<float>{4, -1, -1}));
    EXPECT_EQ(std::vector<float>(second, second + 3), (std::vector<float>{6, -1, -1}));
    EXPECT_EQ(colour, 0xFFFF00FFu);
    bool drawnAsLines = false;
    for (const compat::d3d9::Call& call : compat::d3d9::CallLog())
        drawnAsLines |= call.name == "DrawPrimitive" && call.args[0] == D3DPT_LINELIST && call.args[2] == 12;
    EXPECT_TRUE(drawnAsLines);
    Materials::BufferDrawDestroy();
}

// A set with the static-buffer flag asks its owner for particles once and then draws from the
// cached buffer, which is why two draws leave one entry in the list. New bounds drop the buffer,
// and the draw after them streams again.
TEST_F(EffectsRendererTest, ACachedSetStreamsOnceUntilItsBoundsChange)
{
    ASSERT_TRUE(StaticBufferDraw::CreateStaticBufferDraw());
    std::vector<int> order;
    RecordingOwner owner(&order, 1);
    const int32_t handle = AddSet(&owner, Textured(0, 0, DrawSettings::kFlagStaticBuffer), 0.0f);
    mRenderer->Draw(kPassMain, 0, &mViewer);
    mRenderer->Draw(kPassMain, 0, &mViewer);
    EXPECT_EQ(order, (std::vector<int>{1}));
    ASSERT_NE(mRenderer->GetTextureSets()[size_t(handle)].mCachedBuffer, nullptr);
    const float box[6] = {0, 0, 0, 1, 1, 1};
    mRenderer->SetTextureParticleSetBounds(handle, box, 0.0f);
    EXPECT_EQ(mRenderer->GetTextureSets()[size_t(handle)].mCachedBuffer, nullptr);
    mRenderer->Draw(kPassMain, 0, &mViewer);
    EXPECT_EQ(order, (std::vector<int>{1, 1}));
    // Kinds other than 0, 2, 3 and 4 stream every frame.
    DrawSettings points = Textured(0, 0, DrawSettings::kFlagStaticBuffer);
    points.mVertexKind = 5;
    RecordingOwner pointOwner(&order, 2);
    AddSet(&pointOwner, points, 0.0f);
    order.clear();
    mRenderer->Draw(kPassMain, 0, &mViewer);
    mRenderer->Draw(kPassMain, 0, &mViewer);
    EXPECT_EQ(std::count(order.begin(), order.end(), 2), 2);
    // The sets hold their cached buffers, so the renderer is emptied before the static buffers
    // themselves are destroyed.
    mRenderer->Shutdown();
    StaticBufferDraw::DestroyStaticBufferDraw();
}

// ---- Model particle sets and the store -----------------------------------------------------

TEST(EffectsRendererSystemTest, ThePlaceholderIsARedCrossOnATransparentGround)
{
    EXPECT_EQ(cEffectsRendererSystem::PlaceholderPixel(128, 128), 0xFFFF0000u);
    EXPECT_EQ(cEffectsRendererSystem::PlaceholderPixel(128, 0), 0x00FFFFFFu);
    EXPECT_EQ(cEffectsRendererSystem::PlaceholderPixel(40, 0), 0xFFFFFFFFu); // a = 40, b = 216
    EXPECT_EQ(cEffectsRendererSystem::PlaceholderPixel(10, 0), 0xFFFF0000u);
}

TEST(EffectsRendererSystemTest, InstancesPackTheirMatrixColumnsAndColour)
{
    ModelInstanceRecord record{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            record.mMatrix[r][c] = float(r * 10 + c);
    record.mColor[0] = 1.0f, record.mColor[1] = 0.5f, record.mColor[2] = 0.0f, record.mColor[3] = 0.25f;
    const InstanceVertex vertex = cEffectsRendererSystem::PackInstance(record);
    EXPECT_EQ(std::vector<float>(vertex.mColumns[0], vertex.mColumns[0] + 4), (std::vector<float>{0, 10, 20, 30}));
    EXPECT_EQ(std::vector<float>(vertex.mColumns[2], vertex.mColumns[2] + 4), (std::vector<float>{2, 12, 22, 32}));
    // Components are rounded to the nearest byte: 0.25 * 255 = 63.75 gives 64 and 0.5 * 255 =
    // 127.5 gives 128.
    EXPECT_EQ(vertex.mColor, 0x40FF8000u); // alpha 64, red 255, green 128, blue 0
}

// The arguments are the batch size, the instances already used, and whether appending is allowed.
// 1,000 after 1,500 still fits and starts at 1,500; 1,500 after 1,500 does not and starts at 0.
// With the last argument false, the batch starts at 0 even when there is room.
TEST(EffectsRendererSystemTest, TheRingRestartsWhenABatchWouldOverflowIt)
{
    EXPECT_EQ(cEffectsRendererSystem::BatchStart(1500, 0, true), 0u);
    EXPECT_EQ(cEffectsRendererSystem::BatchStart(1500, 1500, true), 0u);
    EXPECT_EQ(cEffectsRendererSystem::BatchStart(1000, 1500, true), 1500u);
    EXPECT_EQ(cEffectsRendererSystem::BatchStart(10, 100, false), 0u);
}

TEST_F(EffectsRendererTest, TwoBatchesOf1500BothStartAtVertexZero)
{
    std::vector<int> order;
    RecordingOwner owner(&order, 1);
    owner.mInstances = 1500;
    // The default cube has 24 vertices in an instanceable format.
    DrawSettings settings = Textured();
    settings.mFirstKey = kBuiltInResourceKey;
    int32_t handle = -1;
    ASSERT_TRUE(mRenderer->CreateModelParticleSet(&owner, settings, handle));
    EXPECT_EQ(mRenderer->GetModelSets()[size_t(handle)].mInstancing, 9);
    mRenderer->SetModelParticleSetActive(handle, true);
    // The log is cleared after the set-up so that the locks counted below come from the two draws
    // alone.
    compat::d3d9::ClearCallLog();
    mRenderer->Draw(kPassModelSets, 0, &mViewer);
    EXPECT_EQ(mSystem.mUsedInstances, 1500u);
    mRenderer->Draw(kPassModelSets, 0, &mViewer);
    EXPECT_EQ(mSystem.mUsedInstances, 1500u); // restarted at 0
    EXPECT_EQ(mRenderer->GetStatistics().mInstancedDraws, 1u);
    // Both locks start at byte 0 and discard: 1,500 + 1,500 instances do not fit the ring.
    std::vector<compat::d3d9::Call> locks;
    // Offset, size and flags are arguments 1 to 3 of the lock. The size picks out the instance
    // data from other vertex buffer locks: 1,500 instances of 52 bytes are 78,000 bytes.
    for (const compat::d3d9::Call& call : compat::d3d9::CallLog())
        if (call.name == "VB.Lock" && call.args[2] == 1500 * 52)
            locks.push_back(call);
    ASSERT_EQ(locks.size(), 2u);
    for (const compat::d3d9::Call& lock : locks) {
        EXPECT_EQ(lock.args[1], 0u);
        EXPECT_EQ(lock.args[3] & D3DLOCK_DISCARD, uint64_t(D3DLOCK_DISCARD));
    }
}

// Two batches of 1,000 fit together, so the second is written behind the first, at byte 52,000.
// The no-overwrite flag promises the driver that the instances of the earlier draw are left alone,
// so it need not wait for them.
TEST_F(EffectsRendererTest, ASmallerBatchIsAppendedWithoutOverwritingAndAFailedLockDrawsNothing)
{
    RecordingOwner owner(nullptr, 0);
    owner.mInstances = 1000;
    DrawSettings settings = Textured();
    settings.mFirstKey = kBuiltInResourceKey;
    int32_t handle = -1;
    ASSERT_TRUE(mRenderer->CreateModelParticleSet(&owner, settings, handle));
    mRenderer->SetModelParticleSetActive(handle, true);
    mRenderer->Draw(kPassModelSets, 0, &mViewer);
    compat::d3d9::ClearCallLog();
    mRenderer->Draw(kPassModelSets, 0, &mViewer);
    EXPECT_EQ(mSystem.mUsedInstances, 2000u);
    bool appended = false;
    for (const compat::d3d9::Call& call : compat::d3d9::CallLog())
        if (call.name == "VB.Lock" && call.args[2] == 1000 * 52) {
            EXPECT_EQ(call.args[1], 1000u * 52);
            EXPECT_EQ(call.args[3] & D3DLOCK_NOOVERWRITE, uint64_t(D3DLOCK_NOOVERWRITE));
            appended = true;
        }
    EXPECT_TRUE(appended);
    // A third batch would start over at 0, as 3,000 instances do not fit. Its lock fails, so
    // nothing is drawn and the used count stays at 2,000: it moves only when the instances were
    // really written.
    compat::d3d9::FailNth("VB.Lock", 1);
    mRenderer->Draw(kPassModelSets, 0, &mViewer);
    EXPECT_EQ(mRenderer->GetStatistics().mInstancedDraws, 0u);
    EXPECT_EQ(mSystem.mUsedInstances, 2000u);
    // The armed failures belong to the device layer and not to this test, so they are cleared
    // before another lock can run into them.
    compat::d3d9::ClearFailures();
}

// Ten instances are the threshold for drawing them in one call; below it each instance is a draw
// of its own. The test stands on both sides of the limit with 9 and 10 and also counts the device
// calls, as the statistics alone would not show ten calls hidden behind one instanced draw.
TEST_F(EffectsRendererTest, NineInstancesDrawOneByOneAndTenInOneInstancedDraw)
{
    std::vector<int> order;
    RecordingOwner owner(&order, 1);
    DrawSettings settings = Textured();
    settings.mFirstKey = kBuiltInResourceKey;
    settings.mDrawFlags = DrawSettings::kFlagNoCull;
    int32_t handle = -1;
    ASSERT_TRUE(mRenderer->CreateModelParticleSet(&owner, settings, handle));
    mRenderer->SetModelParticleSetActive(handle, true);
    owner.mInstances = 9;
    mRenderer->Draw(kPassModelSets, 0, &mViewer);
    EXPECT_EQ(mRenderer->GetStatistics().mInstancedDraws, 0u);
    EXPECT_EQ(mRenderer->GetStatistics().mSingleDraws, 9u);
    owner.mInstances = 10;
    compat::d3d9::ClearCallLog();
    mRenderer->Draw(kPassModelSets, 0, &mViewer);
    EXPECT_EQ(mRenderer->GetStatistics().mInstancedDraws, 1u);
    EXPECT_EQ(mRenderer->GetStatistics().mSingleDraws, 0u);
    // One indexed draw of the cube's 12 triangles for all ten instances.
    uint32_t draws = 0;
    for (const compat::d3d9::Call& call : compat::d3d9::CallLog())
        if (call.name == "DrawIndexedPrimitive")
            ++draws;
    EXPECT_EQ(draws, 1u);
    // An instance whose alpha equals the cut is not drawn.
    owner.mInstances = 5;
    owner.mAlpha = 0.5f;
    // Alpha has to be greater than the cut, not just equal to it. With 0.5 against 0.5 all five
    // instances are dropped.
    AppPropertyList().SetFloat(56, 0.5f);
    mRenderer->Draw(kPassModelSets, 0, &mViewer);
    EXPECT_EQ(mRenderer->GetStatistics().mSingleDraws, 0u);
}

// ---- Models --------------------------------------------------------------------------------

TEST(EffectsModelTest, BoundsComeFromBoxesElseVerticesElseTheUnitCube)
{
    std::vector<uint32_t> messages;
    cEffectsModel::MessengerSlot() = [&messages](uint32_t id, cEffectsModel*) { messages.push_back(id); };
    auto* model = new cEffectsModel;
    model->AddRef();
    cEffectsModel::ContainerElements elements;
    elements.mVertexData.push_back({7, {1, 2, 3, -4, 5, 0.5f}, true, false, true});
    elements.mMeshes.push_back({7, 0x10, false, {}});
    model->BuildFromElements(elements);
    EXPECT_EQ(std::vector<float>(model->GetBounds(), model->GetBounds() + 6), (std::vector<float>{-4, 2, 0.5f, 1, 5, 3}));
    EXPECT_EQ(model->GetRadius(), 5.0f);
    ASSERT_EQ(model->GetMeshes().size(), 1u);
    EXPECT_STREQ(model->GetMeshes()[0].mFormat, "V3FN4BT2F");
    model->BuildFromElements({});
    EXPECT_EQ(std::vector<float>(model->GetBounds(), model->GetBounds() + 6), (std::vector<float>{-1, -1, -1, 1, 1, 1}));
    EXPECT_EQ(model->GetRadius(), 1.0f);
    EXPECT_EQ(messages, (std::vector<uint32_t>{0x1F62DA38, 0x1F62DA38}));
    EXPECT_EQ(Zo::StdC::FNV1HashString8NoCase("MessageEffectsModelLoaded"), 0x1F62DA38u);
    // The messenger is a static slot holding a lambda that refers to the local vector, so it is
    // emptied before the vector goes out of scope.
    cEffectsModel::MessengerSlot() = nullptr;
    model->Release();
}

TEST(EffectsModelTest, TheDefaultCubeHas24VerticesAnd36Indices)
{
    float vertices[24][6];
    uint16_t indices[36];
    cEffectsModel::CubeGeometry(vertices, indices);
    // Each face has four vertices of its own and uses them in the pattern 0, 1, 2, 2, 1, 3; the
    // next face repeats it four higher. Six faces make 24 vertices and 36 indices.
    EXPECT_EQ(std::vector<uint16_t>(indices, indices + 12), (std::vector<uint16_t>{0, 1, 2, 2, 1, 3, 4, 5, 6, 6, 5, 7}));
    for (const auto& vertex : vertices) {
        // Every vertex is a corner of the cube whose normal is the axis of its face.
        for (int a = 0; a < 3; ++a)
            EXPECT_EQ(std::fabs(vertex[a]), 1.0f);
        const float normalLength = std::fabs(vertex[3]) + std::fabs(vertex[4]) + std::fabs(vertex[5]);
        EXPECT_EQ(normalLength, 1.0f);
        for (int a = 0; a < 3; ++a)
            if (vertex[3 + a] != 0.0f)
                EXPECT_EQ(vertex[a], vertex[3 + a]);
    }
    cEffectsModel* cube = cEffectsModel::MakeDefaultCube(nullptr);
    EXPECT_EQ(cube->GetMeshes()[0].mVertexCount, 24u);
    EXPECT_EQ(cube->GetMeshes()[0].mMaterialId, 0x9473A597u);
    EXPECT_EQ(cube->GetRadius(), 1.0f);
    EXPECT_EQ(cube->Release(), 0);
}

// A fully transparent model is skipped although it is visible and in view; the same model at alpha
// 0.5 is drawn. It is placed at y = 20 because the camera looks along +y.
TEST_F(EffectsRendererTest, ASingleModelWithAlphaZeroIsNotDrawn)
{
    mRenderer->SetUseDefaults(true);
    int32_t handle = -1;
    ASSERT_TRUE(mRenderer->CreateSingleModel(kNoResource, handle, 2.0f));
    mRenderer->SetSingleModelVisible(handle, true);
    Transform transform;
    transform.mPosition[1] = 20.0f;
    transform.mFlags = Transform::kFlagPosition;
    mRenderer->SetSingleModelTransform(handle, transform);
    // The transform carries only the position flag, so the scale of 2 given at creation survives.
    EXPECT_EQ(mRenderer->GetSingleModels()[0].mTransform.mScale, 2.0f);
    const float colour[3] = {1, 1, 1};
    mRenderer->SetSingleModelColor(handle, colour, 0.0f);
    mRenderer->Draw(kPassSingleModels, 0, &mViewer);
    EXPECT_EQ(mRenderer->GetStatistics().mSingleDraws, 0u);
    mRenderer->SetSingleModelColor(handle, colour, 0.5f);
    mRenderer->Draw(kPassSingleModels, 0, &mViewer);
    EXPECT_EQ(mRenderer->GetStatistics().mSingleDraws, 1u);
}

// ---- Labels --------------------------------------------------------------------------------

TEST(EffectsTextLabelTest, ScreenAndWorldPlacementsFollowTheirAlignment)
{
    const struct
    {
        uint32_t space, alignment;
        float nx, ny, offsetX, offsetY, x, y;
    } cases[] = {
        {0, 0, 0, 0, 10, 20, 790 - 30, 580},     // mirrored to the far edges
        {0, 2 | 2 << 2, 0, 0, 10, 20, 10, 20 - 8}, // the near edges
        {1, 0, 0, 0, 0, 0, 400, 300 - 8},          // the screen centre
        {0, 1 | 1 << 2, 0, 0, 10, 20, 400 + 10 - 15, 300 - 20 - 4},
    };
    for (const auto& test : cases) {
        cEffectsTextLabel label;
        label.mSpace = test.space;
        label.mAlignment = test.alignment;
        label.mWidth = 30;
        label.mHeight = 8;
        label.Place(test.nx, test.ny, 800, 600, 1.0f, test.offsetX, test.offsetY);
        EXPECT_EQ(label.mX, test.x) << test.alignment;
        EXPECT_EQ(label.mY, test.y) << test.alignment;
    }
}

// A released label stays in the vector as a hidden entry without text, so other handles keep their
// meaning. The next label takes over the entry and must bring its own font and text with it.
TEST_F(EffectsRendererTest, AReleasedLabelHidesAndItsHandleIsReused)
{
    int32_t first = -1, second = -1;
    ASSERT_TRUE(mRenderer->CreateTextLabel(u"12", cEffectsTextLabel::kNoFont, 0.0f, 0, 0, first));
    EXPECT_EQ(mRenderer->GetTextLabels()[0].mSize, 0.0f); // size 0 keeps the drawer's size
    mRenderer->SetTextLabelVisible(first, true);
    mRenderer->ReleaseTextLabel(first);
    EXPECT_FALSE(mRenderer->GetTextLabels()[0].mVisible);
    EXPECT_TRUE(mRenderer->GetTextLabels()[0].mText.empty());
    ASSERT_TRUE(mRenderer->CreateTextLabel(u"34", 0x99, 14.0f, 1, 0, second));
    EXPECT_EQ(second, first);
    EXPECT_EQ(mRenderer->GetTextLabels()[0].FontId(), 0x99u);
}

TEST_F(EffectsRendererTest, AWorldLabelAtTheViewCentreSitsAtTheBackBuffersCentre)
{
    int32_t handle = -1;
    ASSERT_TRUE(mRenderer->CreateTextLabel(u"7", cEffectsTextLabel::kNoFont, 12.0f, 1, 0, handle));
    // The camera looks along its row 1: a point ahead on y projects to the centre.
    const float ahead[3] = {0.0f, 10.0f, 0.0f};
    // The colour components and the alpha all differ, so the checks at the end would notice if two
    // of them were swapped.
    mRenderer->SetTextLabelPlacement(handle, ahead, 1.0f, 0.5f, 0.25f, 1.0f, 0.75f, 0.0f, 0.0f);
    const cEffectsTextLabel& label = mRenderer->GetTextLabels()[size_t(handle)];
    EXPECT_NEAR(label.mX, 320.0f, 1e-3f); // the headless back buffer is 640 x 480
    EXPECT_NEAR(label.mY, 240.0f, 1e-3f);
    EXPECT_EQ(label.mColor[1], 0.25f);
    EXPECT_EQ(label.mAlpha, 0.75f);
}

// ---- Camera link ---------------------------------------------------------------------------

TEST_F(EffectsRendererTest, ALensWithoutAControllableCameraSetsTheViewer)
{
    mViewer.SetNearClip(2.0f);
    mViewer.SetFarClip(500.0f);
    mRenderer->SetCameraLens(0.125f, 0.0f, 0.0f, 0);
    EXPECT_NEAR(mViewer.GetFieldOfView(), 45.0f, 1e-4f);
    EXPECT_EQ(mViewer.GetNearClip(), 2.0f);
    EXPECT_EQ(mViewer.GetFarClip(), 500.0f);
    EXPECT_EQ(mRenderer->GetCameraValue(5), -1);
}

// The first push also saves the mode the camera had, so the stack holds three entries after two
// pushes. Popping the lower one only marks it as gone: the mode on top stays in force and the size
// stays 3. When the last pushed mode is popped, the saved mode 100 is restored at once, without
// passing through the one popped earlier.
TEST_F(EffectsRendererTest, PushedModesPopInAnyOrderBackToTheSavedMode)
{
    FakeCamera camera;
    mRenderer->SetViewer(&mViewer, &camera);
    const int32_t a = mRenderer->PushCameraMode(0xA);
    const int32_t b = mRenderer->PushCameraMode(0xB);
    EXPECT_EQ(mRenderer->PushCameraMode(kNoResource), -1);
    mRenderer->PopCameraMode(a);
    EXPECT_EQ(camera.mMode, 0xBu);
    mRenderer->PopCameraMode(17); // outside the stack: ignored
    mRenderer->PopCameraMode(-3);
    EXPECT_EQ(mRenderer->GetModeStack().size(), 3u);
    mRenderer->PopCameraMode(b);
    EXPECT_EQ(camera.mLog, (std::vector<std::string>{"set 10", "set 11", "restore 100"}));
    EXPECT_TRUE(mRenderer->GetModeStack().empty());
    mRenderer->SetViewer(&mViewer, nullptr);
}

TEST_F(EffectsRendererTest, AControllableCameraGetsThePropertiesOfItsFlags)
{
    FakeCamera camera;
    mRenderer->SetViewer(&mViewer, &camera);
    Transform transform;
    // The flags select which properties are sent. Bits 0x01 and 0x10 together pick the first id,
    // one for each of their four combinations. Bits 0x02 and 0x08 add more, but not independently:
    // when both are set, as in 0x1A, two other ids appear in place of the ones each bit gives
    // alone.
    const struct
    {
        uint32_t flags;
        std::vector<uint32_t> ids;
    } cases[] = {
        {0x00, {0x0101B534}},
        {0x01, {0x0101B541}},
        {0x11, {0x0101B542}},
        {0x10, {0x0101B537}},
        {0x08, {0x0101B534, 0x0101D4C7}},
        {0x1A, {0x0101B537, 0x0101D445, 0x0101D51F}},
        {0x02, {0x0101B534, 0x0101D576}},
    };
    for (const auto& test : cases) {
        // The fake camera collects ids over all calls, so the list is emptied before each case.
        camera.mProperties.clear();
        mRenderer->SetCameraTransform(transform, test.flags);
        EXPECT_EQ(camera.mProperties, test.ids) << test.flags;
    }
    camera.mProperties.clear();
    mRenderer->SetCameraLens(0.1f, 1.0f, 0.0f, 0x10);
    EXPECT_EQ(camera.mProperties, (std::vector<uint32_t>{0x0109D352, 0x0109D372}));
    mRenderer->SetViewer(&mViewer, nullptr);
}

// The first button is new and gives bit 0; when the same state is sent again, nothing has changed.
// A pointer position serves one FillViewData only, so the third fill, with no SetPointer before
// it, reports the pointer as invalid.
TEST_F(EffectsRendererTest, ThePointerGivesARayAndTheChangedButtons)
{
    EffectsViewCamera record;
    mRenderer->SetPointer(400, 300, true, false, false);
    mRenderer->FillViewData(record);
    EXPECT_EQ(record.mPointerValid, 1u);
    EXPECT_EQ(record.mChangedButtons, 1u);
    const float* d = record.mPointerDirection;
    EXPECT_NEAR(d[0] * d[0] + d[1] * d[1] + d[2] * d[2], 1.0f, 1e-4f);
    mRenderer->SetPointer(400, 300, true, false, false);
    mRenderer->FillViewData(record);
    EXPECT_EQ(record.mChangedButtons, 0u);
    mRenderer->FillViewData(record);
    EXPECT_EQ(record.mPointerValid, 0u);
}

// Turning a pixel into a ray divides by the size of the viewport, which is 0 here. The record must
// be marked invalid and its direction must stay finite, so that a caller which reads it anyway
// does not work with infinities.
TEST_F(EffectsRendererTest, AnEmptyViewportAnswersThePointerInvalid)
{
    mViewer.SetViewportXYWH(0, 0, 0, 0);
    EffectsViewCamera record;
    mRenderer->SetPointer(10, 10, false, true, false);
    mRenderer->FillViewData(record);
    EXPECT_EQ(record.mPointerValid, 0u);
    for (float value : record.mPointerDirection)
        EXPECT_TRUE(std::isfinite(value));
}

} // namespace

namespace {

using Plexa::cEffectsRendererSystem;

class EffectsRendererSystemDeviceTest : public GraphicsWorldFixture
{
};

// Checks that the pixels computed for the placeholder really reach its texture. Pixels are stored
// row by row, so row y and column x are at y * 256 + x.
TEST_F(EffectsRendererSystemDeviceTest, ThePlaceholderTextureHoldsTheCrossPixels)
{
    cEffectsRendererSystem system;
    ASSERT_TRUE(system.Create());
    ASSERT_NE(system.GetPlaceholder(), nullptr);
    std::vector<uint32_t> pixels(256 * 256);
    ASSERT_TRUE(system.GetPlaceholder()->GetPixels(pixels.data(), 0));
    EXPECT_EQ(pixels[128 * 256 + 128], 0xFFFF0000u);
    EXPECT_EQ(pixels[0 * 256 + 128], 0x00FFFFFFu);
    ASSERT_NE(system.GetInstanceBuffer(), nullptr);
    system.Destroy();
    // This fixture has no TearDown of its own, so the test empties the declaration cache before
    // the base fixture takes the device down.
    ClearVertexDeclarationCache();
}

} // namespace

namespace {

TEST_F(EffectsRendererSystemDeviceTest, TheCubeIsOnTheDeviceAndOneColourIsSetOnce)
{
    Plexa::cEffectsModel* cube = Plexa::cEffectsModel::MakeDefaultCube(nullptr);
    const Plexa::cEffectsModel::Mesh& mesh = cube->GetMeshes()[0];
    ASSERT_NE(mesh.mGeometry, nullptr);
    ASSERT_NE(mesh.mGeometry->Indices(), nullptr);
    EXPECT_EQ(mesh.mGeometry->Indices()->count, 36u);
    EXPECT_EQ(mesh.mGeometry->Stream(0)->count, 24u);
    EXPECT_EQ(mesh.mGeometry->Stream(0)->stride, 24u); // V3FN3F
    // Both counters go on across tests, so the values before the draws are remembered and only the
    // differences are compared. The second draw uses the same colour and must not set the constant
    // again, yet it still draws its mesh.
    const uint32_t changes = ColorConstant().mChanges;
    const float red[4] = {1, 0, 0, 0.5f};
    const uint32_t drawn = Plexa::cEffectsModel::DrawnMeshes();
    cube->Draw(red, nullptr, 0, nullptr);
    cube->Draw(red, nullptr, 0, nullptr);
    EXPECT_EQ(ColorConstant().mChanges, changes + 1);
    EXPECT_EQ(Plexa::cEffectsModel::DrawnMeshes(), drawn + 2);
    EXPECT_EQ(std::vector<float>(ColorConstant().mValue, ColorConstant().mValue + 4), (std::vector<float>{1, 0, 0, 0.5f}));
    EXPECT_EQ(cube->Release(), 0);
}

} // namespace

namespace {

// Checks both what the renderer answers and when it is registered. The id one below the grab
// message is refused, so the comparison is exact.
TEST(EffectsRendererMessageTest, OnlyTheGrabMessageIsAnswered)
{
    Zo::Messaging::MessageServer server;
    // The manager has to be installed before Initialize, because that is where the renderer
    // registers itself.
    SetMessageManager(&server);
    auto* renderer = new Plexa::cEffectsRenderer(nullptr, nullptr);
    renderer->Initialize(0);
    EXPECT_TRUE(renderer->HandleMessage(0x06694879, nullptr));
    EXPECT_FALSE(renderer->HandleMessage(0x06694878, nullptr));
    auto* handler = static_cast<Zo::Messaging::IHandler*>(renderer);
    // Initialised, the renderer is registered for the grab message.
    ASSERT_TRUE(server.RemoveHandler(handler, 0x06694879, Zo::Messaging::kPriorityAny));
    server.AddHandler(handler, 0x06694879);
    renderer->Shutdown();
    // Shut down, the renderer is no longer among the grab message's handlers.
    EXPECT_FALSE(server.RemoveHandler(static_cast<Zo::Messaging::IHandler*>(renderer), 0x06694879,
                                      Zo::Messaging::kPriorityAny));
    renderer->Release();
    SetMessageManager(nullptr);
}

} // namespace

namespace {

// An effects model made from a finished game model uses that model's geometry and material
// pointers as they are and takes over its bounds, so it must keep the game model alive. The radius
// is again the largest absolute coordinate, 4 here. The second half passes the model through the
// renderer to see that its format allows instancing.
TEST_F(EffectsRendererSystemDeviceTest, ABuiltModelLendsItsGeometriesMaterialsAndBounds)
{
    auto* game = new cGameModel;
    game->AddRef();
    tz::graphics::VertexDeclaration* declaration = ParseVertexFormat("V3FN3F");
    tz::graphics::VertexBuffer* vertices = CreateVertexBuffer(declaration, 5, 0);
    tz::graphics::Geometry* geometry = CreateTzSlotBlock(1);
    ASSERT_NE(geometry, nullptr);
    geometry->SetVertexBuffer(0, vertices);
    game->mGeometries.push_back(geometry);
    game->mVertexBuffers.push_back(vertices);
    game->mDeclarations.push_back(declaration);
    Materials::cMaterial material;
    game->mMaterials.push_back(&material);
    const float low[3] = {-2, -1, -3}, high[3] = {1, 4, 2};
    std::copy(low, low + 3, game->mBoundsMin);
    std::copy(high, high + 3, game->mBoundsMax);
    std::vector<uint32_t> messages;
    Plexa::cEffectsModel::MessengerSlot() = [&messages](uint32_t id, Plexa::cEffectsModel*) { messages.push_back(id); };
    auto* model = new Plexa::cEffectsModel;
    model->AddRef();
    ASSERT_TRUE(model->InitFromCompiledModel(game));
    ASSERT_EQ(model->GetMeshes().size(), 1u);
    EXPECT_EQ(model->GetMeshes()[0].mGeometry, geometry);
    EXPECT_EQ(model->GetMeshes()[0].mMaterial, &material);
    EXPECT_EQ(model->GetMeshes()[0].mVertexCount, 5u);
    EXPECT_EQ(std::vector<float>(model->GetBounds(), model->GetBounds() + 6), (std::vector<float>{-2, -1, -3, 1, 4, 2}));
    EXPECT_EQ(model->GetRadius(), 4.0f);
    EXPECT_TRUE(messages.empty()); // only models built from containers announce themselves
    // Its format is the tenth plain format: a model set of it may be instanced.
    EffectsTest::FakeResources resources;
    // A second reference for the entry in the resource table. It is matched by the two Release
    // calls at the end, and the last one must return 0.
    model->AddRef();
    resources.mModels[0x99] = model;
    cEffectsRendererSystem system;
    system.Create();
    auto* renderer = new Plexa::cEffectsRenderer(&resources, &system);
    renderer->Initialize(0);
    Plexa::DrawSettings settings;
    settings.mFirstKey = 0x99;
    int32_t handle = -1;
    ASSERT_TRUE(renderer->CreateModelParticleSet(nullptr, settings, handle));
    EXPECT_EQ(renderer->GetModelSets()[size_t(handle)].mInstancing, 9);
    renderer->Release();
    system.Destroy();
    Plexa::cEffectsModel::MessengerSlot() = nullptr;
    model->Release();
    game->Release(); // the effects model still holds it
    resources.mModels.clear();
    EXPECT_EQ(model->Release(), 0);
    ClearVertexDeclarationCache();
}

} // namespace

namespace {

// A mesh element of a model container: its geometry's slot, a word, its material word.
struct MeshElementRecord
{
    uint32_t geometry, unused, material;
};

// Takes the bounds through the real path, from a container's mesh element over the geometry slot
// to the locked vertex data. Over the three positions the minimum is (-4, -1, 0.5) and the maximum
// (1, 5, 3); the normals that lie between them in the buffer must be stepped over.
TEST_F(EffectsRendererSystemDeviceTest, AContainerWithoutBoxesTakesItsVerticesBounds)
{
    // Three vertices of "V3FN3F" (position, normal).
    tz::graphics::VertexDeclaration* declaration = ParseVertexFormat("V3FN3F");
    tz::graphics::VertexBuffer* vertices = CreateVertexBuffer(declaration, 3, 2);
    ASSERT_NE(vertices, nullptr);
    const float data[3][6] = {{1, 2, 3, 0, 0, 1}, {-4, 5, 0.5f, 0, 0, 1}, {0, -1, 2, 0, 0, 1}};
    void* locked = vertices->Lock(tz::graphics::kBufferWrite, 0, 0);
    ASSERT_NE(locked, nullptr);
    std::memcpy(locked, data, sizeof data);
    vertices->Unlock();
    tz::graphics::Geometry* geometry = CreateTzSlotBlock(1);
    geometry->SetVertexBuffer(0, vertices);
    MeshElementRecord mesh{tz::graphics::AcquireSlot(geometry), 0, 0};
    cObjectArenaResource* container = instance_test::MakeArena({{0x2001A, &mesh, sizeof mesh}});

    std::vector<uint32_t> messages;
    Plexa::cEffectsModel::MessengerSlot() = [&messages](uint32_t id, Plexa::cEffectsModel*) { messages.push_back(id); };
    auto* model = new Plexa::cEffectsModel;
    model->AddRef();
    ASSERT_TRUE(model->InitFromArena(container));
    ASSERT_EQ(model->GetMeshes().size(), 1u);
    EXPECT_EQ(model->GetMeshes()[0].mGeometry, geometry);
    EXPECT_EQ(std::vector<float>(model->GetBounds(), model->GetBounds() + 6), (std::vector<float>{-4, -1, 0.5f, 1, 5, 3}));
    EXPECT_EQ(model->GetRadius(), 5.0f);
    EXPECT_EQ(messages, (std::vector<uint32_t>{0x1F62DA38}));

    // With a bounding-box element the box stands, whatever the vertices say.
    float box[8] = {-9, -9, -9, 0, 9, 9, 9, 0};
    cObjectArenaResource* boxed = instance_test::MakeArena({{0x2001A, &mesh, sizeof mesh}, {0x80005, box, sizeof box}});
    ASSERT_TRUE(model->InitFromArena(boxed));
    EXPECT_EQ(std::vector<float>(model->GetBounds(), model->GetBounds() + 6), (std::vector<float>{-9, -9, -9, 9, 9, 9}));
    // The model is released before the containers, the slot and the geometry it was built from.
    // The slot in turn is given back before its geometry is destroyed, so it never refers to a
    // dead object.
    EXPECT_EQ(model->Release(), 0);
    Plexa::cEffectsModel::MessengerSlot() = nullptr;
    boxed->Release();
    container->Release();
    tz::graphics::ReleaseSlot(mesh.geometry);
    DestroyGeometry(geometry);
    ClearVertexDeclarationCache();
}

} // namespace
