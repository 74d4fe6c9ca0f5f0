/*
 * Builds the renderers and helpers that the game graphics hub works with, one per call, and hands
 * them over as plain pointers. Allocation does not throw, so a maker returns null when memory runs
 * out and the caller has to check. The name argument is ignored throughout. Order matters in one
 * place: the decal manager is built on a decal renderer made earlier by the same class.
 */
#include "graphics/objects/hub/GameRendererMakers.h"

#include "graphics/objects/hub/GameRendererAdapters.h"
#include "graphics/renderers/IGameRenderers.h"
#include "graphics/renderers/effects/paint/PaintEffects.h"
#include "graphics/renderers/effects/console/RendererCheats.h"
#include "graphics/renderers/scene/DecalManager.h"
#include "graphics/renderers/gamma/GammaRamp.h"
#include "graphics/renderers/stats/StatTrackingListener.h"
#include "graphics/renderers/weblayer/WebLayer.h"
#include "graphics/renderers/models/ModelRenderer.h"
#include "graphics/renderers/models/OccluderManager.h"

#include "app/kernel/AppLog.h"

#include <new>

namespace {

// One start-up line for an object whose owner is not built yet.
template <class T>
T* Absent(const char* what)
{
    // T only gives the null its type, so a maker can log and return in one statement.
    AppLog("game graphics: %s absent, skipped", what);
    return nullptr;
}

} // namespace

IStatTrackingListener* cGameRendererMakers::MakeStatTrackingListener(const char*)
{
    auto* listener = new (std::nothrow) cStatTrackingListener();
    if (listener)
        AppLog("game graphics: the stat-tracking listener follows the bound pipeline");
    return listener;
}

IPaintEffects* cGameRendererMakers::MakePaintEffects(const char*)
{
    auto* table = new (std::nothrow) paintEffects();
    // The count is read right after construction, so it shows what the constructor alone put in
    // the table.
    if (table)
        AppLog("game graphics: paint effects: %zu entries", table->Entries().size());
    return table;
}

ModelRenderer* cGameRendererMakers::MakeModelRenderer(const char*)
{
    // Returned as the class itself, without an adapter around it.
    return new (std::nothrow) ModelRenderer(nullptr);
}

ILightRenderer* cGameRendererMakers::MakeLightRenderer(const char*)
{
    // Its SetShadowRenderers accepts only the two adapter types made just below.
    return new (std::nothrow) cLightRendererAdapter();
}

IShadowRenderer* cGameRendererMakers::MakeGlobalShadowRenderer(const char*)
{
    // Global and spot adapters are different types behind one interface. Swapping them compiles,
    // but the light renderer's casts then fail and it gets no shadow renderer.
    return new (std::nothrow) cGlobalShadowRendererAdapter();
}

IShadowRenderer* cGameRendererMakers::MakeSpotShadowRenderer(const char*)
{
    return new (std::nothrow) cSpotShadowRendererAdapter();
}

IWaterRenderer* cGameRendererMakers::MakeWaterRenderer(const char*)
{
    return new (std::nothrow) cWaterRendererAdapter();
}

IGrassRenderer* cGameRendererMakers::MakeGrassRenderer(const char*)
{
    return new (std::nothrow) cGrassRendererAdapter();
}

IDecalRenderer* cGameRendererMakers::MakeDecalRenderer(const char*)
{
    // MakeDecalManager casts back to exactly this type, so returning another IDecalRenderer here
    // would leave the hub without a decal manager.
    return new (std::nothrow) cDecalRendererAdapter();
}

IMiniMapRenderer* cGameRendererMakers::MakeMiniMapRenderer(const char*)
{
    return new (std::nothrow) cMiniMapRendererAdapter();
}

IAuraRenderer* cGameRendererMakers::MakeAuraRenderer(const char*)
{
    return new (std::nothrow) cAuraRendererAdapter();
}

IGammaRamp* cGameRendererMakers::MakeGammaRamp(const char*)
{
    // Logged before the allocation, so the line appears even when the result is null; the web
    // layer and the cheats do the same.
    AppLog("game graphics: the gamma ramp follows the gammaRamp setting");
    return new (std::nothrow) GammaRamp();
}

IDecalManager* cGameRendererMakers::MakeDecalManager(const char*, IDecalRenderer* decals)
{
    // A null renderer and one of another type both end in the log line and a null result. The
    // manager is given the renderer inside the adapter, so the adapter must outlive the manager's
    // use of it.
    auto* adapter = dynamic_cast<cDecalRendererAdapter*>(decals);
    if (!adapter)
        return Absent<IDecalManager>("the decal manager (no decal renderer)");
    auto* manager = new (std::nothrow) DecalManager(&adapter->Renderer());
    // The reference is taken here on the caller's behalf, so the caller must not add another for
    // the pointer it receives.
    if (manager)
        manager->AddRef(); // the hub's reference
    return manager;
}

OccluderManager* cGameRendererMakers::MakeOccluderManager(const char*)
{
    return new (std::nothrow) OccluderManager(nullptr);
}

IWebLayer* cGameRendererMakers::MakeWebLayer(const char*)
{
    AppLog("game graphics: the web layer shows its page through renderWebView");
    return new (std::nothrow) WebLayer();
}

IRendererCheats* cGameRendererMakers::MakeRendererCheats(const char*)
{
    AppLog("game graphics: console commands mr and lr");
    return new (std::nothrow) cRendererCheats();
}

cGameRendererMakers& DefaultGameRendererMakers()
{
    // Built on the first call and kept until the program ends, so callers share one object, may
    // hold on to the reference and must not delete it.
    static cGameRendererMakers makers;
    return makers;
}
