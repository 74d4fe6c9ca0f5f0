/*
 * Runs a drop-down list: it keeps the item texts and the selected index, lays out and paints the
 * box, and shows the items in a pop-up grid. Changes that affect geometry mark the layout stale
 * and switch updates on; UpdateLayout then computes the part rectangles that hit testing and
 * painting share. A press opens the grid, filled from the items with one row each. When the pop-up
 * closes, PopupClosed takes the grid's selected row as the new selection, which sends the
 * notification, and destroys the grid. The pop-up pointer and its manager are set and cleared
 * together.
 */
#include "ui/controls/combobox/WinComboBox.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "text/fonts/FontServer.h"
#include "text/layout/StyleManager.h"
#include "text/layout/TextStyle.h"
#include "text/layout/Typesetter.h"
#include "ui/controls/combobox/ComboBoxDrawable.h"
#include "ui/controls/framework/DrawContext2D.h"
#include "ui/controls/framework/PaintContext.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WinMessage.h"
#include "ui/controls/grid/WinGrid.h"
#include "ui/controls/scrollbar/ScrollbarDrawable.h"
#include "Core/AxlKernel/memory/IntrusivePtr.h"

namespace Zo::AxlWin {

namespace {

// A right and bottom limit so large that measuring an item is not constrained by its rectangle.
constexpr float kFarAway = 100000.0f;

// Property accessors receive only the address of the field struct, so the struct carries a pointer
// back to its box. A null address gives null.
WinComboBox* OwnerOf(const ValueRef& object)
{
    return object.mpAddress ? static_cast<WinComboBoxFields*>(object.mpAddress)->mpOwner : nullptr;
}

bool LocateWindowBase(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    WinComboBox* box = OwnerOf(object);
    if (!box)
        return false;
    ClassValueRef base;
    // The qualified call asks for the window's own fields. The virtual one would return this
    // class's record again, and the link to the base would lead back to itself.
    box->Window::GetClassDescriptor(base);
    out = {base.mpType, base.mpAddress, 1};
    return true;
}

// Replaces the whole list. A null text becomes an empty item instead of being skipped, so later
// items keep their index.
bool SetItems(const ValueRef& object, const ValueRef& value, const PropertyDescriptor&, LayoutDeserializer*)
{
    WinComboBox* box = OwnerOf(object);
    if (!box)
        return false;
    box->ClearItems();
    auto* texts = static_cast<const char16_t* const*>(value.mpAddress);
    for (uint32_t i = 0; texts && i < value.mCount; ++i)
        box->AddItem(texts[i] ? std::u16string_view(texts[i]) : std::u16string_view());
    return true;
}

// Gives the type but no address, because the items live in the box and not in the field struct;
// the values go through SetItems.
bool LocateItems(ValueRef& out, const ValueRef&, const PropertyDescriptor&, LayoutDeserializer*)
{
    out = {BuiltInTypeRecord(kTypeString), nullptr, 0};
    return out.mpType != nullptr;
}

// Only an object with the scroll-bar drawable view is kept.
bool SetBarDrawable(const ValueRef& object, const ValueRef& value, const PropertyDescriptor&, LayoutDeserializer*)
{
    WinComboBox* box = OwnerOf(object);
    if (!box)
        return false;
    auto* objects = static_cast<IClassObject* const*>(value.mpAddress);
    IClassObject* given = objects && value.mCount ? objects[0] : nullptr;
    // An object of another kind is passed over: the call still reports success and the current
    // scroll-bar drawable stays. A null object does go on to the next step and clears it.
    if (given && !given->AsInterface(kIID_IScrollbarDrawable))
        return true;
    box->SetPopupScrollbarDrawable(given ? static_cast<IDrawable*>(given->AsInterface(kIID_IDrawable)) : nullptr);
    return true;
}

bool LocateObject(ValueRef& out, const ValueRef&, const PropertyDescriptor&, LayoutDeserializer*)
{
    out = {BuiltInTypeRecord(kTypeObject), nullptr, 1};
    return out.mpType != nullptr;
}

// Runs after the properties have been loaded. Those without an accessor go straight into the
// fields and bypass the setters, so OnLoaded has to mark the layout stale.
void PostLoad(ISerializable* object)
{
    if (auto* box = static_cast<WinComboBox*>(object->AsInterface(kIID_IWinComboBox)))
        box->OnLoaded();
}

const PropertyAccessor kBaseAccessor{nullptr, nullptr, &LocateWindowBase};
const PropertyAccessor kItemsAccessor{&SetItems, nullptr, &LocateItems};
const PropertyAccessor kBarAccessor{&SetBarDrawable, nullptr, &LocateObject};

// Items and ScrollbarDrawable have offset 0 because their accessors store through the box. The
// count of 6 for Colors must match the mColors array and the limit in SetColor.
const PropertyDescriptor kWinComboBoxProperties[] = {
    {nullptr, &kBaseAccessor, 0, kTypeBaseLink, 0, 0},
    {"ButtonSide", nullptr, kPropComboButtonSide, kTypeUInt32, offsetof(WinComboBoxFields, mButtonSide), 1},
    {"Colors", nullptr, kPropComboColors, kTypeUInt32, offsetof(WinComboBoxFields, mColors), 6},
    {"MaxVisibleRows", nullptr, kPropComboMaxRows, kTypeUInt32, offsetof(WinComboBoxFields, mMaxVisibleRows), 1},
    {"Style", nullptr, kPropComboStyle, kTypeUInt32, offsetof(WinComboBoxFields, mStyle), 1},
    {"Items", &kItemsAccessor, kPropComboItems, uint16_t(kTypeString | kTypeVariableCount), 0, 1},
    {"ScrollbarDrawable", &kBarAccessor, kPropComboScrollbarDrawable, kTypeObject, 0, 1},
    {"Shadow", &ShadowParamsAccessor().mAccessor, kPropShadow, kTypeStruct, offsetof(WinComboBoxFields, mShadow), 1},
};

const TypeRecord kWinComboBoxRecord{kRecordClass, kCID_WinComboBox, sizeof(WinComboBoxFields),
                                    kWinComboBoxProperties, uint32_t(std::size(kWinComboBoxProperties)),
                                    nullptr, nullptr, &PostLoad};

IClassObject* CreateWinComboBoxObject(ICoreAllocator* allocator)
{
    WinComboBox* box = NewAllocated<WinComboBox>("AxlWin/Zo::AxlWinControls::WinComboBox", allocator);
    return box ? static_cast<IWindow*>(box) : nullptr;
}

cWinClassFactory gWinComboBoxFactory(kCID_WinComboBox, "WinComboBox", &CreateWinComboBoxObject);

// The right and bottom edges are excluded, so an edge shared by two parts belongs to one of them.
// With the button starting at x = 80, 80 is the button and 79.9 the text area.
bool Contains(const WinRect& r, float x, float y)
{
    return r.mLeft <= x && x < r.mRight && r.mTop <= y && y < r.mBottom;
}

} // namespace

bool RegisterWinComboBox()
{
    return RegisterWinFactory(gWinComboBoxFactory);
}

const TypeRecord& WinComboBox::Record()
{
    return kWinComboBoxRecord;
}

WinComboBox::WinComboBox()
{
    // Must be set before any property is loaded, since OwnerOf depends on it.
    mC.mpOwner = this;
    if (auto* drawable = NewAllocated<ComboBoxDrawable>("AxlWin/ComboBoxDrawable", GetAllocator()))
    {
        // The constructor holds a count of its own during the hand-over and gives it back
        // afterwards. If memory is short the box simply has no drawable, a case PaintPart covers.
        drawable->AddRef();
        Window::SetDrawable(drawable);
        drawable->Release();
    }
    SetNeedsLayout(true);
}

WinComboBox::~WinComboBox()
{
    // The manager was given this box when the pop-up opened, so the pop-up is closed while the box
    // can still be called back.
    CloseOwnPopup();
    if (mpPopupBarDrawable)
        mpPopupBarDrawable->Release();
}

void* WinComboBox::AsInterface(uint32_t id)
{
    if (id == kIID_IWinComboBox)
        return this;
    return Window::AsInterface(id);
}

void WinComboBox::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mC;
    out.mCount = 1;
    out.mClassId = kCID_WinComboBox;
}

