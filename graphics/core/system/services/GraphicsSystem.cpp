/*
 * Starts the graphics services in dependency order, publishes them through process-wide setters,
 * and takes them down again so that each one goes while the services it needs still exist.
 * Optional managers come from a table of registered creators, and a kind without one is skipped at
 * start and ignored at stop. The renderer is adopted before Initialize, because the render-target
 * manager, the back-buffer callback and the clear layer use the pointer held at that moment.
 * Render targets are made on first request, sized from the bake size, the back buffer or
 * properties, and keep that size until released. Shutdown can be repeated, since its steps test a
 * flag or a pointer that it clears.
 */
#include "graphics/core/system/services/GraphicsSystem.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "app/resources/ResourceManager.h"
#include "compat/d3d9/D3D9Control.h"
#include "compat/d3d9/d3d9.h"
#include "graphics/core/renderer/draw/BufferDraw.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/materials/ScriptRenderer.h"
#include "graphics/core/materials/ShaderGenerator.h"
#include "graphics/core/renderer/RenderLayer.h"
#include "graphics/core/renderer/filters/FilterChainStack.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/renderer/device/GraphicsDevice.h"
#include "graphics/core/system/services/DebugModels.h"
#include "graphics/core/text/TextSystem.h"
#include "graphics/core/textures/GameModel.h"
#include "graphics/core/textures/GraphicsFactory.h"
#include "graphics/core/textures/ImageDataFactory.h"
#include "graphics/core/textures/PlatformArenaServices.h"
#include "app/kernel/render/ArenaRenderObject.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/world/IViewer.h"
#include "graphics/world/PoseMaths.h"
#include "graphics/world/ShaderFragmentConditions.h"
#include "graphics/mesh/IMeshBuilder.h"
#include "platform/src/graphics/core/device/target/dx9/tzgdrvgraph.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <string>

namespace {

constexpr int32_t kTargetFormat = 21; // A8R8G8B8
constexpr uint32_t kOptionalFeatureProperty = 76;
// EnsureTarget multiplies this property by the scale property to get the side of both square GIF
// export targets.
constexpr uint32_t kGifSideProperty = 0x05893ED4;
constexpr uint32_t kGifScaleProperty = 0x05893EE8;
// One property per effects buffer, indexed by the buffer's index; each divides the back-buffer
// size.
constexpr uint32_t kEffectsDivisorProperties[4] = {0x067753F8, 0x067753FD, 0x06775401, 0x06775404};
// Passed one by one to the flushCache setting when the optional feature changes value.
constexpr uint32_t kFlushedCacheKinds[4] = {4, 5, 9, 10};
// In order of preference for ChooseTargetFormat. As D3DFORMAT values they are A8R8G8B8, R8G8B8,
// R5G6B5 and A4R4G4B4.
constexpr int32_t kCandidateFormats[4] = {21, 20, 23, 26};
// Maps a caller's bake kind to a named target. The order differs from that of the target names
// (kind 0 is kAORTT, kind 1 is kSplatterRTT), so a kind must go through this table and not be
// cast.
constexpr cGraphicsSystem::eTarget kBakeKinds[5] = {cGraphicsSystem::kAORTT, cGraphicsSystem::kSplatterRTT,
                                                    cGraphicsSystem::kFinalBakedRTT, cGraphicsSystem::kNMapSpecRTT,
                                                    cGraphicsSystem::kBakeInfoRTT};

// Held for both lookup and replacement, so creators may be registered and read from different
// threads.
std::mutex gCreatorsLock;
// Indexed by eGraphicsManager; a null slot means that nobody registered the kind.
GraphicsManagerCreator gCreators[size_t(eGraphicsManager::kCount)] = {};

// Clears the viewer it is given, colour, depth and stencil: every frame starts from a
// cleared target.
class cClearLayer final : public IRenderLayer
{
public:
    int32_t AddRef() override { return ++mRefs; }
    int32_t Release() override
    {
        // The new count is kept in a local because mRefs no longer exists once the object has
        // deleted itself.
        const int32_t left = --mRefs;
        if (left == 0)
            delete this;
        return left;
    }
    void Render(uint32_t, uint32_t, IViewer* const* viewers, FrameStatistics*) override
    {
        // Only the first viewer is cleared; a null array or a null first entry makes the layer do
        // nothing.
        if (viewers && viewers[0])
            viewers[0]->Clear(IViewer::kClearAll);
    }

private:
    // Starts at zero, so whoever creates the layer must call AddRef before passing it on;
    // otherwise the first AddRef and Release pair elsewhere would delete it.
    std::atomic<int32_t> mRefs{0};
};

// Gives the fallback whenever the property list reports failure, whatever GetInt32 may have left
// in the local.
int32_t ReadInt(uint32_t id, int32_t fallback)
{
    int32_t value = fallback;
    if (!cPropertyList::GetInt32(&AppPropertyList(), id, value))
        return fallback;
    return value;
}

// These wrappers give the differently typed setters one signature, so that StartManager and
// StopManager can take any of them as a function pointer; a null service clears the entry.
void PublishLighting(void* service) { SetLightingManager(service); }
void PublishModels(void* service) { SetModelManager(service); }
void PublishBake(void* service) { SetThumbnailRenderer(service); }
void PublishEffectsRenderer(void* service) { SetEffectsRenderer(service); }
// A static_cast from void* adjusts nothing, so GetService of the effects graphics manager has to
// return a pointer that was a Plexa::IGraphicsHost* when it became void*.
void PublishPlexaHost(void* service) { SetPlexaGraphicsHost(static_cast<Plexa::IGraphicsHost*>(service)); }

} // namespace

