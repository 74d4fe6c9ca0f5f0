/*
 * Checks the renderer's entries, the texture sets, model sets and single models, through creation,
 * change and release. Handles are slot numbers, and released slots are used again. The fake
 * resources, registry, handler and owners record what the renderer asks of them, so the tests can
 * compare logs and counts of held objects. Creation either fills a slot or is refused and leaves
 * nothing behind. Several fakes are locals, so the renderer must be detached from them or released
 * before they go out of scope.
 */
#include "graphics/objects/effects_renderer/tests/EffectsRendererFixture.h"

namespace {

using namespace Plexa;
using namespace EffectsTest;

TEST_F(EffectsRendererTest, ReleasedHandlesAreReusedLastReleasedFirst)
{
    std::vector<int> order;
    RecordingOwner owner(&order, 0);
    for (int i = 0; i < 6; ++i)
        AddSet(&owner, Textured(), 0.0f);
    mRenderer->ReleaseTextureParticleSet(3);
    mRenderer->ReleaseTextureParticleSet(5);
    // Were the slot put on the free list a second time, two of the sets added below would share
    // handle 5.
    mRenderer->ReleaseTextureParticleSet(5); // a free slot: nothing happens
    mRenderer->ReleaseTextureParticleSet(40); // outside the vector
    EXPECT_EQ(AddSet(&owner, Textured(), 0.0f), 5);
    EXPECT_EQ(AddSet(&owner, Textured(), 0.0f), 3);
    // Both free slots are taken again, so the vector grows by one to seven.
    EXPECT_EQ(AddSet(&owner, Textured(), 0.0f), 6);
    EXPECT_EQ(mRenderer->GetTextureSets().size(), 7u);
    // One texture for each live set: six taken, two given back, three taken again.
    EXPECT_EQ(mResources.mTexturesHeld, 7);
}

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
    // The size of 4 does not pad an empty box, so the extreme values that mark it as empty stay in
    // place.
    EXPECT_EQ(mRenderer->GetTextureSets()[0].mBounds[3], -3.402823e38f);
    ASSERT_EQ(registry.mSamples.size(), 1u);
    EXPECT_EQ(std::vector<float>(registry.mSamples[0]->mPoint, registry.mSamples[0]->mPoint + 3),
              (std::vector<float>{0, 0, 0}));
    // A real box grows by half the particle size and moves the sample to its centre.
    const float real[6] = {0, 0, 0, 2, 4, 6};
    mRenderer->SetTextureParticleSetBounds(handle, real, 4.0f);
    // Half of the size 4 is 2: the x range 0..2 becomes -2..4. The padding is equal on both sides,
    // so the centre stays at (1, 2, 3).
    EXPECT_EQ(std::vector<float>(mRenderer->GetTextureSets()[0].mBounds, mRenderer->GetTextureSets()[0].mBounds + 6),
              (std::vector<float>{-2, -2, -2, 4, 6, 8}));
    // The sample made for the empty box is moved; no second one is added.
    EXPECT_EQ(registry.mLog, (std::vector<std::string>{"add", "move"}));
    EXPECT_EQ(registry.mSamples[0]->mPoint[2], 3.0f);
    // Takes the renderer off the registry while that local still exists.
    mRenderer->SetLightRegistry(nullptr);
}

TEST_F(EffectsRendererTest, TheBuiltInKeyGivesThePlaceholderAndTheCubeWhateverUseDefaultsSays)
{
    // Both settings run on the same renderer, so the second pass adds further sets and looks them
    // up by their new handles.
    for (bool defaults : {false, true}) {
        mRenderer->SetUseDefaults(defaults);
        DrawSettings settings = Textured();
        settings.mFirstKey = kBuiltInResourceKey;
        int32_t handle = -1;
        ASSERT_NE(mSystem.GetPlaceholder(), nullptr);
        ASSERT_TRUE(mRenderer->CreateTextureParticleSet(nullptr, settings, handle));
        EXPECT_EQ(mRenderer->GetTextureSets()[size_t(handle)].mTexture1, mSystem.GetPlaceholder());
        ASSERT_TRUE(mRenderer->CreateModelParticleSet(nullptr, settings, handle));
        EXPECT_EQ(mRenderer->GetModelSets()[size_t(handle)].mModel, mSystem.GetDefaultModel());
    }
}