void WinComboBox::OnLoaded()
{
    Refresh();
    // Setting each level to the value it already has runs the shadow's setters on the loaded
    // values.
    mC.mShadow.SetSpreadLevel(mC.mShadow.mSpreadLevel);
    mC.mShadow.SetStrengthLevel(mC.mShadow.mStrengthLevel);
    SetNeedsLayout(true);
}

void WinComboBox::RecalcArea()
{
    Window::RecalcArea();
    // The part rectangles are computed from the real area, so they are stale once it changes.
    SetNeedsLayout(true);
}

void WinComboBox::CloseOwnPopup()
{
    // The manager that opened it (a box being destroyed has already left the tree).
    WindowManager* manager = mpPopupHost;
    // The order of the tests matters. The box holds no count on the grid, so mpPopup may be
    // dangling and is dereferenced only after the manager has confirmed that it is the current
    // pop-up. The control id, which OpenPopup set to this box's serial, then rules out another
    // pop-up at the same address.
    if (mpPopup && manager && manager->GetPopup() == mpPopup &&
        mpPopup->GetControlID() == GetSerial())
        manager->ClosePopup(mpPopup);
    // Cleared even when nothing was closed here, so a second call does nothing.
    mpPopup = nullptr;
    mpPopupHost = nullptr;
}

