#pragma once
// The game's drop-down menu: a button showing the caption of its selected item that, when
// clicked, opens a column of item windows over itself, modally, with the selected row lying
// exactly on the button. Items may be menus again, which open to the right. Rows that do not
// fit on the screen are reached through two scroll buttons above and below the visible rows
// (repeating while the pointer rests on them), the mouse wheel and letter keys. Choosing an
// item closes the chain, stores the selection, copies the item's caption to the menu button
// and posts kMsgPopupMenuItemChosen; every layout of a menu posts kMsgPopupMenuLaidOut.
//
// Layouts create menus and items through the class registry; the menu reads three tuning
// values from the "UI" property list the first time one is attached.
//
// Main thread only.

#include "ui/controls/button/WinButton.h"
#include "ui/controls/framework/WinProcBase.h"

#include "Core/AxlKernel/resources/ResourceKey.h"
#include "Core/AxlKernel/time/Stopwatch.h"

#include <cstdint>
#include <string_view>

namespace Zo {
class IClassFactory;
}
namespace Zo::AxlWin {
class IDrawable;
}
class cPropertyList;

namespace OV::UI {

inline constexpr uint32_t kCID_PopupMenuItemWin = 0x04C04B4E;
inline constexpr uint32_t kCastPopupMenuItemWin = 0x04C058CF;
inline constexpr uint32_t kCID_PopupMenuWin = 0x04C04B4D;
inline constexpr uint32_t kCastPopupMenuWin = 0x04C058D5;
inline constexpr uint32_t kCastPopupMenuScrollButton = 0x04C6EC97;

// Layout properties of the menu (objects answering the drawable interface).
inline constexpr uint32_t kPropPopupHighlightDrawable = 0x04C17815;
inline constexpr uint32_t kPropPopupUpButtonDrawable = 0x04C9A86D;
inline constexpr uint32_t kPropPopupDownButtonDrawable = 0x04C9A86E;

// Notifications sent up the window tree. Laid out: p0 the caption's characters, p1 its
// length. Item chosen (from the item): p0, p1 the item's caption, p2 its index.
inline constexpr uint32_t kMsgPopupMenuLaidOut = 0x0685A2B9;
inline constexpr uint32_t kMsgPopupMenuItemChosen = 0x04CAB02D;

// The layer a layout loaded for one item joins while it is read.
inline constexpr uint32_t kLayerPopupItemLayouts = 0x05B598FA;

// The tuning values, read once from the "UI" list (FNV-1 of the lower-cased names).
struct PopupMenuTuning
{
    float mExtraHeight = 2.0f;     // "PopupMenuBackgroundWindowExtraHeight"
    uint32_t mScrollRepeatMs = 250; // "PopupMenuScrollButtonTimerMS"
    uint32_t mWheelSkip = 5;        // "PopupMenuMouseWheelSkip"
};
const PopupMenuTuning& GetPopupMenuTuning();
// Back to the defaults, to be read again at the next attach (tests).
void ResetPopupMenuTuning();

class cOVUIPopupMenuWin;

// One row of a menu.
class cOVUIPopupMenuItemWin : public Zo::AxlWin::WinButton
{
public:
    void* AsInterface(uint32_t id) override;
    uint32_t GetClassID() override { return kCID_PopupMenuItemWin; }
    const char* GetDebugTypeName() const override { return "cOVUIPopupMenuItemWin"; }

    bool OnAttached() override;
    bool OnMouseUp(float x, float y, uint32_t button, uint32_t held) override;
    bool OnMouseWheel(float x, float y, uint32_t modifiers, int32_t delta) override;

    // Under a menu and without an index yet: takes the menu's next index; a row taller than
    // the menu's row height raises it (rounded up).
    void Register();
    int32_t GetIndex() const { return mIndex; }

private:
    int32_t mIndex = -1;
};

// The scroll button above or below the visible rows.
class cOVUIPopupMenuScrollButton final : public Zo::AxlWin::WinButton
{
public:
    cOVUIPopupMenuScrollButton(cOVUIPopupMenuWin* menu, bool up);

    void* AsInterface(uint32_t id) override;
    const char* GetDebugTypeName() const override { return "cOVUIPopupMenuScrollButton"; }

    bool OnGainedFocus(uint32_t index, Zo::AxlWin::IWindow* owner) override;
    bool OnLostFocus(uint32_t index, Zo::AxlWin::IWindow* owner) override;
    bool OnUpdate() override;
    bool OnMouseUp(float x, float y, uint32_t button, uint32_t held) override;
    bool OnMouseWheel(float x, float y, uint32_t modifiers, int32_t delta) override;

    bool IsUp() const { return mUp; }
    bool IsRepeating() const { return mRepeating; }
    // The menu goes away before its buttons do.
    void Forget() { mpMenu = nullptr; }

private:
    cOVUIPopupMenuWin* mpMenu;
    Zo::StdC::Stopwatch mRepeat{Zo::StdC::Stopwatch::kUnitsMilliseconds};
    bool mUp;
    bool mRepeating = false;
};

// Hands the key and character messages its menu's window receives to the menu first (before
// the modal window's procedure takes them).
class cHandleKeysWinProc final : public Zo::AxlWin::WinProcBase
{
public:
    explicit cHandleKeysWinProc(cOVUIPopupMenuWin* menu) : mpMenu(menu) {}
    int32_t GetPriority() override { return 0x10000; }
    uint32_t GetEventMask() override { return Zo::AxlWin::kMaskInput; }
    bool HandleMessage(Zo::AxlWin::WinMessage& message) override;
    void Forget() { mpMenu = nullptr; }

private:
    cOVUIPopupMenuWin* mpMenu;
};

class cOVUIPopupMenuWin : public Zo::AxlWin::WinButton
{
public:
    // The layout-visible fields.
    struct Fields
    {
        Zo::AxlWin::IDrawable* mpHighlightDrawable = nullptr;
        Zo::AxlWin::IDrawable* mpUpDrawable = nullptr;
        Zo::AxlWin::IDrawable* mpDownDrawable = nullptr;
        cOVUIPopupMenuWin* mpOwner = nullptr;
    };

