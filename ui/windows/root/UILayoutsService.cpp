/*
 * Puts toolkit windows behind counted views and layouts behind handles, so that callers work with
 * IUIWindow, IUILayout and IUIList. Lookups on the service, on a layout handle or on a view return
 * views from that object's own cache, which it releases when it goes. Commands from a loaded
 * layout's windows pass through an attached callback into OnWindowMessage, which offers them to
 * the handle's procedures in turn. Message box results reach their answer through a callback
 * object that can be cut off from it while the box is still open.
 */
#include "ui/windows/root/UILayoutsService.h"

#include <algorithm>
#include <iterator>
#include <utility>
#include <vector>

#include "ui/controls/button/WinButton.h"
#include "ui/controls/framework/IWindow.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/controls/grid/WinGrid.h"
#include "ui/controls/textedit/WinTextEdit.h"
#include "ui/windows/core/CallbackWinProc.h"
#include "ui/windows/core/GridRowList.h"
#include "ui/windows/layouts/UILayoutManager.h"
#include "ui/windows/root/UIWinProcBridge.h"
#include "ui/windows/UIWindowIdentity.h"
#include "ui/windows/core/WindowCreation.h"
#include "ui/windows/widgets/MessageBox.h"
#include "ui/windows/widgets/PopupMenu.h"
#include "ui/windows/widgets/Tooltips.h"
#include "ui/windows/widgets/UIButtons.h"
#include "ui/windows/widgets/VerbIconRollover.h"