bool WinComboBox::Dispose()
{
    CloseOwnPopup();
    return Window::Dispose();
}

// Keeps the stale flag and the window's update flag in step: updates arrive while a layout is due
// and stop once it is done.
void WinComboBox::SetNeedsLayout(bool on)
{
    mbNeedsLayout = on;
    Window::SetFlags(kWinUpdates, on);
}

ZoText::Typesetter& WinComboBox::Typesetter()
{
    return ManagerOrOwnTextLayout(mpOwnTypesetter);
}

// False without a style manager or when the style id is unknown. Paint then leaves the text out,
// and GetPreferredSize keeps its minimum size.
bool WinComboBox::GetTextStyle(ZoText::TextStyle& out) const
{
    ZoText::StyleManager* styles = ZoText::GetStyleManager(true);
    return styles && styles->GetStyle(GetTextStyleID(), &out) != nullptr;
}

// ---- items and options -------------------------------------------------------------------

void WinComboBox::SetStyle(uint32_t flags)
{
    mC.mStyle = flags;
    SetNeedsLayout(true);
}

bool WinComboBox::InsertItem(uint32_t index, std::u16string_view text)
{
    // An index equal to the count appends: with three items, 3 is accepted and 4 refused.
    if (index > mItems.size())
        return false;
    mItems.emplace(mItems.begin() + index, text);
    return true;
}

bool WinComboBox::RemoveItem(uint32_t index)
{
    if (index >= mItems.size())
        return false;
    mItems.erase(mItems.begin() + index);
    return true;
}

bool WinComboBox::SetItemText(uint32_t index, std::u16string_view text)
{
    if (index >= mItems.size())
        return false;
    mItems[index] = text;
    return true;
}

// Points into the stored string, so it should not be kept across a change to the items. An index
// out of range gives null.
const char16_t* WinComboBox::GetItemText(uint32_t index) const
{
    return index < mItems.size() ? mItems[index].c_str() : nullptr;
}

