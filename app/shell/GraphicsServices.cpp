/*
 * Brings the graphics system up over the framework's main window, drives it each frame and takes
 * it down again. Start makes the system and its renderer, publishes them, registers the managers,
 * effect types and hooks, and only then initialises the system and adds the main viewer and the
 * scene capture. Update and the getters lean on mSystem, which is null outside the span from Start
 * to Stop. Stop undoes the work roughly in reverse and also serves Start's failure path and the
 * destructor. The nested host class answers the renderer's questions about window, cursor and
 * desktop.
 */
#include "app/shell/GraphicsServices.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/ResourceCache.h"
#include "app/resources/ResourceManager.h"
#include "app/shell/AppFramework.h"
#include "app/shell/ModelViewEffects.h"
#include "app/shell/CaptureEffects.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/effects/GameEffectHooks.h"
#include "app/kernel/NeighbourServices.h"
#include "app/shell/window/CanvasWindow.h"
#include "bake/skin/SolidColourTextures.h"
#include "graphics/core/textures/ImageDataCodec.h"
#include "graphics/core/materials/ArenaContainerSource.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/materials/ShaderFragments.h"
#include "graphics/core/materials/ShaderLibrary.h"
#include "graphics/core/renderer/IRendererHost.h"
#include "graphics/core/renderer/Renderer.h"
#include "graphics/core/renderer/capture/SceneCapture.h"
#include "graphics/core/renderer/capture/system/ViewerCaptureServices.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/system/services/VertexDeclarationTable.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/lighting/bake/BakeManager.h"
#include "graphics/lighting/sh/SHRotation.h"
#include "graphics/lighting/sh/manager/LightingManager.h"
#include "graphics/world/EngineShaderData.h"
#include "graphics/world/Viewer.h"
#include "graphics/mesh/upload/GameModelMeshBuilder.h"
#include "graphics/mesh/upload/StaticBuffer.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "graphics/world/plexa/PlexaGraphicsHost.h"
#include "graphics/objects/effects_renderer/EffectsRendererServices.h"

#include "editor/parts/bake/CreaturePartRecords.h"
#include "effects/ComponentRegistry.h"
#include "effects/IGraphicsHost.h"
#include "effects/components/EffectsRegistration.h"

#include "compat/win32/windows.h"

#include <filesystem>
#include <string>

// The renderer's view of the main window and the framework.
class cGraphicsServices::cHost final : public IRendererHost
{
public:
    // The framework pointer is borrowed, so the framework must outlive this host. The window is
    // not cached: each method asks for it again, and so copes with a main window that does not
    // exist yet or is already gone.
    explicit cHost(cAppFramework* framework) : mFramework(framework) {}

    void* GetWindowHandle() override
    {
        CanvasWindow* window = mFramework->GetMainWindow();
        return window ? window->GetHandle() : nullptr;
    }
    // Without a window, or with a hidden or minimised one, the answer is false.
    bool IsDrawable() override
    {
        CanvasWindow* window = mFramework->GetMainWindow();
        return window && window->IsVisible() && !window->IsMinimized();
    }
    bool IsBusy() override { return mFramework->IsBusy(); }
    // Gives screen coordinates, not client ones. On failure x and y keep the caller's values.
    bool GetCursorPosition(int32_t& x, int32_t& y) override
    {
        POINT point{};
        if (!GetCursorPos(&point))
            return false;
        x = point.x;
        y = point.y;
        return true;
    }
    bool GetClientScreenRect(RendererRect& rect) override
    {
        CanvasWindow* window = mFramework->GetMainWindow();
        if (!window)
            return false;
        const RECT r = window->GetClientRectOnScreen();
        // RECT and RendererRect are both filled as left, top, right, bottom, so the result holds
        // edges rather than a width and height.
        rect = {r.left, r.top, r.right, r.bottom};
        return true;
    }
    void GetDesktopSize(uint32_t& width, uint32_t& height) override
    {
        width = uint32_t(GetSystemMetrics(SM_CXSCREEN));
        height = uint32_t(GetSystemMetrics(SM_CYSCREEN));
    }
    void SetWindowMode(bool fullScreen, uint32_t width, uint32_t height) override
    {
        if (CanvasWindow* window = mFramework->GetMainWindow())
            window->SetFullScreen(fullScreen, int32_t(width), int32_t(height));
    }
    // A full-screen window is left where it is, since a client rectangle applies only to windowed
    // mode. The last argument is ignored.
    void PlaceWindow(int32_t x, int32_t y, uint32_t width, uint32_t height, uint32_t) override
    {
        CanvasWindow* window = mFramework->GetMainWindow();
        if (window && !window->IsFullScreen())
            window->SetClientRect(x, y, int32_t(width), int32_t(height));
    }

private:
    cAppFramework* mFramework;
};

