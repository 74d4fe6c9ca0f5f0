#pragma once
// cUISwatchLayer: the game UI window layer as the creature editor's swatches and palettes reach
// it (IUISwatchLayer). Every swatch display, a layer world of its own or a layered object of the
// shared display, is a model view (UIModelView) over a model world of its own, given to the
// swatch window as the window's view object: the swatch's models are drawn inside the window's
// rectangle on the screen through the view's camera. Models made by the layer's UI model
// manager are made in the world of the layered object they join; models made by a layer
// world's own manager are made in its world at once.
//
// Windows are framework windows behind the layouts' window views (cUIWindowView); the layer
// makes views of its own for the windows it hands out and keeps them. Main thread only.

#include "ui/windows/IUISwatchLayer.h"
#include "ui/windows/IUIWindow.h"
#include "graphics/world/IDisplayModel.h"
#include "graphics/world/models/ModelRecord.h"

#include <cstdint>
#include <vector>

class ILightingEnvironment;
class cModelWorld;
class cModelWorldManager;
class cViewer;

namespace Zo::AxlWin {
class IWindow;
class WindowManager;
} // namespace Zo::AxlWin

namespace OV::UI {

class UIModelView;
class cSwatchView;

// A model of a swatch: made for a key with creation flags and placed in one model world (its
// record made there); counted with a plain use count, its last release destroys its record.
class cSwatchDisplayModel final : public IDisplayModel
{
public:
    cSwatchDisplayModel(const Zo::ResourceKey& key, uint32_t creationFlags) : mKey(key), mCreationFlags(creationFlags)
    {
    }
    cSwatchDisplayModel(const cSwatchDisplayModel&) = delete;
    cSwatchDisplayModel& operator=(const cSwatchDisplayModel&) = delete;

    // The model's record made in the world (a placed model stays where it is); false when the
    // world makes none. The record keeps the colour its description gave it unless the owner
    // has set colour flags, a colour or a painter setting.
    bool Place(cModelWorld* world);
    // The display whose world made the model: told when the model goes, and the model is
    // unplaced when the display's world goes first.
    void SetMaker(cSwatchView* maker) { mpMaker = maker; }
    // The record destroyed; the model keeps its flags and may be placed again.
    void Unplace();
    void SetShown(bool shown);
    cModelWorld* GetWorld() const { return mpWorld; }
    ModelHandle GetHandle() const { return mHandle; }

    int32_t AddRef() override { return ++mUses; }
    int32_t Release() override;
    int32_t GetUseCount() override { return mUses; }
    // Ready (0x1000) while the record's meshes are loaded; the other bits are the owner's: the
    // colour flag (0x2) draws the record in the model's colour and the colour-kind flag (0x8)
    // by its kind, the painter setting.
    uint32_t GetFlags() override;
    void SetFlags(uint32_t bits, bool on) override;
    void SetTransform(const Transform& transform) override;
    void GetTransform(Transform& out) override;
    void SetScale(float scale) override;
    bool GetBounds(float box[6]) override;
    // The record's bounds follow its meshes; nothing to do here.
    void RecomputeBounds() override {}
    cPropertyList* GetPropertyList() override;
    // A load still waiting in the world's queue is finished.
    void Refresh() override;
    int32_t GetChannelCount() override { return 0; }
    void StartState(int32_t, uint32_t, float) override {}
    int32_t GetHandles(sModelHandle*, int32_t) override { return 0; }
    void GetHandleRange(const sModelHandle&, float& minimum, float& maximum) override { minimum = maximum = 0.0f; }
    void SetHandleValue(const sModelHandle&, float) override {}
    void SetPainterSetting(uint8_t value) override;
    uint32_t GetFirstField() override { return mKey.mInstance; }
    void SetColour(const float rgba[4]) override;
    void GetColour(float rgba[4]) override;

private:
    ~cSwatchDisplayModel();
    ModelRecord* Record() const;
    // The colour flags, the colour and the colour kind given to the record (when placed).
    void ApplyColour();

