#pragma once
// Layered 3D objects: a set of models of the UI model world bound to a window, drawn after the
// windows of the window's UI layer through the object's own viewer, whose viewport follows the
// window's rectangle on screen and whose camera frames the models. The layer manager keeps
// the objects; an object whose window goes away is removed, and its last release waits for
// the next UI render.
//
// The model world and the viewer are reached through small views (the UI model world of the
// model world manager, a cViewer in the program; recording fakes in tests).
//
// Main thread only.

#include "graphics/core/maths/Transform.h"
#include "graphics/core/renderer/RenderLayer.h"
#include "ui/controls/framework/WinProcBase.h"

#include <cstdint>
#include <vector>

class IViewer;

namespace OV::UI {

class UILayerManager;
using UIModelHandle = uint64_t;

// The UI model world as layered objects draw it.
class IUILayerWorld
{
public:
    virtual ~IUILayerWorld() = default;
    // Sets or clears the UI tag bit of the models: only models with it are drawn.
    virtual void SetModelsDrawn(const UIModelHandle* models, size_t count, bool drawn) = 0;
    // The window's shade colour as the tint of the models that take one.
    virtual void TintModels(const UIModelHandle* models, size_t count, const float rgba[4]) = 0;
    // The union of the world boxes of the models counted in bounds (min x, y, z, max x, y, z);
    // false when none counts.
    virtual bool GetModelBounds(const UIModelHandle* models, size_t count, float box[6]) = 0;
    // A model joins an object: its transform reset and its UI tag bit cleared.
    virtual void ResetModel(UIModelHandle model) = 0;
    virtual void RemoveModel(UIModelHandle model) = 0;
    // The world's render layer through the viewer.
    virtual void Render(IViewer* viewer, FrameStatistics* statistics) = 0;
};

// What a layered object needs of its viewer beyond IViewer.
class IUIObjectViewer
{
public:
    virtual ~IUIObjectViewer() = default;
    virtual IViewer* GetViewer() = 0;
    virtual void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void SetAspectRatio(float ratio) = 0;
    // Takes over the given viewer's camera and view (a model view that follows the frame's
    // viewer); nothing by default.
    virtual void CopyViewerSettings(IViewer* given) { (void)given; }
};

class cOVUILayeredObject;

// Removes its object from the layer manager when the object's window goes away.
class cObjectWindowWinProc final : public Zo::AxlWin::WinProcBase
{
public:
    explicit cObjectWindowWinProc(cOVUILayeredObject& owner) : mOwner(owner) {}
    int32_t GetPriority() override { return -10000000; }
    uint32_t GetEventMask() override { return Zo::AxlWin::kMaskAttach; }
    bool OnDetached(Zo::AxlWin::IWindow* window) override;

private:
    cOVUILayeredObject& mOwner;
};

class cOVUILayeredObject
{
public:
    cOVUILayeredObject(UILayerManager& manager, IUIObjectViewer* viewer);
    ~cOVUILayeredObject();
    cOVUILayeredObject(const cOVUILayeredObject&) = delete;
    cOVUILayeredObject& operator=(const cOVUILayeredObject&) = delete;

    int32_t AddRef() { return ++mCount; }
    int32_t Release();

    // Holds the window (detaching from the old one); with attach, its procedure joins the
    // window's list so that the window's end removes the object.
    void BindToWindow(Zo::AxlWin::IWindow* window, bool attach);
    // Takes the model (reset, not drawn yet); visible; the viewport is recomputed.
    UIModelHandle AddModel(UIModelHandle model);
    bool RemoveModel(UIModelHandle model);
    void RemoveAllModels();
    void SetFraming(bool fitViewport, bool frameCamera);
    void SetVisible(bool visible) { mVisible = visible; }
    bool IsVisible() const { return mVisible; }
    void SetExtraLayer(IRenderLayer* layer);
    IRenderLayer* GetExtraLayer() const { return mpExtraLayer; }
    void SetTintFromWindow(bool on) { mTintFromWindow = on; }
    Transform& GetTransform() { return mTransform; }
    // Centre and radius of the models' bounds; false when no model counts.
    bool ComputeBounds(float centre[3], float& radius);
    // Whether the object draws in the layer's pass: its window on that layer and shown, with
    // models; the models made drawable and tinted; the viewport and camera follow a moved
    // window. mainArea: the main window's area (UI units).
    bool PrepareForLayer(int32_t layer, const float mainArea[4]);

    Zo::AxlWin::IWindow* GetWindow() const { return mpWindow; }
    IUIObjectViewer* GetObjectViewer() const { return mpViewer; }
    const std::vector<UIModelHandle>& GetModels() const { return mModels; }
    bool IsAttached() const { return mAttached; }
    // Detaches from the window without removal (the manager's removal).
    void Detach();
    void OnWindowGone();

private:
    UILayerManager& mManager;
    int32_t mCount = 0;
    IUIObjectViewer* mpViewer;
    Zo::AxlWin::IWindow* mpWindow = nullptr;
    cObjectWindowWinProc* mpWinProc;
    std::vector<UIModelHandle> mModels;
    IRenderLayer* mpExtraLayer = nullptr;
    Transform mTransform;
    float mLastOrigin[2] = {0.0f, 0.0f};
    float mLastCorner[2] = {-1.0f, -1.0f};
    bool mAttached = false;
    bool mFitViewport = false;
    bool mViewportOnly = false;
    bool mVisible = false;
    bool mTintFromWindow = true;
};

} // namespace OV::UI
