#pragma once
// What the render pipeline's game add-ons reach through the hub while it runs: its light
// renderer, the UI layer manager of the UI service table, and the effects renderer's draw hook.

#include "app/kernel/AppServiceTables.h"
#include "graphics/objects/IGameRenderNeighbours.h"
#include "ui/windows/IUILayerManager.h"

class cGameGraphics;

class cHubRenderNeighbours final : public IGameRenderNeighbours
{
public:
    explicit cHubRenderNeighbours(const cGameGraphics& hub) : mHub(hub) {}
    LightRenderer* GetLightRenderer() override;
    IRenderLayer* GetUILayerDraw() override { return GetLayerManager(); }
    Plexa::IEffectsStageHook* GetEffectsDrawHook() override;

private:
    const cGameGraphics& mHub;
};