namespace Zo::AxlWin {

// A button's state as a window control.
class cButtonControl final : public IWindowControl
{
public:
    explicit cButtonControl(WinButton* button) : mpButton(button) {}
    uint32_t GetFlags() override { return mpButton->GetButtonState(); }
    void SetFlags(uint32_t flags) override { mpButton->SetButtonState(flags); }
    // Sets both ids because they serve different paths: OnWindowMessage reports a source's command
    // id, while FindChild searches by control id. After this call the button is looked up under
    // the new id.
    void SetCommandId(uint32_t id) override
    {
        mpButton->SetCommandID(id);
        mpButton->SetControlID(id);
    }

private:
    // Not counted here: the view that owns this adapter holds the count on the window, so the
    // adapter must not be used after the view is gone.
    WinButton* mpButton; // the view's window
};

// A text edit's caret and selection as its neighbours place them.
class cTextEditControl final : public IUITextEdit
{
public:
    explicit cTextEditControl(WinTextEdit* edit) : mpEdit(edit) {}
    void SetSelection(int32_t caret, int32_t anchor) override
    {
        // Negative positions become 0 before the unsigned conversion, which would otherwise turn
        // -1 into 0xFFFFFFFF.
        mpEdit->SetSelection(uint32_t(std::max(caret, 0)), uint32_t(std::max(anchor, 0)));
    }

private:
    WinTextEdit* mpEdit; // the view's window
};

namespace {

// The one view of a window in a cache, made on first use; the cache holds a count on it.
cUIWindowView* CachedView(std::map<IWindow*, cUIWindowView*>& views, IWindow* window)
{
    // The subscript inserts a null entry for a new window, and the reference lets the new view be
    // stored straight into the map. The view holds a count on its window, so the key's address
    // can't be reused while the entry exists. Callers get a borrowed pointer and must add their
    // own count to keep it beyond the cache.
    cUIWindowView*& view = views[window];
    if (!view)
    {
        view = new cUIWindowView(window);
        view->AddRef();
    }
    return view;
}

} // namespace

// The window must not be null; the code that makes views checks this first.
cUIWindowView::cUIWindowView(IWindow* window) : mpWindow(window)
{
    mpWindow->AddRef();
}

// Each bridge was given this view, so it must come off the window before the view dies. The
// window's own count goes last because RemoveWinProc still needs the window. Child and parent
// views lose only the count held here and live on if someone else holds one.
cUIWindowView::~cUIWindowView()
{
    for (cUIWinProcBridge* bridge : mBridges)
    {
        mpWindow->RemoveWinProc(bridge);
        bridge->Release();
    }
    for (auto& [window, view] : mChildViews)
        view->Release();
    if (mpParentView)
        mpParentView->Release();
    mpWindow->Release();
}

// A procedure is accepted once per view. Null, a repeat or a failed allocation returns false and
// leaves the window unchanged. The count taken on the bridge belongs to mBridges and is given back
// in RemoveWindowProcedure or the destructor.
bool cUIWindowView::AddWindowProcedure(IUIWinProc* procedure)
{
    if (!procedure || std::any_of(mBridges.begin(), mBridges.end(),
                                  [procedure](const cUIWinProcBridge* b) { return b->GetProcedure() == procedure; }))
        return false;
    auto* bridge = NewAllocated<cUIWinProcBridge>("OV_UI/cUIWinProcBridge ", GetAllocator(), procedure, this);
    if (!bridge)
        return false;
    bridge->AddRef();
    mBridges.push_back(bridge);
    mpWindow->AddWinProc(bridge);
    return true;
}

bool cUIWindowView::RemoveWindowProcedure(IUIWinProc* procedure)
{
    const auto found = std::find_if(mBridges.begin(), mBridges.end(),
                                    [procedure](const cUIWinProcBridge* b) { return b->GetProcedure() == procedure; });
    if (found == mBridges.end())
        return false;
    // The list's count passes to this local pointer, so the bridge stays alive after the erase
    // until RemoveWinProc has returned.
    cUIWinProcBridge* bridge = *found;
    mBridges.erase(found);
    mpWindow->RemoveWinProc(bridge);
    bridge->Release();
    return true;
}

int32_t cUIWindowView::Release()
{
    // The new count is kept in a local because the member can't be read once the object is
    // deleted.
    const int32_t left = --mRefCount;
    if (left == 0)
        delete this;
    return left;
}

void cUIWindowView::GetArea(float area[4])
{
    const WinRect& rect = mpWindow->GetArea();
    area[0] = rect.mLeft;
    area[1] = rect.mTop;
    area[2] = rect.mRight;
    area[3] = rect.mBottom;
}

void cUIWindowView::SetArea(const float area[4])
{
    mpWindow->SetArea({area[0], area[1], area[2], area[3]});
}

void cUIWindowView::GetScreenArea(float area[4])
{
    const WinRect rect = GetWindowRootRectOrEmpty(mpWindow);
    area[0] = rect.mLeft;
    area[1] = rect.mTop;
    area[2] = rect.mRight;
    area[3] = rect.mBottom;
}

bool cUIWindowView::SetImageFromKey(const Zo::ResourceKey& key)
{
    return OV::UI::SetButtonStateImageFromKey(mpWindow, key, 0);
}

void cUIWindowView::SetScreenArea(const float area[4])
{
    const WinRect screen = GetWindowRootRectOrEmpty(mpWindow);
    const WinRect& local = mpWindow->GetArea();
    // The difference between the window's root position and its local one is the offset of its
    // parent's space. With a local left of 10 and a root left of 110, dx is 100, so a requested
    // screen left of 150 is stored as 50. Taking the smaller edge gives the true left or top even
    // when the local rectangle has its edges swapped.
    const float dx = screen.mLeft - std::min(local.mLeft, local.mRight);
    const float dy = screen.mTop - std::min(local.mTop, local.mBottom);
    mpWindow->SetArea({area[0] - dx, area[1] - dy, area[2] - dx, area[3] - dy});
}

void cUIWindowView::SetSize(float width, float height)
{
    mpWindow->SetSize(width, height);
}

void cUIWindowView::SetFillColor(uint32_t argb)
{
    mpWindow->SetFillColor(argb);
}

void cUIWindowView::SendToBack()
{
    // The order is the parent's to change, so a window without a parent is left as it is.
    if (IWindow* parent = mpWindow->GetParent())
        parent->SendToBack(mpWindow);
}

bool cUIWindowView::AddTooltip(const std::u16string& text) { return AddPlacedTooltip(text, sUITooltipPlace{}); }

bool cUIWindowView::AddPlacedTooltip(const std::u16string& text, const sUITooltipPlace& place)
{
    // A window that already has a tooltip procedure only gets the new text: the place passed in is
    // ignored and no second procedure is added.
    if (FindWinProc(mpWindow, OV::UI::kIID_TooltipWinProc))
    {
        OV::UI::SetWindowTooltipText(mpWindow, text, -1, true);
        return true;
    }
    const float offset[2] = {place.mOffsetX, place.mOffsetY};
    auto* tooltip = NewAllocated<OV::UI::cOVUITooltipWinProc>("OV_UI/Tooltip", nullptr, std::u16string(u"Tooltips"),
                                                              OV::UI::kTooltipTextWindow, text, offset,
                                                              place.mPlacement, std::u16string(),
                                                              OV::UI::kTooltipTextWindow);
    if (!tooltip)
        return false;
    mpWindow->AddWinProc(tooltip);
    return true;
}

void cUIWindowView::SetFlag(uint32_t flag, bool on)
{
    mpWindow->SetFlags(flag, on);
}

uint32_t cUIWindowView::GetWindowFlags()
{
    return mpWindow->GetFlags();
}

// The result is borrowed from this view's cache and asking again for the same window gives the
// same view. Null means that no child was found.
IUIWindow* cUIWindowView::FindChild(uint32_t controlId)
{
    IWindow* child = mpWindow->FindChildByControlID(controlId, true);
    return child ? CachedView(mChildViews, child) : nullptr;
}

// The cached parent view is checked against the window's present parent on each call. After a move
// to another parent, or to none, the old view is released, so a pointer returned earlier may no
// longer be valid. The parent view is made here and not taken from another cache: two children of
// one window return different views of it, so compare the windows and not the views.
IUIWindow* cUIWindowView::GetParent()
{
    IWindow* parent = mpWindow->GetParent();
    if (mpParentView && mpParentView->GetWindow() != parent)
        std::exchange(mpParentView, nullptr)->Release();
    if (parent && !mpParentView)
    {
        mpParentView = new cUIWindowView(parent);
        mpParentView->AddRef();
    }
    return mpParentView;
}

void cUIWindowView::RemoveFromParent()
{
    if (IWindow* parent = mpWindow->GetParent())
        parent->RemoveChild(mpWindow);
}

void cUIWindowView::SetCaption(const std::u16string& text)
{
    mpWindow->SetCaption(text);
}

std::u16string cUIWindowView::GetCaptionText()
{
    return std::u16string(mpWindow->GetCaption());
}

// The cast fails for null and for other implementations of IUIWindow, which have no IWindow to
// add; both return false.
bool cUIWindowView::AddChild(IUIWindow* child)
{
    auto* view = dynamic_cast<cUIWindowView*>(child);
    return view && mpWindow->AddChild(view->GetWindow());
}

bool cUIWindowView::RemoveChild(IUIWindow* child)
{
    auto* view = dynamic_cast<cUIWindowView*>(child);
    // Only a direct child is removed; a deeper descendant returns false and stays where it is.
    if (!view || view->GetWindow()->GetParent() != mpWindow)
        return false;
    mpWindow->RemoveChild(view->GetWindow());
    return true;
}

// Adapters are made on the first request that the window can serve and are kept by the view, so
// repeated requests return the same pointer and the caller doesn't own it. A window of another
// kind gives null and is asked again next time. The casts to the interface type matter: the caller
// gets a void pointer, which carries no type to adjust from, so it must already point at the
// interface's part of the object.
void* cUIWindowView::CastInterface(uint32_t id)
{
    if (id == kUIWindowIdentityInterface)
        return mpWindow;
    if (id == kWindowControlInterface)
    {
        if (!mpControl)
            if (auto* button = static_cast<WinButton*>(mpWindow->AsInterface(kIID_IWinButton)))
                mpControl = std::make_unique<cButtonControl>(button);
        return mpControl ? static_cast<IWindowControl*>(mpControl.get()) : nullptr;
    }
    if (id == kUITextEditInterface)
    {
        if (!mpTextEdit)
            if (auto* edit = static_cast<WinTextEdit*>(mpWindow->AsInterface(kIID_IWinTextEdit)))
                mpTextEdit = std::make_unique<cTextEditControl>(edit);
        return mpTextEdit ? static_cast<IUITextEdit*>(mpTextEdit.get()) : nullptr;
    }
    if (id != kUIRowListInterface)
        return nullptr;
    if (!mpRows)
        if (auto* grid = static_cast<WinGrid*>(mpWindow->AsInterface(kIID_IWinGrid)))
            mpRows = std::make_unique<cGridRowList>(grid);
    return mpRows ? static_cast<IUIRowList*>(mpRows.get()) : nullptr;
}

void cUIWindowView::RequestRedraw()
{
    mpWindow->Invalidate();
}

// The body runs before the members are destroyed, so procedures and views are let go while mHolder
// still exists.
cUILayoutHandle::~cUILayoutHandle()
{
    DetachProcedures();
    DropViews();
}

// Attached with the handle as user data. Messages other than commands return false. The first
// procedure to return true ends the round, so the order in which procedures were added is their
// priority.
bool cUILayoutHandle::OnWindowMessage(IWindow*, WinMessage& message, void* userData)
{
    if (message.mType != kWindowMessageCommand)
        return false;
    auto* self = static_cast<cUILayoutHandle*>(userData);
    // A command with a source window is known by that window's command id; without one the id is
    // read from the message's first value.
    const uint32_t command = message.mpSource ? message.mpSource->GetCommandID() : message.GetUInt(0);
    // The loop runs over a copy because a procedure may add or remove procedures while it handles
    // the command, which would invalidate iterators into mProcedures.
    const std::vector<IWindowProcedure*> procedures = self->mProcedures;
    for (IWindowProcedure* procedure : procedures)
        if (procedure->HandleWindowMessage(message.mType, command))
            return true;
    return false;
}

void cUILayoutHandle::AttachProcedures()
{
    // Does nothing while procedures are attached or when nobody listens. This lets Load and
    // AddWindowProcedure both call it, in either order, without attaching twice. One callback per
    // window serves the whole list, so later additions need no new attachment.
    if (!mAttached.empty() || mProcedures.empty())
        return;
    for (IWindow* window : mHolder.GetWindows())
    {
        auto* procedure = NewAllocated<cCallbackWinProc>("OV_UI/cCallbackWinProc ", GetAllocator(),
                                                         &cUILayoutHandle::OnWindowMessage, 0xFFFFFFFFu, 0, this);
        // A failed allocation skips this window only; the others still get their callback.
        if (!procedure)
            continue;
        procedure->AddRef();
        // The window stays while the procedure is on it, even when its layout goes first (the
        // layout manager unloads every layout when the main window stops).
        window->AddRef();
        window->AddWinProc(procedure);
        mAttached.push_back({window, procedure});
    }
}

// Undoes AttachProcedures, giving back both counts for each pair. The window's count goes last
// because the removal needs the window. The list is cleared, so a second call does nothing and a
// later attach can start again.
void cUILayoutHandle::DetachProcedures()
{
    for (auto& [window, procedure] : mAttached)
    {
        window->RemoveWinProc(procedure);
        procedure->Release();
        window->Release();
    }
    mAttached.clear();
}

// Views lose the cache's count and survive only if someone else holds one. Lists have no count and
// are deleted outright, so pointers from FindList end here, on each Load as well as on Unload.
void cUILayoutHandle::DropViews()
{
    for (auto& [window, view] : mViews)
        view->Release();
    mViews.clear();
    for (auto& [window, list] : mLists)
        delete list;
    mLists.clear();
}

bool cUILayoutHandle::Load(uint32_t key, uint32_t type, uint32_t group, bool visible, uint32_t parentId)
{
    // Attachments and views refer to the previous layout's windows, so they go before the holder
    // loads another. If the load fails they stay gone, but mProcedures is kept and the next
    // successful Load attaches it again.
    DetachProcedures();
    DropViews();
    if (!mHolder.Load({key, type, group}, true, parentId))
        return false;
    mHolder.SetVisible(visible);
    AttachProcedures();
    return true;
}

void cUILayoutHandle::Unload()
{
    // The registered procedures stay in mProcedures, so a handle can be loaded again without
    // adding them anew.
    DetachProcedures();
    DropViews();
    mHolder.Unload(true);
}

void cUILayoutHandle::SetVisible(bool visible)
{
    mHolder.SetVisible(visible);
}

void cUILayoutHandle::AddWindowProcedure(IWindowProcedure* procedure)
{
    if (procedure && std::find(mProcedures.begin(), mProcedures.end(), procedure) == mProcedures.end())
        mProcedures.push_back(procedure);
    // Runs even for a null or repeated procedure. Before a layout has given the holder its windows
    // there is nothing to attach to, and Load makes the call again.
    AttachProcedures();
}

void cUILayoutHandle::RemoveWindowProcedure(IWindowProcedure* procedure)
{
    // The windows keep their callbacks even when the list becomes empty; OnWindowMessage then
    // finds no procedure and returns false. Removing an unknown procedure changes nothing.
    mProcedures.erase(std::remove(mProcedures.begin(), mProcedures.end(), procedure), mProcedures.end());
}

// There is no count: one call ends the handle, along with its cached lists, so it must have been
// made with new, as CreateLayout does.
void cUILayoutHandle::Release()
{
    delete this;
}

bool cUILayoutHandle::AttachToParent(IUIWindow* parent, bool mainWindow, uint32_t parentId)
{
    auto* view = dynamic_cast<cUIWindowView*>(parent);
    // A null parent is allowed and passed on as null. Only a parent that isn't a cUIWindowView is
    // refused.
    if (parent && !view)
        return false;
    return mHolder.AttachToParent(view ? view->GetWindow() : nullptr, mainWindow, parentId);
}

IUIWindow* cUILayoutHandle::FindWindowByID(uint32_t windowId, bool recursive)
{
    IWindow* window = mHolder.FindWindowByID(windowId, recursive);
    if (!window)
        return nullptr;
    return CachedView(mViews, window);
}

IUIList* cUILayoutHandle::FindList(uint32_t windowId)
{
    IWindow* window = mHolder.FindWindowByID(windowId, true);
    // The list view's methods use the AsPopupMenu result without a test, so a window that isn't a
    // popup menu must be turned away here.
    if (!OV::UI::AsPopupMenu(window))
        return nullptr;
    cUIListView*& list = mLists[window];
    if (!list)
        list = new cUIListView(window);
    return list;
}

// The count keeps the menu window alive for as long as the list view exists, even if its layout
// lets go of it first.
cUIListView::cUIListView(IWindow* menu) : mpMenu(menu)
{
    mpMenu->AddRef();
}

cUIListView::~cUIListView()
{
    mpMenu->Release();
}

void cUIListView::Clear()
{
    OV::UI::AsPopupMenu(mpMenu)->ClearItems();
}

bool cUIListView::AddItem(uint32_t key, uint32_t type, uint32_t group, const char16_t* caption)
{
    // True means that the menu returned an item for the layout key; null from it becomes false.
    return OV::UI::AsPopupMenu(mpMenu)->AddItemFromLayout({key, type, group}, 0, caption, true) != nullptr;
}

bool cUIListView::Select(int32_t index)
{
    return OV::UI::AsPopupMenu(mpMenu)->SelectIndex(index);
}

int32_t cUIListView::GetSelectedIndex()
{
    return OV::UI::AsPopupMenu(mpMenu)->GetSelectedIndex();
}

int32_t cUIListView::GetItemCount()
{
    return OV::UI::AsPopupMenu(mpMenu)->GetItemCount();
}

cUILayouts::~cUILayouts()
{
    for (auto& [window, view] : mViews)
        view->Release();
}

IUIWindow* cUILayouts::FindMainWindowDescendant(uint32_t controlId)
{
    UILayoutManager* manager = GetLayoutManager();
    if (!manager)
        return nullptr;
    // The id is first tried as that of a layer itself. Otherwise the layers are searched in table
    // order and the first match ends the loop, so an id used in two layers resolves to the earlier
    // one. Layers without a window are skipped.
    IWindow* window = manager->GetLayerWindow(controlId);
    for (size_t i = 0; !window && i < std::size(kLayerTable); ++i)
        if (IWindow* layer = manager->GetLayerWindow(kLayerTable[i].mControlId))
            window = layer->FindChildByControlID(controlId, true);
    if (!window)
        return nullptr;
    return CachedView(mViews, window);
}

IUIWindow* cUILayouts::GetMainWindow()
{
    WindowManager* windows = Zo::AxlWin::GetWindowManager();
    Window* main = windows ? windows->GetMainWindow() : nullptr;
    // Shares mViews with FindMainWindowDescendant, so one window has one view across both lookups
    // for the life of the service.
    return main ? CachedView(mViews, main) : nullptr;
}

bool cUILayouts::GetMainWindowSize(float& width, float& height)
{
    WindowManager* windows = Zo::AxlWin::GetWindowManager();
    const Window* main = windows ? windows->GetMainWindow() : nullptr;
    // On failure the caller's width and height are left untouched.
    if (!main)
        return false;
    width = main->GetArea().Width();
    height = main->GetArea().Height();
    return true;
}

IUILayout* cUILayouts::CreateLayout(const char*)
{
    // The handle starts without a layout, and the caller must end it with Release. The name
    // argument is ignored.
    return new cUILayoutHandle;
}

IVerbIconRollover* cUILayouts::CreateVerbIconRollover(const char*)
{
    auto* view = new OV::UI::cVerbIconRolloverView;
    // A view that could not get its rollover is released at once, so callers see null and not a
    // view with nothing behind it.
    if (!view->GetRollover()) {
        view->Release();
        return nullptr;
    }
    return view;
}

float cUILayouts::GetUITime()
{
    // The leading colons choose the global function; without them the name would find this member
    // and recurse without end.
    return ::GetUITime();
}

bool cUILayouts::IsLayerShown(uint32_t layerId)
{
    UILayoutManager* manager = GetLayoutManager();
    return manager && manager->IsLayerShown(layerId);
}

bool cUILayouts::ShowLayer(uint32_t layerId, bool show)
{
    UILayoutManager* manager = GetLayoutManager();
    return manager && manager->ShowLayer(layerId, show);
}

bool cUILayouts::ShowMessageBox(IMessageBoxHandler* handler, void* context, uint32_t stringId, uint32_t stringTable)
{
    return OV::UI::ShowTextMessageBox(handler, context, stringId, stringTable);
}

namespace {

// Tells the answer the id of the button that closed the box; the box owns it. Every live one
// is listed so that an answer going away can be withdrawn from the boxes that would tell it.
class cMessageBoxAnswerCallback final : public IModalCallback
{
public:
    // Construction enters the callback in the live list and destruction removes it, so Withdraw
    // only meets callbacks that still exist.
    explicit cMessageBoxAnswerCallback(IMessageBoxAnswer* answer) : mpAnswer(answer) { Live().push_back(this); }
    ~cMessageBoxAnswerCallback()
    {
        auto& live = Live();
        live.erase(std::remove(live.begin(), live.end(), this), live.end());
    }
    // A copied callback would carry the answer without being in the live list, where Withdraw
    // could not reach it.
    cMessageBoxAnswerCallback(const cMessageBoxAnswerCallback&) = delete;
    cMessageBoxAnswerCallback& operator=(const cMessageBoxAnswerCallback&) = delete;