TEST_F(EffectsRendererTest, AModelSetWithoutAModelNeedsUseDefaults)
{
    DrawSettings settings = Textured();
    settings.mFirstKey = kNoResource;
    int32_t handle = -1;
    EXPECT_FALSE(mRenderer->CreateModelParticleSet(nullptr, settings, handle));
    // The refused creation leaves no slot behind.
    EXPECT_TRUE(mRenderer->GetModelSets().empty());
    mRenderer->SetUseDefaults(true);
    ASSERT_TRUE(mRenderer->CreateModelParticleSet(nullptr, settings, handle));
    EXPECT_EQ(mRenderer->GetModelSets()[size_t(handle)].mModel, mSystem.GetDefaultModel());
    // A texture set without its texture is refused, its material kept for use-defaults.
    settings.mFirstKey = 0x9999;
    mRenderer->SetUseDefaults(false);
    EXPECT_FALSE(mRenderer->CreateTextureParticleSet(nullptr, settings, handle));
    // A refused texture set must not keep a texture either.
    EXPECT_EQ(mResources.mTexturesHeld, 0);
}

TEST_F(EffectsRendererTest, EveryOwnerChangeSendsTheOwnerMessage)
{
    mRenderer->SetUseDefaults(true);
    int32_t handle = -1;
    ASSERT_TRUE(mRenderer->CreateSingleModel(kNoResource, handle, 1.0f));
    FakeCamera owner; // any counted object
    mRenderer->SetSingleModelOwner(handle, &owner);
    // The same owner again still sends a message: the call does not compare the new owner with the
    // old one.
    mRenderer->SetSingleModelOwner(handle, &owner);
    ASSERT_EQ(mResources.mMessages.size(), 2u);
    EXPECT_EQ(mResources.mMessages[1].first, Zo::StdC::FNV1HashString8NoCase("MessageEffectsModelOwner"));
    EXPECT_EQ(mResources.mMessages[1].second, mSystem.GetDefaultModel());
    EXPECT_EQ(mSystem.GetDefaultModel()->GetOwner(), &owner);
    // The default model belongs to the fixture's system and would otherwise keep a pointer to an
    // owner that ends with this test.
    mSystem.GetDefaultModel()->SetOwner(nullptr);
}

TEST_F(EffectsRendererTest, ACustomHandlerMakesAndUpdatesItsSingleModels)
{
    EffectsTest::FakeHandler handler;
    mResources.mHandlers[0x4242] = &handler;
    int32_t handle = -1;
    // The handler is asked and declines, so the renderer adds no entry. The attempt still shows as
    // the first "create 2" in the log, the 2 being the scale.
    handler.mCreates = false;
    EXPECT_FALSE(mRenderer->CreateSingleModel(0x4242, handle, 2.0f));
    EXPECT_TRUE(mRenderer->GetSingleModels().empty());
    handler.mCreates = true;
    ASSERT_TRUE(mRenderer->CreateSingleModel(0x4242, handle, 2.0f));
    // The entry has no model of its own; the calls below are passed on to the handler, as its log
    // shows.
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
    EXPECT_EQ(handler.mLog, (std::vector<std::string>{"create 2", "create 2", "visible", "transform", "colour",
                                                      "custom 3", "material 9", "release 7"}));
    // The count is back at 1, so the references the renderer took on the handler were returned.
    EXPECT_EQ(handler.mRefs, 1);
}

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

TEST_F(EffectsRendererTest, ASetOutsideTheViewIsNotStreamedUnlessItIsNeverCulled)
{
    std::vector<int> order;
    RecordingOwner ahead(&order, 1), behind(&order, 2), kept(&order, 3);
    // The camera looks along +y from the origin.
    DrawSettings culled = Textured();
    // Textured sets the flag that exempts a set from culling; clearing it here puts the first two
    // sets under the view test. The third keeps the flag and is streamed from behind the camera.
    culled.mDrawFlags = 0;
    AddSet(&ahead, culled, 0.0f, 20.0f);
    AddSet(&behind, culled, 0.0f, -20.0f);
    AddSet(&kept, Textured(), 0.0f, -30.0f);
    mRenderer->Draw(kPassMain, 0, &mViewer);
    // Membership matters here, not the drawing order.
    std::sort(order.begin(), order.end());
    EXPECT_EQ(order, (std::vector<int>{1, 3}));
}

