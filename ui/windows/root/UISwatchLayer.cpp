/*
 * Shows 3D models inside UI windows and offers the window, cursor and image helpers that go with
 * them. The layer makes displays; each one drives a UIModelView, which owns the link to a model
 * world and is set as the render hook of the window it draws in. Models reach their record in that
 * world through a handle, so a world must exist before a model can be placed. Flags, colour and
 * visibility are also kept in the model object and written to the record, while transform and
 * scale live in the record alone. Shutdown of a display takes off the window first, then the
 * models, then the world.
 */
#include "ui/windows/root/UISwatchLayer.h"

#include "ui/windows/render/UILayerManager.h"
#include "ui/windows/render/UIModelView.h"
#include "ui/windows/render/UIObjectViewer.h"
#include "ui/windows/root/UILayoutsService.h"
#include "ui/windows/widgets/CursorManager.h"
#include "ui/windows/widgets/UIButtons.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/assets/ICursorManager.h"
#include "graphics/core/maths/Transform.h"
#include "graphics/lighting/sh/manager/LightingManager.h"
#include "graphics/lighting/sh/manager/LightingWorld.h"
#include "graphics/world/models/ModelWorld.h"
#include "graphics/world/models/ModelWorldManager.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace OV::UI {

namespace {

using Zo::AxlWin::IWindow;
using Zo::AxlWin::Window;

// How many ids above the wanted one a display looks for a free world id.
constexpr uint32_t kWorldIdSearch = 4096;

} // namespace

// --- models ---------------------------------------------------------------------------

cSwatchDisplayModel::~cSwatchDisplayModel()
{
    // The maker lists its models without counting them, so it has to drop this pointer now or its
    // Shutdown would reach a deleted model.
    if (mpMaker)
        mpMaker->ForgetModel(this);
    Unplace();
}

int32_t cSwatchDisplayModel::Release()
{
    const int32_t left = --mUses;
    if (left <= 0)
        delete this;
    return left;
}

bool cSwatchDisplayModel::Place(cModelWorld* world)
{
    // Placing again in the same world succeeds without a second record. Another world is refused
    // until Unplace has run.
    if (mpWorld)
        return mpWorld == world;
    if (!world)
        return false;
    const ModelHandle handle = world->CreateModel(mKey.mInstance, mKey.mGroup, mCreationFlags);
    if (handle == kNoModel)
        return false;
    mpWorld = world;
    mHandle = handle;
    // World and handle must be set before this call, because SetShown finds the record through
    // them. It brings over a visibility chosen before the model was placed.
    SetShown(mShown);
    // A colour the model's description gave the record stays until the owner sets one.
    if (mColourSet)
        ApplyColour();
    return true;
}

void cSwatchDisplayModel::Unplace()
{
    // Makes a second call harmless: RemoveModel, Shutdown and the destructor may each get here for
    // the same model.
    if (!mpWorld)
        return;
    mpWorld->DestroyModel(mHandle, false);
    mpWorld = nullptr;
    mHandle = kNoModel;
}

ModelRecord* cSwatchDisplayModel::Record() const
{
    // Looked up on every call and not stored, so no record pointer is kept past Unplace. Callers
    // must expect null for a model that is not placed.
    return mpWorld ? mpWorld->GetModel(mHandle) : nullptr;
}

void cSwatchDisplayModel::SetShown(bool shown)
{
    // Remembered even without a record; Place applies it later.
    mShown = shown;
    if (ModelRecord* record = Record())
        record->state = shown ? record->state | kModelVisible : record->state & ~kModelVisible;
}

uint32_t cSwatchDisplayModel::GetFlags()
{
    const ModelRecord* record = Record();
    const bool ready = record && (record->state & kModelLoaded);
    // The ready bit is worked out from the record's loaded state and replaces whatever mFlags
    // holds, so setting it through SetFlags does not show here.
    return (mFlags & ~kFlagReady) | (ready ? kFlagReady : 0u);
}

void cSwatchDisplayModel::SetFlags(uint32_t bits, bool on)
{
    mFlags = on ? mFlags | bits : mFlags & ~bits;
    // Touching either colour bit, even to turn it off, counts as the owner choosing a colour. From
    // then on Place overwrites the colour that came with the model's description.
    if (bits & (kFlagColour | kFlagColourByKind))
    {
        mColourSet = true;
        ApplyColour();
    }
}