// The returned creator lets a caller put the earlier one back. Creators are looked up while
// Initialize runs, so one registered after that takes effect only at the next start following a
// Shutdown.
GraphicsManagerCreator RegisterGraphicsManagerCreator(eGraphicsManager kind, GraphicsManagerCreator creator)
{
    std::lock_guard<std::mutex> lock(gCreatorsLock);
    GraphicsManagerCreator previous = gCreators[size_t(kind)];
    gCreators[size_t(kind)] = creator;
    return previous;
}

GraphicsManagerCreator FindGraphicsManagerCreator(eGraphicsManager kind)
{
    std::lock_guard<std::mutex> lock(gCreatorsLock);
    // kCount and anything above it give null, the same answer as an unregistered kind.
    return kind < eGraphicsManager::kCount ? gCreators[size_t(kind)] : nullptr;
}

const char* GraphicsManagerName(eGraphicsManager kind)
{
    // The order must follow eGraphicsManager, because the kind is used directly as the index.
    static const char* const names[] = {"vertex-declaration table", "static-buffer draw", "lighting manager",
                                        "model manager",            "bake manager",       "effects graphics service",
                                        "effects renderer system",  "effects renderer"};
    return kind < eGraphicsManager::kCount ? names[size_t(kind)] : "?";
}

const char* GraphicsManagerOwner(eGraphicsManager kind)
{
    // Parallel to the name table and in the same enum order; a new kind needs an entry in both.
    static const char* const owners[] = {"renderer core",          "meshes and models",      "lighting and bake jobs",
                                         "model world and viewer", "lighting and bake jobs", "Plexa effects",
                                         "game object graphics",   "game object graphics"};
    return kind < eGraphicsManager::kCount ? owners[size_t(kind)] : "?";
}

const char* cGraphicsSystem::TargetName(eTarget target)
{
    // Must stay in eTarget order. EnsureTarget also passes these strings to the render-target
    // manager as the names of the targets, so they are more than log text.
    static const char* const names[kTargetCount] = {
        "SplatterRTT", "AORTT",        "BakeInfoRTT", "NMapSpecRTT",       "FinalBakedRTT",
        "SmallFinalBakedRTT", "AnimGIFExportRTT", "EditGIFExportRTT", "DepthTexture", "ShadowRTT",
        "ShadowBlurTexture", "CameraSnapshot", "LargeThumbnailRTT", "ThumbnailBoundsRect"};
    return target < kTargetCount ? names[target] : "?";
}

cGraphicsSystem::cGraphicsSystem() = default;
cGraphicsSystem::cGraphicsSystem(Settings settings) : mSettings(std::move(settings)) {}

cGraphicsSystem::~cGraphicsSystem()
{
    // Harmless after an explicit Shutdown, which leaves the flag false and the pointers null.
    Shutdown();
}

