/*
 * Drives a whole graphics system on the configurable Direct3D 9 layer and checks its start-up,
 * frame update, shared targets and shutdown. The fixture starts a system, with or without
 * recording managers, and takes it down after each test. Recording managers and the filter
 * services write to one event list, so their steps can be compared in order. Creators, App
 * properties and the device configuration are shared by the process, so the fixture puts them back
 * between tests.
 */
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/system/services/VertexDeclarationTable.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/kernel/ResourceCache.h"
#include "app/resources/IResourceFactory.h"
#include "app/resources/ResourceManager.h"
#include "Core/AxlKernel/text/ZoVariant.h"
#include "compat/d3d9/D3D9Control.h"
#include "graphics/core/renderer/targets/RenderTargetManager.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/renderer/filters/FilterChainStack.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/world/PoseMaths.h"
#include "graphics/world/VertexFormats.h"
#include "platform/src/animation/KeyframeScheme.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// One list for all managers and for the filter services; tests clear it just before the step they
// want to look at.
std::vector<std::string> gEvents;
// What the recording effects renderer says of its filter chain: its source handle, or none.
bool gHasFilterChain = false;

// A manager that notes its steps by kind name.
template <eGraphicsManager Kind>
class cRecordingManager final : public IGraphicsManager
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override
    {
        // Copied before the delete, because the member cannot be read afterwards.
        const int32_t left = --mRefs;
        if (left == 0)
            delete this;
        return left;
    }
    bool Initialize() override
    {
        gEvents.push_back(std::string("init ") + GraphicsManagerName(Kind));
        return true;
    }
    bool Shutdown() override
    {
        gEvents.push_back(std::string("shutdown ") + GraphicsManagerName(Kind));
        return true;
    }
    void Update(float, float, uint32_t milliseconds) override
    {
        // Only the whole milliseconds are noted; the two times in seconds are ignored.
        gEvents.push_back(std::string("update ") + GraphicsManagerName(Kind) + " " + std::to_string(milliseconds));
    }
    bool GetFilterSourceHandle(int32_t& page, int32_t& slot) override
    {
        // On false the page and slot stay as they were, which the filter query test relies on when
        // it looks for its old handle.
        if (Kind != eGraphicsManager::kEffectsRenderer || !gHasFilterChain)
            return false;
        page = 3, slot = 4;
        return true;
    }
    bool HasActiveFilters() override { return Kind == eGraphicsManager::kEffectsRenderer && gHasFilterChain; }
    // Returns the manager with one reference, which passes to the graphics system.
    static IGraphicsManager* Create()
    {
        auto* manager = new cRecordingManager;
        manager->AddRef();
        return manager;
    }

private:
    int32_t mRefs = 0;
};

// The kind has to be a compile-time constant to choose a template instance, so an index sequence
// stands in for a loop; the comma fold registers the kinds from 0 upwards.
template <size_t... I>
void RegisterAll(std::index_sequence<I...>)
{
    (RegisterGraphicsManagerCreator(eGraphicsManager(I), &cRecordingManager<eGraphicsManager(I)>::Create), ...);
}

// A null creator empties the entry. Every kind is covered, so a creator that a single test
// registered by itself goes too.
void UnregisterAll()
{
    for (uint32_t k = 0; k < uint32_t(eGraphicsManager::kCount); ++k)
        RegisterGraphicsManagerCreator(eGraphicsManager(k), nullptr);
}

// A cached resource (a model, say) whose last release gives its textures back to the
// texture manager; it notes whether the manager was still there when it went.
class cTextureHoldingResource final : public IResourceObject
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override
    {
        const int32_t left = --mRefs;
        // It does not delete itself: the object lives on the test's stack, and its flags are read
        // after the last reference has gone.
        if (left == 0) {
            // The getter reads the App service entry, which is null once the texture manager has
            // been withdrawn.
            mReleasedWithTextures = ::GetTextureManager() != nullptr;
            mReleased = true;
        }
        return left;
    }
    const Zo::ResourceKey& GetResourceKey() const override { return mKey; }
    void SetResourceKey(const Zo::ResourceKey& key) override { mKey = key; }

    // Starts at one, the reference of the test that declares it.
    int32_t mRefs = 1;
    bool mReleased = false;
    bool mReleasedWithTextures = false;
    Zo::ResourceKey mKey;
};