// Compares the whole text exactly and returns the first of several equal items; null text or no
// match gives -1.
int32_t WinComboBox::FindItem(const char16_t* text) const
{
    if (!text)
        return -1;
    const std::u16string_view wanted(text);
    for (size_t i = 0; i < mItems.size(); ++i)
        if (mItems[i] == wanted)
            return int32_t(i);
    return -1;
}

void WinComboBox::SetSelection(int32_t index, bool notify)
{
    if (index == mSelection)
        return;
    // An index past the end becomes the last item: with three items, 9 becomes 2. In an empty list
    // it becomes -1, which means no selection. The 64-bit comparison keeps a negative index
    // negative instead of turning it into a huge unsigned number.
    if (int64_t(index) >= int64_t(mItems.size()))
        index = int32_t(mItems.size()) - 1;
    // Checked again because the clamped index may be the current one, in which case no
    // notification may go out.
    if (index == mSelection)
        return;
    // Stored before the notification, so a handler that asks for the selection gets the new one.
    mSelection = index;
    if (notify)
    {
        WinMessage message = MakeMessage(kMsgComboSelectionChanged, nullptr, this);
        // The control id stands in when the command id is 0.
        message.SetUInt(0, GetCommandID() ? GetCommandID() : GetControlID()).SetInt(1, index);
        SendNotification(message);
    }
    Invalidate();
}

void WinComboBox::SetColor(uint32_t index, uint32_t color)
{
    if (index < 6)
        mC.mColors[index] = color;
}

void WinComboBox::SetButtonSide(uint32_t side)
{
    mC.mButtonSide = side;
    SetNeedsLayout(true);
}

void WinComboBox::SetPopupScrollbarDrawable(IDrawable* drawable)
{
    zostl::IntrusivePtrAssign(mpPopupBarDrawable, drawable);
}

void WinComboBox::SetComboDrawable(IDrawable* drawable)
{
    Window::SetDrawable(drawable);
    SetNeedsLayout(true);
}

// Null when there is no drawable or when it lacks the combo box view; UpdateLayout makes the same
// distinction.
ComboBoxDrawable* WinComboBox::GetComboBoxDrawable() const
{
    IDrawable* drawable = GetDrawable();
    return drawable ? static_cast<ComboBoxDrawable*>(drawable->AsInterface(kIID_IComboBoxDrawable)) : nullptr;
}

// ---- layout ------------------------------------------------------------------------------

void WinComboBox::UpdateLayout()
{
    IDrawable* drawable = GetDrawable();
    // Without a combo box drawable the rectangles keep their last values, and the stale flag stays
    // set until a suitable one arrives.
    if (!mbNeedsLayout || !drawable || !drawable->AsInterface(kIID_IComboBoxDrawable))
        return;
    SetNeedsLayout(false);
    const float i = (mC.mStyle & kComboFramed) ? 1.0f : 0.0f;
    const float w = GetRealArea().Width(), h = GetRealArea().Height();
    float size[3][2];
    for (uint32_t part = 0; part < 3; ++part)
    {
        float s[2] = {0.0f, 0.0f};
        // A size given by the drawable wins. Otherwise the button is a square of the box's height,
        // limited to a third of its width: 120 by 20 gives 20, while 45 by 20 gives 15. The other
        // parts take the full area.
        if (drawable->GetDimensions(s, 0, part))
            size[part][0] = s[0], size[part][1] = s[1];
        else
        {
            size[part][0] = part == kComboPartButton ? std::min(h, w * 0.33333334f) : w;
            size[part][1] = h;
        }
    }
    const float bw = size[2][0], bh = size[2][1];
    // Centres the button vertically inside the frame. With h = 20, bh = 16 and i = 1 the button
    // runs from 2 to 18.
    const float top = (h - bh - 2.0f * i) / 2.0f + i;
    // Side 1 puts the button on the right, any other value on the left. With w = 120, bw = 20 and
    // a frame, the right-hand button covers 99 to 119 and the text area 0 to 99; on the left they
    // are 1 to 21 and 21 to 120.
    if (mC.mButtonSide == 1)
    {
        mParts[2] = {w - bw - i, top, w - i, top + bh};
        mParts[1] = {0.0f, 0.0f, mParts[2].mLeft, h};
    }
    else
    {
        mParts[2] = {i, top, bw + i, top + bh};
        mParts[1] = {bw + i, 0.0f, w, h};
    }
    mParts[0] = {0.0f, 0.0f, size[0][0], size[0][1]};
    Invalidate();
}