TEST_F(EffectsRendererTest, ChooseParticleKindTakesTheFirstSupportedKind)
{
    const struct
    {
        std::vector<uint32_t> wanted;
        uint32_t expected;
    } cases[] = {{{1, 10, 31, 3, 32}, 3}, {{1, 32, 0}, 32}, {{15, 0, 2}, 0}, {{9}, 9}};
    for (const auto& test : cases) {
        std::vector<uint32_t> list = test.wanted;
        // 32 ends the list and is also the answer when nothing before it is supported. In {1, 32,
        // 0} the search stops at 32 and does not reach the 0; in {1, 10, 31, 3, 32} it passes
        // three kinds and takes 3.
        list.push_back(32);
        EXPECT_EQ(mRenderer->ChooseParticleKind(list.data()), test.expected);
    }
}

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
    // Two of the four entries qualify: the inactive set at 9 and the hidden model get no sample.
    ASSERT_EQ(registry.mSamples.size(), 2u);
    EXPECT_EQ(registry.mSamples[0]->mPoint[0], 5.0f);
    EXPECT_EQ(registry.mSamples[1]->mPoint[0], 0.0f); // the cube's own centre
    FakeRegistry other;
    mRenderer->SetLightRegistry(&other);
    // Changing the registry takes the samples out of the old one and adds the same number to the
    // new one.
    EXPECT_EQ(std::count(registry.mLog.begin(), registry.mLog.end(), "remove"), 2);
    EXPECT_EQ(other.mSamples.size(), 2u);
    mRenderer->SetLightRegistry(nullptr);
}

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
    // The transform gives the model its sample, although it was not made visible, and the bounds
    // give the set its own.
    EXPECT_EQ(registry.mLog, (std::vector<std::string>{"add", "add"}));
    // The last reference goes without a Shutdown or a registry change before it, so destruction
    // itself must remove both samples. The registry was declared first and is still alive here.
    EXPECT_EQ(renderer->Release(), 0);
    EXPECT_EQ(std::count(registry.mLog.begin(), registry.mLog.end(), "remove"), 2);
}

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
    // The write is refused as a whole: no block is allocated and no leading words are copied.
    EXPECT_EQ(mRenderer->GetTextureSets()[0].mShaderData, nullptr);
    target.mWordCount = 64;
    EXPECT_TRUE(mRenderer->SetEntryShaderData(target));
    // 64 words fit exactly, the last at index 63.
    EXPECT_EQ((*mRenderer->GetTextureSets()[0].mShaderData)[63], 7u);
    target.mKind = 1; // model particle sets take no shader data
    EXPECT_FALSE(mRenderer->SetEntryShaderData(target));
}

TEST_F(EffectsRendererTest, ASetsShaderDataStartsFromItsMaterialsOwnParameters)
{
    std::vector<uint32_t> own(64);
    // Distinct values show in the result which words came from the material: word i holds 100 + i.
    for (uint32_t i = 0; i < 64; ++i)
        own[i] = 100 + i;
    auto* info = new cMaterialInfo;
    info->AddRef();
    // 256 bytes are the 64 words of a whole shader data block.
    info->AddData(new cMIDataBlock(518, 256, own.data()));
    mResources.mMaterials.insert(0xABC);
    mResources.mInfos[0xABC] = info;
    DrawSettings settings;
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
    // The write covered words 0 and 1; the others keep the material's values, 102 at index 2 and
    // 163 at index 63.
    EXPECT_EQ(block[2], 102u);
    EXPECT_EQ(block[63], 163u);
    // The sets are released before the test drops its reference to the material information.
    mRenderer->Shutdown();
    info->Release();
}

TEST(EffectsRendererMessageTest, OnlyTheGrabMessageIsAnswered)
{
    Zo::Messaging::MessageServer server;
    // The server has to be in place before Initialize, which registers the renderer with it.
    SetMessageManager(&server);
    auto* renderer = new cEffectsRenderer(nullptr, nullptr);
    renderer->Initialize(0);
    EXPECT_TRUE(renderer->HandleMessage(0x06694879, nullptr));
    EXPECT_FALSE(renderer->HandleMessage(0x06694878, nullptr));
    // The registration is made under the handler base of the renderer, so the search needs that
    // same pointer.
    auto* handler = static_cast<Zo::Messaging::IHandler*>(renderer);
    // Initialised, the renderer is registered for the grab message.
    ASSERT_TRUE(server.RemoveHandler(handler, 0x06694879, Zo::Messaging::kPriorityAny));
    server.AddHandler(handler, 0x06694879);
    renderer->Shutdown();
    // Shut down, the renderer is no longer among the grab message's handlers.
    EXPECT_FALSE(server.RemoveHandler(static_cast<Zo::Messaging::IHandler*>(renderer), 0x06694879,
                                      Zo::Messaging::kPriorityAny));
    renderer->Release();
    // The server is a local, so the global pointer to it is cleared last, after the renderer is
    // gone.
    SetMessageManager(nullptr);
}

} // namespace