int32_t cGraphicsSystem::Release()
{
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

void cGraphicsSystem::Log(const char* format, ...) const
{
    if (!mSettings.log)
        return;
    // vsnprintf cuts a longer line to 255 characters and still terminates it.
    char line[256];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(line, sizeof line, format, arguments);
    va_end(arguments);
    mSettings.log(line);
}

// Call this or AdoptRenderer before Initialize, which wires the renderer into several services. On
// failure neither the member nor the published renderer changes.
bool cGraphicsSystem::CreateRenderer(uint32_t width, uint32_t height, bool fullScreen)
{
    auto* renderer = new cRenderer;
    renderer->AddRef();
    // The device is attempted only if Initialize succeeded; either failure ends in the same
    // cleanup of the half-made renderer.
    if (!renderer->Initialize(mSettings.messageServer, mSettings.host) ||
        !renderer->CreateDevice(width, height, fullScreen)) {
        renderer->Shutdown();
        renderer->Release();
        return false;
    }
    AdoptRenderer(renderer);
    // Drops the local reference only; the one taken by AdoptRenderer keeps the renderer alive
    // until Shutdown.
    renderer->Release();
    return true;
}

void cGraphicsSystem::AdoptRenderer(cRenderer* renderer)
{
    // The member holds its own reference, so the caller keeps and must release its own.
    zostl::IntrusivePtrAssign(mRenderer, renderer);
    SetRenderer(renderer);
}

// Runs create, initialise, store and publish in that order, so a service is not visible through
// its App entry before its Initialize has run. The reference that comes with the new manager is
// kept in mManagers and given back by StopManager.
void cGraphicsSystem::StartManager(eGraphicsManager kind, void (*publish)(void*))
{
    GraphicsManagerCreator creator = FindGraphicsManagerCreator(kind);
    IGraphicsManager* manager = creator ? creator() : nullptr;
    // Covers both a missing creator and a creator that returned null; the slot stays null and the
    // start goes on.
    if (!manager) {
        Log("%s: absent, skipped (its subsystem, %s, is not in this program)", GraphicsManagerName(kind),
            GraphicsManagerOwner(kind));
        return;
    }
    manager->Initialize();
    mManagers[size_t(kind)] = manager;
    // The entry receives GetService, which may be a different object from the manager itself.
    if (publish)
        publish(manager->GetService());
    Log("%s: started", GraphicsManagerName(kind));
}

void cGraphicsSystem::StopManager(eGraphicsManager kind, void (*publish)(void*))
{
    // A reference to the table slot, so that setting it to null below empties the table as well.
    IGraphicsManager*& manager = mManagers[size_t(kind)];
    if (!manager)
        return;
    // The effects services are stopped before their entry is cleared; the others after.
    const bool clearLast = kind == eGraphicsManager::kEffectsRenderer || kind == eGraphicsManager::kEffectsGraphics;
    // For most kinds the entry is emptied first, so no one can fetch a service that is already
    // shutting down.
    if (publish && !clearLast)
        publish(nullptr);
    manager->Shutdown();
    manager->Release();
    manager = nullptr;
    // These two kinds stay reachable through their entry while their own Shutdown runs, and the
    // entry is emptied only after the release.
    if (publish && clearLast)
        publish(nullptr);
    Log("%s: shut down", GraphicsManagerName(kind));
}

bool cGraphicsSystem::Initialize()
{
    // A second call without a Shutdown in between changes nothing and still reports success.
    if (mStarted)
        return true;
    mStarted = true;
    ResourceManager* resources = ResourceManager::Get();

    mFactory = new cGraphicsFactory;
    mFactory->AddRef();
    mImageFactory = new cImageDataFactory(mSettings.imageDataCodec);
    mImageFactory->AddRef();
    // Without a resource manager the factories are still made and initialised, but no resource
    // lookup goes through them.
    if (resources) {
        resources->RegisterFactory(true, mFactory, 0);
        resources->RegisterFactory(true, mImageFactory, 0);
    }
    mFactory->Initialize();
    mImageFactory->Initialize();
    {
        // The graphics factory names its types; the game's formats are read once the client's
        // start-up has installed the game readers.
        std::string types;
        for (uint32_t i = 0; i < cGraphicsFactory::kTypeCount; ++i) {
            char id[16];
            std::snprintf(id, sizeof id, "%s0x%08X", i ? " " : "", cGraphicsFactory::TypeIds()[i]);
            types += id;
        }
        Log("graphics factories: registered, %u graphics types (%s), game readers %s", cGraphicsFactory::kTypeCount,
            types.c_str(), cGraphicsFactory::GetGameReaders().readModel ? "installed" : "absent");
    }
    Log(mSettings.imageDataCodec ? "image data: read and written in its stored form"
                                 : "image data: no reader or writers, absent, skipped");
    mDevice = new cGraphicsDevice(mSettings.messageServer);
    mDevice->AddRef();
    mDevice->Startup();
    Log("graphics device: started, %s, %s",
        mDevice->AreTypesRegistered() ? "engine types registered" : "engine types not all registered",
        mDevice->HasEventQuery() ? "GPU event query ready" : "no GPU event query");
    Log(RegisterRotTransInterpolator() ? "key type 1: rotation-and-translation interpolator"
                                       : "key type 1: no entry in the key-type table");
    // Services that someone else installed are left alone; the flag makes Shutdown remove only
    // what was installed here.
    if (!GetArenaServices()) {
        SetArenaServices(&cPlatformArenaServices::Get());
        mInstalledArenaServices = true;
    }

    StartManager(eGraphicsManager::kVertexDeclarations, nullptr);
    // Sits between the two managers on purpose: Shutdown destroys it after the static-buffer draw
    // has stopped and before the vertex declarations go.
    Materials::BufferDrawCreate();
    StartManager(eGraphicsManager::kStaticBufferDraw, nullptr);

    // Owned as a plain pointer and published in two places; Shutdown has to clear both before
    // deleting it.
    mShaderCallbacks = new Materials::cShaderCallbackRegistry;
    SetShaderDataRegistry(mShaderCallbacks);
    Materials::ScriptRendererEnvironment().mRegistry = mShaderCallbacks;

    mTextures = new cTextureManager;
    mTextures->AddRef();
    mTextures->Initialize();
    SetTextureManager(mTextures->GetKernelInterface());
    Log("texture manager: started");

    // Text is optional: with no engine, or when Start fails, mText stays null and the rest of the
    // system starts normally.
    if (ZoText::ITextEngine* engine = ZoText::GetTextEngine()) {
        mText = std::make_unique<cTextSystem>();
        cTextSystem::Settings text;
        text.textures = mTextures;
        text.fontTable = mSettings.fontTable;
        text.log = mSettings.log;
        if (!mText->Start(engine, text))
            mText.reset();
    } else {
        Log("text system: text engine absent, skipped (the text engine is not in this program)");
    }

    // Needs the texture manager made above, and uses the renderer adopted so far, which may be
    // null.
    mTargets = new cRenderTargetManager(mTextures, mRenderer);
    mTargets->AddRef();
    mTargets->Initialize();
    SetRenderTargetManager(mTargets);
    Log("render-target manager: started");

    mMaterials = new Materials::cMaterialManager;
    mMaterials->mContainers = mSettings.containers;
    mMaterials->mTextureManager = mTextures;
    // The callback captures this copy rather than the system, so it does not follow a renderer
    // adopted later. Without a renderer it reports a size of 0 by 0.
    cRenderer* renderer = mRenderer;
    mMaterials->mBackBufferSize = [renderer](uint32_t& width, uint32_t& height) {
        width = renderer ? renderer->GetBackBufferSize()[0] : 0;
        height = renderer ? renderer->GetBackBufferSize()[1] : 0;
    };
    // Returns a pipeline only if it read completely from the stream; a failed read releases the
    // object and yields null.
    mMaterials->mPipelineFactory = [](uint32_t, Zo::IO::IStream* stream) -> Materials::IRenderPipeline* {
        auto* pipeline = new Materials::cScriptRenderer;
        if (pipeline->Read(stream))
            return pipeline;
        pipeline->Release();
        return nullptr;
    };
    static cShaderFragmentSelector sFragmentSelector; // stateless; shared by every system
    mMaterials->SetFragmentSelector(&sFragmentSelector);
    mMaterials->Initialize();
    SetMaterialManager(mMaterials);
    Log("material manager: started");

    // Read before the model context is filled, and kept as the value that Update compares against
    // each frame.
    mOptionalFeature = ReadOptionalFeature();
    GameModelContext context;
    context.materials = mMaterials;
    context.textures = mTextures;
    context.resources = resources;
    context.placeholders = mOptionalFeature;
    // Comes after the material and texture managers because the context carries both pointers;
    // Shutdown replaces it with an empty one before the texture manager is released.
    mFactory->SetModelContext(context);

    StartManager(eGraphicsManager::kLighting, PublishLighting);
    StartManager(eGraphicsManager::kModelWorld, PublishModels);

    if (MeshBuilderCreator creator = FindMeshBuilderCreator()) {
        // The builder lives only for this block; the models stay in mBuiltInModels with one
        // reference each.
        std::unique_ptr<IMeshBuilder> builder(creator());
        const uint32_t built = builder ? DebugModels::Build(*builder, resources, mBuiltInModels) : 0;
        Log("debug models: %u built", built);
    } else {
        Log("debug models: mesh builder absent, skipped");
    }

    StartManager(eGraphicsManager::kBake, PublishBake);
    StartManager(eGraphicsManager::kEffectsGraphics, PublishPlexaHost);
    StartManager(eGraphicsManager::kEffectsRendererSystem, nullptr);
    StartManager(eGraphicsManager::kEffectsRenderer, PublishEffectsRenderer);

    // With no renderer there is nothing to attach to, and mClearLayer stays null. The AddRef is
    // the system's own reference, separate from whatever the renderer holds.
    if (mRenderer) {
        mClearLayer = new cClearLayer;
        mClearLayer->AddRef();
        mRenderer->SetLayer(mClearLayer, 0, 0);
    }

    mCallerValues[0] = 0;
    for (Target& buffer : mBakeBuffers)
        if (buffer.mTexture)
            TexturePtrAssign(buffer.mTexture, nullptr);

    mTargetFormat = ChooseTargetFormat();
    Log("render-target format: %d", mTargetFormat);
    return true;
}

bool cGraphicsSystem::ReadOptionalFeature() const
{
    return AppPropertyList().GetBool(kOptionalFeatureProperty);
}

// Returns the first candidate that works both as a render-target texture and together with the
// current depth format, or -1 if there is no Direct3D object or no candidate passes.
int32_t cGraphicsSystem::ChooseTargetFormat() const
{
    tz::graphics::DriverData& driver = tz::graphics::Driver();
    if (!driver.d3d)
        return -1;
    // The device checks need a concrete display format, so an unknown back-buffer format is
    // replaced by X8R8G8B8.
    const D3DFORMAT display =
        driver.present.BackBufferFormat != D3DFMT_UNKNOWN ? driver.present.BackBufferFormat : D3DFMT_X8R8G8B8;
    const D3DFORMAT depth = driver.present.AutoDepthStencilFormat;
    for (int32_t format : kCandidateFormats) {
        if (Failed(driver.d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, display, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE,
                                                 D3DFORMAT(format))))
            continue;
        // A format may pass the first check and fail here: if A8R8G8B8 does not match the depth
        // format, R8G8B8 is tried next.
        if (Failed(driver.d3d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, display, D3DFORMAT(format), depth)))
            continue;
        return format;
    }
    return -1;
}