void cSwatchDisplayModel::SetPainterSetting(uint8_t value)
{
    mPainterSetting = value;
    mColourSet = true;
    ApplyColour();
}

void cSwatchDisplayModel::SetColour(const float rgba[4])
{
    std::copy(rgba, rgba + 4, mColour);
    mColourSet = true;
    ApplyColour();
}

void cSwatchDisplayModel::GetColour(float rgba[4])
{
    std::copy(mColour, mColour + 4, rgba);
}

void cSwatchDisplayModel::ApplyColour()
{
    ModelRecord* record = Record();
    if (!record)
        return;
    // Both state bits are written each time, cleared as well as set, so the record follows mFlags
    // exactly. The colour and its kind are copied even when the bits are off.
    const bool coloured = (mFlags & kFlagColour) != 0;
    record->state = coloured ? record->state | kModelColour : record->state & ~kModelColour;
    const bool byKind = (mFlags & kFlagColourByKind) != 0;
    record->state = byKind ? record->state | kModelColourByKind : record->state & ~kModelColourByKind;
    std::copy(mColour, mColour + 4, record->colour);
    record->colourKind = mPainterSetting;
}

void cSwatchDisplayModel::SetTransform(const Transform& transform)
{
    // Nothing is kept without a record: a transform set before Place is lost, and a model that is
    // unplaced and placed again starts from its new record's transform.
    if (ModelRecord* record = Record())
        record->transform.Copy(transform);
}

void cSwatchDisplayModel::GetTransform(Transform& out)
{
    if (const ModelRecord* record = Record())
        out.Copy(record->transform);
    else
        out.Copy(Transform());
}

void cSwatchDisplayModel::SetScale(float scale)
{
    if (ModelRecord* record = Record())
        record->transform.SetScale(scale);
}

bool cSwatchDisplayModel::GetBounds(float box[6])
{
    const ModelRecord* record = Record();
    // The bounds count only once the model has loaded. Until then the answer is false and the box
    // is left untouched; afterwards it holds the minimum corner in 0 to 2 and the maximum in 3 to
    // 5.
    if (!record || !(record->state & kModelLoaded))
        return false;
    std::copy(record->boundsMin, record->boundsMin + 3, box);
    std::copy(record->boundsMax, record->boundsMax + 3, box + 3);
    return true;
}

cPropertyList* cSwatchDisplayModel::GetPropertyList()
{
    const ModelRecord* record = Record();
    return record ? record->description : nullptr;
}

void cSwatchDisplayModel::Refresh()
{
    // Pumps the loads of the whole world, so other models waiting in it may progress too.
    if (mpWorld && mpWorld->GetPendingLoadCount() > 0)
        mpWorld->PumpLoads();
}

// --- displays -------------------------------------------------------------------------

cSwatchView::cSwatchView(cUISwatchLayer& layer, UIModelView* view) : mLayer(layer), mpView(view)
{
    mLayer.CountDisplay(1);
}

cSwatchView::~cSwatchView()
{
    // Must run while mpView is still held: it compares the window's hook with the view and clears
    // the world through it.
    Shutdown();
    if (mpView)
        mpView->Release();
    mLayer.CountDisplay(-1);
}

int32_t cSwatchView::Release()
{
    const int32_t left = --mRefCount;
    if (left <= 0)
        delete this;
    return left;
}

cModelWorld* cSwatchView::GetWorld() const
{
    return mpView ? mpView->GetModelWorld() : nullptr;
}

bool cSwatchView::MakeWorld(uint32_t id)
{
    if (!mpView)
        return false;
    // An existing world is kept, whatever id is asked for now.
    if (GetWorld())
        return true;
    cModelWorldManager* models = mLayer.Models();
    if (!models)
        return false;
    // Takes the first id not in use, counting up from the wanted one. With 100 and 101 taken, a
    // request for 100 gets 102; after 4096 taken ids it gives up with false.
    for (uint32_t step = 0; step < kWorldIdSearch; ++step)
        if (!models->GetWorld(id + step))
            return mpView->SetModelWorld(id + step, 0, mLayer.Lighting());
    return false;
}

void cSwatchView::Setup(uint32_t id, uint32_t, void*)
{
    MakeWorld(id);
}

void* cSwatchView::GetModelWorld()
{
    return GetWorld();
}

void cSwatchView::AddRenderer(IAnimWorld* world, int32_t, int32_t)
{
    mpRendered = world;
}