// App property number of the optional-feature switch that Update watches.
constexpr uint32_t kOptionalFeature = 76;
// App property numbers of the effects buffers' size divisors; entry i belongs to buffer i.
constexpr uint32_t kDivisors[4] = {0x067753F8, 0x067753FD, 0x06775401, 0x06775404};

class GraphicsSystemTest : public ::testing::Test
{
protected:
    // Runs before each test: one test changes the accepted formats, and the event list and filter
    // flag are globals, so all three begin afresh.
    void SetUp() override
    {
        compat::d3d9::ResetConfig();
        gEvents.clear();
        gHasFilterChain = false;
    }
    // Overwrites mSystem, so a test that starts twice must shut down and release the first system
    // itself. Creators are registered before Initialize, which uses them. A failed ASSERT ends
    // only this helper; the test body carries on.
    void Start(bool managers = false)
    {
        if (managers)
            RegisterAll(std::make_index_sequence<size_t(eGraphicsManager::kCount)>());
        cGraphicsSystem::Settings settings;
        // The callback holds the fixture's address; the system is shut down in TearDown, while the
        // fixture still exists.
        settings.flushCache = [this](uint32_t kind) { mFlushed.push_back(kind); };
        mSystem = new cGraphicsSystem(settings);
        mSystem->AddRef();
        ASSERT_TRUE(mSystem->CreateRenderer(640, 480, false));
        ASSERT_TRUE(mSystem->Initialize());
    }
    void TearDown() override
    {
        // Several tests have already called Shutdown and leave mSystem set, so for them this is a
        // second call. A test that released the system for good sets the pointer to null.
        if (mSystem) {
            mSystem->Shutdown();
            mSystem->Release();
        }
        UnregisterAll();
        // The property list outlives the system; values left in it would change the next test's
        // start-up.
        AppPropertyList().SetBool(kOptionalFeature, false);
        for (uint32_t id : kDivisors)
            AppPropertyList().RemoveProperty(id);
        // Read last, so that device faults raised during shutdown are reported too.
        for (const std::string& fault : compat::d3d9::Faults())
            ADD_FAILURE() << "device fault: " << fault;
    }
    // Width and height of a target's rectangle.
    std::pair<int32_t, int32_t> Size(const RenderTargetHandle& handle)
    {
        int32_t x = 0, y = 0, w = 0, h = 0;
        EXPECT_TRUE(mSystem->GetRenderTargetManager()->GetTargetRectXYWH(handle.mPage, handle.mSlot, x, y, w, h));
        return {w, h};
    }

    cGraphicsSystem* mSystem = nullptr;
    std::vector<uint32_t> mFlushed;
};