bool cGraphicsSystem::ClearRendererLayers()
{
    if (mRenderer)
        mRenderer->ClearLayers();
    return true;
}

void cGraphicsSystem::Update(float gameSeconds, float realSeconds)
{
    // The property is polled every frame, but the context update and the cache flushes happen only
    // on the frame where it changes.
    const bool feature = ReadOptionalFeature();
    if (feature != mOptionalFeature) {
        mOptionalFeature = feature;
        if (mFactory) {
            // The context is read back and altered in one field, so its manager pointers are kept.
            GameModelContext context = mFactory->GetModelContext();
            context.placeholders = feature;
            mFactory->SetModelContext(context);
        }
        if (mSettings.flushCache)
            for (uint32_t kind : kFlushedCacheKinds)
                mSettings.flushCache(kind);
    }
    // Rounds to the nearest millisecond: 0.0166 s becomes 17 and 0.0004 s becomes 0, so very short
    // frames can report no elapsed time.
    const uint32_t milliseconds = uint32_t(std::lround(double(realSeconds) * 1000.0));
    // Lighting is updated before the texture and material managers, and the model world after
    // them.
    if (IGraphicsManager* lighting = GetManager(eGraphicsManager::kLighting))
        lighting->Update(gameSeconds, realSeconds, milliseconds);
    if (mTextures)
        mTextures->Update();
    if (mMaterials)
        mMaterials->Update();
    if (IGraphicsManager* models = GetManager(eGraphicsManager::kModelWorld))
        models->Update(gameSeconds, realSeconds, milliseconds);
}

