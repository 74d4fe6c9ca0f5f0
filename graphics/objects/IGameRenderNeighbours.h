#pragma once
// What the render pipeline's game add-ons reach of their neighbours: the game graphics hub's
// main light renderer, the UI layer manager's draw object and the effects renderer's draw
// hook. The hub publishes its implementation when it exists; until then the add-ons read
// what the App's service tables hold (no hub light renderer, no UI draw object while the
// layer manager has none, the effects renderer's hook when it is up).

class IRenderLayer;
class LightRenderer;
namespace Plexa {
class IEffectsStageHook;
}

class IGameRenderNeighbours
{
public:
    // The hub's main light renderer; null while there is none.
    virtual LightRenderer* GetLightRenderer() = 0;
    // The UI layer manager as a layer the pipeline draws ("drawUI"); null while there is none.
    virtual IRenderLayer* GetUILayerDraw() = 0;
    // The effects renderer's draw hook; null while there is none.
    virtual Plexa::IEffectsStageHook* GetEffectsDrawHook() = 0;

protected:
    ~IGameRenderNeighbours() = default;
};

// The published neighbours (null: none published).
inline IGameRenderNeighbours*& PublishedGameRenderNeighbours()
{
    static IGameRenderNeighbours* neighbours = nullptr;
    return neighbours;
}
inline void SetGameRenderNeighbours(IGameRenderNeighbours* neighbours)
{
    PublishedGameRenderNeighbours() = neighbours;
}