int32_t WinComboBox::HitTestPart(float x, float y) const
{
    // The background can cover the whole box, so it is tried last; otherwise it would win over the
    // button and the text area.
    for (int32_t part : {2, 1, 0})
        if (Contains(mParts[part], x, y))
            return part;
    return -1;
}

bool WinComboBox::OnUpdate()
{
    UpdateLayout();
    return false;
}

bool WinComboBox::GetPreferredSize(uint32_t what, float* size)
{
    if (what != 0 || !size)
        return false;
    // The smallest content size, used as it stands when there are no items. With items, the widest
    // and the tallest one can only raise it.
    float w = 40.0f, h = 10.0f;
    if (!mItems.empty())
    {
        if (!ZoText::GetStyleManager(false))
            return false;
        ZoText::TextStyle style;
        if (GetTextStyle(style))
        {
            style.mWrap = 0;
            for (const std::u16string& item : mItems)
            {
                // mLayout is scratch space shared with Paint, which lays out its own text anew, so
                // overwriting it here does no harm.
                mLayout.Reset();
                Typesetter().LayoutInRect(item.data(), uint32_t(item.size()), 0.0f, 0.0f, kFarAway, kFarAway, &style,
                                          &mLayout, ZoText::LineLayout::kAppendAll);
                w = std::max(w, mLayout.mWidth);
                h = std::max(h, float(mLayout.mLineCount) * mLayout.LineHeight());
            }
        }
    }
    size[1] = h + 6.0f;
    // Adds room for the button by the rule of UpdateLayout. Text of 90 by 12 gets a square button
    // and asks for 90 + 12 + 4 = 106. Text of 40 by 20 is too short for that, since 20 is not
    // below a third of 40, and asks for 84.
    size[0] = std::max(h < w * 0.33333334f ? w + h + 4.0f : 2.0f * w + 4.0f, 30.0f);
    return true;
}

// ---- input -------------------------------------------------------------------------------

bool WinComboBox::OnMouseDown(float x, float y, uint32_t, uint32_t held)
{
    // Accepts the press only when the primary button is held and nothing else. A disabled box
    // still claims the press but does not react to it.
    if (held != kHeldPrimary)
        return false;
    if (!(GetFlags() & kWinEnabled))
        return true;
    // The hit test reads the part rectangles, which may still be stale if no update has run since
    // the last change.
    UpdateLayout();
    mPressed = HitTestPart(x, y);
    if (mPressed < 0)
        return true;
    if (IWindowHost* host = GetWindowManager())
    {
        // Captures 0 and 1 are each taken only if not already held; OnMouseUp releases them under
        // the same test.
        if (!HasCapture(1))
            host->SetCapture(1, this);
        if (!HasCapture(0))
            host->SetCapture(0, this);
    }
    OpenPopup();
    Invalidate();
    return true;
}

bool WinComboBox::OnMouseUp(float x, float y, uint32_t, uint32_t held)
{
    if (held & kHeldPrimary)
        return false;
    if (IWindowHost* host = GetWindowManager())
    {
        if (HasCapture(1))
            host->ReleaseCapture(1, this);
        if (HasCapture(0))
            host->ReleaseCapture(0, this);
    }
    // While the list is open the part under the mouse stays drawn as pressed; otherwise it returns
    // to hover. Either way one of the two is reset to -1, and PopupClosed later resets both.
    if (mbPopupOpen)
        mPressed = HitTestPart(x, y), mHover = -1;
    else
        mPressed = -1, mHover = HitTestPart(x, y);
    Invalidate();
    return true;
}