void cGraphicsSystem::UpdateInput(uint32_t value)
{
    if (mRenderer)
        mRenderer->UpdateInput();
    if (IGraphicsManager* effects = GetManager(eGraphicsManager::kEffectsRenderer))
        effects->UpdateInput(value);
}

bool cGraphicsSystem::GetFilterSourceHandle(RenderTargetHandle& out) const
{
    IGraphicsManager* effects = GetManager(eGraphicsManager::kEffectsRenderer);
    // Works on copies of the caller's page and slot, so out is written only on success.
    int32_t page = out.mPage, slot = out.mSlot;
    if (!effects || !effects->GetFilterSourceHandle(page, slot))
        return false;
    out = {page, slot};
    return true;
}

bool cGraphicsSystem::HasActiveFilters() const
{
    IGraphicsManager* effects = GetManager(eGraphicsManager::kEffectsRenderer);
    return effects && effects->HasActiveFilters();
}

void cGraphicsSystem::SetFilterChains(std::unique_ptr<OV::Graphics::FilterChainStack> chains)
{
    mFilterChains = std::move(chains);
}

// Each call adds one use and one list entry, even for a texture already listed, so uses and
// entries stay matched.
void cGraphicsSystem::CacheTexture(cTexture* texture)
{
    if (!texture)
        return;
    texture->AddUse();
    mCachedTextures.push_back(texture);
}

void cGraphicsSystem::ReleaseCachedTextures()
{
    std::vector<cTexture*> cached;
    // The member list is emptied first, so a texture cached while this loop runs goes into a fresh
    // list and is not lost or visited here.
    cached.swap(mCachedTextures);
    for (cTexture* texture : cached)
    {
        // The key is fetched before the use is dropped, because the texture may no longer be there
        // to ask afterwards; DropTexture then works from the key alone.
        Zo::ResourceKey key{};
        if (mTextures)
            mTextures->GetTextureKey(key, texture);
        texture->DropUse();
        if (mTextures)
            mTextures->DropTexture(key);
    }
}

tz::graphics::Raster* cGraphicsSystem::GetDefaultRaster() const
{
    // Placeholder 2 serves as the default; null comes back if the texture manager or that
    // placeholder is absent.
    cTexture* white = mTextures ? mTextures->GetPlaceholder(2) : nullptr;
    return white ? white->GetRaster() : nullptr;
}