void cSwatchView::ShowModel(IDisplayModel* model, bool show)
{
    // A model placed in some other world is left as it is.
    if (auto* own = dynamic_cast<cSwatchDisplayModel*>(model); own && own->GetWorld() == GetWorld())
        own->SetShown(show);
}

void cSwatchView::SetWindow(IUIWindow* window)
{
    IWindow* shown = cUISwatchLayer::WindowOf(window);
    if (shown == mpWindow)
        return;
    if (mpWindow)
    {
        // The hook is removed only if it is still this view's, so one that was set by somebody
        // else stays. This comes before the Release, which may be the window's last.
        if (mpWindow->GetRenderHook() == mpView)
            mpWindow->SetRenderHook(nullptr);
        std::exchange(mpWindow, nullptr)->Release();
    }
    if (shown && mpView)
    {
        // The reference keeps the window alive until the hook can be taken off again. Without a
        // view the window is not remembered at all.
        mpWindow = shown;
        mpWindow->AddRef();
        mpWindow->SetRenderHook(mpView);
    }
}

// The world is made late, when the first real window arrives. A null window only detaches and
// makes no world.
void cSwatchView::SetWindow(IUIWindow* window, int32_t)
{
    // A layered object draws in the layer's default world id range.
    if (window && !GetWorld())
        MakeWorld(mLayer.TakeWorldId(cUISwatchLayer::kFirstWorldId));
    SetWindow(window);
}

void cSwatchView::Shutdown()
{
    SetWindow(nullptr);
    // Drops the counted references first. A model that dies here reports to this display while
    // mMade is still in place; the survivors are dealt with below.
    RemoveAllModels();
    // Models of this world still held by their owners lose their records before the world goes.
    for (cSwatchDisplayModel* model : std::exchange(mMade, {}))
    {
        // The owner may keep the model longer than this display lives, so its destructor must no
        // longer call back here.
        model->SetMaker(nullptr);
        model->Unplace();
    }
    if (mpView)
        mpView->ClearModelWorld();
}

void cSwatchView::SetLayerValue(int32_t value, int32_t)
{
    mLayerValue = value;
}

void cSwatchView::SetVisible(bool visible)
{
    // Kept for models added later. The loop overrides what ShowModel set for single models.
    mVisible = visible;
    for (cSwatchDisplayModel* model : mModels)
        model->SetShown(visible);
}

void cSwatchView::AddModel(IDisplayModel* model)
{
    auto* own = dynamic_cast<cSwatchDisplayModel*>(model);
    if (!own || std::find(mModels.begin(), mModels.end(), own) != mModels.end())
        return;
    // Fails without a world, for a model already placed in another one, or when the world makes no
    // record. No reference has been taken by then, so nothing needs undoing.
    if (!own->Place(GetWorld()))
        return;
    own->AddRef();
    own->SetShown(mVisible);
    mModels.push_back(own);
}

void cSwatchView::RemoveModel(IDisplayModel* model)
{
    const auto found = std::find(mModels.begin(), mModels.end(), model);
    if (found == mModels.end())
        return;
    cSwatchDisplayModel* own = *found;
    mModels.erase(found);
    // Unplace comes first because Release may delete the model. An owner that still holds it can
    // add it again, which makes a fresh record.
    own->Unplace();
    own->Release();
}

void cSwatchView::RemoveAllModels()
{
    // The member list is emptied before the walk, so a call back into this display during a
    // Release cannot disturb the iteration.
    for (cSwatchDisplayModel* model : std::exchange(mModels, {}))
    {
        model->Unplace();
        model->Release();
    }
}

IDisplayModel* cSwatchView::CreateModel(const Zo::ResourceKey& key, uint32_t flags)
{
    auto* model = new cSwatchDisplayModel(key, flags);
    if (!model->Place(GetWorld()))
    {
        model->Release();
        return nullptr;
    }
    model->SetMaker(this);
    // Not counted: the caller owns the model. The entry lets Shutdown take the record away while
    // the owner still holds the object.
    mMade.push_back(model);
    return model;
}

void* cSwatchView::GetEntry0()
{
    return mLayer.Models();
}

void cSwatchView::GetViewportRect(int32_t rect[4])
{
    std::copy(mViewport, mViewport + 4, rect);
}

void cSwatchView::SetViewportRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
{
    mViewport[0] = left;
    mViewport[1] = top;
    mViewport[2] = right;
    mViewport[3] = bottom;
}

