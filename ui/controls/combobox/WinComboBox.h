/*
 * Holds a drop-down's items, selection and look, and declares the handlers that lay out its parts,
 * paint them and open its list. Mouse, paint and update calls arrive through the WinHandlerBase
 * overrides, while the IPopupListener pair reports on the list window. UpdateLayout fills the part
 * rectangles that GetPartRect hands out. The item methods defined inline touch mItems alone, so
 * mSelection can lie past the end until SetSelection brings it back into range.
 */
#pragma once
// The combo box: the selected item of a list of texts beside an arrow button; a press opens
// the whole list in a pop-up grid below or above the box (whichever has room), and choosing
// a row there selects that item and tells the parent (0x4F5527E8 {id, index}).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "text/layout/LineLayout.h"
#include "ui/controls/framework/ShadowParams.h"
#include "ui/controls/framework/WinHandlerBase.h"
#include "ui/controls/framework/WindowManager.h"

namespace ZoText {
class Typesetter;
struct TextStyle;
} // namespace ZoText

namespace Zo::AxlWin {

class WinGrid;

inline constexpr uint32_t kCID_WinComboBox = 0xAF552C4Bu;
inline constexpr uint32_t kIID_IWinComboBox = 0x2F5528D9u;
inline constexpr uint32_t kMsgComboSelectionChanged = 0x4F5527E8u;
inline constexpr uint32_t kMsgComboPopupOpening = 0x05C2FA72u;
// A bit of mStyle. With it set and the button on the left, a box 100 wide has its button from x 1
// to 21, one unit in from the edge.
inline constexpr uint32_t kComboFramed = 0x1;

enum : uint32_t
{
    kPropComboButtonSide = 0xAF58F7D3u,
    kPropComboColors = 0xAF58F7D4u,
    kPropComboMaxRows = 0xAF58F7D5u,
    kPropComboStyle = 0xAF58F7D6u,
    kPropComboItems = 0xAF58F7D1u,
    kPropComboScrollbarDrawable = 0xAF58F7D7u,
};

// The settings of the box, kept apart from its running state (items, selection, open list). The
// defaults apply until a setter replaces them.
struct WinComboBoxFields
{
    // 1 puts the button at the right end, 0 at the left.
    uint32_t mButtonSide = 1;
    uint32_t mColors[6] = {0xFF000000u, 0xFFECE9D8u, 0xFFECE9D8u, 0xFF737163u, 0xFFFFFFFFu, 0xFF000000u};
    int32_t mMaxVisibleRows = -1;
    uint32_t mStyle = kComboFramed;
    ShadowParams mShadow{0, 2, 3};
    class WinComboBox* mpOwner = nullptr;
};

class WinComboBox : public WinHandlerBase, public IPopupListener
{
public:
    static const TypeRecord& Record();

    WinComboBox();
    // Has no body here because mpOwnTypesetter points to a type this header only forward-declares,
    // and unique_ptr needs the complete type to delete it.
    ~WinComboBox() override;

    void* AsInterface(uint32_t id) override;
    void GetClassDescriptor(ClassValueRef& out) override;
    uint32_t GetClassID() override { return kCID_WinComboBox; }
    bool Dispose() override;
    bool Paint(PaintContext* context) override;
    void RecalcArea() override;
    const char* GetDebugTypeName() const override { return "WinComboBox"; }

    bool OnMouseDown(float x, float y, uint32_t button, uint32_t held) override;
    bool OnMouseUp(float x, float y, uint32_t button, uint32_t held) override;
    bool OnMouseMove(float x, float y, uint32_t held) override;
    bool OnFocusChanged(uint32_t index, IWindow* other) override;
    bool GetPreferredSize(uint32_t what, float* size) override;
    bool OnUpdate() override;
    void OnLoaded();

    // IPopupListener
    void PopupOpened(Window* window) override;
    void PopupClosed(Window* window) override;