// Makes only the host and the container source; no device exists until Start. Both are handed to
// the system as raw pointers, so they live as long as this object.
cGraphicsServices::cGraphicsServices(cAppFramework* framework)
    : mFramework(framework), mHost(std::make_unique<cHost>(framework)),
      mContainers(std::make_unique<Materials::cArenaContainerSource>())
{
}

namespace
{

// The game's component types (codes 34 and up) and resource-description types (2 and up) in
// the effects system's tables, by name and code.
void LogGameEffectTypes()
{
    std::string components, resources;
    for (uint32_t type = 34; type < Plexa::kComponentTypeCount; ++type) {
        const Plexa::ComponentTypeRegistration& entry = Plexa::ComponentTypes()[type];
        // A slot with neither a reader nor a creator counts as unregistered and is left out of the
        // list.
        if (!entry.readDescription && !entry.createInstance && !entry.createInstanceInCollection)
            continue;
        // The separator is added before the entry, so the first one gets none. With type 34 under
        // the keyword "a" and type 36 without a keyword, the text becomes "a 34, 36".
        components += components.empty() ? "" : ", ";
        components += (entry.keyword ? std::string(entry.keyword) + " " : std::string()) + std::to_string(type);
    }
    for (uint32_t type = 2; type < Plexa::kResourceDescriptionTypeCount; ++type) {
        const Plexa::ResourceDescriptionTypeRegistration& entry = Plexa::ResourceDescriptionTypes()[type];
        if (!entry.readDescription)
            continue;
        resources += resources.empty() ? "" : ", ";
        resources += (entry.keyword ? std::string(entry.keyword) + " " : std::string()) + std::to_string(type);
    }
    AppLog("game effect types: components %s; resource descriptions %s", components.empty() ? "none" : components.c_str(),
           resources.empty() ? "none" : resources.c_str());
}

} // namespace

// Stop must run before the members go. They are destroyed in reverse order of declaration, which
// would take mCaptureEffects away before the capture services whose hooks hold a raw pointer to
// it.
cGraphicsServices::~cGraphicsServices()
{
    Stop();
}

// Null before Start and after Stop, like the two getters below, so callers have to test the
// result.
cRenderer* cGraphicsServices::GetRenderer() const
{
    return mSystem ? mSystem->GetRenderer() : nullptr;
}

cTextureManager* cGraphicsServices::GetTextureManager() const
{
    return mSystem ? mSystem->GetTextureManager() : nullptr;
}

Materials::cMaterialManager* cGraphicsServices::GetMaterialManager() const
{
    return mSystem ? mSystem->GetMaterialManager() : nullptr;
}

IViewer* cGraphicsServices::GetViewer() const
{
    return mViewer.get();
}