void cSwatchView::SetAspectRatio(float ratio)
{
    // Kept even when no camera viewer is ready; only a ready one hears of it here.
    mAspect = ratio;
    if (cViewer* viewer = GetCameraViewer())
        viewer->SetAspectRatio(ratio);
}

void cSwatchView::GetAxes(float position[3], float up[3], float at[3], float right[3])
{
    // These axes are the answer when there is no viewer: eye at the origin, looking along +Y with
    // Z up and X to the right.
    float eye[3] = {0, 0, 0}, forward[3] = {0, 1, 0}, upward[3] = {0, 0, 1}, side[3] = {1, 0, 0};
    if (IViewer* viewer = mpView ? mpView->GetViewer() : nullptr)
        viewer->GetAxes(eye, forward, upward, side);
    // Each output may be null and is then skipped. The third one, at, receives the forward
    // direction and not a target point.
    for (auto [out, in] : {std::pair{position, eye}, {up, upward}, {at, forward}, {right, side}})
        if (out)
            std::copy(in, in + 3, out);
}

cViewer* cSwatchView::GetCameraViewer() const
{
    auto* viewer = mpView ? dynamic_cast<cUIObjectViewer*>(mpView->GetObjectViewer()) : nullptr;
    // A viewer that is not ready counts as none, so callers must check for null even after the
    // view was made.
    return viewer && viewer->IsReady() ? &viewer->GetCameraViewer() : nullptr;
}

// --- the layer --------------------------------------------------------------------------

void cUnderCursorView::GetArea(float area[4])
{
    // With no window pointed at, the area is that of a default WinRect.
    const Zo::AxlWin::WinRect rect = mpWindow ? mpWindow->GetArea() : Zo::AxlWin::WinRect{};
    area[0] = rect.mLeft, area[1] = rect.mTop, area[2] = rect.mRight, area[3] = rect.mBottom;
}

void cUnderCursorView::SetArea(const float area[4])
{
    if (mpWindow)
        mpWindow->SetArea({area[0], area[1], area[2], area[3]});
}

void cUnderCursorView::SetSize(float width, float height)
{
    if (mpWindow)
        mpWindow->SetSize(width, height);
}

void cUnderCursorView::SetFlag(uint32_t flag, bool on)
{
    if (mpWindow)
        mpWindow->SetFlags(flag, on);
}

uint32_t cUnderCursorView::GetWindowFlags()
{
    return mpWindow ? mpWindow->GetFlags() : 0u;
}

uint32_t cUnderCursorView::GetControlID()
{
    return mpWindow ? mpWindow->GetControlID() : 0u;
}

Zo::AxlWin::WindowManager* cUISwatchLayer::Windows() const
{
    // A manager given to this layer goes before the global one. The global one is asked for on
    // each call and not stored, so one that appears later is found.
    return mpWindows ? mpWindows : Zo::AxlWin::GetWindowManager();
}

cModelWorldManager* cUISwatchLayer::Models() const
{
    return mpModels ? mpModels : static_cast<cModelWorldManager*>(::GetModelManager());
}

ILightingEnvironment* cUISwatchLayer::Lighting() const
{
    if (mpLighting)
        return mpLighting;
    auto* lighting = static_cast<cLightingManager*>(::GetLightingManager());
    return lighting ? lighting->FindWorld(kUILightingSet) : nullptr;
}

uint32_t cUISwatchLayer::TakeWorldId(uint32_t wanted)
{
    // Only requests for the default id are numbered on. Two displays asking for kFirstWorldId get
    // successive ids, while any other id comes back unchanged and MakeWorld looks for a free one
    // from there.
    if (wanted != kFirstWorldId)
        return wanted;
    return mNextWorldId++;
}

IWindow* cUISwatchLayer::WindowOf(IUIWindow* view)
{
    // Two kinds of view lead to a framework window; any other view, or null, gives null. No
    // reference is added, so a caller that keeps the window takes its own.
    if (auto* own = dynamic_cast<Zo::AxlWin::cUIWindowView*>(view))
        return own->GetWindow();
    auto* under = dynamic_cast<cUnderCursorView*>(view);
    return under ? under->GetWindow() : nullptr;
}

cViewer* cUISwatchLayer::CameraViewerOf(IUISwatchCamera* camera)
{
    auto* display = dynamic_cast<cSwatchView*>(camera);
    return display ? display->GetCameraViewer() : nullptr;
}

