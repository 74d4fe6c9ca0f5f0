/*
 * Ties the effects renderer into the graphics system through two managers and one shared resources
 * object. The first manager builds the store and publishes its address; the second reads that
 * address when it makes the global renderer, so the first must be initialised earlier and shut
 * down later. The resources object keeps no state: it asks for the responsible manager or host
 * again on each call and answers null or the caller's own value when there is none.
 */
#include "graphics/objects/effects_renderer/EffectsRendererServices.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppServiceTables.h"
#include "graphics/core/materials/MaterialManager.h"
#include "graphics/core/system/services/GraphicsManagers.h"
#include "graphics/core/system/services/GraphicsSystem.h"
#include "graphics/core/text/TextDrawer.h"
#include "graphics/core/text/TextSystem.h"
#include "graphics/core/textures/Texture.h"
#include "graphics/core/textures/TextureManager.h"
#include "graphics/objects/effects_renderer/EffectsModel.h"
#include "graphics/objects/effects_renderer/EffectsRenderer.h"
#include "graphics/objects/effects_renderer/EffectsRendererSystem.h"
#include "graphics/world/plexa/PlexaGraphicsHost.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <memory>

namespace {

using namespace Plexa;

// The message carries the bare model pointer in slot 0; no reference on the model is taken here.
// AddRef and Release around Send hold the message until the call returns, whatever receivers do
// with their own references.
void SendModelMessage(uint32_t id, cEffectsModel* model)
{
    Zo::Messaging::MessageServer* server = GetMessageManager();
    if (!server)
        return;
    auto* message = new OV::MessageBasicRC(id);
    message->AddRef();
    message->SetPointer(0, model);
    server->Send(id, message);
    message->Release();
}

// The renderer's resources over the App service table.
class cAppEffectsResources final : public IEffectsRendererResources
{
public:
    // The host's effect materials win over the material manager's for the same id, which is the
    // low 32 bits of the key. Info stays null unless the host supplied the material, so a caller
    // can get a material without info.
    const void* FindMaterial(uint64_t key, const void** info) override
    {
        if (info)
            *info = nullptr;
        const uint32_t id = uint32_t(key);
        if (auto* host = static_cast<cPlexaGraphicsHost*>(GetPlexaGraphicsHost()))
            if (const cPlexaGraphicsHost::EffectMaterial* material = host->FindEffectMaterial(id)) {
                if (info)
                    *info = material->info;
                return material->material;
            }
        return GetMaterial(id);
    }
    const void* GetMaterial(uint32_t id) override
    {
        auto* materials = static_cast<Materials::cMaterialManager*>(::GetMaterialManager());
        return materials ? materials->GetMaterial(id) : nullptr;
    }
    // The key is passed on in two halves, low one first: 0x0000000500000012 goes out as 0x12, then
    // 0x5.
    void* AcquireTexture(uint64_t key) override
    {
        cGraphicsSystem* system = GetGraphicsSystem();
        cTextureManager* textures = system ? system->GetTextureManager() : nullptr;
        return textures ? textures->GetTexture(uint32_t(key), uint32_t(key >> 32), 0) : nullptr;
    }
    // Only a local copy of the pointer is nulled, so the caller has to clear its own.
    void ReleaseTexture(void* texture) override
    {
        cTexture* holder = static_cast<cTexture*>(texture);
        TexturePtrAssign(holder, nullptr);
    }
    tz::graphics::Raster* TextureRaster(void* texture) override
    {
        return texture ? static_cast<cTexture*>(texture)->GetRaster() : nullptr;
    }
    cEffectsModel* LoadModel(uint64_t key) override
    {
        auto* host = static_cast<cPlexaGraphicsHost*>(GetPlexaGraphicsHost());
        IEffectsModel* model = nullptr;
        if (!host || !host->LoadEffectModel(uint32_t(key), uint32_t(key >> 32), model))
            return nullptr;
        // The downcast relies on the host making its models through MakeEffectsModel, which builds
        // this class.
        return static_cast<cEffectsModel*>(model);
    }
    ISingleModelHandler* FindSingleModelHandler(uint64_t key) override
    {
        auto* host = static_cast<cPlexaGraphicsHost*>(GetPlexaGraphicsHost());
        return host ? host->FindSingleModelHandler(key) : nullptr;
    }
    // Without the leading :: the name would find this method again and recurse without end.
    void SendModelMessage(uint32_t id, cEffectsModel* model) override { ::SendModelMessage(id, model); }
    uint32_t DefaultParticleKind(uint64_t materialKey, uint32_t baseKind) override
    {
        auto* host = static_cast<cPlexaGraphicsHost*>(GetPlexaGraphicsHost());
        return host ? host->GetDefaultParticleKind(uint32_t(materialKey), uint32_t(materialKey >> 32), baseKind)
                    : baseKind;
    }
};

cAppEffectsResources gResources;
cEffectsRenderer* gRenderer = nullptr;

class cSystemManager final : public Zo::tCounted<IGraphicsManager, int32_t>
{
public:
    cSystemManager() : tCounted(1) {}
    bool Initialize() override
    {
        mSystem.Create();
        SetEffectsRendererSystem(&mSystem);
        return true;
    }
    bool Shutdown() override
    {
        // The pointer is withdrawn before the store is torn down, and only if it still names this
        // store, so another one set meanwhile stays published.
        if (GetEffectsRendererSystem() == &mSystem)
            SetEffectsRendererSystem(nullptr);
        mSystem.Destroy();
        return true;
    }

private:
    cEffectsRendererSystem mSystem;
};

class cRendererManager final : public Zo::tCounted<IGraphicsManager, int32_t>
{
public:
    cRendererManager() : tCounted(1) {}
    bool Initialize() override
    {
        mRenderer = new cEffectsRenderer(&gResources, GetEffectsRendererSystem()); // "OV_App"
        // Labels draw with a text drawer of their own, when the text system runs.
        cGraphicsSystem* system = GetGraphicsSystem();
        if (cTextSystem* text = system ? system->GetTextSystem() : nullptr) {
            mTextDrawer = std::make_unique<cTextDrawer>(text);
            mRenderer->SetTextDrawer(mTextDrawer.get());
        }
        mRenderer->Initialize(0);
        gRenderer = mRenderer;
        return true;
    }
    bool Shutdown() override
    {
        // The destructor calls Shutdown too; after an explicit one it finds no renderer and does
        // nothing.
        if (!mRenderer)
            return true;
        mRenderer->Shutdown();
        // The renderer is counted and may outlive the Release below, so it must forget the drawer
        // before the drawer is freed.
        mRenderer->SetTextDrawer(nullptr);
        mTextDrawer.reset();
        if (gRenderer == mRenderer)
            gRenderer = nullptr;
        mRenderer->Release();
        mRenderer = nullptr;
        return true;
    }
    bool HasActiveFilters() override { return mRenderer && mRenderer->HasActiveScreenFilters(); }
    // The renderer has several base classes and a void pointer loses the adjustment between them,
    // so the receiver must cast back to IEffectsDraw and to nothing else.
    void* GetService() override { return static_cast<IEffectsDraw*>(mRenderer); }

private:
    ~cRendererManager() override { Shutdown(); }
    cEffectsRenderer* mRenderer = nullptr;
    std::unique_ptr<cTextDrawer> mTextDrawer;
};

IGraphicsManager* CreateSystemManager() { return new cSystemManager; }
IGraphicsManager* CreateRendererManager() { return new cRendererManager; }
IEffectsModel* MakeEffectsModel()
{
    auto* model = new cEffectsModel; // "OV_Graphics"
    model->AddRef();
    return model;
}

} // namespace

void RegisterEffectsRenderer()
{
    RegisterGraphicsManagerCreator(eGraphicsManager::kEffectsRendererSystem, &CreateSystemManager);
    RegisterGraphicsManagerCreator(eGraphicsManager::kEffectsRenderer, &CreateRendererManager);
    EffectsModelMakerSlot() = &MakeEffectsModel;
    cEffectsModel::MessengerSlot() = &SendModelMessage;
}

// Unlike the global renderer, this one gets no text drawer and is not recorded in gRenderer. It is
// handed the store as a plain pointer, so it should be released before the store is destroyed.
Plexa::cEffectsRenderer* CreateOwnEffectsRenderer()
{
    Plexa::cEffectsRendererSystem* system = Plexa::GetEffectsRendererSystem();
    if (!system)
        return nullptr;
    auto* renderer = new Plexa::cEffectsRenderer(&gResources, system); // "OV_App"
    renderer->Initialize(0);
    return renderer;
}

Plexa::cEffectsRenderer* GetGlobalEffectsRenderer()
{
    return gRenderer;
}