    Zo::ResourceKey mKey;
    uint32_t mCreationFlags;
    int32_t mUses = 1;
    uint32_t mFlags = 0;
    bool mShown = false;
    uint8_t mPainterSetting = 0;
    float mColour[4] = {1, 1, 1, 1};
    // The owner set colour flags, a colour or a painter setting: a placed record takes them.
    bool mColourSet = false;
    cModelWorld* mpWorld = nullptr;
    ModelHandle mHandle = kNoModel;
    cSwatchView* mpMaker = nullptr;
};

class cUISwatchLayer;

// One swatch display: a model view drawn in its window, its world, its models and its camera.
// It serves as a layer world of its own (with its own model manager) and as a layered object.
class cSwatchView final : public ::IUILayerWorld, public IUILayeredObject, public IUIModelManager, public IUISwatchCamera
{
public:
    cSwatchView(cUISwatchLayer& layer, UIModelView* view);
    cSwatchView(const cSwatchView&) = delete;
    cSwatchView& operator=(const cSwatchView&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;

    // The view's world under the id, or under the next free id above it when another display
    // holds that one already (every own-world swatch asks for the same id).
    void Setup(uint32_t id, uint32_t secondId, void* entry) override;
    void SetLayerValue(int32_t value) override { mLayerValue = value; }
    IUIModelManager* GetModelManager() override { return this; }
    void* GetModelWorld() override;
    IUISwatchCamera* GetCamera() override { return this; }
    // The animation world's creatures are models of this world already; nothing more to draw.
    void AddRenderer(IAnimWorld* world, int32_t value, int32_t flag) override;
    void ShowModel(IDisplayModel* model, bool show) override;
    void SetWindow(IUIWindow* window) override;
    void Shutdown() override;

    // Layered object.
    void SetWindow(IUIWindow* window, int32_t flag) override;
    void SetSecondSetting(int32_t value) override { mSecondSetting = value; }
    void SetLayerValue(int32_t value, int32_t flag) override;
    void SetVisible(bool visible) override;
    // Places a model the layer's manager made in the world and holds a use of it while it is
    // there; models of other makers are refused.
    void AddModel(IDisplayModel* model) override;
    void RemoveModel(IDisplayModel* model) override;
    void RemoveAllModels() override;
    IAnimWorld* GetCreatureWorld() override { return mpCreatureWorld; }
    void SetCreatureWorld(IAnimWorld* world) override { mpCreatureWorld = world; }

    // Model manager: a model of the key made in the world at once.
    IDisplayModel* CreateModel(const Zo::ResourceKey& key, uint32_t flags) override;
    void* GetEntry0() override;

    // Camera: the viewport asked for, the aspect ratio and the axes of the view's camera.
    void GetViewportRect(int32_t rect[4]) override;
    void SetViewportRect(int32_t left, int32_t top, int32_t right, int32_t bottom) override;
    void SetAspectRatio(float ratio) override;
    void GetAxes(float position[3], float up[3], float at[3], float right[3]) override;

    // The camera of the view (null without a device), which framing places.
    cViewer* GetCameraViewer() const;
    UIModelView* GetView() const { return mpView; }
    Zo::AxlWin::IWindow* GetWindowShown() const { return mpWindow; }
    bool IsVisible() const { return mVisible; }
    cModelWorld* GetWorld() const;
    const std::vector<cSwatchDisplayModel*>& GetModels() const { return mModels; }
    void ForgetModel(cSwatchDisplayModel* model) { std::erase(mMade, model); }

private:
    ~cSwatchView();
    bool MakeWorld(uint32_t id);

    cUISwatchLayer& mLayer;
    int32_t mRefCount = 0;
    UIModelView* mpView;
    Zo::AxlWin::IWindow* mpWindow = nullptr;
    std::vector<cSwatchDisplayModel*> mModels; // joined: one use each
    std::vector<cSwatchDisplayModel*> mMade;   // made by this display's manager: no use
    IAnimWorld* mpCreatureWorld = nullptr;
    IAnimWorld* mpRendered = nullptr;
    int32_t mViewport[4] = {0, 0, 0, 0};
    float mAspect = 1.0f;
    int32_t mLayerValue = 0;
    int32_t mSecondSetting = 0;
    bool mVisible = true;
};

// The window under the cursor as the layer answers it: a view that holds no reference and
// stands for the window until the next answer (its askers use it at once).
class cUnderCursorView final : public IUIWindow
{
public:
    void Point(Zo::AxlWin::IWindow* window) { mpWindow = window; }
    Zo::AxlWin::IWindow* GetWindow() const { return mpWindow; }

    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void GetArea(float area[4]) override;
    void SetArea(const float area[4]) override;
    void SetSize(float width, float height) override;
    void SetFlag(uint32_t flag, bool on) override;
    uint32_t GetWindowFlags() override;
    void SetCaption(const std::u16string&) override {}
    void SetMaterial(IUIMaterial*) override {}
    void SetEventOwner(IUIWindowEvents*) override {}
    bool AddChild(IUIWindow*) override { return false; }
    bool RemoveChild(IUIWindow*) override { return false; }
    void RequestRedraw() override {}
    uint32_t GetControlID() override;

private:
    Zo::AxlWin::IWindow* mpWindow = nullptr;
};

class cUISwatchLayer final : public IUISwatchLayer, public IUIModelManager
{
public:
    // The first world id the layer's displays take.
    static constexpr uint32_t kFirstWorldId = 0x13567200u;
    // The fill of an image window whose image the layer cannot find: a plain slate cell.
    static constexpr uint32_t kMissingImageFill = 0xFF3A4656u;