TEST_F(GraphicsSystemTest, ManagersStartInOrderArePublishedAndStopInReverse)
{
    Start(true);
    const std::vector<std::string> started = {
        "init vertex-declaration table", "init static-buffer draw",         "init lighting manager",
        "init model manager",            "init bake manager",               "init effects graphics service",
        "init effects renderer system",  "init effects renderer"};
    // The whole list is compared, so a missing, additional or misplaced step fails.
    EXPECT_EQ(gEvents, started);
    EXPECT_EQ(GetRenderer(), mSystem->GetRenderer());
    EXPECT_NE(GetTextureManager(), nullptr);
    EXPECT_EQ(GetRenderTargetManager(), mSystem->GetRenderTargetManager());
    EXPECT_EQ(GetMaterialManager(), mSystem->GetMaterialManager());
    EXPECT_EQ(GetLightingManager(), mSystem->GetManager(eGraphicsManager::kLighting));
    EXPECT_EQ(GetModelManager(), mSystem->GetManager(eGraphicsManager::kModelWorld));
    EXPECT_EQ(GetThumbnailRenderer(), mSystem->GetManager(eGraphicsManager::kBake));
    EXPECT_EQ(GetEffectsRenderer(), mSystem->GetManager(eGraphicsManager::kEffectsRenderer));

    gEvents.clear();
    // The milliseconds come from the second argument, the real time, and are rounded: 0.0166 s is
    // 16.6 ms, noted as 17. The game time of 0.5 s would have given 500.
    mSystem->Update(0.5f, 0.0166f);
    // Of all the recording managers, just these two are updated by the frame.
    EXPECT_EQ(gEvents, (std::vector<std::string>{"update lighting manager 17", "update model manager 17"}));

    gEvents.clear();
    mSystem->Shutdown();
    // Not the exact reverse of start-up: the bake and model managers stop ahead of the three
    // effects managers, although they started before them. Lighting, on which nothing later in the
    // list depends for its place, follows, and the two draw helpers started first go last.
    const std::vector<std::string> stopped = {
        "shutdown bake manager",           "shutdown model manager",         "shutdown effects renderer",
        "shutdown effects renderer system", "shutdown effects graphics service", "shutdown lighting manager",
        "shutdown static-buffer draw",     "shutdown vertex-declaration table"};
    EXPECT_EQ(gEvents, stopped);
    // Every entry published at start-up that this test looked at, and the shader data registry,
    // must be null after shutdown.
    for (void* entry : {GetRenderer(), GetTextureManager(), GetRenderTargetManager(), GetMaterialManager(),
                        GetLightingManager(), GetModelManager(), GetThumbnailRenderer(), GetEffectsRenderer(),
                        GetShaderDataRegistry()})
        EXPECT_EQ(entry, nullptr);
}

TEST_F(GraphicsSystemTest, TheVertexDeclarationTableFreesTheSharedDeclarationsAtShutdown)
{
    // The real table is registered, not a recorder, and before Start so that Initialize finds its
    // creator.
    RegisterVertexDeclarationTable();
    Start();
    EXPECT_NE(mSystem->GetManager(eGraphicsManager::kVertexDeclarations), nullptr);
    // Empties whatever start-up or an earlier test put into the shared cache, so the count of 2
    // below comes from the two texts asked for here.
    ClearVertexDeclarationCache();
    ASSERT_NE(GetVertexDeclaration("V3FN3FT2F"), nullptr);
    ASSERT_NE(GetVertexDeclaration("v3fc4b"), nullptr);
    EXPECT_EQ(GetVertexDeclarationCacheSize(), 2u);
    mSystem->Shutdown();
    EXPECT_EQ(GetVertexDeclarationCacheSize(), 0u);
    // The system also forgets the manager, so its getter gives null and not a pointer to a stopped
    // table.
    EXPECT_EQ(mSystem->GetManager(eGraphicsManager::kVertexDeclarations), nullptr);
}

// Filter-chain services that note the source target's release among the managers' steps.
class cFilterServices final : public OV::Graphics::IFilterChainServices
{
public:
    // The same size as the renderer that Start makes.
    bool GetBackBufferSize(int32_t& width, int32_t& height) override
    {
        width = 640, height = 480;
        return true;
    }
    // Slot 7 is a made-up number that comes back in the release event, showing that it is this
    // target being released.
    OV::Graphics::FilterTargetHandle CreateTarget(int32_t, int32_t, int32_t, const char*) override { return {0, 7}; }
    void ReleaseTarget(const OV::Graphics::FilterTargetHandle& target) override
    {
        gEvents.push_back("release filter target " + std::to_string(target.mSlot));
    }
    cTexture* LoadTexture(uint32_t, uint32_t) override { return nullptr; }
    cTexture* GetSystemTexture(const char*) override { return nullptr; }
    void ReleaseTexture(cTexture*) override {}
};

