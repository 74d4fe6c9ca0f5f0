/*
 * Connects light, UI and effects drawing to a render pipeline as add-ons that a registry creates
 * and destroys through pairs of functions. A create function checks its arguments, asks the
 * current neighbours for what will draw, stores an add-on object in a shared slot table and
 * installs callbacks or a layer on the pipeline under fixed names. The caller gets the slot number
 * plus one, so 0 is never a valid instance. The callbacks receive the add-on's raw address as
 * context, so they must not run once its slot has been dropped.
 */
#include "graphics/renderers/pipeline/addons/GameRenderAddOns.h"

#include "graphics/renderers/pipeline/addons/ToonShadingAddOn.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/kernel/ResourceKeyText.h"
#include "graphics/core/materials/ScriptRenderer.h"
#include "graphics/core/renderer/RenderLayer.h"
#include "graphics/objects/IEffectsRenderer.h"
#include "graphics/objects/IGameRenderNeighbours.h"
#include "graphics/renderers/lights/LightRenderer.h"
#include "graphics/renderers/pipeline/IGameRenderPipeline.h"
#include "graphics/renderers/pipeline/RenderLuaLibrary.h"
#include "ui/windows/IUILayerManager.h"
#include "graphics/world/Viewer.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

#include <memory>
#include <vector>

namespace GameRenderAddOns {

namespace {

std::vector<std::unique_ptr<cRenderAddOn>>& Table()
{
    // A dropped add-on leaves a null slot behind, so the numbers of the others stay valid.
    static std::vector<std::unique_ptr<cRenderAddOn>> table;
    return table;
}

// The App's neighbours while no hub publishes its own: no hub light renderer, the UI layer
// manager of the UI service table, the effects renderer's hook when it is up.
class cAppNeighbours final : public IGameRenderNeighbours
{
public:
    LightRenderer* GetLightRenderer() override { return nullptr; }
    IRenderLayer* GetUILayerDraw() override { return GetLayerManager(); }
    Plexa::IEffectsStageHook* GetEffectsDrawHook() override
    {
        auto* effects = static_cast<Plexa::IEffectsDraw*>(GetEffectsRenderer());
        return effects ? effects->GetStageHook() : nullptr;
    }
};

RenderPipeline::IGameRenderPipeline* GameFace(Materials::IRenderPipeline* pipeline)
{
    return pipeline ? RenderPipeline::AsGameRenderPipeline(pipeline) : nullptr;
}

// ---- Light rendering ----------------------------------------------------------------------

class cLightAddOn final : public cRenderAddOn
{
public:
    ~cLightAddOn() override
    {
        // A shared renderer belongs to the neighbours that supplied it. Only one made by
        // CreateLightAddOn is deleted here.
        if (mOwned)
            delete mRenderer;
    }
    // A plain function for the pipeline to call, with the add-on as context. mRenderer is not
    // tested because CreateLightAddOn sets it before it installs the callback.
    static void LocalLights(void* context, uint32_t flags, uint32_t layer, IViewer* const* viewers, FrameStatistics*)
    {
        static_cast<cLightAddOn*>(context)->mRenderer->RenderLocalLights(flags, int32_t(layer), viewers, nullptr);
    }
    static void GlobalLights(void* context, uint32_t flags, uint32_t layer, IViewer* const* viewers, FrameStatistics*)
    {
        static_cast<cLightAddOn*>(context)->mRenderer->RenderGlobalLights(flags, int32_t(layer), viewers, nullptr);
    }

    Zo::ResourceKey mConfig{};
    LightRenderer* mRenderer = nullptr;
    bool mOwned = false;
};

// ---- UI and effects -----------------------------------------------------------------------

class cUIAddOn final : public cRenderAddOn
{
};

// The effects renderer's hook as a pipeline layer: the pipeline's bits pass through.
class cEffectsLayer final : public Zo::tCounted<IRenderLayer, int32_t>
{
public:
    // Starts with one reference, which the owning add-on gives back in its destructor. The layer
    // holds its own reference on the hook for as long as it lives.
    explicit cEffectsLayer(Plexa::IEffectsStageHook* hook) : tCounted(1), mHook(hook) { mHook->AddRef(); }
    ~cEffectsLayer() override { mHook->Release(); }
    void Render(uint32_t flags, uint32_t order, IViewer* const* viewers, FrameStatistics*) override
    {
        // Only the first viewer is used. The hook gets null when the list is missing, its first
        // entry is null, or that entry is not a cViewer.
        mHook->Draw(flags, order, viewers && viewers[0] ? dynamic_cast<cViewer*>(viewers[0]) : nullptr);
    }
    Plexa::IEffectsStageHook* Hook() const { return mHook; }

private:
    Plexa::IEffectsStageHook* mHook;
};

class cEffectsAddOn final : public cRenderAddOn
{
public:
    ~cEffectsAddOn() override
    {
        if (mLayer)
            mLayer->Release();
    }
    // Draws through the same hook as the layer but ignores the caller's flags and uses the bits
    // fixed at compile time. Each script function name thus selects its own part of the effects.
    template <uint32_t kBits>
    static void Pass(void* context, uint32_t, uint32_t layer, IViewer* const* viewers, FrameStatistics*)
    {
        auto* self = static_cast<cEffectsAddOn*>(context);
        self->mLayer->Hook()->Draw(kBits, layer,
                                   viewers && viewers[0] ? dynamic_cast<cViewer*>(viewers[0]) : nullptr);
    }
    // Draws nothing. It is installed so that the name renderEffectsFramebuffer has a function
    // behind it.
    static void Framebuffer(void*, uint32_t, uint32_t, IViewer* const*, FrameStatistics*) {}