void cUISwatchLayer::MoveToLayer(IUIWindow* window, int32_t layer)
{
    if (IWindow* own = WindowOf(window))
        SetWindowLayer(own, layer, true);
}

UIModelView* cUISwatchLayer::MakeView() const
{
    // The view's world is made in the layer's model world manager.
    auto* view = new UIModelView(new cUIObjectViewer, Models());
    // This reference passes to the cSwatchView built on the view, whose destructor releases it.
    view->AddRef();
    return view;
}

IUILayeredObject* cUISwatchLayer::CreateLayeredObject()
{
    auto* display = new cSwatchView(*this, MakeView());
    display->AddRef();
    return display;
}

void cUISwatchLayer::RemoveLayeredObject(IUILayeredObject* object)
{
    // Only empties the display: window, models and world go, but the object lives until its holder
    // releases it.
    if (auto* display = dynamic_cast<cSwatchView*>(object))
        display->Shutdown();
}

::IUILayerWorld* cUISwatchLayer::CreateLayerWorld()
{
    auto* display = new cSwatchView(*this, MakeView());
    display->AddRef();
    return display;
}

bool cUISwatchLayer::RegisterCursor(uint32_t id, const char16_t* imageName, int32_t a, int32_t b, int32_t c)
{
    auto* cursors = dynamic_cast<cOVUICursorManager*>(GetCursorManagerInterface());
    return cursors && cursors->RegisterCursor(id, imageName, a != 0, b, c);
}

void cUISwatchLayer::UnregisterCursor(uint32_t id)
{
    if (auto* cursors = dynamic_cast<cOVUICursorManager*>(GetCursorManagerInterface()))
        cursors->UnregisterCursor(id);
}

void cUISwatchLayer::GetCursorPosition(float& x, float& y)
{
    float at[2] = {0.0f, 0.0f};
    if (Zo::AxlWin::WindowManager* windows = Windows())
        windows->GetMousePosition(at);
    x = at[0];
    y = at[1];
}

IUIWindow* cUISwatchLayer::GetWindowUnderCursor(int32_t)
{
    Zo::AxlWin::WindowManager* windows = Windows();
    if (!windows)
        return nullptr;
    float at[2], local[2];
    windows->GetMousePosition(at);
    Window* under = windows->FindWindowAt(at[0], at[1], local);
    if (!under)
        return nullptr;
    // One view serves every call and is pointed anew each time, so an earlier answer changes its
    // window with the next call. Callers use it at once.
    mUnderCursor.Point(under);
    return &mUnderCursor;
}

void cUISwatchLayer::CaptureMouse(IUIWindow* window, int32_t layer)
{
    auto* own = dynamic_cast<Window*>(WindowOf(window));
    // A negative layer is refused before the cast to unsigned. Capture also needs a framework
    // Window, so other views are ignored.
    if (Zo::AxlWin::WindowManager* windows = Windows(); windows && own && layer >= 0)
        windows->SetCapture(uint32_t(layer), own);
}

void cUISwatchLayer::ReleaseMouse(IUIWindow* window, int32_t layer)
{
    auto* own = dynamic_cast<Window*>(WindowOf(window));
    if (Zo::AxlWin::WindowManager* windows = Windows(); windows && own && layer >= 0)
        windows->ReleaseCapture(uint32_t(layer), own);
}

bool cUISwatchLayer::GetMainWindowArea(float area[4])
{
    Zo::AxlWin::WindowManager* windows = Windows();
    Window* main = windows ? windows->GetMainWindow() : nullptr;
    if (!main)
        return false;
    const Zo::AxlWin::WinRect& rect = main->GetArea();
    area[0] = rect.mLeft, area[1] = rect.mTop, area[2] = rect.mRight, area[3] = rect.mBottom;
    return true;
}

bool cUISwatchLayer::GetScreenViewport(int32_t rect[4])
{
    float area[4];
    if (!GetMainWindowArea(area))
        return false;
    // The cast drops the fraction: an edge at 1023.9 becomes 1023.
    for (int i = 0; i < 4; ++i)
        rect[i] = int32_t(area[i]);
    return true;
}

IUIWindow* cUISwatchLayer::CreateWindow(IUIWindow* parent)
{
    Window* window = Window::Create(nullptr);
    if (!window)
        return nullptr;
    // With a null or foreign parent the new window is left without one, and the call still
    // succeeds.
    if (IWindow* under = WindowOf(parent))
        under->AddChild(window);
    auto* view = new Zo::AxlWin::cUIWindowView(window);
    // The view begins with no references; this one belongs to the caller, who ends it with
    // Release.
    view->AddRef();
    return view;
}

