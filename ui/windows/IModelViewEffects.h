#pragma once
// The effects a model view plays in its window, as the window layer reaches them. The effects
// renderer, its resources and the effects worlds belong to the game graphics and the effects
// system, above the window layer: the program installs a maker in the slot, and a model view
// given an effect id asks it for an effects renderer of its own, drawing through the view's
// viewer with the view's lighting. Without a maker (a program or test that has no effects) a
// view plays no effect. Main thread only.

#include <cstdint>

class IRenderLayer;
class IViewer;
class ILightingEnvironment;
class cModelWorld;

namespace OV::UI {

class IModelViewEffects
{
public:
    virtual ~IModelViewEffects() = default;
    // The layer that draws the effects through the view's viewer (the view holds a reference
    // while it lists it). Never null.
    virtual IRenderLayer* GetRenderLayer() = 0;
    // An instance of the effect id from the effects manager, drawn by this renderer, owned by
    // the view's model world (owner kind 6, made under worldId) and started. False when the
    // effects manager makes none.
    virtual bool PlayEffect(uint32_t effectId, uint32_t worldId, cModelWorld* world) = 0;
    // Releases the effect, takes it out of the effects manager and shuts the renderer down;
    // a second call does nothing.
    virtual void Shutdown() = 0;
};

// A new per-view effects renderer (owned by the caller, deleted after Shutdown), or null when
// the program's effects are not running.
using ModelViewEffectsMaker = IModelViewEffects* (*)(IViewer* viewer, ILightingEnvironment* lighting);

inline ModelViewEffectsMaker& ModelViewEffectsMakerSlot()
{
    static ModelViewEffectsMaker sMaker = nullptr;
    return sMaker;
}

} // namespace OV::UI
