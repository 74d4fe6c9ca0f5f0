#include "graphics/objects/hub/GameRendererMakers.h"

#include "graphics/objects/hub/GameRendererAdapters.h"
#include "graphics/renderers/IGameRenderers.h"
#include "graphics/renderers/scene/DecalManager.h"
#include "graphics/renderers/models/ModelRenderer.h"
#include "graphics/renderers/models/OccluderManager.h"

#include "app/kernel/AppLog.h"

#include <new>

namespace {

// One start-up line for an object whose owner is not built yet.
template <class T>
T* Absent(const char* what)
{
    AppLog("game graphics: %s absent, skipped", what);
    return nullptr;
}

} // namespace

IStatTrackingListener* cGameRendererMakers::MakeStatTrackingListener(const char*)
{
    return Absent<IStatTrackingListener>("the stat-tracking listener");
}

IPaintEffects* cGameRendererMakers::MakePaintEffects(const char*)
{
    return Absent<IPaintEffects>("the paint effects");
}

ModelRenderer* cGameRendererMakers::MakeModelRenderer(const char*)
{
    return new (std::nothrow) ModelRenderer(nullptr);
}

ILightRenderer* cGameRendererMakers::MakeLightRenderer(const char*)
{
    return new (std::nothrow) cLightRendererAdapter();
}

IShadowRenderer* cGameRendererMakers::MakeGlobalShadowRenderer(const char*)
{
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
    return Absent<IGammaRamp>("the gamma ramp");
}

IDecalManager* cGameRendererMakers::MakeDecalManager(const char*, IDecalRenderer* decals)
{
    auto* adapter = dynamic_cast<cDecalRendererAdapter*>(decals);
    if (!adapter)
        return Absent<IDecalManager>("the decal manager (no decal renderer)");
    auto* manager = new (std::nothrow) DecalManager(&adapter->Renderer());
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
    return Absent<IWebLayer>("the web layer");
}

IRendererCheats* cGameRendererMakers::MakeRendererCheats(const char*)
{
    return Absent<IRendererCheats>("the renderer cheats");
}

cGameRendererMakers& DefaultGameRendererMakers()
{
    static cGameRendererMakers makers;
    return makers;
}