IUIWindow* cUISwatchLayer::CreateImageWindow(const Zo::ResourceKey& image, IUIWindow* parent)
{
    // The window draws the picture of the key stretched over its area. Without one it shows
    // the missing-image fill and still takes the cell's place, its input and the swatch drawn
    // in it.
    IUIWindow* window = CreateWindow(parent);
    if (window)
        window->SetFillColor(SetButtonStateImageFromKey(WindowOf(window), image, 0) ? 0u : kMissingImageFill);
    return window;
}

cTexture* cUISwatchLayer::FindImageById(uint32_t, float& width, float& height)
{
    width = height = 0.0f;
    return nullptr;
}

cTexture* cUISwatchLayer::FindLayoutImage(IUILayout*, uint32_t, float& width, float& height)
{
    width = height = 0.0f;
    return nullptr;
}

void cUISwatchLayer::SetOpacity(IUIWindow* window, float opacity)
{
    if (IWindow* own = WindowOf(window))
    {
        // Clamped first, so values outside 0 to 1 cannot spill out of the byte. An opacity of 0.5
        // gives 127.5, which rounds to 128.
        const uint32_t alpha = uint32_t(std::lround(std::clamp(opacity, 0.0f, 1.0f) * 255.0f));
        // Only the top byte changes: a shade of 0xFF102030 at that opacity becomes 0x80102030.
        own->SetShadeColor((own->GetShadeColor() & 0x00FFFFFFu) | (alpha << 24));
    }
}

bool cUISwatchLayer::SetImageKey(IUIWindow* window, const Zo::ResourceKey& key)
{
    return SetStateImageKey(window, 0, key);
}

bool cUISwatchLayer::SetStateImageKey(IUIWindow* window, int32_t state, const Zo::ResourceKey& key)
{
    IWindow* own = WindowOf(window);
    return own && state >= 0 && SetButtonStateImageFromKey(own, key, uint32_t(state));
}

void cUISwatchLayer::SetCursor(IUIWindow* window, uint32_t cursorId)
{
    if (IWindow* own = WindowOf(window))
        own->SetCursorID(cursorId);
}

bool cUISwatchLayer::IsHidden(IUIWindow* window)
{
    IWindow* own = WindowOf(window);
    // A view without a framework window is reported as not hidden, since there are no flags to
    // read.
    if (!own)
        return false;
    // One ancestor without the visible flag is enough, even if the window's own flag is set.
    for (IWindow* w = own; w; w = w->GetParent())
        if (!(w->GetFlags() & Zo::AxlWin::kWinVisible))
            return true;
    return false;
}

bool cUISwatchLayer::IsWindowOrInside(IUIWindow* window, IUIWindow* other)
{
    IWindow* own = WindowOf(window);
    IWindow* outer = WindowOf(other);
    // Without both framework windows there are no parents to follow, so only the very same,
    // non-null view counts as inside.
    if (!own || !outer)
        return window && window == other;
    // Starts at the window itself, so a window counts as inside itself.
    for (IWindow* w = own; w; w = w->GetParent())
        if (w == outer)
            return true;
    return false;
}

void cUISwatchLayer::AlignAfter(IUIWindow* window, IUIWindow* other, uint32_t)
{
    if (!window || !other)
        return;
    float area[4], otherArea[4];
    window->GetArea(area);
    other->GetArea(otherArea);
    const float width = area[2] - area[0], height = area[3] - area[1];
    // Puts the window against the other's right edge, centred on its height, with its size
    // unchanged. For another area of {100, 20, 140, 60} and a window of 30 by 20, top is (20 + 60
    // - 20) * 0.5 = 30 and the result {140, 30, 170, 50}. The two areas are used as they stand,
    // with no conversion between different parents.
    const float top = (otherArea[1] + otherArea[3] - height) * 0.5f;
    const float moved[4] = {otherArea[2], top, otherArea[2] + width, top + height};
    window->SetArea(moved);
}

IDisplayModel* cUISwatchLayer::CreateModel(const Zo::ResourceKey& key, uint32_t flags)
{
    // Unlike a display's CreateModel, this places nothing and sets no maker. The model gets its
    // record when a display with a world adds it.
    return new cSwatchDisplayModel(key, flags);
}

} // namespace OV::UI