    cEffectsLayer* mLayer = nullptr;
};

// One line the first time an add-on finds its neighbour missing.
void NoteAbsent(bool& noted, const char* what)
{
    // Each neighbour has its own flag, so repeated attempts to create an add-on do not fill the
    // log.
    if (noted)
        return;
    noted = true;
    AppLog("render add-ons: %s, skipped", what);
}
bool gNotedHub = false, gNotedUI = false, gNotedEffects = false;

constexpr const char* kEffectsFunctions[4] = {"renderEffectsMain", "renderEffectsBackground",
                                              "renderEffectsForeground", "renderEffectsFramebuffer"};

} // namespace

// Takes ownership of the add-on and reuses the first empty slot before growing the table. With
// slots one and three in use and two empty, it returns 2. A number can therefore come back for a
// different add-on after a drop.
uint32_t Adopt(cRenderAddOn* addOn)
{
    auto& table = Table();
    for (size_t i = 0; i < table.size(); ++i)
        if (!table[i]) {
            table[i].reset(addOn);
            return uint32_t(i + 1);
        }
    table.emplace_back(addOn);
    return uint32_t(table.size());
}

// Gives null for 0, for a number past the end and for a dropped slot. The caller checks the kind
// of add-on with a dynamic_cast.
cRenderAddOn* Find(uint32_t instance)
{
    auto& table = Table();
    return instance && instance <= table.size() ? table[instance - 1].get() : nullptr;
}

// Destroys the add-on but keeps its slot, since erasing it would shift the numbers of those behind
// it.
void Drop(uint32_t instance)
{
    auto& table = Table();
    if (instance && instance <= table.size())
        table[instance - 1].reset();
}

uint32_t LiveAddOnCount()
{
    uint32_t n = 0;
    for (const auto& a : Table())
        n += a ? 1 : 0;
    return n;
}

uint32_t LightsArrayId()
{
    static const uint32_t id = Zo::StdC::FNV1HashString8NoCase("lights");
    return id;
}

// Asked afresh on each call, so a published set of neighbours takes over from the fallback for
// add-ons created later. Existing ones keep what they were given.
IGameRenderNeighbours* Neighbours()
{
    static cAppNeighbours app;
    IGameRenderNeighbours* published = PublishedGameRenderNeighbours();
    return published ? published : &app;
}

// Null for an instance that is empty or of another kind, because a dynamic_cast of null is null as
// well.
LightRenderer* LightAddOnRenderer(uint32_t instance)
{
    auto* addOn = dynamic_cast<cLightAddOn*>(Find(instance));
    return addOn ? addOn->mRenderer : nullptr;
}

// Expects exactly one argument, a resource key as text. The key kDefaultConfigInstance selects the
// shared renderer, and any other key makes a renderer owned by this add-on. On failure nothing is
// adopted and the instance is not written.
bool CreateLightAddOn(uint32_t* instance, Materials::IRenderPipeline* pipeline, const std::string* arguments,
                      uint32_t count)
{
    RenderPipeline::IGameRenderPipeline* game = GameFace(pipeline);
    Zo::ResourceKey key{};
    if (!instance || !game || count != 1 || !arguments ||
        !ResourceKeyFromNarrowString(key, arguments[0].c_str(), 0, 0))
        return false;
    LightRenderer* renderer = nullptr;
    const bool shared = key.mInstance == kDefaultConfigInstance;
    if (shared) {
        // The hub's renderer: until the hub makes one the add-on stays off, as a missing
        // install does.
        renderer = Neighbours()->GetLightRenderer();
        if (!renderer) {
            NoteAbsent(gNotedHub, "\"LightRenderer\" \"default\": the game graphics hub's light renderer is absent (the "
                                  "hub is not in this program)");
            return false;
        }
    } else {
        renderer = new LightRenderer(nullptr);
        // The lights the key's list names; a list that is missing, or an entry from which no
        // light is made, leaves the renderer with the lights it could make.
        cPropertyList* list = nullptr;
        if (IPropertyManager* manager = GetPropertyManager();
            manager && manager->GetPropertyList(key.mInstance, key.mGroup, list) && list) {
            uint32_t n = 0;
            const Zo::ResourceKey* keys = nullptr;
            if (cPropertyList::GetArrayKey(list, LightsArrayId(), n, keys) && keys)
                for (uint32_t i = 0; i < n; ++i)
                    renderer->CreateLightFromProperties(keys[i]);
            // Released only after the loop, because the keys were obtained from this list.
            list->Release();
        }
    }
    auto* addOn = new cLightAddOn;
    addOn->mConfig = key;
    addOn->mRenderer = renderer;
    // Decides in the destructor whether the renderer is deleted, so it must be false for the
    // shared one.
    addOn->mOwned = !shared;
    *instance = Adopt(addOn);
    game->SetCustomFunction("renderLocalLights", &cLightAddOn::LocalLights, addOn);
    game->SetCustomFunction("renderGlobalLights", &cLightAddOn::GlobalLights, addOn);
    return true;
}

void DestroyLightAddOn(uint32_t instance, Materials::IRenderPipeline* pipeline)
{
    // Ignores an instance that is empty or belongs to another kind of add-on, so a wrong number
    // cannot drop someone else's slot.
    if (!dynamic_cast<cLightAddOn*>(Find(instance)))
        return;
    if (RenderPipeline::IGameRenderPipeline* game = GameFace(pipeline)) {
        game->ClearCustom("RenderLocalLights");
        game->ClearCustom("RenderGlobalLights");
    }
    Drop(instance);
}

// Takes no arguments and installs the UI layer as "drawUI". The add-on object has no state of its
// own: it holds the slot, and its type lets DestroyUIAddOn recognise the instance.
bool CreateUIAddOn(uint32_t* instance, Materials::IRenderPipeline* pipeline, const std::string*, uint32_t count)
{
    RenderPipeline::IGameRenderPipeline* game = GameFace(pipeline);
    if (!instance || !game || count != 0)
        return false;
    IRenderLayer* layer = Neighbours()->GetUILayerDraw();
    if (!layer) {
        NoteAbsent(gNotedUI, "\"drawUI\": the UI layer manager has no draw object");
        return false;
    }
    *instance = Adopt(new cUIAddOn);
    game->SetCustomLayer("drawUI", layer);
    return true;
}

void DestroyUIAddOn(uint32_t instance, Materials::IRenderPipeline* pipeline)
{
    if (!dynamic_cast<cUIAddOn*>(Find(instance)))
        return;
    // Without a usable pipeline there is nothing to clear, but the slot is still freed below.
    if (RenderPipeline::IGameRenderPipeline* game = GameFace(pipeline))
        game->ClearCustom("drawUI");
    Drop(instance);
}

// Installs the effects hook in two ways: as the layer "renderEffects", which passes the pipeline's
// flags through, and as four functions that bring their own fixed behaviour.
bool CreateEffectsAddOn(uint32_t* instance, Materials::IRenderPipeline* pipeline, const std::string*,
                        uint32_t count)
{
    RenderPipeline::IGameRenderPipeline* game = GameFace(pipeline);
    if (!instance || !game || count != 0)
        return false;
    Plexa::IEffectsStageHook* hook = Neighbours()->GetEffectsDrawHook();
    if (!hook) {
        NoteAbsent(gNotedEffects, "\"renderEffects\": the effects renderer's draw hook is absent");
        return false;
    }
    auto* addOn = new cEffectsAddOn;
    // The layer must exist before the functions are installed, since Pass uses mLayer without a
    // test.
    addOn->mLayer = new cEffectsLayer(hook);
    *instance = Adopt(addOn);
    game->SetCustomLayer("renderEffects", addOn->mLayer);
    game->SetCustomFunction(kEffectsFunctions[0], &cEffectsAddOn::Pass<0xF986>, addOn);
    game->SetCustomFunction(kEffectsFunctions[1], &cEffectsAddOn::Pass<0x28>, addOn);
    game->SetCustomFunction(kEffectsFunctions[2], &cEffectsAddOn::Pass<0x50>, addOn);
    game->SetCustomFunction(kEffectsFunctions[3], &cEffectsAddOn::Framebuffer, addOn);
    return true;
}

void DestroyEffectsAddOn(uint32_t instance, Materials::IRenderPipeline* pipeline)
{
    if (!dynamic_cast<cEffectsAddOn*>(Find(instance)))
        return;
    if (RenderPipeline::IGameRenderPipeline* game = GameFace(pipeline)) {
        game->ClearCustom("renderEffects");
        // The functions have the add-on as context, so their names are cleared before Drop
        // destroys it.
        for (const char* name : kEffectsFunctions)
            game->ClearCustom(name);
    }
    Drop(instance);
}

// Registers a create and destroy pair for each of four add-on ids and returns that count, or 0
// when there is no registry. No add-on is created yet; that happens when one of the create
// functions is called.
uint32_t RegisterGameRenderAddOns()
{
    Materials::cShaderCallbackRegistry* registry = RenderPipeline::ServiceAddOns();
    if (!registry)
        return 0;
    registry->Register(kLightRendererId, &CreateLightAddOn, &DestroyLightAddOn);
    registry->Register(kDrawUIId, &CreateUIAddOn, &DestroyUIAddOn);
    registry->Register(kRenderEffectsId, &CreateEffectsAddOn, &DestroyEffectsAddOn);
    registry->Register(kToonShadingId, &CreateToonShadingAddOn, &DestroyToonShadingAddOn);
    return 4;
}

} // namespace GameRenderAddOns