// Fails only when the renderer cannot be created. A viewer that cannot be made is logged and Start
// still returns true, leaving GetViewer null.
bool cGraphicsServices::Start(uint32_t width, uint32_t height, bool fullScreen)
{
    cGraphicsSystem::Settings settings;
    settings.messageServer = mFramework->GetMessageServer();
    settings.host = mHost.get();
    settings.containers = mContainers.get();
    settings.imageDataCodec = &cImageDataCodec::Get();
    // The line is passed as an argument to "%s" so that percent signs in it are not read as format
    // directives.
    settings.log = [](const char* line) { AppLog("%s", line); };
    settings.flushCache = [](uint32_t kind) { FlushPolicy(int32_t(kind)); };
    settings.fontTable = (std::filesystem::path(ToUtf8(mFramework->GetFolders().mConfig)) / "SystemFonts.txt").string();
    mSystem = new cGraphicsSystem(settings);
    // This reference is the one Stop gives back with Release.
    mSystem->AddRef();
    if (!mSystem->CreateRenderer(width, height, fullScreen))
    {
        AppLog("renderer: the graphics device could not be made");
        // Stop copes with the half-built state: the capture and the viewer are still null, and the
        // renderer is tested before use.
        Stop();
        return false;
    }
    cRenderer* renderer = mSystem->GetRenderer();
    gNeighbourServices.mRenderFeatures = renderer;
    // Logs the size the renderer reports for its back buffer, not the size asked for.
    AppLog("renderer: started, %ux%u", renderer->GetBackBufferSize()[0], renderer->GetBackBufferSize()[1]);
    // Published ahead of the registrations and Initialize below, so code they run can already find
    // the system through the service table.
    SetGraphicsSystem(mSystem);
    // Static, so a Start that follows a Stop does not register the ids again; the other
    // registrations below are repeated with each Start.
    static bool sShaderDataRegistered = false;
    if (!sShaderDataRegistered) {
        RegisterEngineShaderData();
        sShaderDataRegistered = true;
    }
    // The lighting code rotates each drawn object's lighting coefficients into its frame.
    SetSphericalHarmonicsRotation(&cSHRotation::Get());
    RegisterVertexDeclarationTable();
    RegisterStaticBufferDrawManager();
    RegisterMeshBuilder();
    RegisterLightingManager();
    RegisterModelWorldManager();
    Bake::RegisterBakeManager();
    // The effects types first, so the effects host registers the collection factory; then the
    // game's own types, which the game object graphics hand the kernel's hooks.
    Plexa::RegisterEffectsTypes();
    InstallGameEffectHooks();
    LogGameEffectTypes();
    RegisterPlexaGraphicsHost();
    RegisterEffectsRenderer();
    InstallModelViewEffects();
    // Posed and morphed models record their attached models through the creature parts.
    static cCreaturePartRecords sCreaturePartRecords;
    // The slot holds a plain pointer. The records object is static, so it stays valid until Stop
    // clears the slot.
    CreaturePartRecordsSlot() = &sCreaturePartRecords;
    AppLog("creature part records: published");
    // Comes after all the registrations above, so the managers, effect types and hooks are in
    // place when the system initialises.
    mSystem->Initialize();
    // Creatures show one-pixel paint textures until their bake is done.
    Skinner::InstallSolidColourTextureMaker(mSystem->GetTextureManager());
    AppLog("placeholder textures: the solid colour maker is installed");
    if (auto* lighting = static_cast<cLightingManager*>(GetLightingManager()))
        AppLog("lighting: %zu setups read, sphere-light table %s", lighting->GetSetups().size(),
               lighting->IsTableBuilt() ? "built" : "not built");
    AppLog("graphics system: started");
    if (ResourceManager* resources = GetResourceManager();
        resources && resources->FindFactory(Plexa::kCollectionType, Plexa::kCollectionType))
        AppLog("effect collections: factory registered for type 0x%08X, %u component types registered",
               Plexa::kCollectionType, Plexa::CountRegisteredComponentTypes());
    else
        AppLog("effect collections: no factory registered (no resource manager)");
    // The effects renderer places the screen filter chains; it starts without them.
    AppLog("screen filter chains: none (the effects renderer starts without screen filters)");

    mViewer = std::make_unique<cViewer>();
    // The viewer becomes the renderer's viewer 0 only once it has initialised; a failed one is
    // dropped, so the renderer is never given it.
    if (mViewer->Initialize(false))
    {
        renderer->SetViewer(0, mViewer.get());
        AppLog("viewer: started");
    }
    else
    {
        mViewer.reset();
        AppLog("viewer: the camera could not be made");
    }
    mCaptureServices = std::make_unique<OV::Graphics::ViewerCaptureServices>(mSystem, settings.messageServer);
    mCaptureEffects = std::make_unique<cCaptureEffects>();
    // The hooks capture the raw effects pointer, so the effects object must outlive the services.
    // Stop keeps to that by resetting the services first.
    mCaptureServices->SetEffectHooks([effects = mCaptureEffects.get()](uint32_t id) { effects->Start(id); },
                                     [effects = mCaptureEffects.get()](uint32_t id) { effects->Stop(id); });
    mCapture = std::make_unique<OV::Graphics::SceneCapture>(mCaptureServices.get());
    // Services and capture refer to each other: the capture takes the services when constructed,
    // and the services learn of the capture here, before it starts listening on the message
    // server.
    mCaptureServices->SetCapture(mCapture.get());
    mCapture->Start(settings.messageServer);
    AppLog("scene capture: started, its snapshot effect played through the effects manager");
    return true;
}

