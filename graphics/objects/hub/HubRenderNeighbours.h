#pragma once
// What the render pipeline's game add-ons reach through the hub while it runs: its light
// renderer, no UI draw object yet, and the effects renderer's draw hook.

#include "graphics/objects/IGameRenderNeighbours.h"

class cGameGraphics;

class cHubRenderNeighbours final : public IGameRenderNeighbours
{
public:
    explicit cHubRenderNeighbours(const cGameGraphics& hub) : mHub(hub) {}
    LightRenderer* GetLightRenderer() override;
    IRenderLayer* GetUILayerDraw() override { return nullptr; }
    Plexa::IEffectsStageHook* GetEffectsDrawHook() override;

private:
    const cGameGraphics& mHub;
};