bool WinComboBox::OnMouseMove(float x, float y, uint32_t)
{
    const int32_t hover = HitTestPart(x, y);
    // Redraws only when the mouse crosses into another part, not on each move.
    if (hover != mHover)
    {
        mHover = hover;
        Invalidate();
    }
    return true;
}

bool WinComboBox::OnFocusChanged(uint32_t index, IWindow* other)
{
    // Focus 1 going to another window ends the hover, since no further move would reach this box
    // to clear it.
    if (index == 1 && other != static_cast<IWindow*>(this) && mHover != -1)
    {
        mHover = -1;
        Invalidate();
    }
    return false;
}

// ---- the pop-up --------------------------------------------------------------------------

void WinComboBox::OpenPopup()
{
    auto* manager = dynamic_cast<WindowManager*>(GetWindowManager());
    // An empty list opens nothing and does not send the opening message either.
    if (mItems.empty() || !manager || !manager->GetMainWindow())
        return;
    Window* main = manager->GetMainWindow();
    WinGrid* grid = NewAllocated<WinGrid>("AxlWin/WinGrid", GetAllocator());
    WinMessage opening = MakeMessage(kMsgComboPopupOpening, nullptr, this);
    opening.SetUInt(0, GetControlID());
    // Sent before the items are copied into the grid, so a handler can still fill or change the
    // list for this opening. It goes out even when the grid could not be allocated.
    SendNotification(opening);
    if (!grid)
        return;
    // Held while the grid is set up, and given back on the failure path as well as at the end.
    grid->AddRef();
    const bool framed = (mC.mStyle & kComboFramed) != 0;
    // The flags are set one by one, off as well as on, so the list does not depend on the grid's
    // defaults.
    grid->SetFlag(kGridFocusRedraw, false);
    grid->SetFlag(kGridHorizontalScrollbar, false);
    grid->SetFlag(kGridVerticalScrollbar, true);
    grid->SetFlag(kGridColumnHeaders, false);
    grid->SetFlag(kGridRowHeaders, false);
    grid->SetFlag(kGridVerticalLines, false);
    grid->SetFlag(kGridHorizontalLines, false);
    grid->SetFlag(kGridInsertMode, true);
    grid->SetFlag(kGridBorder, framed);
    grid->SetFlag(kGridCellsOutline, true);
    grid->SetFlag(kGridOption800, false);
    grid->SetFlag(kGridFixedColumns, true);
    grid->SetFlag(kGridFixedRows, false);
    grid->SetFlag(kGridListExtra, false);
    grid->SetFlag(kGridOpenColumns, false);
    grid->SetFlag(kGridOpenRows, false);
    grid->SetFlag(kGridBackgroundPass, false);
    const float m = framed ? 1.0f : 0.0f;
    grid->SetMargins(m, m, m, m);
    grid->SetCellInset(2, 2, 2, 2);
    // One column and no rows to begin with. The loop below puts item i into row i, which is why
    // PopupClosed can use a row as an item index.
    grid->SetCounts(1, 0);
    grid->SetSelectionMode(kGridSelectRows, 1);
    grid->SetDefaultColumnWidth(GetRealArea().Width());
    if (mpPopupBarDrawable)
        grid->SetVerticalScrollbarDrawable(mpPopupBarDrawable);
    grid->SetDefaultFont(GetTextStyleID());
    grid->SetDefaultColor(mC.mColors[0], 0);
    grid->SetDefaultColor(mC.mColors[1], 1);
    // Box colours 2 to 5 go to the grid's colours 4 to 7, and 0 and 1 keep their numbers.
    grid->SetDefaultColor(mC.mColors[3], 5);
    grid->SetDefaultColor(mC.mColors[2], 4);
    grid->SetDefaultColor(mC.mColors[5], 7);
    grid->SetDefaultColor(mC.mColors[4], 6);
    grid->SetFillColor(mC.mColors[1]);
    // Marks the grid as belonging to this box; CloseOwnPopup compares this id before closing.
    grid->SetControlID(GetSerial());
    for (size_t i = 0; i < mItems.size(); ++i)
        grid->SetCellText(0, int32_t(i), mItems[i].c_str(), uint32_t(mItems[i].size()), 0, false);
    // Selecting the current item in advance means that closing the list without a new choice
    // returns the same row, for which SetSelection sends nothing.
    grid->SelectOnly(0, mSelection);
    if (!main->AddChild(grid))
    {
        grid->Release();
        return;
    }
    // The box's area in the main window's coordinates, corner by corner.
    const WinRect& area = GetArea();
    float corners[2][2] = {};
    const float points[2][2] = {{area.mLeft, area.mTop}, {area.mRight, area.mBottom}};
    for (int k = 0; k < 2; ++k)
    {
        float screen[2] = {points[k][0], points[k][1]};
        // The area is in the parent's coordinates, so each corner goes to the screen and from
        // there into the main window. This holds for nested boxes too; without a parent the values
        // are taken as screen coordinates.
        if (IWindow* parent = GetParent())
            parent->LocalToScreen(points[k][0], points[k][1], screen);
        main->ScreenToLocal(screen[0], screen[1], corners[k]);
    }
    const WinRect R{corners[0][0], corners[0][1], corners[1][0], corners[1][1]};
    const float H = main->GetRealArea().Height();
    const float below = H - R.mBottom - 4.0f;
    // Sized to the rows, with mMaxVisibleRows as the limit, before a place is chosen, because the
    // choice depends on the resulting height.
    grid->FitToContent(-1, mC.mMaxVisibleRows, GetRealArea().Width(), 0.0f);
    grid->EnsureCellVisible(0, mSelection);
    const float gw = grid->GetArea().Width(), gh = grid->GetArea().Height();
    WinRect placed;
    // Opens below if the grid fits there with 4 units to spare. In a window 300 high, a box from
    // 20 to 40 with a grid of 100 gives 40 to 140. A box from 100 to 120 with a grid of 200 has
    // more room below than above, so the grid is cut to 120 to 296. A box from 240 to 260 with a
    // grid of 100 opens upwards, 140 to 240.
    if (below > gh)
        placed = {R.mLeft, R.mBottom, R.mLeft + gw, R.mBottom + gh};
    else if (below > R.mTop - 4.0f)
        placed = {R.mLeft, R.mBottom, R.mLeft + gw, H - 4.0f};
    else
        placed = {R.mLeft, std::max(R.mTop - gh, 4.0f), R.mLeft + gw, R.mTop};
    grid->SetArea(placed);
    // Both are recorded before the manager is called, so they are already valid if the box is
    // called back while the pop-up opens.
    mpPopup = grid;
    mpPopupHost = manager;
    manager->OpenPopup(grid, this);
    grid->Release();
}

