#include "graphics/objects/hub/GameRendererMakers.h"

#include "graphics/renderers/IGameRenderers.h"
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
    return Absent<ILightRenderer>("the light renderer");
}

IShadowRenderer* cGameRendererMakers::MakeGlobalShadowRenderer(const char*)
{
    return Absent<IShadowRenderer>("the global shadow renderer");
}

IShadowRenderer* cGameRendererMakers::MakeSpotShadowRenderer(const char*)
{
    return Absent<IShadowRenderer>("the spot shadow renderer");
}

IWaterRenderer* cGameRendererMakers::MakeWaterRenderer(const char*)
{
    return Absent<IWaterRenderer>("the water renderer");
}

IGrassRenderer* cGameRendererMakers::MakeGrassRenderer(const char*)
{
    return Absent<IGrassRenderer>("the grass renderer");
}

IDecalRenderer* cGameRendererMakers::MakeDecalRenderer(const char*)
{
    return Absent<IDecalRenderer>("the decal renderer");
}

IMiniMapRenderer* cGameRendererMakers::MakeMiniMapRenderer(const char*)
{
    return Absent<IMiniMapRenderer>("the minimap renderer");
}

IAuraRenderer* cGameRendererMakers::MakeAuraRenderer(const char*)
{
    return Absent<IAuraRenderer>("the aura renderer");
}

IGammaRamp* cGameRendererMakers::MakeGammaRamp(const char*)
{
    return Absent<IGammaRamp>("the gamma ramp");
}

IDecalManager* cGameRendererMakers::MakeDecalManager(const char*, IDecalRenderer*)
{
    return Absent<IDecalManager>("the decal manager");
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
