/*
 * Ties a set of 3D models to a UI window and readies them for the pass of that window's layer.
 * BindToWindow holds the window and can hook a procedure into it, through which the window's end
 * reaches the layer manager. PrepareForLayer then decides whether the object draws, marks and
 * tints its models, and refits viewport and camera when the window's rectangle differs from the
 * remembered one. Changes to the models or the window reset that memory to force a refit. The
 * manager is held by reference and must outlive the object.
 */
#include "ui/windows/render/UILayeredObject.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"

#include "ui/windows/render/UILayerManager.h"
#include "ui/windows/render/UIMaterial.h"

#include "graphics/world/IViewer.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"
#include "ui/windows/core/WindowCreation.h"

#include <algorithm>
#include <cmath>

namespace OV::UI {

namespace {

int32_t WindowLayer(Zo::AxlWin::IWindow* window)
{
    // A window without a UI material counts as being on layer 0.
    UIMaterial* material = AsUIMaterial(window->GetRenderState());
    return material ? material->GetLayer() : 0;
}

} // namespace

bool cObjectWindowWinProc::OnDetached(Zo::AxlWin::IWindow* window)
{
    // Detach clears the window and the attached flag before it unhooks the procedure, so a notice
    // that arrives during a deliberate detach does nothing here.
    if (window && window == mOwner.GetWindow() && mOwner.IsAttached())
        mOwner.OnWindowGone();
    return false;
}

cOVUILayeredObject::cOVUILayeredObject(UILayerManager& manager, IUIObjectViewer* viewer)
    : mManager(manager), mpViewer(viewer),
      mpWinProc(Zo::AxlWin::NewAllocated<cObjectWindowWinProc>("OV_UI/cObjectWindowWinProc",
                                                                Zo::AxlWin::GetAllocator(), *this))
{
    mpWinProc->AddRef();
    if (IViewer* v = mpViewer ? mpViewer->GetViewer() : nullptr) {
        v->SetFieldOfView(50.0f);
        v->SetNearClip(0.01f);
    }
}

cOVUILayeredObject::~cOVUILayeredObject()
{
    // The window goes first, since its procedure list may still hold a procedure that refers to
    // this object.
    Detach();
    RemoveAllModels();
    SetExtraLayer(nullptr);
    mpWinProc->Release();
    delete mpViewer;
}

int32_t cOVUILayeredObject::Release()
{
    const int32_t count = --mCount;
    if (count == 0)
        delete this;
    return count;
}

void cOVUILayeredObject::Detach()
{
    if (!mpWindow)
        return;
    // The members are cleared before the window is called, and the local pointer keeps the window
    // reachable until its reference is given back last.
    Zo::AxlWin::IWindow* window = mpWindow;
    const bool attached = mAttached;
    mAttached = false;
    mpWindow = nullptr;
    if (attached)
        window->RemoveWinProc(mpWinProc);
    window->Release();
}

void cOVUILayeredObject::OnWindowGone()
{
    mManager.RemoveLayeredObject(this);
}

void cOVUILayeredObject::BindToWindow(Zo::AxlWin::IWindow* window, bool attach)
{
    // Binding the window already held changes nothing, not even whether the procedure is attached.
    if (window == mpWindow)
        return;
    Detach();
    if (window)
        window->AddRef();
    mpWindow = window;
    mAttached = window && attach;
    if (mAttached)
        window->AddWinProc(mpWinProc);
    // A right and bottom edge of -1 matches no rectangle that passes the checks in
    // PrepareForLayer, so the next usable one counts as changed.
    mLastCorner[0] = mLastCorner[1] = -1.0f;
}

UIModelHandle cOVUILayeredObject::AddModel(UIModelHandle model)
{
    if (IUILayerWorld* world = mManager.GetWorld())
        world->ResetModel(model);
    mModels.push_back(model);
    mVisible = true;
    mLastCorner[0] = mLastCorner[1] = -1.0f;
    return model;
}

bool cOVUILayeredObject::RemoveModel(UIModelHandle model)
{
    const auto it = std::find(mModels.begin(), mModels.end(), model);
    if (it == mModels.end())
        return false;
    // The model is taken out of the world too, not just out of this list; the last handle then
    // fills the gap, so the order of the models is not kept.
    if (IUILayerWorld* world = mManager.GetWorld())
        world->RemoveModel(model);
    *it = mModels.back();
    mModels.pop_back();
    mLastCorner[0] = mLastCorner[1] = -1.0f;
    return true;
}

void cOVUILayeredObject::RemoveAllModels()
{
    // Each call shortens the list by one, even with a handle listed twice or no world set, so the
    // loop ends.
    while (!mModels.empty())
        RemoveModel(mModels.back());
}

void cOVUILayeredObject::SetFraming(bool fitViewport, bool frameCamera)
{
    mFitViewport = fitViewport;
    // (true, true) fits the viewport and moves the camera, (true, false) fits the viewport alone,
    // and a false first argument leaves both as they are.
    mViewportOnly = fitViewport && !frameCamera;
}

void cOVUILayeredObject::SetExtraLayer(IRenderLayer* layer)
{
    zostl::IntrusivePtrAssign(mpExtraLayer, layer);
}

bool cOVUILayeredObject::ComputeBounds(float centre[3], float& radius)
{
    IUILayerWorld* world = mManager.GetWorld();
    float box[6];
    if (!world || mModels.empty() || !world->GetModelBounds(mModels.data(), mModels.size(), box))
        return false;
    // The object's own transform is applied to the joined box, not to the single models.
    Transform::TransformBox(mTransform, box, box + 3);
    float length = 0.0f;
    for (int i = 0; i < 3; ++i) {
        centre[i] = (box[i] + box[i + 3]) * 0.5f;
        length += (box[i + 3] - box[i]) * (box[i + 3] - box[i]);
    }
    // The radius is 1.8 times the full diagonal of the box: sides 2, 2 and 1 give a diagonal of 3
    // and a radius of 5.4.
    radius = 1.8f * std::sqrt(length);
    return true;
}

bool cOVUILayeredObject::PrepareForLayer(int32_t layer, const float mainArea[4])
{
    if (!mpWindow || WindowLayer(mpWindow) != layer || mModels.empty() || !IsWindowShown(mpWindow))
        return false;
    IUILayerWorld* world = mManager.GetWorld();
    if (world) {
        world->SetModelsDrawn(mModels.data(), mModels.size(), true);
        if (mTintFromWindow) {
            // The colour is packed as alpha, red, green, blue from the top byte down, and the tint
            // is wanted as red, green, blue, alpha: 0x80FF0000 becomes (1, 0, 0, 0.502).
            const uint32_t c = mpWindow->GetShadeColor();
            const float tint[4] = {float((c >> 16) & 0xFF) / 255.0f, float((c >> 8) & 0xFF) / 255.0f,
                                   float(c & 0xFF) / 255.0f, float(c >> 24) / 255.0f};
            world->TintModels(mModels.data(), mModels.size(), tint);
        }
    }
    if (!mFitViewport && !mViewportOnly)
        return true;
    const Zo::AxlWin::WinRect r = GetWindowRootRect(mpWindow, false);
    const bool changed = r.mLeft != mLastOrigin[0] || r.mTop != mLastOrigin[1] || r.mRight != mLastCorner[0] ||
                         r.mBottom != mLastCorner[1];
    mLastOrigin[0] = r.mLeft, mLastOrigin[1] = r.mTop, mLastCorner[0] = r.mRight, mLastCorner[1] = r.mBottom;
    // An empty rectangle, or one whose top left corner lies outside the main area, is not drawn;
    // one that only runs over the right or bottom edge still is. The negated comparisons also turn
    // away NaN.
    if (!(r.mRight > r.mLeft) || !(r.mBottom > r.mTop) || r.mLeft < 0.0f || r.mTop < 0.0f ||
        r.mLeft >= mainArea[2] || r.mTop >= mainArea[3])
        return false;
    if (!changed || !mpViewer)
        return true;
    const int32_t x = int32_t(std::lround(r.mLeft)), y = int32_t(std::lround(r.mTop));
    const int32_t w = int32_t(std::lround(r.mRight - r.mLeft)), h = int32_t(std::lround(r.mBottom - r.mTop));
    mpViewer->SetViewport(x, y, w, h);
    // A height under half a unit rounds to 0, which must not become a divisor.
    if (h > 0)
        mpViewer->SetAspectRatio(float(w) / float(h));
    if (mViewportOnly)
        return true;
    IViewer* viewer = mpViewer->GetViewer();
    float centre[3], radius = 0.0f;
    if (!viewer || !ComputeBounds(centre, radius))
        return true;
    viewer->SetFieldOfView(50.0f);
    viewer->SetNearClip(0.01f);
    Transform camera;
    viewer->GetCameraTransform(camera);
    // Back along the camera's view axis (rotation row 1) by the radius.
    float position[3];
    // With the centre at the origin, a radius of 5.4 and a view axis of (0, 1, 0), the camera
    // lands at (0, -5.4, 0) and keeps its rotation.
    for (int i = 0; i < 3; ++i)
        position[i] = centre[i] - radius * camera.mRotation.Row(1)[i];
    camera.SetPosition(position);
    viewer->SetCameraTransform(camera);
    return true;
}

} // namespace OV::UI