    // ---- IWinComboBox --------------------------------------------------------------------
    IWindow* GetWindow() { return this; }
    uint32_t GetStyle() const { return mC.mStyle; }
    void SetStyle(uint32_t flags);
    // Goes through SetStyle with the whole new value, so the other bits keep their state and a
    // flag change takes the same path as a full style change.
    void SetStyleFlag(uint32_t mask, bool on) { SetStyle(on ? mC.mStyle | mask : mC.mStyle & ~mask); }
    void AddItem(std::u16string_view text) { mItems.emplace_back(text); }
    // An index equal to the item count appends; a larger one returns false.
    bool InsertItem(uint32_t index, std::u16string_view text);
    // Leaves the selected index alone even when that item goes: removing item 2 of three keeps the
    // selection at 2, and the box then shows no text.
    bool RemoveItem(uint32_t index);
    void ClearItems() { mItems.clear(); }
    bool SetItemText(uint32_t index, std::u16string_view text);
    // Null when index is past the end.
    const char16_t* GetItemText(uint32_t index) const;
    // Compares case and length exactly; returns -1 for no match and for null.
    int32_t FindItem(const char16_t* text) const;
    uint32_t GetItemCount() const { return uint32_t(mItems.size()); }
    int32_t GetSelection() const { return mSelection; }
    // An index past the end becomes the last item, so 5 with three items selects 2; with no items
    // the selection becomes -1.
    void SetSelection(int32_t index, bool notify);
    void SetColor(uint32_t index, uint32_t color);
    uint32_t GetColor(uint32_t index) const { return index < 6 ? mC.mColors[index] : 0; }
    void SetMaxVisibleRows(int32_t n) { mC.mMaxVisibleRows = n; }
    int32_t GetMaxVisibleRows() const { return mC.mMaxVisibleRows; }
    void SetButtonSide(uint32_t side);
    uint32_t GetButtonSide() const { return mC.mButtonSide; }
    void SetPopupScrollbarDrawable(IDrawable* drawable);
    IDrawable* GetPopupScrollbarDrawable() const { return mpPopupBarDrawable; }
    void SetComboDrawable(IDrawable* drawable);
    class ComboBoxDrawable* GetComboBoxDrawable() const;

    // ---- the class's own operations ------------------------------------------------------
    void SetNeedsLayout(bool on);
    void UpdateLayout();
    void OpenPopup();
    void PaintPart(PaintContext* context, uint32_t part);
    // The part under (x, y): 2 button, 1 text area, 0 background, or -1.
    int32_t HitTestPart(float x, float y) const;

    // A part number of 3 or more yields the background rectangle, so the array is never read out
    // of bounds.
    const WinRect& GetPartRect(uint32_t part) const { return mParts[part < 3 ? part : 0]; }
    bool IsPopupOpen() const { return mbPopupOpen; }
    Window* GetPopupWindow() const { return mpPopup; }
    int32_t GetHoverPart() const { return mHover; }
    int32_t GetPressedPart() const { return mPressed; }
    // Gives out the live vector: changes made through it neither adjust mSelection nor set
    // mbNeedsLayout.
    std::vector<std::u16string>& Items() { return mItems; }
    ShadowParams& Shadow() { return mC.mShadow; }

private:
    ZoText::Typesetter& Typesetter();
    bool GetTextStyle(ZoText::TextStyle& out) const;

    WinComboBoxFields mC;
    std::vector<std::u16string> mItems;
    // Starts at 0 although the list starts empty, so check it against the item count before
    // indexing mItems.
    int32_t mSelection = 0;
    int32_t mHover = -1;
    int32_t mPressed = -1;
    bool mbNeedsLayout = true;
    bool mbPopupOpen = false;
    IDrawable* mpPopupBarDrawable = nullptr;
    Window* mpPopup = nullptr; // the open pop-up grid (the manager and the main window hold it)
    WindowManager* mpPopupHost = nullptr;
    void CloseOwnPopup();
    WinRect mParts[3] = {};
    std::unique_ptr<ZoText::Typesetter> mpOwnTypesetter;
    ZoText::LineLayout mLayout;
};

bool RegisterWinComboBox();

} // namespace Zo::AxlWin
