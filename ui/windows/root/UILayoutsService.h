#pragma once
// The layouts as the front end reaches them (IUILayouts): layouts behind IUILayout, their
// windows behind IUIWindow, message boxes of one text and one button.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "ui/windows/IUILayouts.h"
#include "ui/windows/IUIWindow.h"
#include "ui/windows/layouts/UILayout.h"

class cCallbackWinProc;

namespace Zo::AxlWin {

// One framework window as an IUIWindow; holds a reference to the window.
class cUIWindowView final : public IUIWindow
{
public:
    explicit cUIWindowView(IWindow* window);
    ~cUIWindowView();
    cUIWindowView(const cUIWindowView&) = delete;
    cUIWindowView& operator=(const cUIWindowView&) = delete;

    int32_t AddRef() override { return ++mRefCount; }
    int32_t Release() override;
    void GetArea(float area[4]) override;
    void SetArea(const float area[4]) override;
    // The area through the window's parents, on the screen (the bounding rectangle of its
    // corners there); the setter keeps the offset the parents give.
    void GetScreenArea(float area[4]) override;
    bool SetImageFromKey(const Zo::ResourceKey& key) override;
    void SetScreenArea(const float area[4]) override;
    void SetSize(float width, float height) override;
    void SetFlag(uint32_t flag, bool on) override;
    uint32_t GetWindowFlags() override;
    // The view of a descendant (kept by this view while it lives).
    IUIWindow* FindChild(uint32_t controlId) override;
    // The view of the window's parent now (null: none), made when asked and kept by this view
    // until the window has another parent or the view goes; its asker uses it at once.
    IUIWindow* GetParent() override;
    // Straight through the windows: no view of the parent is made.
    void RemoveFromParent() override;
    void SetCaption(const std::u16string& text) override;
    // The window's caption (a text edit's text) and control id.
    std::u16string GetCaptionText() override;
    uint32_t GetControlID() override { return mpWindow->GetControlID(); }
    // Materials come with the UI renderer: the material is not kept.
    void SetMaterial(IUIMaterial*) override {}
    void SetEventOwner(IUIWindowEvents* owner) override { mpOwner = owner; }
    // Only windows of this layer join.
    bool AddChild(IUIWindow* child) override;
    bool RemoveChild(IUIWindow* child) override;
    void RequestRedraw() override;
    void SetFillColor(uint32_t argb) override;
    void SendToBack() override;
    // A tooltip win proc of the "Tooltips" layout on the window (its text window 0x03754E6C);
    // a window that has one already takes the new text. The window holds the proc.
    bool AddTooltip(const std::u16string& text) override;
    bool AddPlacedTooltip(const std::u16string& text, const sUITooltipPlace& place) override;
    // The row list of a grid window (kUIRowListInterface) and the state of a button
    // (kWindowControlInterface: its state bits as the flags; a command id set through it is
    // also the button's control id, the word its clicks report) and the caret of a text edit
    // (kUITextEditInterface); null for any other id or window.
    void* CastInterface(uint32_t id) override;
    // The procedure takes the window's input as UI messages (through a bridge procedure on
    // the window, this view as their window) until it is removed or the view goes; false
    // for a procedure already added through this view.
    bool AddWindowProcedure(IUIWinProc* procedure) override;
    bool RemoveWindowProcedure(IUIWinProc* procedure) override;

    IWindow* GetWindow() const { return mpWindow; }

private:
    int32_t mRefCount = 0;
    IWindow* mpWindow;
    std::vector<class cUIWinProcBridge*> mBridges; // counted
    std::unique_ptr<class cGridRowList> mpRows;
    std::unique_ptr<class cButtonControl> mpControl;
    std::unique_ptr<class cTextEditControl> mpTextEdit;
    IUIWindowEvents* mpOwner = nullptr;
    std::map<IWindow*, cUIWindowView*> mChildViews; // each counted once
    cUIWindowView* mpParentView = nullptr;          // counted
};

// A drop-down menu of a layout as its neighbours' list.
class cUIListView final : public IUIList
{
public:
    explicit cUIListView(IWindow* menu);
    ~cUIListView();
    cUIListView(const cUIListView&) = delete;
    cUIListView& operator=(const cUIListView&) = delete;

