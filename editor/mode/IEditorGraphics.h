#pragma once
// What the editor mode's graphics reach outside the mode: the renderer's layer table (where the
// mode's render hook is registered for its render layers), the second and third model worlds,
// the effect world, the second layer object, the graphics system's visibility test of a view and
// the second viewer that draws the paint palette's preview. The program's answer stands on the
// renderer of the App's service table; tests give the mode a recording one. Main thread only.

#include <cstdint>

class IRenderLayer;
class IViewer;

class IEditorGraphics
{
public:
    // The renderer's layer table: the layer at an order (replacing the one there), its removal
    // (false when the order holds none) and the layer an order holds (null: none).
    virtual void SetLayer(IRenderLayer* layer, uint32_t order, uint32_t value) = 0;
    virtual bool RemoveLayer(uint32_t order) = 0;
    virtual IRenderLayer* GetLayer(uint32_t order) = 0;
    // The value the layer at an order was set with (0: none there).
    virtual uint32_t GetLayerValue(uint32_t order) = 0;

    // The second (1) and third (2) model worlds on or off; false for a world there is not.
    virtual bool SetWorldVisible(int32_t world, bool on)
    {
        (void)world, (void)on;
        return false;
    }
    // Resets the effect world (with 0) and makes it the effects manager's current world; false
    // without an effect world.
    virtual bool StartEffectWorld() { return false; }
    // Stops the effect world (with 2) and makes the effects manager's default world current.
    virtual void StopEffectWorld() {}
    // The second layer object (drawn by render layer 15), null when there is none.
    virtual IRenderLayer* GetSecondLayer() { return nullptr; }
    // The graphics system's visibility test of the view.
    virtual bool IsViewVisible(IViewer* view)
    {
        (void)view;
        return true;
    }
    // Renders the palette preview through the second viewer: a copy of the view, render pass 12,
    // the preview's render target, the view's clear colour, cleared; false without a second
    // viewer.
    virtual bool RenderPalettePreview(IViewer* view)
    {
        (void)view;
        return false;
    }

protected:
    ~IEditorGraphics() = default;
};

// The effect world of the editor as the program's graphics reach it: its start (reset and made
// the effects manager's current world; false when there is none) and its stop (stopped, the
// default world current again). Installed by the program where the effects system runs; null:
// no effect world.
struct sEditorEffectWorldHooks
{
    bool (*mStart)() = nullptr;
    void (*mStop)() = nullptr;
};
sEditorEffectWorldHooks& EditorEffectWorldHooks();
