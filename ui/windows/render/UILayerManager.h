#pragma once
// UILayerManager: the renderer's UI render layer (order 33), published in the UI service
// table. Each frame it draws the UI in one
// pass per UI layer in use (0-14): the window manager replays its display lists and the quad
// renderer keeps only the geometry of materials on that layer. The first two UI renders
// count for the title screen, whose hide message goes out at the second.
//
// The layer functions set and shift the UI layers of window subtrees through their materials
// (a window on the shared default material gets its own first).
//
// Main thread only.

#include "ui/windows/IUILayerManager.h"
#include "ui/windows/render/UIQuadRenderer.h"

#include <atomic>
#include <cstdint>
#include <vector>

class cRenderer;

namespace Zo::AxlWin {
class IWindow;
class WindowManager;
} // namespace Zo::AxlWin

namespace OV::UI {

class UIDeviceD3D9;
class IUILayerWorld;
class IUIObjectViewer;
class cOVUILayeredObject;

inline constexpr uint32_t kUIRenderLayerOrder = 33;
inline constexpr uint32_t kUILayerModelWorldId = 0x032FAB08;
// The lighting manager's world the UI's 3D models are lit by: its key and its lighting setup.
inline constexpr uint32_t kUILightingSet = 0x04A497E9;
inline constexpr uint32_t kUILightingSetup = 0x934D9760;
inline constexpr uint32_t kMsgHideTitleScreen = 0x366B9AA;
// Sent around each layer's 3D drawing: parameter 0 the begin flag (1, then 0), parameter 1 the
// UI model world (IUILayerWorld*, null without one).
inline constexpr uint32_t kMsgUILayerWorld = 0x24E5E7F;
// App direct properties: draw the UI at all; hardware scissoring.
inline constexpr uint32_t kAppPropertyDrawUI = 2;
inline constexpr uint32_t kAppPropertyUIScissor = 46;

class UILayerManager final : public LayerManager
{
public:
    UILayerManager() = default;
    int32_t AddRef() override { return ++mCount; }
    int32_t Release() override;

    // The window manager drawn (null: nothing is drawn); the device's viewer follows the
    // frame's main viewer when a device is given.
    void SetWindowManager(Zo::AxlWin::WindowManager* manager) { mpWindowManager = manager; }
    void SetDevice(UIDeviceD3D9* device) { mpDevice = device; }

    // Registers the manager with the renderer as its layer 33 (when a renderer is given).
    bool Initialize(cRenderer* renderer);
    bool Shutdown();
    bool IsInitialized() const { return mInitialized; }

    void Render(uint32_t flags, uint32_t order, IViewer* const* viewers, FrameStatistics* statistics) override;

    // The UI model world the layered objects draw (null: they draw nothing).
    void SetWorld(IUILayerWorld* world) { mpWorld = world; }
    IUILayerWorld* GetWorld() const { return mpWorld; }
    // A new layered object over the viewer (the object owns it), listed; the list holds the
    // reference, the caller gets none.
    cOVUILayeredObject* CreateLayeredObject(IUIObjectViewer* viewer);
    // Unlisted and detached from its window; released at the start of the next UI render.
    bool RemoveLayeredObject(cOVUILayeredObject* object);
    const std::vector<cOVUILayeredObject*>& GetLayeredObjects() const { return mLayeredObjects; }
    size_t GetRemovedCount() const { return mRemovedObjects.size(); }

    int32_t GetCurrentLayer() const override { return mCurrentLayer; }
    uint32_t GetFramesDrawn() const { return mFramesDrawn; }
    const UIDrawStatistics& GetStatistics() const { return mStatistics; }

private:
    ~UILayerManager() override;
    void DrawLayer(int32_t layer);
    void ReleaseRemoved();
    void SendWorldNotice(bool begin);

    std::atomic<int32_t> mCount{0};
    bool mInitialized = false;
    int32_t mCurrentLayer = -1;
    uint8_t mFramesDrawn = 0;
    Zo::AxlWin::WindowManager* mpWindowManager = nullptr;
    UIDeviceD3D9* mpDevice = nullptr;
    cRenderer* mpRenderer = nullptr;
    UIDrawStatistics mStatistics;
    IUILayerWorld* mpWorld = nullptr;
    std::vector<cOVUILayeredObject*> mLayeredObjects;
    std::vector<cOVUILayeredObject*> mRemovedObjects;
    FrameStatistics* mpFrameStatistics = nullptr;
};

// The window's own UI material: a window without one, or on the shared default, gets a fresh
// one first (and is invalidated).
class UIMaterial* OwnUIMaterial(Zo::AxlWin::IWindow* window);

// The layer functions over window subtrees (recursive: the children too).
void SetWindowLayer(Zo::AxlWin::IWindow* window, int32_t layer, bool recursive);
void ShiftWindowLayer(Zo::AxlWin::IWindow* window, int32_t lowest, bool recursive);
// (minimum, maximum); (10000, -10000) for a null window.
void GetWindowLayerRange(Zo::AxlWin::IWindow* window, bool recursive, int32_t& minimum, int32_t& maximum);

} // namespace OV::UI