    void OnModalBegin(Window*) override {}
    void OnModalEnd(Window*, int32_t result) override
    {
        // The answer is null after Withdraw, or when the box was shown without one; the result is
        // then dropped.
        if (mpAnswer)
            mpAnswer->OnMessageBoxAnswer(uint32_t(result));
    }
    // Detaches the answer from every callback that would tell it; the open boxes of those
    // callbacks.
    static std::vector<OV::UI::cOVUIMessageBox*> Withdraw(const IMessageBoxAnswer* answer)
    {
        std::vector<const IModalCallback*> withdrawn;
        for (cMessageBoxAnswerCallback* callback : Live())
            if (callback->mpAnswer == answer)
            {
                // One answer may serve several boxes, so the loop goes on after a match. Clearing
                // the pointer before any box closes keeps OnModalEnd from calling an answer that
                // is going away.
                callback->mpAnswer = nullptr;
                withdrawn.push_back(callback);
            }
        std::vector<OV::UI::cOVUIMessageBox*> boxes;
        // Open boxes are matched by the address of their callback. A callback without an open box
        // is still detached but adds nothing to the result. The boxes returned are not counted, so
        // the caller must take its own counts before closing them.
        for (OV::UI::cOVUIMessageBox* shown : OV::UI::GetOpenMessageBoxes())
            if (std::find(withdrawn.begin(), withdrawn.end(), shown->GetCallback()) != withdrawn.end())
                boxes.push_back(shown);
        return boxes;
    }

private:
    static std::vector<cMessageBoxAnswerCallback*>& Live()
    {
        static std::vector<cMessageBoxAnswerCallback*> live;
        return live;
    }

    IMessageBoxAnswer* mpAnswer;
};

} // namespace

bool cUILayouts::ShowMessageBoxByKey(const Zo::ResourceKey& box, IMessageBoxAnswer* answer)
{
    // The answer is not owned: it must live until the box has closed or be passed to
    // ForgetMessageBoxAnswer first.
    return OV::UI::ShowMessageBox(new cMessageBoxAnswerCallback(answer), box, true);
}

void cUILayouts::ForgetMessageBoxAnswer(IMessageBoxAnswer* answer)
{
    // Null would otherwise match the callbacks that have no answer or have already lost theirs,
    // and close their boxes.
    if (!answer)
        return;
    const std::vector<OV::UI::cOVUIMessageBox*> boxes = cMessageBoxAnswerCallback::Withdraw(answer);
    // Closing one box may release another's last reference: hold them all first.
    for (OV::UI::cOVUIMessageBox* shown : boxes)
        shown->AddRef();
    // The answers are already detached, so closing these boxes reports nothing to the one being
    // forgotten.
    for (OV::UI::cOVUIMessageBox* shown : boxes)
        shown->Close();
    for (OV::UI::cOVUIMessageBox* shown : boxes)
        shown->Release();
}

} // namespace Zo::AxlWin
