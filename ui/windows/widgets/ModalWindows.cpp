/*
 * Pushes a window on the window manager's modal stack behind a proxy that stands between the
 * manager and the caller's callback. The proxy remembers the focus, puts the key procedure on the
 * window at the start, and undoes both at the end before it deletes itself. Esc and Enter travel
 * from that procedure to a search for a listed button, which then gets a simulated mouse click.
 * DoModal must therefore succeed before EndModal has a proxy to notify.
 */
#include "ui/windows/widgets/ModalWindows.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/script/console/CheatManager.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"
#include "ui/windows/core/ResourceStreams.h"
#include "ui/windows/layouts/UILayoutManager.h"
#include "ui/windows/core/WindowCreation.h"

#include <new>
#include <vector>

namespace OV::UI {

using namespace Zo::AxlWin;

namespace {

constexpr uint32_t kButtonInterface = 0x8ED27E7A;
constexpr uint32_t kModifierBits = 0x7; // Shift, Ctrl, Alt

// The ids to look for go in and the first matching window comes out; mpFound carries no reference
// of its own.
struct ButtonSearch
{
    const std::vector<uint32_t>* mpIds;
    IWindow* mpFound = nullptr;
};

// Visitor for the tree walk: true goes on, false stops it. The first shown button in walk order
// wins, whatever the position of its id in the list, and either its control id or its command id
// may match.
bool FindListedButton(IWindow* window, void* data)
{
    auto& search = *static_cast<ButtonSearch*>(data);
    if (!window->AsInterface(kButtonInterface) || !IsWindowShown(window))
        return true;
    for (uint32_t id : *search.mpIds)
        if (window->GetControlID() == id || window->GetCommandID() == id) {
            search.mpFound = window;
            return false;
        }
    return true;
}

// A left click at the centre of the window's area, through the window manager.
void ClickAtCentre(WindowManager& manager, IWindow* button)
{
    const WinRect& area = button->GetArea();
    const float x = area.mLeft + area.Width() / 2.0f, y = area.mTop + area.Height() / 2.0f;
    WinMessage down = MakeMessage(kMsgMouseDown, button);
    down.SetFloat(0, x).SetFloat(1, y).SetUInt(2, kHeldPrimary).SetUInt(3, uint32_t(kMouseButtonPrimary));
    manager.SendMessage(down, false);
    WinMessage up = MakeMessage(kMsgMouseUp, button);
    up.SetFloat(0, x).SetFloat(1, y).SetUInt(2, 0).SetUInt(3, uint32_t(kMouseButtonPrimary));
    manager.SendMessage(up, false);
}

// False when there is no list or it names no button for the key. The ids are copied before the
// list is released, so the result does not depend on the list's lifetime.
bool ReadButtonIds(uint32_t key, std::vector<uint32_t>& ids)
{
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!properties || !properties->GetPropertyList(kUIPropertyList, 0, list) || !list)
        return false;
    uint32_t count = 0;
    const uint32_t* data = nullptr;
    if (cPropertyList::GetArrayUInt32(list, key == kKeyEscape ? kPropertyEscButtons : kPropertyEnterButtons, count,
                                      data))
        ids.assign(data, data + count);
    list->Release();
    return !ids.empty();
}

} // namespace

bool cDoModalWinProc::HandleMessage(WinMessage& message)
{
    switch (message.mType) {
    case kMsgKeyDown: {
        // A repeat is consumed without a press, so holding Enter down does not click again and
        // again.
        if (message.GetUInt(2) & kKeyRepeat)
            return true;
        const uint32_t key = message.GetUInt(1);
        if ((key == kKeyEscape || key == kKeyEnter) && !(message.GetUInt(2) & kModifierBits)) {
            AddRef(); // the press may end the modal window and take this procedure away
            PressModalButtonForKey(key);
            Release();
        }
        return true;
    }
    case kMsgKeyUp:
    case kMsgChar:
        return true;
    default:
        return WinProcBase::HandleMessage(message);
    }
}

// The callback stays the caller's. The focused window gets a reference because it may be closed
// while the modal window is up, and OnModalEnd still has to examine it.
cModalCallbackProxy::cModalCallbackProxy(IModalCallback* callback, IWindow* previousFocus)
    : mpCallback(callback), mpPreviousFocus(previousFocus)
{
    if (mpPreviousFocus)
        mpPreviousFocus->AddRef();
}

cModalCallbackProxy::~cModalCallbackProxy()
{
    if (mpPreviousFocus)
        mpPreviousFocus->Release();
    if (mpWinProc)
        mpWinProc->Release();
}