void WinComboBox::PopupOpened(Window*)
{
    mbPopupOpen = true;
}

void WinComboBox::PopupClosed(Window* window)
{
    mbPopupOpen = false;
    // Forgotten before the selection is reported, so a handler that disposes of the box does not
    // try to close this pop-up again.
    if (window == mpPopup)
        mpPopup = nullptr, mpPopupHost = nullptr;
    if (auto* grid = window ? static_cast<WinGrid*>(window->AsInterface(kIID_IWinGrid)) : nullptr)
    {
        int32_t column = 0, row = 0;
        // The row is read while the grid still exists; the grid is removed from its parent only
        // afterwards.
        if (grid->GetFirstSelected(column, row))
            SetSelection(row, true);
    }
    if (window)
        if (IWindow* parent = window->GetParent())
            parent->DestroyChild(window);
    mHover = mPressed = -1;
    Invalidate();
}

// ---- painting ----------------------------------------------------------------------------

void WinComboBox::PaintPart(PaintContext* context, uint32_t part)
{
    IDrawable* drawable = GetDrawable();
    if (!drawable)
    {
        // Without a drawable the box is a flat rectangle in the fill colour, drawn once for part
        // 0. A fill colour of 0 draws nothing.
        if (part != 0 || !GetFillColor())
            return;
        IDrawContext2D* draw = context ? context->GetDrawContext(nullptr) : nullptr;
        if (DrawContext2D* dc = draw ? draw->AsDrawContext2D() : nullptr)
        {
            dc->SetColor(GetFillColor());
            dc->FillRect(0.0f, 0.0f, GetRealArea().Width(), GetRealArea().Height());
        }
        return;
    }
    // Disabled outranks pressed, and pressed outranks hover. ComboBoxDrawable relies on these
    // numbers: 1 greys the triangle and 3 shifts it.
    uint32_t state = 0;
    if (!(GetFlags() & kWinEnabled))
        state = 1;
    else if (mPressed == int32_t(part))
        state = 3;
    else if (mHover == int32_t(part))
        state = 2;
    drawable->Paint(context, mParts[part < 3 ? part : 0], DrawState{state, part, GetFillColor(), GetShadeColor()});
}