bool cGraphicsSystem::Shutdown()
{
    // Only what Initialize built is undone in this block. The steps after it run regardless, so a
    // renderer created without Initialize is released too.
    if (mStarted) {
        mStarted = false;
        // Has to come while the texture manager exists, since each texture is also dropped there
        // by key.
        ReleaseCachedTextures();
        for (cGameModel* model : mBuiltInModels)
            model->Release();
        mBuiltInModels.clear();
        StopManager(eGraphicsManager::kBake, PublishBake);
        StopManager(eGraphicsManager::kModelWorld, PublishModels);
        // The filter chains go before the effects renderer and the other effects services are
        // stopped.
        if (mFilterChains) {
            mFilterChains->ShutdownFilterChains();
            mFilterChains.reset();
            Log("filter chains: shut down");
        }
        StopManager(eGraphicsManager::kEffectsRenderer, PublishEffectsRenderer);
        StopManager(eGraphicsManager::kEffectsRendererSystem, nullptr);
        StopManager(eGraphicsManager::kEffectsGraphics, PublishPlexaHost);
        StopManager(eGraphicsManager::kLighting, PublishLighting);
        if (mMaterials) {
            // The published pointer is cleared only if it is still this one, so a manager that
            // someone else has published stays in place. The same test guards the other entries
            // below.
            if (::GetMaterialManager() == mMaterials)
                SetMaterialManager(nullptr);
            const Materials::cShaderGenerator& generator = mMaterials->GetGenerator();
            // The counts are copied now because the generator is reached through the material
            // manager, which is released before the log line is written.
            const uint32_t vertexShaders = generator.mGeneratedVertexShaders;
            const uint32_t pixelShaders = generator.mGeneratedPixelShaders;
            mMaterials->Shutdown();
            mMaterials->Release();
            mMaterials = nullptr;
            Log("material manager: shut down (%u vertex and %u pixel shaders generated)", vertexShaders, pixelShaders);
        }
        // All targets are given back while mTargets is alive, because ReleaseTarget needs it to
        // return the handles.
        for (Target& target : mNamed)
            ReleaseTarget(target);
        for (Target& target : mBakeBuffers)
            ReleaseTarget(target);
        for (Target& target : mEffectsBuffers)
            ReleaseTarget(target);
        mCallerValues[0] = mCallerValues[1] = 0;
        if (mTargets) {
            if (::GetRenderTargetManager() == mTargets)
                SetRenderTargetManager(nullptr);
            mTargets->Shutdown();
            mTargets->Release();
            mTargets = nullptr;
            Log("render-target manager: shut down");
        }
        if (mText) {
            mText->Stop();
            mText.reset();
        }
        // Removes the pointers to the material manager, already released, and to the texture
        // manager, which goes next.
        if (mFactory)
            mFactory->SetModelContext({});
        // What the caches still hold (models whose holders stopped above) gives its textures
        // back as it goes, so it goes while the texture manager is there.
        if (ResourceManager* resources = ResourceManager::Get())
            for (int pass = 0; pass < 3; ++pass)
                resources->FlushCaches(nullptr, nullptr);
        if (mTextures) {
            if (::GetTextureManager() == mTextures->GetKernelInterface())
                SetTextureManager(nullptr);
            mTextures->Shutdown();
            mTextures->Release();
            mTextures = nullptr;
            Log("texture manager: shut down");
        }
        if (mShaderCallbacks) {
            if (::GetShaderDataRegistry() == mShaderCallbacks)
                SetShaderDataRegistry(nullptr);
            // Cleared only if it still points to this registry, which is deleted just below.
            if (Materials::ScriptRendererEnvironment().mRegistry == mShaderCallbacks)
                Materials::ScriptRendererEnvironment().mRegistry = nullptr;
            delete mShaderCallbacks;
            mShaderCallbacks = nullptr;
        }
        StopManager(eGraphicsManager::kStaticBufferDraw, nullptr);
        Materials::BufferDrawDestroy();
        StopManager(eGraphicsManager::kVertexDeclarations, nullptr);
    }
    // The renderer's layers are cleared before the system lets go of its own reference to the
    // clear layer.
    if (mClearLayer) {
        if (mRenderer)
            mRenderer->ClearLayers();
        mClearLayer->Release();
        mClearLayer = nullptr;
    }
    if (mDevice) {
        // Its event query belongs to the Direct3D device, which goes with the renderer.
        mDevice->Release();
        mDevice = nullptr;
        Log("graphics device: released");
    }
    if (mRenderer) {
        // The entry is emptied before the renderer shuts down, so GetRenderer does not return it
        // during its teardown.
        if (::GetRenderer() == mRenderer)
            SetRenderer(nullptr);
        mRenderer->Shutdown();
        mRenderer->Release();
        mRenderer = nullptr;
        Log("renderer: shut down");
        // What the device still held when it went: one line each, none in a clean run.
        const std::vector<std::string>& leaks = compat::d3d9::LeakReport();
        Log("graphics device: %zu objects left at release", leaks.size());
        for (const std::string& leak : leaks)
            Log("graphics device: left %s", leak.c_str());
    }
    // The factories are taken out of the resource manager before they are released, so it is not
    // left with pointers to them.
    if (ResourceManager* resources = ResourceManager::Get()) {
        if (mFactory)
            resources->RegisterFactory(false, mFactory, 0);
        if (mImageFactory)
            resources->RegisterFactory(false, mImageFactory, 0);
    }
    if (mFactory) {
        mFactory->Shutdown();
        mFactory->Release();
        mFactory = nullptr;
    }
    if (mInstalledArenaServices) {
        // Pending releases run while the arena services are still installed, and after the
        // renderer and the managers have gone.
        RunPendingArenaReleases();
        if (GetArenaServices() == &cPlatformArenaServices::Get())
            SetArenaServices(nullptr);
        mInstalledArenaServices = false;
    }
    if (mImageFactory) {
        mImageFactory->Release();
        mImageFactory = nullptr;
    }
    return true;
}