    void Clear() override;
    bool AddItem(uint32_t key, uint32_t type, uint32_t group, const char16_t* caption) override;
    bool Select(int32_t index) override;
    int32_t GetSelectedIndex() override;
    int32_t GetItemCount() override;

private:
    IWindow* mpMenu;
};

class cUILayoutHandle final : public IUILayout
{
public:
    cUILayoutHandle() = default;
    ~cUILayoutHandle();
    cUILayoutHandle(const cUILayoutHandle&) = delete;
    cUILayoutHandle& operator=(const cUILayoutHandle&) = delete;

    // The parent id is the layer the layout attaches to. Window procedures added before stay.
    bool Load(uint32_t key, uint32_t type, uint32_t group, bool visible, uint32_t parentId) override;
    void Unload() override;
    void SetVisible(bool visible) override;
    IWindowControl* FindControl(uint32_t) override { return nullptr; }
    // The procedures hear the command notifications that reach the layout's top-level windows,
    // with the sending window's command id, in the order they were added, until one takes it.
    void AddWindowProcedure(IWindowProcedure* procedure) override;
    void RemoveWindowProcedure(IWindowProcedure* procedure) override;
    void Release() override;
    bool AttachToParent(IUIWindow* parent, bool mainWindow, uint32_t parentId) override;
    // The view stays with the layout; callers that keep it take a reference.
    IUIWindow* FindWindowByID(uint32_t windowId, bool recursive) override;
    // A drop-down menu of the layout; the view stays with the layout.
    IUIList* FindList(uint32_t windowId) override;

    UILayout& GetHolder() { return mHolder; }

private:
    void DropViews();
    void AttachProcedures();
    void DetachProcedures();
    static bool OnWindowMessage(IWindow* window, WinMessage& message, void* userData);

    UILayout mHolder;
    std::vector<std::pair<IWindow*, cCallbackWinProc*>> mAttached;
    std::map<IWindow*, cUIWindowView*> mViews;
    std::map<IWindow*, cUIListView*> mLists;
    std::vector<IWindowProcedure*> mProcedures;
};

class cUILayouts final : public IUILayouts
{
public:
    cUILayouts() = default;
    ~cUILayouts();
    cUILayouts(const cUILayouts&) = delete;
    cUILayouts& operator=(const cUILayouts&) = delete;

    IUILayout* CreateLayout(const char* allocationTag) override;
    // A layer window of the layout manager by its id (the "UIWorld_GlobalUI" layer 0x2EDD95CA
    // that the front end's windows go under), else a window of that control id inside one of
    // the layers; the view stays with the service. Null without the manager or such a window.
    IUIWindow* FindMainWindowDescendant(uint32_t controlId) override;
    // The window manager's main window (the screen), the view staying with the service, and its
    // size; null and false without a window manager or main window.
    IUIWindow* GetMainWindow() override;
    bool GetMainWindowSize(float& width, float& height) override;
    // The window layer's verb icon rollover.
    IVerbIconRollover* CreateVerbIconRollover(const char* allocationTag) override;
    // The root's clock.
    float GetUITime() override;
    // The layout manager's layers (false without the manager).
    bool IsLayerShown(uint32_t layerId) override;
    bool ShowLayer(uint32_t layerId, bool show) override;
    // A message box of the default layout with the text and one button.
    bool ShowMessageBox(IMessageBoxHandler* handler, void* context, uint32_t stringId, uint32_t stringTable) override;
    // The box the property list of the key describes (modal), from the standard message box
    // layout; the answer hears the id of the button that closed it.
    bool ShowMessageBoxByKey(const Zo::ResourceKey& box, IMessageBoxAnswer* answer) override;
    void ForgetMessageBoxAnswer(IMessageBoxAnswer* answer) override;

private:
    std::map<IWindow*, cUIWindowView*> mViews;
};

} // namespace Zo::AxlWin