bool WinComboBox::Paint(PaintContext* context)
{
    // Brings the rectangles up to date in case the box is painted before its next update.
    UpdateLayout();
    PaintPart(context, 0);
    PaintPart(context, 1);
    IDrawContext2D* draw = context ? context->GetDrawContext(nullptr) : nullptr;
    DrawContext2D* dc = draw ? draw->AsDrawContext2D() : nullptr;
    // The frame appears only while some part is hovered or pressed, not whenever the style is set.
    if (dc && (mC.mStyle & kComboFramed) && (mHover != -1 || mPressed != -1))
    {
        dc->SetColor(0xFF000000u);
        dc->DrawFrame(0.0f, 0.0f, GetRealArea().Width(), GetRealArea().Height(), 1.0f);
    }
    ZoText::TextStyle style;
    // Empty text is excluded here because its first character is read further down.
    if (dc && mSelection >= 0 && size_t(mSelection) < mItems.size() && !mItems[size_t(mSelection)].empty() &&
        GetTextStyle(style))
    {
        const std::u16string& text = mItems[size_t(mSelection)];
        style.mColor = mC.mColors[0];
        style.mWrap = 0;
        const bool framed = (mC.mStyle & kComboFramed) != 0;
        // The text is inset by 3 and 1 units, and by one more each way when framed, to stay clear
        // of the frame line.
        const float ix = framed ? 4.0f : 3.0f, iy = framed ? 2.0f : 1.0f;
        const WinRect& t = mParts[1];
        mLayout.Reset();
        Typesetter().LayoutInRect(text.data(), uint32_t(text.size()), t.mLeft + ix, t.mTop + iy, t.mRight - ix,
                                  t.mBottom - iy, &style, &mLayout, ZoText::LineLayout::kAppendAll);
        // Without a host the manager is taken as null and the debug byte passed on is 0.
        WindowManager* manager = GetWindowManager() ? Zo::AxlWin::GetWindowManager() : nullptr;
        DrawTextRunWithShadow(mC.mShadow, *dc, mLayout.mGlyphIds.data(), mLayout.mPositions.data(),
                              mLayout.GlyphCount(), mC.mColors[0], text[0], manager ? manager->GetDebugByte() : 0u);
    }
    // Drawn last, so the button covers any text that runs into it.
    PaintPart(context, 2);
    return true;
}

} // namespace Zo::AxlWin