// ---- named targets ----

bool cGraphicsSystem::MakeTarget(Target& target, int32_t width, int32_t height, uint32_t flags, const char* name)
{
    if (!mTargets)
        return false;
    const RenderTargetHandle handle = mTargets->AcquireNamed(width, height, kTargetFormat, flags, name);
    // A handle counts as valid only if both parts are set; -1 in either means that nothing was
    // acquired.
    if (handle.mPage == -1 || handle.mSlot == -1)
        return false;
    target.mHandle = handle;
    // The texture is held through TexturePtrAssign and must be let go the same way; the raster is
    // a plain pointer taken from the manager.
    TexturePtrAssign(target.mTexture, mTargets->GetTargetTexture(handle.mPage, handle.mSlot));
    target.mRaster = mTargets->GetTargetRaster(handle.mPage, handle.mSlot);
    return true;
}

// Works on a target that was never made: the page is -1 and the texture null, so only the reset
// takes effect.
void cGraphicsSystem::ReleaseTarget(Target& target)
{
    if (mTargets && target.mHandle.mPage != -1)
        mTargets->ReleaseTarget(target.mHandle.mPage, target.mHandle.mSlot);
    if (target.mTexture)
        TexturePtrAssign(target.mTexture, nullptr);
    // Puts the page back to -1, which makes the next EnsureTarget create the target afresh at the
    // sizes then in force.
    target = Target{};
}

// An existing target is returned at once, so a change of bake size, back buffer or GIF properties
// has no effect until that target has been released.
bool cGraphicsSystem::EnsureTarget(eTarget which)
{
    Target& target = mNamed[which];
    if (target.mHandle.mPage != -1)
        return true;
    const int32_t bake = mBakeSize;
    const uint32_t* screen = mRenderer ? mRenderer->GetBackBufferSize() : nullptr;
    // Only the low 16 bits of each dimension are used; without a renderer both are 0.
    const int32_t screenWidth = screen ? int32_t(screen[0] & 0xFFFF) : 0;
    const int32_t screenHeight = screen ? int32_t(screen[1] & 0xFFFF) : 0;
    // For example, a side of 128 and a scale of 2 give a target of 256 by 256.
    const uint32_t gifSide = AppPropertyList().GetUInt32(kGifSideProperty) * AppPropertyList().GetUInt32(kGifScaleProperty);
    const char* name = TargetName(which);
    switch (which) {
    case kSplatterRTT:
    case kAORTT:
    case kBakeInfoRTT:
    case kNMapSpecRTT:
    case kFinalBakedRTT: return MakeTarget(target, bake, bake, 0, name);
    // Half the bake size on each side: 1024 gives 512.
    case kSmallFinalBakedRTT: return MakeTarget(target, bake >> 1, bake >> 1, 0, name);
    case kAnimGIFExportRTT:
    case kEditGIFExportRTT: return MakeTarget(target, int32_t(gifSide), int32_t(gifSide), 0, name);
    case kDepthTexture: return MakeTarget(target, screenWidth, screenHeight, 0, name);
    case kShadowRTT:
    case kLargeThumbnailRTT: return MakeTarget(target, 512, 512, 0, name);
    case kShadowBlurTexture:
    case kCameraSnapshot: return MakeTarget(target, screenWidth, screenHeight, 1, name);
    case kThumbnailBoundsRect: return MakeTarget(target, 64, 64, 0, name);
    default: return false;
    }
}

tz::graphics::Raster* cGraphicsSystem::GetTargetRaster(eTarget which)
{
    if (which >= kTargetCount)
        return nullptr;
    // The camera snapshot is not created by this getter or by GetTargetTexture; both give null for
    // it until another path, such as GetTargetHandle, has made it.
    if (which != kCameraSnapshot && !EnsureTarget(which))
        return nullptr;
    const Target& target = mNamed[which];
    if (!target.mTexture)
        return nullptr;
    // The raster is asked from the manager again by handle rather than taken from the copy stored
    // in the target.
    return mTargets ? mTargets->GetTargetRaster(target.mHandle.mPage, target.mHandle.mSlot) : nullptr;
}

