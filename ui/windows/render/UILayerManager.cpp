#include "ui/windows/render/UILayerManager.h"

#include "ui/windows/render/UIDeviceD3D9.h"
#include "ui/windows/render/UIMaterial.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/DirectPropertyList.h"
#include "graphics/core/renderer/Renderer.h"
#include "ui/controls/framework/WindowManager.h"

#include "Core/AxlKernel/messaging/MessageServer.h"

#include <algorithm>

namespace OV::UI {

UILayerManager::~UILayerManager() = default;

int32_t UILayerManager::Release()
{
    const int32_t count = --mCount;
    if (count == 0)
        delete this;
    return count;
}

bool UILayerManager::Initialize(cRenderer* renderer)
{
    if (mInitialized)
        return true;
    mpRenderer = renderer;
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
    if (mpRenderer && mpRenderer->GetLayer(kUIRenderLayerOrder) == this)
        mpRenderer->RemoveLayer(kUIRenderLayerOrder);
    if (::GetLayerManager() == this)
        ::SetLayerManager(nullptr);
    mpRenderer = nullptr;
    mInitialized = false;
    return true;
}

void UILayerManager::Render(uint32_t, uint32_t, IViewer* const* viewers, FrameStatistics*)
{
    if (!mpWindowManager)
        return;
    cDirectPropertyList* app = gAppServiceTable.mAppPropertyList;
    if (app && !app->GetBool(kAppPropertyDrawUI))
        return;
    if (mFramesDrawn == 0) {
        mFramesDrawn = 1;
    } else if (mFramesDrawn == 1) {
        mFramesDrawn = 2;
        if (Zo::Messaging::MessageServer* server = ::GetMessageManager())
            server->Send(kMsgHideTitleScreen, nullptr);
        else if (Zo::Messaging::MessageServer* own = Zo::Messaging::GetMessageServer())
            own->Send(kMsgHideTitleScreen, nullptr);
    }
    if (mpDevice)
        mpDevice->SetViewer(viewers ? viewers[0] : nullptr);
    if (UIQuadRenderer* renderer = GetUIRenderer())
        renderer->SetScissorMode(app && app->GetBool(kAppPropertyUIScissor));
    for (int32_t layer = 0; layer < kUILayerCount; ++layer)
        if (IsUILayerUsed(layer))
            DrawLayer(layer);
    if (mpDevice)
        mpDevice->SetViewer(nullptr);
}

void UILayerManager::DrawLayer(int32_t layer)
{
    mCurrentLayer = layer;
    SetCurrentUILayer(layer);
    UIQuadRenderer* renderer = GetUIRenderer();
    if (renderer)
        renderer->SetStatistics(&mStatistics);
    Zo::AxlWin::Window* main = mpWindowManager->GetMainWindow();
    if (main)
        mpWindowManager->Draw(main->GetArea());
    if (renderer)
        renderer->SetStatistics(nullptr);
    SetCurrentUILayer(-1);
    mCurrentLayer = -1;
}

namespace {

} // namespace

UIMaterial* OwnUIMaterial(Zo::AxlWin::IWindow* window)
{
    UIMaterial* material = AsUIMaterial(window->GetRenderState());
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
    UIMaterial* material = AsUIMaterial(window->GetRenderState());
    return material ? material->GetLayer() : 0;
}

template <typename F>
void VisitSubtree(Zo::AxlWin::IWindow* window, bool recursive, F&& visit)
{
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
    if (!window || lowest == minimum)
        return;
    const int32_t delta = lowest - minimum;
    VisitSubtree(window, recursive, [delta](Zo::AxlWin::IWindow* w) {
        const int32_t layer = LayerOf(w);
        OwnUIMaterial(w)->SetLayer(layer + delta);
    });
}

} // namespace OV::UI
