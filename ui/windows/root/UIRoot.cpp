/*
 * Forwards the App's calls to MainWin and answers the client's window-manager questions from the
 * same object. Initialize publishes that object in gClientNeighbours.mUIWindows once MainWin has a
 * window manager; Shutdown and the destructor withdraw it again. The allocator frames everything:
 * CreateUIRoot installs it before MainWin is made, and Release shuts it down after the object is
 * gone.
 */
#include "ui/windows/root/UIRoot.h"

#include "ui/windows/core/UIAllocator.h"
#include "ui/windows/core/WindowCreation.h"
#include "ui/windows/root/MainWin.h"
#include "ui/windows/root/UILayoutsService.h"
#include "ui/windows/render/UIMaterial.h"
#include "ui/windows/render/UIQuadRenderer.h"

#include "app/kernel/AppLog.h"
#include "client/game/ClientNeighbours.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"

#include <utility>

cUIRoot::cUIRoot(MainWin* root) : mpRoot(root)
{
    mpRoot->AddRef();
}

cUIRoot::~cUIRoot()
{
    // Cleared only while it still names this object, so another published root keeps its place.
    if (gClientNeighbours.mUIWindows == this)
        gClientNeighbours.mUIWindows = nullptr;
    if (mpFoundView)
        mpFoundView->Release();
    mpRoot->Release();
}

void cUIRoot::SetOptions(uint32_t options)
{
    mpRoot->SetOptions(options);
}

void cUIRoot::SetScreenSize(uint32_t width, uint32_t height)
{
    mpRoot->SetScreenSize(width, height);
}

bool cUIRoot::Initialize()
{
    const bool ready = mpRoot->Initialize();
    // Publishing depends on the window manager, not on the result: an Initialize that answers
    // false but has made a manager still publishes.
    if (mpRoot->GetUIWindowManager())
        gClientNeighbours.mUIWindows = this;
    return ready;
}

void cUIRoot::SetModeManager(AppModeManager* modes)
{
    mpRoot->SetModeManager(modes);
}

uint64_t cUIRoot::GetActiveSeconds() const
{
    return mpRoot->GetActiveSeconds();
}

void cUIRoot::FrameUpdate(uint32_t elapsedMs)
{
    mpRoot->Update(elapsedMs);
}

void cUIRoot::Shutdown()
{
    if (!mpRoot->IsInitialized())
        return;
    if (gClientNeighbours.mUIWindows == this)
        gClientNeighbours.mUIWindows = nullptr;
    // The view holds a reference to its window, so it goes before MainWin shuts down.
    if (mpFoundView)
        std::exchange(mpFoundView, nullptr)->Release();
    mpRoot->Shutdown();
    const auto seconds = static_cast<unsigned long long>(mpRoot->GetActiveSeconds());
    if (mpRoot->WasActiveTimeSaved())
        AppLog("UI root: shut down, %llu active seconds saved", seconds);
    else
        AppLog("UI root: shut down, %llu active seconds not saved (no cache database)", seconds);
}

void cUIRoot::Release()
{
    // The destructor still releases the found view and MainWin, so the allocator must outlast it.
    // No member may be touched after this line.
    delete this;
    ShutdownUIAllocator();
}

void cUIRoot::GetMainWindowArea(float area[4])
{
    const Zo::AxlWin::WinRect& rect = mpRoot->GetArea();
    area[0] = rect.mLeft;
    area[1] = rect.mTop;
    area[2] = rect.mRight;
    area[3] = rect.mBottom;
}

void cUIRoot::GetCursorPosition(float& x, float& y)
{
    GetUICursorPosition(x, y);
}

bool cUIRoot::IsFocusOnRootWindow()
{
    Zo::AxlWin::WindowManager* manager = mpRoot->GetUIWindowManager();
    return manager && manager->GetFocus(0) == mpRoot;
}

IUIMaterial* cUIRoot::TakeMaterial()
{
    if (!OV::UI::GetUIRenderer())
        return nullptr;
    OV::UI::UIMaterial* material = OV::UI::NewUIMaterial();
    material->AddRef();
    return material->GetNeighbourView();
}

void cUIRoot::SetFocus(IUIWindow* window, int32_t kind)
{
    Zo::AxlWin::WindowManager* manager = mpRoot->GetUIWindowManager();
    auto* view = dynamic_cast<Zo::AxlWin::cUIWindowView*>(window);
    auto* target = view ? dynamic_cast<Zo::AxlWin::Window*>(view->GetWindow()) : nullptr;
    // A foreign or null view gives no target and nothing happens. A negative kind is refused
    // before the cast, which would turn -1 into 4294967295.
    if (manager && target && kind >= 0)
        manager->SetFocus(uint32_t(kind), target);
}

IUIWindow* cUIRoot::FindWindowAt(float x, float y)
{
    Zo::AxlWin::WindowManager* manager = mpRoot->GetUIWindowManager();
    float local[2] = {0.0f, 0.0f};
    Zo::AxlWin::Window* found = manager ? manager->FindWindowAt(x, y, local) : nullptr;
    // The previous view goes even when nothing was found, so a pointer from an earlier call must
    // not be used after this one.
    if (mpFoundView)
        std::exchange(mpFoundView, nullptr)->Release();
    if (!found)
        return nullptr;
    mpFoundView = new Zo::AxlWin::cUIWindowView(found);
    mpFoundView->AddRef();
    return mpFoundView;
}

void cUIRoot::ConvertRawPosition(int32_t x, int32_t y, float& outX, float& outY)
{
    // With a UIScaleX of 0.5, a raw x of 200 becomes 100.
    outX = float(x) * UIScaleX;
    outY = float(y) * UIScaleY;
}

IUIRoot* CreateUIRoot()
{
    InstallUIAllocator();
    MainWin* root = MainWin::Create();
    if (!root) {
        // No cUIRoot exists here whose Release could undo the install.
        ShutdownUIAllocator();
        return nullptr;
    }
    return new cUIRoot(root);
}