void cModalCallbackProxy::OnModalBegin(Window* window)
{
    if (mpCallback)
        mpCallback->OnModalBegin(window);
    if (WindowManager* manager = Zo::AxlWin::GetWindowManager()) {
        if (Window* main = manager->GetMainWindow())
            manager->SetFocus(0, main);
        manager->SetFocus(0, window);
    }
    // The proxy's own reference keeps the procedure valid until OnModalEnd has taken it off the
    // window.
    if (!mpWinProc) {
        mpWinProc = NewAllocated<cDoModalWinProc>("cDoModalWinProc", nullptr);
        if (mpWinProc) {
            mpWinProc->AddRef();
            window->AddWinProc(mpWinProc);
        }
    }
}

void cModalCallbackProxy::OnModalEnd(Window* window, int32_t result)
{
    // The caller hears the result first, while the key procedure is still on the window and before
    // the focus moves.
    if (mpCallback)
        mpCallback->OnModalEnd(window, result);
    if (mpWinProc) {
        window->RemoveWinProc(mpWinProc);
        mpWinProc->Release();
        mpWinProc = nullptr;
    }
    WindowManager* manager = Zo::AxlWin::GetWindowManager();
    IWindow* target = mpPreviousFocus;
    // A former focus window that was detached or hidden in the meantime cannot take the focus
    // back.
    if (target && (!target->GetParent() || !IsWindowShown(target)))
        target = nullptr;
    if (manager) {
        // With another modal window on the stack the focus must stay inside it: the old window is
        // used if it is that window or lies in it, otherwise the modal window itself gets the
        // focus.
        Window* top = manager->GetModalWindow();
        if (top && !(target && (target == top || top->IsAncestorOf(target))))
            target = top;
        if (!target)
            target = manager->GetMainWindow();
        manager->SetFocus(0, static_cast<Window*>(target));
    }
    // No member may be touched after this, and the proxy must have come from new.
    delete this;
}

bool DoModal(IWindow* window, IModalCallback* callback, bool centre)
{
    WindowManager* manager = Zo::AxlWin::GetWindowManager();
    if (!window || !manager)
        return false;
    if (!window->GetParent())
        if (UILayoutManager* layouts = GetLayoutManager())
            if (IWindow* layer = layouts->GetLayerWindow(kLayerMessageBoxes))
                layer->AddChild(window);
    // The rectangle starts at 0,0 because a child is placed relative to its parent: a parent
    // spanning 200,100 to 1000,700 gives 0,0,800,600.
    if (centre)
        if (IWindow* parent = window->GetParent()) {
            const WinRect& area = parent->GetArea();
            CenterWindowInRect(window, WinRect{0, 0, area.Width(), area.Height()});
        }
    // The focus is read before the push, since OnModalBegin moves it.
    auto* proxy = new (std::nothrow) cModalCallbackProxy(callback, manager->GetFocus(0));
    if (!proxy)
        return false;
    // A refused push leaves the proxy here to delete; after a successful one it deletes itself in
    // OnModalEnd.
    if (!manager->PushModal(static_cast<Window*>(window), proxy)) {
        delete proxy;
        return false;
    }
    if (CheatManager* cheats = GetCheatManager())
        cheats->NotifyConsoles(1);
    return true;
}

void EndModal(IWindow* window, int32_t result, bool remove)
{
    if (!window)
        return;
    // The callback and the parent may both drop the window, so a reference holds it until the end.
    window->AddRef();
    if (WindowManager* manager = Zo::AxlWin::GetWindowManager())
        manager->PopModal(static_cast<Window*>(window), result);
    if (remove)
        if (IWindow* parent = window->GetParent())
            parent->RemoveChild(window);
    window->Release();
}

bool PressModalButtonForKey(uint32_t key)
{
    WindowManager* manager = Zo::AxlWin::GetWindowManager();
    std::vector<uint32_t> ids;
    if (!manager || (key != kKeyEscape && key != kKeyEnter) || !ReadButtonIds(key, ids))
        return false;
    // The modal window is searched first. A button found only in the main window is still clicked,
    // but the result is then false.
    IWindow* candidates[2] = {manager->GetModalWindow(), manager->GetMainWindow()};
    for (int i = 0; i < 2; ++i) {
        if (!candidates[i])
            continue;
        ButtonSearch search{&ids};
        VisitWindowTreeDepthFirst(candidates[i], FindListedButton, &search);
        if (search.mpFound) {
            IWindow* button = search.mpFound;
            button->AddRef();
            ClickAtCentre(*manager, button);
            button->Release();
            return i == 0;
        }
    }
    return false;
}

} // namespace OV::UI