    // windows, models, lighting: the window manager, model world manager and lighting the
    // layer uses (null: the program's at each call; the lighting is then the UI lighting set's
    // world of the lighting manager).
    explicit cUISwatchLayer(Zo::AxlWin::WindowManager* windows = nullptr, cModelWorldManager* models = nullptr,
                            ILightingEnvironment* lighting = nullptr)
        : mpWindows(windows), mpModels(models), mpLighting(lighting)
    {
    }
    ~cUISwatchLayer() = default;
    cUISwatchLayer(const cUISwatchLayer&) = delete;
    cUISwatchLayer& operator=(const cUISwatchLayer&) = delete;

    void MoveToLayer(IUIWindow* window, int32_t layer) override;
    IUIModelManager* GetModelManager() override { return this; }
    IUILayeredObject* CreateLayeredObject() override;
    void RemoveLayeredObject(IUILayeredObject* object) override;
    ::IUILayerWorld* CreateLayerWorld() override;

    bool RegisterCursor(uint32_t id, const char16_t* imageName, int32_t a, int32_t b, int32_t c) override;
    void UnregisterCursor(uint32_t id) override;

    void GetCursorPosition(float& x, float& y) override;
    IUIWindow* GetWindowUnderCursor(int32_t layer) override;
    void CaptureMouse(IUIWindow* window, int32_t layer) override;
    void ReleaseMouse(IUIWindow* window, int32_t layer) override;
    bool GetMainWindowArea(float area[4]) override;
    // The main window's area: the mode's camera draws over the whole screen.
    bool GetScreenViewport(int32_t rect[4]) override;

    IUIWindow* CreateWindow(IUIWindow* parent) override;
    // An image window shows the picture of its key (a "png" key of the image loader), or the
    // missing-image fill where there is none; image lookups by id are not offered: null.
    IUIWindow* CreateImageWindow(const Zo::ResourceKey& image, IUIWindow* parent) override;
    cTexture* FindImageById(uint32_t imageId, float& width, float& height) override;
    cTexture* FindLayoutImage(IUILayout* layout, uint32_t imageId, float& width, float& height) override;

    // Opacity: the alpha of the window's shade colour. Scales, material lines and texture
    // objects are not taken by this layer's windows.
    void SetOpacity(IUIWindow* window, float opacity) override;
    void SetScale(IUIWindow*, float) override {}
    void SetMaterialLine(IUIWindow*, const char*) override {}
    // The picture of the key loaded at the window's size as its image (state 0) or as the
    // image of the state; false when there is no such picture.
    bool SetImageKey(IUIWindow* window, const Zo::ResourceKey& key) override;
    void SetImage(IUIWindow*, cTexture*) override {}
    bool SetStateImageKey(IUIWindow* window, int32_t state, const Zo::ResourceKey& key) override;
    // The cursor shown while the pointer is over the window.
    void SetCursor(IUIWindow* window, uint32_t cursorId) override;
    // Hidden: the window or one of its parents is not visible.
    bool IsHidden(IUIWindow* window) override;
    bool IsWindowOrInside(IUIWindow* window, IUIWindow* other) override;
    void AlignAfter(IUIWindow* window, IUIWindow* other, uint32_t flags) override;

    // The UI model manager: a model of the key not placed yet (it is placed in the world of the
    // layered object it joins).
    IDisplayModel* CreateModel(const Zo::ResourceKey& key, uint32_t flags) override;
    void* GetEntry0() override { return Models(); }

    // The framework window behind a window view (null for none).
    static Zo::AxlWin::IWindow* WindowOf(IUIWindow* view);
    // The viewer a display's camera draws through, which camera framing places (null for a
    // camera of another layer or a display without a device).
    static cViewer* CameraViewerOf(IUISwatchCamera* camera);

    Zo::AxlWin::WindowManager* Windows() const;
    cModelWorldManager* Models() const;
    ILightingEnvironment* Lighting() const;
    // The next world id for a display (the wanted one when free).
    uint32_t TakeWorldId(uint32_t wanted);
    // The displays now drawing.
    size_t GetDisplayCount() const { return mDisplays; }
    void CountDisplay(int32_t delta) { mDisplays = size_t(int64_t(mDisplays) + delta); }

private:
    UIModelView* MakeView() const;

    Zo::AxlWin::WindowManager* mpWindows;
    cModelWorldManager* mpModels;
    ILightingEnvironment* mpLighting;
    cUnderCursorView mUnderCursor;
    uint32_t mNextWorldId = kFirstWorldId;
    size_t mDisplays = 0;
};

} // namespace OV::UI
