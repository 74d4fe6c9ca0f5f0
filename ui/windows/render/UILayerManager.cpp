/*
 * Draws the UI as a renderer layer, one UI layer after another, each with its windows first and
 * its 3D objects over them. Initialize hooks the manager into the renderer and publishes it
 * globally, and Shutdown undoes both. Render prepares the frame's viewer and passes each used
 * layer to DrawLayer. Removed objects wait in a second list until the next drawn frame, so a
 * pointer in use during drawing stays valid. The free functions at the end set a window's layer
 * through its UI material, giving the window its own material where needed.
 */
#include "ui/windows/render/UILayerManager.h"

#include "ui/windows/render/UIDeviceD3D9.h"
#include "ui/windows/render/UILayeredObject.h"
#include "ui/windows/render/UIMaterial.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "graphics/core/renderer/Renderer.h"
#include "ui/controls/framework/WindowManager.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "graphics/world/IViewer.h"

#include <algorithm>

namespace OV::UI {

UILayerManager::~UILayerManager()
{
    Shutdown();
    // Shutdown returns early for a manager that was never initialized, so objects created on such
    // a one are removed here.
    while (!mLayeredObjects.empty())
        RemoveLayeredObject(mLayeredObjects.back());
    ReleaseRemoved();
}

cOVUILayeredObject* UILayerManager::CreateLayeredObject(IUIObjectViewer* viewer)
{
    auto* object = new cOVUILayeredObject(*this, viewer);
    // This reference belongs to the list. The caller gets a borrowed pointer and ends the object's
    // life through RemoveLayeredObject.
    object->AddRef();
    mLayeredObjects.push_back(object);
    return object;
}

bool UILayerManager::RemoveLayeredObject(cOVUILayeredObject* object)
{
    const auto it = std::find(mLayeredObjects.begin(), mLayeredObjects.end(), object);
    if (it == mLayeredObjects.end())
        return false;
    // The list's reference moves to the removed list: the object lives until the next UI
    // render starts, so a removal from inside drawing is safe.
    mRemovedObjects.push_back(object);
    object->Detach();
    *it = mLayeredObjects.back();
    // The last element has filled the gap, so removal does not keep the order: taking A from A, B,
    // C leaves C, B.
    mLayeredObjects.pop_back();
    return true;
}

void UILayerManager::SendWorldNotice(bool begin)
{
    // The application's message manager is preferred, with the kernel's server as the fallback;
    // with neither, no notice goes out.
    Zo::Messaging::MessageServer* server = ::GetMessageManager();
    if (!server)
        server = Zo::Messaging::GetMessageServer();
    if (!server)
        return;
    auto* message = new OV::MessageBasicRC(kMsgUILayerWorld, 3);
    // The reference held here keeps the message alive through the send, whatever the handlers do
    // with theirs.
    message->AddRef();
    message->SetUInt32(0, begin ? 1u : 0u);
    message->SetUInt64(1, uint64_t(reinterpret_cast<uintptr_t>(mpWorld)));
    server->Send(kMsgUILayerWorld, message);
    message->Release();
}

void UILayerManager::ReleaseRemoved()
{
    std::vector<cOVUILayeredObject*> removed;
    // The list is swapped out first, so an object removed as a result of these releases joins a
    // fresh list instead of changing the one being walked.
    removed.swap(mRemovedObjects);
    for (cOVUILayeredObject* object : removed)
        object->Release();
}

int32_t UILayerManager::Release()
{
    // The new count is kept in a local because the member is gone after the delete.
    const int32_t count = --mCount;
    if (count == 0)
        delete this;
    return count;
}

bool UILayerManager::Initialize(cRenderer* renderer)
{
    // A second call changes nothing, even with another renderer; Shutdown has to come first.
    if (mInitialized)
        return true;
    mpRenderer = renderer;
    // A null renderer is accepted: the manager is then published but draws only if something else
    // calls Render.
    if (mpRenderer)
        mpRenderer->SetLayer(this, kUIRenderLayerOrder, kLayerEnabled);
    ::SetLayerManager(this);
    mInitialized = true;
    return true;
}

bool UILayerManager::Shutdown()
{
    if (!mInitialized)
        return true;
    // The layer slot and the global pointer are cleared only if they still name this manager, so a
    // successor that has taken them over is left alone.
    if (mpRenderer && mpRenderer->GetLayer(kUIRenderLayerOrder) == this)
        mpRenderer->RemoveLayer(kUIRenderLayerOrder);
    if (::GetLayerManager() == this)
        ::SetLayerManager(nullptr);
    while (!mLayeredObjects.empty())
        RemoveLayeredObject(mLayeredObjects.back());
    ReleaseRemoved();
    mpRenderer = nullptr;
    mInitialized = false;
    return true;
}

void UILayerManager::Render(uint32_t, uint32_t, IViewer* const* viewers, FrameStatistics* statistics)
{
    if (!mpWindowManager)
        return;
    cDirectPropertyList* app = gAppServiceTable.mAppPropertyList;
    // Without a property list the UI is drawn; only a property that is present and false
    // suppresses it.
    if (app && !app->GetBool(kAppPropertyDrawUI))
        return;
    // The first drawn frame is only counted. The second sends the message that hides the title
    // screen, by which time one full UI frame has been through, and the counter then stays at 2 so
    // it is sent once.
    if (mFramesDrawn == 0) {
        mFramesDrawn = 1;
    } else if (mFramesDrawn == 1) {
        mFramesDrawn = 2;
        if (Zo::Messaging::MessageServer* server = ::GetMessageManager())
            server->Send(kMsgHideTitleScreen, nullptr);
        else if (Zo::Messaging::MessageServer* own = Zo::Messaging::GetMessageServer())
            own->Send(kMsgHideTitleScreen, nullptr);
    }
    // No layer is being drawn at this point, so objects removed during the previous frame can go.
    ReleaseRemoved();
    mpFrameStatistics = statistics;
    if (mpDevice)
        mpDevice->SetViewer(viewers ? viewers[0] : nullptr);
    SetCurrentUIViewer(viewers ? viewers[0] : nullptr);
    if (UIQuadRenderer* renderer = GetUIRenderer())
        renderer->SetScissorMode(app && app->GetBool(kAppPropertyUIScissor));
    // Layers run in ascending order, so a higher one is painted over a lower one.
    for (int32_t layer = 0; layer < kUILayerCount; ++layer)
        if (IsUILayerUsed(layer))
            DrawLayer(layer);
    // The viewer was passed in for this frame only, so neither the device nor the global may keep
    // it afterwards.
    if (mpDevice)
        mpDevice->SetViewer(nullptr);
    SetCurrentUIViewer(nullptr);
}

void UILayerManager::DrawLayer(int32_t layer)
{
    mCurrentLayer = layer;
    // Must be set before the windows are drawn: the same main window area is drawn once for each
    // used layer, and this value tells the passes apart.
    SetCurrentUILayer(layer);
    UIQuadRenderer* renderer = GetUIRenderer();
    if (renderer)
        renderer->SetStatistics(&mStatistics);
    Zo::AxlWin::Window* main = mpWindowManager->GetMainWindow();
    if (main)
        mpWindowManager->Draw(main->GetArea());
    // Statistics are collected for the window pass only; the objects below report to the frame's
    // statistics.
    if (renderer)
        renderer->SetStatistics(nullptr);
    // The layer's 3D objects, after its windows, between the two notices of the layer's world.
    SendWorldNotice(true);
    if (main && mpWorld) {
        const Zo::AxlWin::WinRect& area = main->GetArea();
        const float mainArea[4] = {area.mLeft, area.mTop, area.mRight, area.mBottom};
        // A copy is walked because drawing may add or remove objects. A removed one is still
        // alive, since the removed list keeps its reference until the next Render.
        const std::vector<cOVUILayeredObject*> objects = mLayeredObjects;
        for (cOVUILayeredObject* object : objects) {
            if (!object->IsVisible() || !object->PrepareForLayer(layer, mainArea))
                continue;
            IViewer* viewer = object->GetObjectViewer() ? object->GetObjectViewer()->GetViewer() : nullptr;
            // Colour is left alone so that the object appears over the windows already drawn;
            // fresh depth keeps earlier drawing from hiding it.
            if (viewer)
                viewer->Clear(IViewer::kClearDepth | IViewer::kClearStencil);
            mpWorld->Render(viewer, mpFrameStatistics);
            if (IRenderLayer* extra = object->GetExtraLayer()) {
                // The layer interface takes an array of viewers, so each of the four places gets
                // the object's own.
                IViewer* const own[4] = {viewer, viewer, viewer, viewer};
                extra->Render(0, 0, own, mpFrameStatistics);
            }
            const std::vector<UIModelHandle>& models = object->GetModels();
            // The models are switched off after their object's turn; otherwise they would also
            // show in the next object's render of the same world.
            mpWorld->SetModelsDrawn(models.data(), models.size(), false);
        }
    }
    // Sent even when there was no window or world to draw, so each begin notice has its end.
    SendWorldNotice(false);
    SetCurrentUILayer(-1);
    mCurrentLayer = -1;
}

UIMaterial* OwnUIMaterial(Zo::AxlWin::IWindow* window)
{
    UIMaterial* material = AsUIMaterial(window->GetRenderState());
    // The default material is shared, so changing its layer would move every window that uses it.
    // Such a window gets a new material with the same layer, and one whose render state is no UI
    // material starts at layer 0. The window must not be null.
    if (!material || material == GetDefaultUIMaterial()) {
        const int32_t layer = material ? material->GetLayer() : 0;
        material = NewUIMaterial();
        material->SetLayer(layer);
        window->SetRenderState(material);
        window->Invalidate();
    }
    return material;
}

namespace {

int32_t LayerOf(Zo::AxlWin::IWindow* window)
{
    // Reads the layer without creating a material, so a query leaves the window as it was.
    UIMaterial* material = AsUIMaterial(window->GetRenderState());
    return material ? material->GetLayer() : 0;
}

template <typename F>
void VisitSubtree(Zo::AxlWin::IWindow* window, bool recursive, F&& visit)
{
    // Parents are visited before their children. The visitor must not add or remove children, as
    // the loop below holds iterators into the list.
    visit(window);
    if (!recursive)
        return;
    for (auto it = window->ChildrenBegin(); it != window->ChildrenEnd(); ++it)
        if (*it)
            VisitSubtree(*it, true, visit);
}

} // namespace

void SetWindowLayer(Zo::AxlWin::IWindow* window, int32_t layer, bool recursive)
{
    if (!window)
        return;
    VisitSubtree(window, recursive, [layer](Zo::AxlWin::IWindow* w) { OwnUIMaterial(w)->SetLayer(layer); });
}

void GetWindowLayerRange(Zo::AxlWin::IWindow* window, bool recursive, int32_t& minimum, int32_t& maximum)
{
    // The bounds start crossed, so a null window yields a minimum above the maximum, which callers
    // can recognize as an empty range.
    minimum = 10000;
    maximum = -10000;
    if (!window)
        return;
    VisitSubtree(window, recursive, [&](Zo::AxlWin::IWindow* w) {
        const int32_t layer = LayerOf(w);
        minimum = std::min(minimum, layer);
        maximum = std::max(maximum, layer);
    });
}

void ShiftWindowLayer(Zo::AxlWin::IWindow* window, int32_t lowest, bool recursive)
{
    int32_t minimum = 0, maximum = 0;
    GetWindowLayerRange(window, recursive, minimum, maximum);
    // Leaving early when the lowest layer already fits also avoids giving each window a material
    // of its own for no change.
    if (!window || lowest == minimum)
        return;
    // One difference is applied to the whole subtree, which keeps the spacing: layers 2, 5 and 3
    // moved to a lowest of 10 become 10, 13 and 11.
    const int32_t delta = lowest - minimum;
    VisitSubtree(window, recursive, [delta](Zo::AxlWin::IWindow* w) {
        const int32_t layer = LayerOf(w);
        OwnUIMaterial(w)->SetLayer(layer + delta);
    });
}

} // namespace OV::UI