    static const Zo::AxlWin::TypeRecord& Record();

    cOVUIPopupMenuWin();
    ~cOVUIPopupMenuWin() override;

    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(Zo::AxlWin::ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_PopupMenuWin; }
    const char* GetDebugTypeName() const override { return "cOVUIPopupMenuWin"; }
    bool Dispose() override;

    bool OnAttached() override;
    bool OnDetached() override;
    bool OnKeyDown(uint32_t source, uint32_t code, uint32_t modifiers) override;
    bool OnChar(uint32_t source, char16_t character) override;
    bool OnMouseUp(float x, float y, uint32_t button, uint32_t held) override;
    bool OnMouseWheel(float x, float y, uint32_t modifiers, int32_t delta) override;
    bool GetPreferredSize(uint32_t what, float* size) override;

    // The menu's operations.
    void AddItem(Zo::AxlWin::IWindow* item, bool registerNow);
    // The item (held by the menu) or null when the layout or the window is missing or the
    // window is no menu item. Control id 0 takes the layout's first menu item.
    cOVUIPopupMenuItemWin* AddItemFromLayout(const Zo::ResourceKey& layout, uint32_t controlId,
                                             const char16_t* caption, bool registerNow);
    void ClearItems();
    void ResetHighlight() { mHighlighted = mSelected; }
    void CloseItems(bool clearItemStates, bool recursive);
    void CloseOtherSubmenus(cOVUIPopupMenuWin* except);
    void Layout(bool openSelectedSubmenu);
    void ScrollStep(bool up, bool recursive);
    int32_t FindItemByLetter(char16_t character) const;
    bool SelectItem(cOVUIPopupMenuWin* parentMenu, cOVUIPopupMenuItemWin* item);
    // The item of the index becomes the selection and its caption the menu's, without a
    // notification (a screen presetting its choice); false when no item has the index.
    bool SelectIndex(int32_t index);

    // Drawables (a null clears); the menu holds a reference.
    void SetHighlightDrawable(Zo::AxlWin::IDrawable* drawable) { Replace(mP.mpHighlightDrawable, drawable); }
    void SetUpButtonDrawable(Zo::AxlWin::IDrawable* drawable) { Replace(mP.mpUpDrawable, drawable); }
    void SetDownButtonDrawable(Zo::AxlWin::IDrawable* drawable) { Replace(mP.mpDownDrawable, drawable); }
    Zo::AxlWin::IDrawable* GetHighlightDrawable() const { return mP.mpHighlightDrawable; }
    Zo::AxlWin::IDrawable* GetUpButtonDrawable() const { return mP.mpUpDrawable; }
    Zo::AxlWin::IDrawable* GetDownButtonDrawable() const { return mP.mpDownDrawable; }

    Zo::AxlWin::IWindow* GetHighlightWindow() const { return mpHighlight; }
    cOVUIPopupMenuScrollButton* GetUpButton() const { return mpUp; }
    cOVUIPopupMenuScrollButton* GetDownButton() const { return mpDown; }
    int32_t GetItemCount() const { return mItemCount; }
    int32_t GetSelectedIndex() const { return mSelected; }
    int32_t GetHighlightedIndex() const { return mHighlighted; }
    void SetHighlightedIndex(int32_t index) { mHighlighted = index; }
    int32_t GetOwnIndex() const { return mOwnIndex; }
    float GetRowHeight() const { return mRowHeight; }
    float GetItemWidth() const { return mItemWidth; }

private:
    friend class cOVUIPopupMenuItemWin;

    static void Replace(Zo::AxlWin::IDrawable*& field, Zo::AxlWin::IDrawable* drawable);
    void CreateScrollParts();
    void DestroyScrollParts();
    // Ends a modal state and lets the scroll parts and the key procedure go.
    void LetScrollPartsGo();
    bool IsScrollButton(const Zo::AxlWin::IWindow* window) const;
    bool InModalChain() const;
    void EndModalIfModal();
    void VisibleRange(int32_t& first, int32_t& last) const;
    float ButtonHeight(const cOVUIPopupMenuScrollButton* button) const;

    Fields mP;
    Zo::AxlWin::IWindow* mpHighlight = nullptr;
    cOVUIPopupMenuScrollButton* mpUp = nullptr;
    cOVUIPopupMenuScrollButton* mpDown = nullptr;
    cHandleKeysWinProc* mpKeys = nullptr;
    cPropertyList* mpUIList = nullptr;
    int32_t mItemCount = 0;
    int32_t mSelected = 0;
    int32_t mHighlighted = 0;
    int32_t mOwnIndex = 0;
    const cOVUIPopupMenuWin* mpIndexedBy = nullptr; // the menu that gave the own index
    float mRowHeight = 0.0f;
    float mItemWidth = 0.0f;
};

// The menu behind a window, or null.
cOVUIPopupMenuWin* AsPopupMenu(Zo::AxlWin::IWindow* window);
cOVUIPopupMenuItemWin* AsPopupMenuItem(Zo::AxlWin::IWindow* window);

Zo::IClassFactory* PopupMenuItemWinFactory();
Zo::IClassFactory* PopupMenuWinFactory();

} // namespace OV::UI