TEST_F(GraphicsSystemTest, FilterChainsShutDownAfterTheModelManagerAndBeforeTheEffectsRenderer)
{
    // The chain stack is given the address of this local, so the stack must be gone before the
    // test returns; Shutdown below deletes it in time.
    cFilterServices services;
    Start(true);
    auto chains = std::make_unique<OV::Graphics::FilterChainStack>(&services);
    int32_t handle = 0;
    // The pushed chain gets a source target from the services; without one, shutdown would have no
    // release to record.
    chains->PushFilterChain({}, handle);
    mSystem->SetFilterChains(std::move(chains));
    ASSERT_NE(mSystem->GetFilterChains(), nullptr);
    gEvents.clear();
    mSystem->Shutdown();
    // Stops the test here if events are missing, since the lines below index the list directly.
    ASSERT_GE(gEvents.size(), 4u);
    // Event 0 is the bake manager's stop. The filter target's release has to fall between the
    // model manager and the effects renderer.
    EXPECT_EQ(gEvents[1], "shutdown model manager");
    EXPECT_EQ(gEvents[2], "release filter target 7");
    EXPECT_EQ(gEvents[3], "shutdown effects renderer");
    EXPECT_EQ(mSystem->GetFilterChains(), nullptr);
}

TEST_F(GraphicsSystemTest, FilterQueriesGoToTheEffectsRenderer)
{
    Start(false); // no effects renderer
    // A value no query here returns, so an untouched handle can be told from one that was written.
    RenderTargetHandle handle{9, 9};
    EXPECT_FALSE(mSystem->GetFilterSourceHandle(handle));
    EXPECT_EQ(handle, (RenderTargetHandle{9, 9}));
    EXPECT_FALSE(mSystem->HasActiveFilters());
    // Start is about to replace mSystem, so the first system is taken down by hand.
    mSystem->Shutdown();
    mSystem->Release();

    Start(true);
    EXPECT_FALSE(mSystem->GetFilterSourceHandle(handle)); // an effects renderer without a filter chain
    EXPECT_EQ(handle, (RenderTargetHandle{9, 9}));
    EXPECT_FALSE(mSystem->HasActiveFilters());
    // The recorder reads the flag at each call, so the same running system changes its answer
    // without a restart.
    gHasFilterChain = true;
    EXPECT_TRUE(mSystem->GetFilterSourceHandle(handle));
    EXPECT_EQ(handle, (RenderTargetHandle{3, 4}));
    EXPECT_TRUE(mSystem->HasActiveFilters());
}

TEST_F(GraphicsSystemTest, AbsentManagersLeaveTheirEntriesEmpty)
{
    Start(false);
    EXPECT_EQ(GetLightingManager(), nullptr);
    EXPECT_EQ(GetThumbnailRenderer(), nullptr);
    // The material manager does not come from a registered creator, so it is there even when none
    // is registered.
    EXPECT_NE(GetMaterialManager(), nullptr);
}

TEST_F(GraphicsSystemTest, BakeSizeHoldsUntilTheBakeTargetsAreReleased)
{
    Start();
    // Targets are made on first use, so the size has to be set before the first request: 512 here
    // gives a splatter target of 512 x 512, while the small final target is 256 x 256.
    mSystem->SetBakeSize(512);
    EXPECT_EQ(Size(mSystem->GetTargetHandle(cGraphicsSystem::kSplatterRTT)), std::make_pair(512, 512));
    EXPECT_EQ(Size(mSystem->GetTargetHandle(cGraphicsSystem::kSmallFinalBakedRTT)), std::make_pair(256, 256));
    // The existing target keeps its 512; the new size waits until the target is released and asked
    // for again.
    mSystem->SetBakeSize(128);
    EXPECT_EQ(Size(mSystem->GetTargetHandle(cGraphicsSystem::kSplatterRTT)), std::make_pair(512, 512));
    mSystem->ReleaseBakeTargets();
    EXPECT_EQ(Size(mSystem->GetTargetHandle(cGraphicsSystem::kSplatterRTT)), std::make_pair(128, 128));
    // The shadow target does not follow the bake size: it is 512 although that is now 128.
    EXPECT_EQ(Size(mSystem->GetTargetHandle(cGraphicsSystem::kShadowRTT)), std::make_pair(512, 512));
}

