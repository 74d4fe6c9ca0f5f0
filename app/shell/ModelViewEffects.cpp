/*
 * Makes the effects of one model view: a renderer tied to the view's viewer, an effects world
 * created on the first play, and a single effect in it. MakeModelViewEffects builds the renderer
 * and passes it to a cViewEffects, whose layer draws it whenever the view renders. Shutdown takes
 * things down in the reverse order, effect, world, then renderer, while the layer stays as an
 * empty shell until the destructor. InstallModelViewEffects must have run for the window layer to
 * find the maker in its slot.
 */
#include "app/shell/ModelViewEffects.h"

#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "effects/world/EffectsManager.h"
#include "graphics/core/renderer/RenderLayer.h"
#include "graphics/lighting/ILightingEnvironment.h"
#include "graphics/objects/effects_renderer/EffectsRenderer.h"
#include "graphics/objects/effects_renderer/EffectsRendererServices.h"
#include "graphics/world/ILightSampleRegistry.h"
#include "graphics/world/Viewer.h"
#include "graphics/world/models/ModelWorld.h"
#include "Core/AxlKernel/memory/RefCountTemplate.h"

namespace {

// The view's layer: the renderer's main stages through the viewer the view draws with.
class cViewEffectsLayer final : public Zo::tCounted<IRenderLayer, int32_t>
{
public:
    // The count starts at one: that is the reference cViewEffects releases in its destructor.
    explicit cViewEffectsLayer(Plexa::cEffectsRenderer* renderer) : tCounted(1), mpRenderer(renderer) {}
    void Render(uint32_t, uint32_t, IViewer* const* viewers, FrameStatistics*) override
    {
        if (!mpRenderer)
            return;
        // The first viewer alone is used. A null array, or a viewer that is no cViewer, reaches
        // Draw as null.
        cViewer* viewer = viewers ? dynamic_cast<cViewer*>(viewers[0]) : nullptr;
        mpRenderer->Draw(Plexa::kPassMain, 0, viewer);
    }
    // Anyone still holding the layer may go on calling Render, which then returns at once instead
    // of using a released renderer.
    void Detach() { mpRenderer = nullptr; }

private:
    Plexa::cEffectsRenderer* mpRenderer;
};

class cViewEffects final : public OV::UI::IModelViewEffects
{
public:
    cViewEffects(Plexa::cEffectsRenderer* renderer, Plexa::cEffectsManager* manager)
        : mpRenderer(renderer), mpManager(manager), mpLayer(new cViewEffectsLayer(renderer))
    {
    }
    ~cViewEffects() override
    {
        // Shutdown nulls what it lets go, so running it again after an explicit call does nothing.
        Shutdown();
        mpLayer->Release();
    }

    IRenderLayer* GetRenderLayer() override { return mpLayer; }

    bool PlayEffect(uint32_t effectId, uint32_t key, cModelWorld* world) override
    {
        // One object plays one effect at most: mpEffect is cleared by Shutdown alone, which drops
        // the renderer too.
        if (!mpRenderer || !world || mpEffect)
            return false;
        // A world the effects manager already keeps under the key belongs to someone else.
        if (!mpWorld) {
            if (mpManager->GetWorld(key))
                return false;
            mpWorld = mpManager->CreateWorld(key, "UIModelView");
            if (!mpWorld)
                return false;
            mWorldKey = key;
            mpWorld->SetEffectsDraw(mpRenderer);
        }
        IEffectInstance* effect = nullptr;
        // After a failure here the world is kept, so a later call goes straight to this step and
        // its key is not looked at.
        if (!mpWorld->CreateEffect(effectId, effect) || !effect)
            return false;
        mpEffect = effect;
        mpEffect->SetOwner(6, world);
        mpEffect->StartEffect(0);
        return true;
    }

    void Shutdown() override
    {
        if (mpEffect) {
            mpEffect->StopEffect(0);
            // The effect leaves its world, and the reference held here is released, before that
            // world is destroyed.
            if (mpWorld)
                mpWorld->RemoveEffect(mpEffect);
            mpEffect->Release();
            mpEffect = nullptr;
        }
        if (mpWorld) {
            // The world is destroyed only if the manager still keeps this very one under the key;
            // otherwise the pointer is just dropped.
            if (mpManager->GetWorld(mWorldKey) == mpWorld)
                mpManager->DestroyWorld(mWorldKey);
            mpWorld = nullptr;
        }
        if (mpRenderer) {
            // The layer is cut off first, while the renderer still exists.
            mpLayer->Detach();
            mpRenderer->Shutdown();
            mpRenderer->Release();
            mpRenderer = nullptr;
        }
    }

    Plexa::cEffectsRenderer* GetRenderer() const { return mpRenderer; }

private:
    Plexa::cEffectsRenderer* mpRenderer;
    Plexa::cEffectsManager* mpManager;
    cViewEffectsLayer* mpLayer;
    Plexa::cEffectsWorld* mpWorld = nullptr;
    uint32_t mWorldKey = 0;
    IEffectInstance* mpEffect = nullptr;
};

} // namespace

OV::UI::IModelViewEffects* MakeModelViewEffects(IViewer* viewer, ILightingEnvironment* lighting)
{
    // Null both when no manager is published and when the published one is of another class.
    auto* manager = dynamic_cast<Plexa::cEffectsManager*>(GetEffectsManager());
    if (!manager)
        return nullptr;
    Plexa::cEffectsRenderer* renderer = CreateOwnEffectsRenderer();
    if (!renderer)
        return nullptr;
    renderer->SetViewer(dynamic_cast<cViewer*>(viewer), nullptr);
    // Lighting that places light samples lights the view's effects as well.
    if (auto* registry = dynamic_cast<ILightSampleRegistry*>(lighting))
        renderer->SetLightRegistry(registry);
    // The renderer's reference passes to the new object, which releases it in Shutdown.
    return new cViewEffects(renderer, manager);
}

void InstallModelViewEffects()
{
    OV::UI::ModelViewEffectsMakerSlot() = &MakeModelViewEffects;
    AppLog("UI model views: effects are drawn by an effects renderer of each view");
}
