#pragma once
// UIModelView: a 3D view shown inside a window, over a model world of its own and any other
// render layers, drawn through its own viewer in the pass of UI layer 0. Its owner gives it to
// a window as the window's view object (the window's render hook): the window manager then
// takes a screen slot for the window each time it builds the window's draw record (six slots
// at most, each the integer rectangle of the window on screen), frees it when it rebuilds the
// record, and lets the view draw the window's draw records: the window's own drawing first (the
// model's background), then the view's layers inside the window's rectangle, then the
// window's subtree over them.
//
// Reference counted (atomic count); main thread only otherwise.

#include "graphics/core/renderer/RenderLayer.h"
#include "ui/controls/framework/IRenderHook.h"

#include <atomic>
#include <cstdint>
#include <vector>

class IViewer;
class ILightingEnvironment;
class cModelWorld;
class cModelWorldManager;

namespace Zo::AxlWin {
class IWindow;
}

namespace OV::UI {

class IUIObjectViewer;
class IModelViewEffects;

// The arguments the view's model world is drawn with: its layer order and every drawing stage
// of the world's pass 0.
inline constexpr uint32_t kModelViewWorldOrder = 16;
inline constexpr uint32_t kModelViewWorldFlags = 0x7F00;
// Those of the view's effects.
inline constexpr uint32_t kModelViewEffectsOrder = 21;
inline constexpr uint32_t kModelViewEffectsFlags = 0;

class UIModelView final : public Zo::AxlWin::IRenderHook
{
public:
    struct ScreenSlot
    {
        uint32_t mFlags = 0; // 0: free
        int32_t mRect[4] = {};
    };
    static constexpr int kScreenSlots = 6;

    // Takes the viewer (owned; null: the view draws nothing). models: the model world manager
    // model worlds are made in (null: the program's).
    explicit UIModelView(IUIObjectViewer* viewer, cModelWorldManager* models = nullptr);
    ~UIModelView() override;
    UIModelView(const UIModelView&) = delete;
    UIModelView& operator=(const UIModelView&) = delete;

    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override;

    // The view's own model world: made under the id in the model world manager, lit by the
    // lighting (pass 0, bound), enabled and drawn as one of the view's layers. A world the
    // view already has goes first. False when no manager is there or the manager already has
    // a world under the id.
    // With an effect id the view gets an effects renderer of its own from the program's maker
    // (drawing through the view's viewer with the lighting), lists its layer (order 21, flags 0)
    // and plays the effect in the world; without a maker, or when the effect is not made, the
    // world stays without it and the fact is logged.
    bool SetModelWorld(uint32_t worldId, uint32_t effectId, ILightingEnvironment* lighting);
    // Takes the world out of the view's layers and destroys it in the manager; the effect is
    // released and its renderer shut down and deleted.
    void ClearModelWorld();
    IModelViewEffects* GetEffects() const { return mpEffects; }
    cModelWorld* GetModelWorld() const { return mpWorld; }
    uint32_t GetModelWorldId() const { return mWorldId; }

    // A layer drawn through the view's viewer (a reference is kept): Render(flags, order).
    void AddRenderLayer(IRenderLayer* layer, uint32_t order, uint32_t flags);
    size_t GetRenderLayerCount() const { return mLayers.size(); }

    // Draws the view's layers through its viewer, while the layer manager draws layer 0 only.
    // given: the frame's viewer, whose settings the view takes over when it follows it; rect
    // (left, top, right, bottom): the window's rectangle on screen, which becomes the viewport
    // and gives the aspect ratio (width x the display's pixel aspect / height). The device's
    // viewport, view and projection and the driver's current camera are put back as they were
    // once the layers have drawn, so what the UI draws after the view keeps its own.
    void Render(IViewer* given = nullptr, const int32_t* rect = nullptr);
    IUIObjectViewer* GetObjectViewer() const { return mpViewer; }
    IViewer* GetViewer() const;
    void SetFollowViewer(bool on) { mFollowViewer = on; }

    // The first free slot, marked used, with the bounding rectangle (left, top, right, bottom,
    // truncated) of the window's corners on screen; null when all six are used.
    ScreenSlot* AllocScreenSlot(Zo::AxlWin::IWindow* window);
    void FreeScreenSlot(ScreenSlot* slot);

    // The window's view object: the slot's number + 1 as the draw record's word (0: none).
    bool OwnsDrawing() override { return false; }
    uint32_t GetHookData(Zo::AxlWin::IWindow* window) override;
    void ReleaseHookData(uint32_t data) override;
    void DrawLists(uint32_t data, Zo::AxlWin::PaintContext* drawer, Zo::AxlWin::DisplayList* const* lists,
                   uint32_t count, uint32_t flag) override;

private:
    struct Entry
    {
        IRenderLayer* mpLayer;
        uint32_t mOrder;
        uint32_t mFlags;
    };
    cModelWorldManager* Models() const;
    void RemoveRenderLayer(IRenderLayer* layer);
    void StartEffect(uint32_t effectId, ILightingEnvironment* lighting);

    std::atomic<int32_t> mCount{0};
    ScreenSlot mSlots[kScreenSlots];
    IUIObjectViewer* mpViewer;
    cModelWorldManager* mpModels;
    std::vector<Entry> mLayers;
    cModelWorld* mpWorld = nullptr;
    uint32_t mWorldId = 0;
    IModelViewEffects* mpEffects = nullptr;
    bool mFollowViewer = false;
};

// A new model view with a perspective viewer of its own (one reference, the caller's).
UIModelView* CreateUIModelView();

} // namespace OV::UI
