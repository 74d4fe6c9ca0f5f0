/*
 * Fetches the hub's light renderer and the effects renderer anew on each call, keeping neither,
 * and hands on what they wrap, or null.
 */
#include "graphics/objects/hub/HubRenderNeighbours.h"

#include "graphics/objects/IEffectsRenderer.h"
#include "graphics/objects/hub/GameGraphics.h"
#include "graphics/objects/hub/GameRendererAdapters.h"

#include "app/kernel/AppServiceTables.h"

LightRenderer* cHubRenderNeighbours::GetLightRenderer()
{
    // A light renderer of another type than this adapter also gives null.
    auto* adapter = dynamic_cast<cLightRendererAdapter*>(mHub.GetLightRenderer());
    return adapter ? &adapter->Renderer() : nullptr;
}

Plexa::IEffectsStageHook* cHubRenderNeighbours::GetEffectsDrawHook()
{
    auto* effects = static_cast<Plexa::IEffectsDraw*>(GetEffectsRenderer());
    return effects ? effects->GetStageHook() : nullptr;
}