cTexture* cGraphicsSystem::GetTargetTexture(eTarget which)
{
    if (which >= kTargetCount)
        return nullptr;
    // The result needs no test: after a failed creation the texture is still null, and null is
    // what the caller gets.
    if (which != kCameraSnapshot)
        EnsureTarget(which);
    return mNamed[which].mTexture;
}

RenderTargetHandle cGraphicsSystem::GetTargetHandle(eTarget which)
{
    // Unlike the raster and texture getters, this one creates the camera snapshot too.
    if (which >= kTargetCount || !EnsureTarget(which))
        return {};
    return mNamed[which].mHandle;
}

RenderTargetHandle cGraphicsSystem::GetBakeTargetHandle(uint32_t kind) const
{
    // Kind 2 is refused here along with out-of-range kinds, and the answer has page 0 but slot -1,
    // so a caller must test the slot as well as the page.
    if (kind >= 5 || kind == 2)
        return {0, -1};
    // Creates nothing: a target not made yet gives its empty handle. Kind 1, for example, reads
    // the kSplatterRTT entry.
    return mNamed[kBakeKinds[kind]].mHandle;
}

bool cGraphicsSystem::GetBakeTargetKey(uint32_t kind, Zo::ResourceKey& out)
{
    // Creates the target if needed and accepts kind 2, unlike GetBakeTargetHandle. When it returns
    // false, out has not been touched.
    if (kind >= 5 || !EnsureTarget(kBakeKinds[kind]) || !mTextures)
        return false;
    mTextures->GetTextureKey(out, mNamed[kBakeKinds[kind]].mTexture);
    return true;
}

RenderTargetHandle cGraphicsSystem::GetBakeBufferHandle(uint32_t index)
{
    if (index >= 2)
        return {};
    Target& buffer = mBakeBuffers[index];
    // Made on first use; if that fails the handle stays empty and the next call tries again.
    if (buffer.mHandle.mPage == -1)
        MakeTarget(buffer, mBakeSize, mBakeSize, 0, "BakeBuffers");
    return buffer.mHandle;
}

cTexture* cGraphicsSystem::GetBakeBuffer(uint32_t index)
{
    if (index >= 2)
        return nullptr;
    // Called for its side effect of creating the buffer; if creation fails, the texture returned
    // is null.
    GetBakeBufferHandle(index);
    return mBakeBuffers[index].mTexture;
}

void cGraphicsSystem::ReleaseBakeTargets()
{
    // The shadow target goes with the bake targets, while the depth, shadow-blur, snapshot,
    // thumbnail and GIF export targets are kept.
    for (eTarget target : {kSplatterRTT, kFinalBakedRTT, kBakeInfoRTT, kNMapSpecRTT, kSmallFinalBakedRTT, kShadowRTT,
                           kAORTT})
        ReleaseTarget(mNamed[target]);
    ReleaseBakeBuffers();
}

void cGraphicsSystem::ReleaseGifExportTargets()
{
    ReleaseTarget(mNamed[kAnimGIFExportRTT]);
    ReleaseTarget(mNamed[kEditGIFExportRTT]);
}

void cGraphicsSystem::ReleaseBakeBuffers()
{
    for (Target& buffer : mBakeBuffers)
        ReleaseTarget(buffer);
}

bool cGraphicsSystem::GetEffectsBufferHandle(uint32_t index, RenderTargetHandle& out)
{
    // Cleared first, so every failure leaves the caller with an empty handle rather than an old
    // one.
    out = {};
    if (index >= 4)
        return false;
    Target& buffer = mEffectsBuffers[index];
    if (buffer.mHandle.mPage == -1) {
        // Without a renderer there is no size to divide, so the buffer is not made and a later
        // call can try again.
        const uint32_t* screen = mRenderer ? mRenderer->GetBackBufferSize() : nullptr;
        if (!screen)
            return false;
        // A divisor below 1 counts as 1.
        const int32_t divisor = std::max(1, ReadInt(kEffectsDivisorProperties[index], 1));
        // Integer division drops the remainder: a width of 1366 with a divisor of 4 gives 341. The
        // cast then keeps the low 16 bits.
        const int32_t width = int32_t(uint16_t(screen[0] / uint32_t(divisor)));
        const int32_t height = int32_t(uint16_t(screen[1] / uint32_t(divisor)));
        if (!MakeTarget(buffer, width, height, 0, "EffectsBuffers"))
            return false;
        // Effects buffers keep the raster only.
        TexturePtrAssign(buffer.mTexture, nullptr);
    }
    out = buffer.mHandle;
    return true;
}

tz::graphics::Raster* cGraphicsSystem::GetEffectsBuffer(uint32_t index)
{
    RenderTargetHandle handle;
    if (!GetEffectsBufferHandle(index, handle))
        return nullptr;
    // Uses the raster that MakeTarget stored, since the buffer's texture reference has already
    // been dropped.
    return mEffectsBuffers[index].mRaster;
}