void cGraphicsServices::Update(float gameSeconds, float realSeconds)
{
    // Makes a frame before Start, after a failed Start or after Stop do nothing.
    if (!mSystem || !mSystem->GetRenderer())
        return;
    mSystem->Update(gameSeconds, realSeconds);
    mSystem->UpdateInput(0);
    // The capture is updated after the system and before the draw, so whatever it prepares in this
    // step is there when Render runs.
    if (mCapture)
        mCapture->Update();
    mSystem->GetRenderer()->Render(0);
}

// The result tells only whether the material set loaded. Generated shaders are prepared in either
// case, and their count goes to the log without changing the answer. Returns false at once when
// there is no material manager, as before Start.
bool cGraphicsServices::LoadMaterials()
{
    Materials::cMaterialManager* materials = GetMaterialManager();
    if (!materials)
        return false;
    const bool loaded = materials->Load();
    if (loaded)
        AppLog("material manager: materials of set %u loaded, %u materials", materials->GetMaterialSet(),
               materials->GetListedMaterialCount());
    else
        AppLog("material manager: materials of set %u missing", materials->GetMaterialSet());
    const uint32_t generated = materials->PrepareGeneratedShaders();
    AppLog("shader generator: %u vertex and %u pixel fragments, %u shaders generated for the %zu generated shaders",
           materials->GetFragments().CountVertexFragments(), materials->GetFragments().CountPixelFragments(),
           generated, materials->GetShaderLibrary().mGenerated.size());
    return loaded;
}

// May be called repeatedly: mSystem is set to null at the end, so a second call, such as the
// destructor's after an explicit Stop, returns at once.
void cGraphicsServices::Stop()
{
    if (!mSystem)
        return;
    cRenderer* renderer = mSystem->GetRenderer();
    if (mCapture)
    {
        // Draw requests still queued are released, never run, by the renderer's shutdown below.
        mCapture->Shutdown();
        // The order matters: the capture uses the services, and the services' hooks call the
        // effects, so each goes before what it depends on.
        mCapture.reset();
        mCaptureServices.reset();
        mCaptureEffects.reset();
        AppLog("scene capture: shut down");
    }
    if (mViewer)
    {
        // Detached before the viewer is destroyed, so the renderer keeps no dangling pointer.
        // Viewer 0 is left alone if another one has since been set there.
        if (renderer && renderer->GetViewer(0) == mViewer.get())
            renderer->SetViewer(0, nullptr);
        mViewer->Shutdown();
        mViewer.reset();
        AppLog("viewer: shut down");
    }
    // Cleared only while the table still names this renderer, so an entry published by someone
    // else survives.
    if (renderer && gNeighbourServices.mRenderFeatures == renderer)
        gNeighbourServices.mRenderFeatures = nullptr;
    // The maker was installed with this system's texture manager, so it is removed before the
    // system shuts down.
    Skinner::InstallSolidColourTextureMaker(nullptr);
    mSystem->Shutdown();
    // The part records and the rotation stay published through the shutdown above and are
    // withdrawn only once it has finished.
    CreaturePartRecordsSlot() = nullptr;
    SetSphericalHarmonicsRotation(nullptr);
    // The leading :: picks the global function; inside this class the plain name means the member
    // getter.
    if (::GetGraphicsSystem() == mSystem)
        SetGraphicsSystem(nullptr);
    mSystem->Release();
    mSystem = nullptr;
    AppLog("graphics system: shut down");
}