TEST_F(GraphicsSystemTest, BakeKindTwoHasNoHandleButAKey)
{
    Start();
    // Kind 2 answers {0, -1} whether or not its target exists, as the second check below shows, so
    // this value says nothing about the target. For kind 1, {-1, -1} means not made yet.
    EXPECT_EQ(mSystem->GetBakeTargetHandle(2), (RenderTargetHandle{0, -1}));
    EXPECT_EQ(mSystem->GetBakeTargetHandle(1), (RenderTargetHandle{-1, -1})); // not made yet
    Zo::ResourceKey key{};
    ASSERT_TRUE(mSystem->GetBakeTargetKey(2, key));
    EXPECT_EQ(key.mGroup, cRenderTargetManager::kPageGroup);
    EXPECT_NE(mSystem->GetTargetTexture(cGraphicsSystem::kFinalBakedRTT), nullptr);
    EXPECT_EQ(mSystem->GetBakeTargetHandle(2), (RenderTargetHandle{0, -1}));
    // Asking for the key makes the target: kind 1 had no handle above and has one after this call.
    ASSERT_TRUE(mSystem->GetBakeTargetKey(1, key));
    EXPECT_NE(mSystem->GetBakeTargetHandle(1).mPage, -1);
    // Bake kinds run from 0 to 4, so 5 is refused.
    EXPECT_FALSE(mSystem->GetBakeTargetKey(5, key));
    // The camera snapshot is never made by asking for its raster.
    EXPECT_EQ(mSystem->GetTargetRaster(cGraphicsSystem::kCameraSnapshot), nullptr);
}

TEST_F(GraphicsSystemTest, EffectsBuffersDivideTheScreen)
{
    // Buffer 1 is divided by 2, so 640 x 480 becomes 320 x 240. Buffer 2 gets a divisor of 0,
    // which leaves the full size, as does having no property at all for buffers 0 and 3.
    AppPropertyList().SetProperty(kDivisors[1], ZoVariant(int32_t(2)));
    AppPropertyList().SetProperty(kDivisors[2], ZoVariant(int32_t(0)));
    Start();
    const std::pair<int32_t, int32_t> expected[4] = {{640, 480}, {320, 240}, {640, 480}, {640, 480}};
    for (uint32_t i = 0; i < 4; ++i) {
        RenderTargetHandle handle;
        ASSERT_TRUE(mSystem->GetEffectsBufferHandle(i, handle)) << i;
        EXPECT_EQ(Size(handle), expected[i]) << i;
        EXPECT_NE(mSystem->GetEffectsBuffer(i), nullptr);
    }
}

TEST_F(GraphicsSystemTest, TogglingTheOptionalFeatureFlushesFourCachesOnce)
{
    Start();
    // The switch is off at start-up and still off here, so there is no change and nothing to
    // flush.
    mSystem->Update(0, 0);
    EXPECT_TRUE(mFlushed.empty());
    AppPropertyList().SetBool(kOptionalFeature, true);
    mSystem->Update(0, 0);
    // The second frame sees the value the first one already took over, so the four kinds appear
    // once and not twice.
    mSystem->Update(0, 0);
    EXPECT_EQ(mFlushed, (std::vector<uint32_t>{4, 5, 9, 10}));
}

TEST_F(GraphicsSystemTest, TargetFormatIsTheFirstTheLayerAccepts)
{
    struct Case
    {
        std::vector<D3DFORMAT> refused;
        int32_t expected;
    };
    // Each row refuses more formats from the front of the preference order: 21 (A8R8G8B8), 20
    // (R8G8B8), then R5G6B5, then 26 (A4R4G4B4). With all four refused the format is -1, and
    // start-up still succeeds.
    const Case cases[] = {
        {{}, 21},
        {{D3DFMT_A8R8G8B8}, 20},
        {{D3DFMT_A8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5}, 26},
        {{D3DFMT_A8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_A4R4G4B4}, -1},
    };
    for (const Case& c : cases) {
        // Undoes the formats erased in the round before; the insert then makes sure all four are
        // accepted before this row's are taken out.
        compat::d3d9::ResetConfig();
        auto& formats = compat::d3d9::GetConfig().adapters[0].renderTargetFormats;
        formats.insert({D3DFMT_A8R8G8B8, D3DFMT_R8G8B8, D3DFMT_R5G6B5, D3DFMT_A4R4G4B4});
        for (D3DFORMAT format : c.refused)
            formats.erase(format);
        Start();
        EXPECT_EQ(mSystem->GetTargetFormat(), c.expected);
        mSystem->Shutdown();
        mSystem->Release();
        // Keeps TearDown from using the released system after the last round.
        mSystem = nullptr;
    }
}

} // namespace

