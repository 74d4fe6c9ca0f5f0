#pragma once
// The game UI window layer as its neighbours reach it: layouts loaded from layout resources,
// their windows by id, the control interface of a window and the window procedures added to
// a layout's root window.

#include <cstdint>

class IUIWindow;
class cTexture;
namespace Zo {
struct ResourceKey;
}

// The command message a button sends to the window procedures of its layout.
inline constexpr uint32_t kWindowMessageCommand = 0x287259F6;
// The control interface id and the control flag that marks a pressed (selected) button.
inline constexpr uint32_t kWindowControlInterface = 0x8ED27E7A;
inline constexpr uint32_t kControlFlagSelected = 4;

class IWindowControl
{
public:
    virtual uint32_t GetFlags() = 0;
    virtual void SetFlags(uint32_t flags) = 0;
    // The command id the control's clicks report (the message's control word).
    virtual void SetCommandId(uint32_t id) { (void)id; }

protected:
    ~IWindowControl() = default;
};

// Receives the window messages of a root window; true when handled.
class IWindowProcedure
{
public:
    virtual bool HandleWindowMessage(uint32_t message, uint32_t command) = 0;

protected:
    ~IWindowProcedure() = default;
};

// A list of the window layer (a drop-down menu's rows), its items made from an item layout.
class IUIList
{
public:
    virtual void Clear() = 0;
    // An item from the first list item of the layout (key, type, group), with the caption;
    // false when the layout or its item is missing.
    virtual bool AddItem(uint32_t key, uint32_t type, uint32_t group, const char16_t* caption) = 0;
    // The item of that index becomes the selection; false when there is none.
    virtual bool Select(int32_t index) = 0;
    virtual int32_t GetSelectedIndex() = 0;
    virtual int32_t GetItemCount() = 0;

protected:
    ~IUIList() = default;
};

class IUILayout
{
public:
    // The layout resource by key (FNV-1 of the lower-case name), type and group, shown or not,
    // under the parent window id; false when it could not be loaded.
    virtual bool Load(uint32_t key, uint32_t type, uint32_t group, bool visible, uint32_t parentId) = 0;
    virtual void Unload() = 0;
    virtual void SetVisible(bool visible) = 0;
    // The window's control interface (0x8ED27E7A); null when the window is missing or is no
    // control.
    virtual IWindowControl* FindControl(uint32_t windowId) = 0;
    virtual void AddWindowProcedure(IWindowProcedure* procedure) = 0;
    virtual void RemoveWindowProcedure(IWindowProcedure* procedure) = 0;
    virtual void Release() = 0;
    // Puts the layout's root under the parent window (main: the parent is the UI's main
    // window); false when it could not.
    virtual bool AttachToParent(IUIWindow* parent, bool mainWindow, uint32_t parentId)
    {
        return (void)parent, (void)mainWindow, (void)parentId, false;
    }
    // A window of the layout by id, searched through its children when recursive; null when none.
    virtual IUIWindow* FindWindowByID(uint32_t windowId, bool recursive) { return (void)windowId, (void)recursive, nullptr; }
    // The list window of the layout by id, searched through its children; null when none.
    virtual IUIList* FindList(uint32_t windowId) { return (void)windowId, nullptr; }

protected:
    ~IUILayout() = default;
};

// The string table of message-box texts.
inline constexpr uint32_t kMessageBoxStringTable = 0x07298841;

// Told, with the context it was given, when its message box opens and when it closes.
class IMessageBoxHandler
{
public:
    virtual void OnMessageBoxOpened(void* context) = 0;
    virtual void OnMessageBoxClosed(void* context) = 0;

protected:
    ~IMessageBoxHandler() = default;
};

// Told which button (0x05107B17 to 0x05107B1A, first to fourth) answered a message box.
class IMessageBoxAnswer
{
public:
    virtual void OnMessageBoxAnswer(uint32_t button) = 0;

protected:
    ~IMessageBoxAnswer() = default;
};

// The verb-icon rollover of the window layer (layout "RolloverVerbIcon"): texts into its
// fields by id, a mode by id, loaded and laid out, shown at a point with an offset.
class IVerbIconRollover
{
public:
    virtual void SetFieldText(uint32_t field, const char16_t* text) = 0;
    virtual void SelectMode(uint32_t mode) = 0;
    virtual bool LoadAndLayout() = 0;
    virtual void ShowAt(float centreX, float centreY, float offsetX, float offsetY) = 0;
    virtual void Hide() = 0;
    // The width of its window; false when it has none.
    virtual bool GetWindowWidth(float& width) = 0;
    virtual void Unload() = 0;
    virtual void Release() = 0;

protected:
    ~IVerbIconRollover() = default;
};

class IUILayouts
{
public:
    // A new verb-icon rollover (one reference, the caller's); null when the layer has none.
    virtual IVerbIconRollover* CreateVerbIconRollover(const char* allocationTag)
    {
        return (void)allocationTag, nullptr;
    }
    // The main window's width and height (the screen size); false without a main window.
    virtual bool GetMainWindowSize(float& width, float& height) { return (void)width, (void)height, false; }
    // The UI clock in seconds (0 without a UI root).
    virtual float GetUITime() { return 0.0f; }
    // The main window's rectangle (left, top, right, bottom); false without a main window.
    virtual bool GetMainWindowArea(float area[4])
    {
        float width = 0.0f;
        float height = 0.0f;
        if (!GetMainWindowSize(width, height))
            return false;
        area[0] = area[1] = 0.0f;
        area[2] = width;
        area[3] = height;
        return true;
    }
    // The UI's main window; null without one.
    virtual IUIWindow* GetMainWindow() { return nullptr; }
    // Whether the layer window (UI world) of the id is shown: its hide count is 0. False for
    // an id that names no layer.
    virtual bool IsLayerShown(uint32_t layerId) { return (void)layerId, false; }
    // One show or hide of the layer, counted: a layer hidden twice needs two shows. False for
    // an id that names no layer.
    virtual bool ShowLayer(uint32_t layerId, bool show) { return (void)layerId, (void)show, false; }
    // The window of the control id among all descendants of the main window; null when none.
    virtual IUIWindow* FindMainWindowDescendant(uint32_t controlId) { return (void)controlId, nullptr; }
    // The UI image of the key at its own size; null when it could not be loaded. The layer's
    // image cache keeps it.
    virtual cTexture* LoadUIImage(const Zo::ResourceKey& key) { return (void)key, nullptr; }
    // A new layout object (one reference, the caller's); null when it could not be made.
    virtual IUILayout* CreateLayout(const char* allocationTag) = 0;
    // Shows a message box (tag "OV_UI/cOVUIMessageBox") with the localized text of the string
    // id in the table; the handler (none when null) is told with the context when it opens and
    // when it closes. False when no box could be shown (the handler is then never told).
    virtual bool ShowMessageBox(IMessageBoxHandler* handler, void* context, uint32_t stringId, uint32_t stringTable)
    {
        return (void)handler, (void)context, (void)stringId, (void)stringTable, false;
    }
    // Shows the message box described by the property list of the key; the answer is told the
    // button that closed it. False when no box could be shown.
    virtual bool ShowMessageBoxByKey(const Zo::ResourceKey& box, IMessageBoxAnswer* answer)
    {
        return (void)box, (void)answer, false;
    }
    // Withdraws the answer from every box shown for it: those boxes close without telling
    // anyone. An answer that goes away while its box may still be open calls this first.
    virtual void ForgetMessageBoxAnswer(IMessageBoxAnswer* answer) { (void)answer; }

protected:
    ~IUILayouts() = default;
};