TEST_F(GraphicsSystemTest, StartUpInstallsTheRotationTranslationKeyInterpolator)
{
    tz::anim::ClearKeyframeSchemes();
    // This scheme object is shared, so its function pointer is saved here and put back at the end.
    tz::anim::KeyframeScheme* scheme = tz::anim::GetRotationTranslationScheme();
    const auto before = scheme->Interpolate;
    // Blanked so that the pointer found after Start can only have been set by start-up.
    scheme->Interpolate = nullptr;
    ASSERT_EQ(tz::anim::RegisterKeyframeScheme(scheme), 1);
    Start();
    EXPECT_EQ(tz::anim::FindKeyframeScheme(1)->Interpolate, &InterpolateRotTransKeys);
    scheme->Interpolate = before;
    // Leaves no registered scheme behind for other tests.
    tz::anim::ClearKeyframeSchemes();
}

TEST_F(GraphicsSystemTest, CachedTexturesAreDroppedByTheirKeys)
{
    Start();
    cTextureManager* textures = mSystem->GetTextureManager();
    cTexture* unused = textures->CreateTexture(0x5101, 0x77, 4, 4, 1, 8, 21, 0);
    cTexture* held = textures->CreateTexture(0x5102, 0x77, 4, 4, 1, 8, 21, 0);
    ASSERT_NE(unused, nullptr);
    ASSERT_NE(held, nullptr);
    // The held texture now has two uses, one from its creation and this one; caching it makes
    // three.
    held->AddUse(); // another holder
    mSystem->CacheTexture(unused);
    mSystem->CacheTexture(held);
    // One use from its creation and one from the cache.
    EXPECT_EQ(unused->GetUseCount(), 2);
    const size_t entries = textures->GetEntryCount();
    // Gives back the cache's use of each, then asks for a drop by key. The unused texture falls
    // from 2 to 1 and leaves the manager; the held one falls from 3 to 2 and stays.
    mSystem->ReleaseCachedTextures();
    EXPECT_EQ(mSystem->GetCachedTextureCount(), 0u);
    EXPECT_EQ(textures->GetEntryCount(), entries - 1) << "the unused one went at once";
    EXPECT_FALSE(textures->TextureExists(0x5101, 0x77));
    EXPECT_EQ(held->GetUseCount(), 2) << "the other holder keeps its texture";
    held->DropUse();
    EXPECT_EQ(mSystem->GetDefaultRaster(), textures->GetPlaceholder(2)->GetRaster());
}

TEST_F(GraphicsSystemTest, CachedResourcesGoBeforeTheTextureManagerTheyGiveTheirTexturesBackTo)
{
    auto* resources = new ResourceManager;
    // The test's own resource manager replaces the current one, which is kept for putting back.
    // The cache is created before Start, so that it exists for the system's whole life.
    ResourceManager* before = ResourceManager::Set(resources);
    CreateResourceCache(resources);
    Start();
    cTextureHoldingResource model;
    ASSERT_TRUE(RegisterWithKey(Zo::ResourceKey{0x5201, 0x2F7D0004, 0x40626200}, &model));
    // The count goes from 2 to 1, so the flush during shutdown is what drops the last reference.
    model.Release(); // the world that loaded it let it go; only the cache holds it now
    ASSERT_FALSE(model.mReleased);
    mSystem->Shutdown();
    mSystem->Release();
    // The system is already released; null makes TearDown skip it.
    mSystem = nullptr;
    EXPECT_TRUE(model.mReleased) << "shutdown flushes the caches";
    EXPECT_TRUE(model.mReleasedWithTextures) << "the texture manager was already gone";
    // The cache is shut down while its resource manager still exists; only then is the earlier
    // manager restored and this one released.
    ShutdownResourceCache(resources);
    ResourceManager::Set(before);
    resources->Release();
}
