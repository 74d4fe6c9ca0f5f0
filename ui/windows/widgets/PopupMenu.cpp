/*
 * Implements popup menus as buttons whose child windows are the rows, either items or nested
 * menus. A release on a menu runs Layout, which places the rows so that the highlighted one covers
 * the menu itself, trims them to the main window, shows scroll buttons for the rest and makes the
 * outermost menu modal. A choice climbs from the item through its parent menus, each recording its
 * index and closing, until the outermost takes the item's caption. Rows get their indexes from the
 * parent's counter as they are attached, so attaching comes before layout. Tuning values are
 * shared by the menus and read from the UI list once.
 */
#include "ui/windows/widgets/PopupMenu.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/text/CString.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "ui/controls/framework/IDrawable.h"
#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/windows/core/GameWindowClasses.h"
#include "ui/windows/core/ResourceStreams.h"
#include "ui/windows/layouts/UILayout.h"
#include "ui/windows/core/WindowCreation.h"
#include "ui/windows/widgets/ModalWindows.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <iterator>
#include <vector>

namespace OV::UI {

using namespace Zo::AxlWin;

namespace {

constexpr uint32_t kModifierBits = 0x7; // Shift, Ctrl, Alt
constexpr uint32_t kKeyEsc = 27;
// Lower limit for both sides in GetPreferredSize, so an empty menu keeps some area.
constexpr float kMinimumSide = 14.0f;

// One set for all menus; the defaults hold until the first attached menu that gets the UI list
// reads it.
PopupMenuTuning gTuning;
bool gTuningRead = false;
uint32_t gTuningStamp = 0;

// Each tuning value the list holds takes the list's value (0 when it has another type).
void ReadTuning(const cPropertyList* list)
{
    const uint32_t extra = Zo::HashKeyName(u"PopupMenuBackgroundWindowExtraHeight");
    const uint32_t timer = Zo::HashKeyName(u"PopupMenuScrollButtonTimerMS");
    const uint32_t skip = Zo::HashKeyName(u"PopupMenuMouseWheelSkip");
    if (list->HasProperty(extra) && !cPropertyList::GetFloat(list, extra, gTuning.mExtraHeight))
        gTuning.mExtraHeight = 0.0f;
    // With 0 the scroll buttons step on each update while they repeat.
    if (list->HasProperty(timer) && !cPropertyList::GetUInt32(list, timer, gTuning.mScrollRepeatMs))
        gTuning.mScrollRepeatMs = 0;
    // With 0 the wheel loop runs no pass, so the wheel scrolls nothing.
    if (list->HasProperty(skip) && !cPropertyList::GetUInt32(list, skip, gTuning.mWheelSkip))
        gTuning.mWheelSkip = 0;
    gTuningStamp = list->GetChangeCount();
    gTuningRead = true;
}

// The index of a row: an item's own, or a submenu's index among its parent's items.
int32_t RowIndex(IWindow* window)
{
    if (cOVUIPopupMenuWin* menu = AsPopupMenu(window))
        return menu->GetOwnIndex();
    if (cOVUIPopupMenuItemWin* item = AsPopupMenuItem(window))
        return item->GetIndex();
    return -1;
}

// Tells rows from the highlight and the scroll buttons, which are children of the menu too but
// have no index.
bool IsRow(IWindow* window)
{
    return AsPopupMenu(window) || AsPopupMenuItem(window);
}

// The message points into the caller's text and gives its length, so the text has to last through
// the send. The reference covers a listener that lets the window go.
void PostCaption(IWindow* window, uint32_t type, std::u16string_view caption, int32_t index, bool withIndex)
{
    WinMessage message = MakeMessage(type, window, window);
    message.SetPointer(0, caption.data()).SetUInt(1, uint32_t(caption.size()));
    if (withIndex)
        message.SetInt(2, index);
    window->AddRef();
    window->SendNotification(message);
    window->Release();
}

// A property object's address is the menu's Fields block, not the menu, so the way back is the
// owner pointer the constructor stores there.
cOVUIPopupMenuWin* OwnerOf(const ValueRef& object)
{
    return object.mpAddress ? static_cast<cOVUIPopupMenuWin::Fields*>(object.mpAddress)->mpOwner : nullptr;
}

bool LocateButtonBase(ValueRef& out, const ValueRef& object, const PropertyDescriptor&, LayoutDeserializer*)
{
    cOVUIPopupMenuWin* menu = OwnerOf(object);
    if (!menu)
        return false;
    // The qualified call is needed: the menu's own override would return this same record again
    // instead of the button's properties.
    ClassValueRef base;
    menu->WinButton::GetClassDescriptor(base);
    out = {base.mpType, base.mpAddress, 1};
    return true;
}

// The offset counts from the start of Fields, which lets one accessor serve all three drawables.
IDrawable*& DrawableField(const ValueRef& object, const PropertyDescriptor& descriptor)
{
    return *reinterpret_cast<IDrawable**>(static_cast<char*>(object.mpAddress) + descriptor.mOffset);
}

bool SetDrawableProperty(const ValueRef& object, const ValueRef& value, const PropertyDescriptor& descriptor,
                         LayoutDeserializer*)
{
    if (!OwnerOf(object))
        return false;
    auto* objects = static_cast<Zo::IClassObject* const*>(value.mpAddress);
    // A missing or empty value gives null, which clears the field.
    IDrawable* drawable = CastToDrawable(objects && value.mCount ? objects[0] : nullptr);
    IDrawable*& field = DrawableField(object, descriptor);
    zostl::IntrusivePtrAssign(field, drawable);
    return true;
}

bool GetDrawableProperty(ValueRef& out, const ValueRef& object, const PropertyDescriptor& descriptor,
                         Zo::ICoreAllocator* allocator)
{
    if (!allocator || !OwnerOf(object))
        return false;
    // The value handed out is a fresh one-pointer block holding its own reference to the drawable,
    // so later changes to the field do not affect it.
    void* memory = allocator->Alloc(sizeof(IDrawable*), "AxlWin/PropertyValue", 0, alignof(IDrawable*), 0);
    if (!memory)
        return false;
    IDrawable* drawable = DrawableField(object, descriptor);
    if (drawable)
        drawable->AddRef();
    *static_cast<IDrawable**>(memory) = drawable;
    out = {BuiltInTypeRecord(kTypeObject), memory, 1};
    return true;
}

bool LocateDrawableProperty(ValueRef& out, const ValueRef& object, const PropertyDescriptor& descriptor,
                            LayoutDeserializer*)
{
    if (!OwnerOf(object))
        return false;
    // Points straight at the field, with no copy and no added reference, unlike
    // GetDrawableProperty.
    out = {BuiltInTypeRecord(kTypeObject), &DrawableField(object, descriptor), 1};
    return out.mpType != nullptr;
}

const PropertyAccessor kBaseAccessor{nullptr, nullptr, &LocateButtonBase};
const PropertyAccessor kDrawableAccessor{&SetDrawableProperty, &GetDrawableProperty, &LocateDrawableProperty};

using MenuFields = cOVUIPopupMenuWin::Fields;
// The first entry has no name and leads on to the button's properties; the others give the place
// of their drawable within Fields.
const PropertyDescriptor kMenuProperties[] = {
    {nullptr, &kBaseAccessor, 0, kTypeBaseLink, 0, 0},
    {"HighlightDrawable", &kDrawableAccessor, kPropPopupHighlightDrawable, kTypeObject,
     offsetof(MenuFields, mpHighlightDrawable), 1},
    {"UpButtonDrawable", &kDrawableAccessor, kPropPopupUpButtonDrawable, kTypeObject,
     offsetof(MenuFields, mpUpDrawable), 1},
    {"DownButtonDrawable", &kDrawableAccessor, kPropPopupDownButtonDrawable, kTypeObject,
     offsetof(MenuFields, mpDownDrawable), 1},
};

// Runs the button's own step after loading, because the menu's record replaces the button's as the
// one the loader sees.
void MenuPostLoad(ISerializable* object)
{
    if (auto* button = static_cast<WinButton*>(object->AsInterface(kIID_IWinButton)))
        button->OnLoaded();
}

const TypeRecord kMenuRecord{kRecordClass, kCID_PopupMenuWin, sizeof(MenuFields), kMenuProperties,
                             uint32_t(std::size(kMenuProperties)), nullptr, nullptr, &MenuPostLoad};

tGameWindowClassFactory<cOVUIPopupMenuItemWin> gItemFactory(kCID_PopupMenuItemWin, "cOVUIPopupMenuItemWin",
                                                            "AxlWin/cOVUIPopupMenuItemWin", 8, kIID_IWindow);
tGameWindowClassFactory<cOVUIPopupMenuWin> gMenuFactory(kCID_PopupMenuWin, "cOVUIPopupMenuWin",
                                                        "AxlWin/cOVUIPopupMenuWin", 8, kIID_IWindow);

} // namespace

const PopupMenuTuning& GetPopupMenuTuning()
{
    return gTuning;
}

// Clearing the read flag makes the next menu to be attached read the list again.
void ResetPopupMenuTuning()
{
    gTuning = PopupMenuTuning{};
    gTuningRead = false;
    gTuningStamp = 0;
}

// The cast is exact because AsInterface answers this id with the pointer of this very class; null
// and other windows give null.
cOVUIPopupMenuWin* AsPopupMenu(IWindow* window)
{
    return window ? static_cast<cOVUIPopupMenuWin*>(window->AsInterface(kCastPopupMenuWin)) : nullptr;
}

cOVUIPopupMenuItemWin* AsPopupMenuItem(IWindow* window)
{
    return window ? static_cast<cOVUIPopupMenuItemWin*>(window->AsInterface(kCastPopupMenuItemWin)) : nullptr;
}

Zo::IClassFactory* PopupMenuItemWinFactory()
{
    return &gItemFactory;
}

Zo::IClassFactory* PopupMenuWinFactory()
{
    return &gMenuFactory;
}

// ---- items ----------------------------------------------------------------------------------

void* cOVUIPopupMenuItemWin::AsInterface(uint32_t id)
{
    if (id == kCastPopupMenuItemWin)
        return this;
    return WinButton::AsInterface(id);
}

// Safe to repeat: an index is given once, and the row height only grows. Items and submenus draw
// from the same counter, so their indexes run on together. Heights of 18.2 and then 18.5 make the
// row height 19, since the first is rounded up and the second no longer exceeds it.
void cOVUIPopupMenuItemWin::Register()
{
    cOVUIPopupMenuWin* menu = AsPopupMenu(GetParent());
    if (!menu)
        return;
    if (mIndex < 0)
        mIndex = menu->mItemCount++;
    const float height = GetRealArea().Height();
    if (height > menu->mRowHeight)
        menu->mRowHeight = std::ceil(height);
}

bool cOVUIPopupMenuItemWin::OnAttached()
{
    // Items start hidden and appear when the menu lays them out.
    SetFlags(kWinVisible, false);
    Register();
    return WinButton::OnAttached();
}

bool cOVUIPopupMenuItemWin::OnMouseUp(float x, float y, uint32_t button, uint32_t held)
{
    // With the primary button still down, this is the release of another button and chooses
    // nothing.
    if (held & kHeldPrimary)
        return WinButton::OnMouseUp(x, y, button, held);
    AddRef(); // the choice closes the menu around this item
    SetButtonState(GetState() | kButtonChecked);
    bool selected = false;
    // The null says that the item is a direct row of the menu and was not reached through a
    // submenu.
    if (cOVUIPopupMenuWin* menu = AsPopupMenu(GetParent()))
        selected = menu->SelectItem(nullptr, this);
    const bool handled = WinButton::OnMouseUp(x, y, button, held);
    // Sent after the menu has closed and the button has handled its click, and not at all when
    // SelectItem refused a disabled item.
    if (selected)
        PostCaption(this, kMsgPopupMenuItemChosen, GetCaption(), mIndex, true);
    Release();
    return handled;
}

// The wheel over a row scrolls the menu that holds it.
bool cOVUIPopupMenuItemWin::OnMouseWheel(float x, float y, uint32_t modifiers, int32_t delta)
{
    if (cOVUIPopupMenuWin* menu = AsPopupMenu(GetParent()))
        return menu->OnMouseWheel(x, y, modifiers, delta);
    return WinButton::OnMouseWheel(x, y, modifiers, delta);
}

// ---- scroll buttons -------------------------------------------------------------------------

cOVUIPopupMenuScrollButton::cOVUIPopupMenuScrollButton(cOVUIPopupMenuWin* menu, bool up) : mpMenu(menu), mUp(up) {}

void* cOVUIPopupMenuScrollButton::AsInterface(uint32_t id)
{
    if (id == kCastPopupMenuScrollButton)
        return this;
    return WinButton::AsInterface(id);
}

// Focus index 1 drives the repeat. Restarting the watch makes the first repeated step wait a full
// interval.
bool cOVUIPopupMenuScrollButton::OnGainedFocus(uint32_t index, IWindow* owner)
{
    if (index == 1) {
        mRepeating = true;
        mRepeat.Restart();
    }
    return WinButton::OnGainedFocus(index, owner);
}

bool cOVUIPopupMenuScrollButton::OnLostFocus(uint32_t index, IWindow* owner)
{
    if (index == 1) {
        mRepeating = false;
        mRepeat.Stop();
    }
    return WinButton::OnLostFocus(index, owner);
}

bool cOVUIPopupMenuScrollButton::OnUpdate()
{
    const bool handled = WinButton::OnUpdate();
    // The interval is measured from the last step and checked per update: with 100 ms and an
    // update each 16 ms, the step comes at 112 ms. The watch restarts even when a disabled button
    // skips its step.
    if (mRepeating && mRepeat.GetElapsedTime() >= uint64_t(GetPopupMenuTuning().mScrollRepeatMs)) {
        if (mpMenu && (GetFlags() & kWinEnabled))
            mpMenu->ScrollStep(mUp, true);
        mRepeat.Restart();
    }
    // Asks for updates again each time, so that the watch goes on being checked.
    SetFlags(kWinUpdates, true);
    return handled;
}

bool cOVUIPopupMenuScrollButton::OnMouseUp(float x, float y, uint32_t button, uint32_t held)
{
    // A release that completes a press is the button's click: one step first.
    if (!(held & kHeldPrimary) && (GetState() & kButtonPressed) && mpMenu && (GetFlags() & kWinEnabled))
        mpMenu->ScrollStep(mUp, true);
    return WinButton::OnMouseUp(x, y, button, held);
}

bool cOVUIPopupMenuScrollButton::OnMouseWheel(float x, float y, uint32_t modifiers, int32_t delta)
{
    if (mpMenu)
        return mpMenu->OnMouseWheel(x, y, modifiers, delta);
    return WinButton::OnMouseWheel(x, y, modifiers, delta);
}

// ---- key procedure --------------------------------------------------------------------------

bool cHandleKeysWinProc::HandleMessage(WinMessage& message)
{
    // Without a menu the procedure consumes nothing, and the message goes on to others.
    if (!mpMenu)
        return false;
    if (message.mType == kMsgKeyDown)
        return mpMenu->OnKeyDown(message.GetUInt(0), message.GetUInt(1), message.GetUInt(2));
    if (message.mType == kMsgChar)
        return mpMenu->OnChar(message.GetUInt(0), char16_t(message.GetUInt(1)));
    return false;
}

// ---- menus ----------------------------------------------------------------------------------

const TypeRecord& cOVUIPopupMenuWin::Record()
{
    return kMenuRecord;
}

cOVUIPopupMenuWin::cOVUIPopupMenuWin()
{
    // The property accessors receive just the address of mP and need this pointer to find the
    // menu.
    mP.mpOwner = this;
}

cOVUIPopupMenuWin::~cOVUIPopupMenuWin()
{
    LetScrollPartsGo();
    if (mpUIList)
        mpUIList->Release();
    Replace(mP.mpHighlightDrawable, nullptr);
    Replace(mP.mpUpDrawable, nullptr);
    Replace(mP.mpDownDrawable, nullptr);
}

void* cOVUIPopupMenuWin::AsInterface(uint32_t id)
{
    if (id == kCastPopupMenuWin)
        return this;
    return WinButton::AsInterface(id);
}

void cOVUIPopupMenuWin::GetClassDescriptor(ClassValueRef& out)
{
    // The address is that of mP because the record's size and offsets describe Fields, not the
    // whole window.
    out.mpType = &Record();
    out.mpAddress = &mP;
    out.mCount = 1;
    out.mClassId = kCID_PopupMenuWin;
}

bool cOVUIPopupMenuWin::Dispose()
{
    LetScrollPartsGo();
    return WinButton::Dispose();
}

// Called from Dispose, OnDetached and the destructor, possibly for the same menu in turn; each
// step checks whether there is still something to undo. The modal state ends first, while the menu
// still has its parts and its key procedure.
void cOVUIPopupMenuWin::LetScrollPartsGo()
{
    EndModalIfModal();
    DestroyScrollParts();
    if (mpKeys) {
        RemoveWinProc(mpKeys);
        // Another holder may keep the procedure alive after the release below, so its link to the
        // menu is dropped first.
        mpKeys->Forget();
        mpKeys->Release();
        mpKeys = nullptr;
    }
}

void cOVUIPopupMenuWin::Replace(IDrawable*& field, IDrawable* drawable)
{
    zostl::IntrusivePtrAssign(field, drawable);
}

// Creates just the parts that are missing, so it can run again after a partial failure or a
// reattachment. Each part is held by a reference here as well as by the child list, and stays
// hidden until Layout.
void cOVUIPopupMenuWin::CreateScrollParts()
{
    if (!mpHighlight) {
        mpHighlight = CreateUIWindow(nullptr);
        if (mpHighlight) {
            mpHighlight->AddRef();
            mpHighlight->SetFlags(kWinVisible, false);
            // The highlight lies behind the rows and spans them, so it must not take their mouse
            // input.
            mpHighlight->SetFlags(kWinIgnoresMouse, true);
            mpHighlight->SetDrawable(mP.mpHighlightDrawable);
            AddChild(mpHighlight);
        }
    }
    for (bool up : {true, false}) {
        cOVUIPopupMenuScrollButton*& button = up ? mpUp : mpDown;
        if (button)
            continue;
        button = NewAllocated<cOVUIPopupMenuScrollButton>("OV_UI/cOVUIPopupMenuScrollButton", nullptr, this, up);
        if (!button)
            continue;
        button->AddRef();
        button->SetDrawable(up ? mP.mpUpDrawable : mP.mpDownDrawable);
        button->SetFlags(kWinVisible, false);
        AddChild(button);
    }
}

void cOVUIPopupMenuWin::DestroyScrollParts()
{
    if (mpHighlight) {
        // A part may already have left the menu, in which case only the reference is given up.
        if (mpHighlight->GetParent() == this)
            RemoveChild(mpHighlight);
        mpHighlight->Release();
        mpHighlight = nullptr;
    }
    for (cOVUIPopupMenuScrollButton** button : {&mpUp, &mpDown}) {
        if (!*button)
            continue;
        (*button)->Forget();
        if ((*button)->GetParent() == this)
            RemoveChild(*button);
        (*button)->Release();
        *button = nullptr;
    }
}

bool cOVUIPopupMenuWin::IsScrollButton(const IWindow* window) const
{
    // Null is refused first; otherwise it would equal a scroll button that was not created.
    return window && (window == static_cast<const IWindow*>(mpUp) || window == static_cast<const IWindow*>(mpDown));
}

bool cOVUIPopupMenuWin::OnAttached()
{
    CreateScrollParts();
    if (!mpKeys) {
        mpKeys = NewAllocated<cHandleKeysWinProc>("OV_UI/cHandleKeysWinProc", nullptr, this);
        if (mpKeys) {
            mpKeys->AddRef();
            AddWinProc(mpKeys);
        }
    }
    // A nested menu is itself a row: it starts hidden and takes an index from its parent.
    // Remembering which parent gave it keeps the index when the menu is detached and attached to
    // the same parent again.
    if (cOVUIPopupMenuWin* parent = AsPopupMenu(GetParent())) {
        SetFlags(kWinVisible, false);
        if (parent != mpIndexedBy) {
            mOwnIndex = parent->mItemCount++;
            mpIndexedBy = parent;
        }
    }
    if (!mpUIList) {
        if (IPropertyManager* properties = GetPropertyManager()) {
            cPropertyList* list = nullptr;
            // The list is kept until the menu is detached or destroyed, where it is released.
            if (properties->GetPropertyList(kUIPropertyList, 0, list) && list)
                mpUIList = list;
        }
    }
    if (mpUIList && !gTuningRead)
        ReadTuning(mpUIList);
    return WinButton::OnAttached();
}

bool cOVUIPopupMenuWin::OnDetached()
{
    LetScrollPartsGo();
    if (mpUIList) {
        mpUIList->Release();
        mpUIList = nullptr;
    }
    return WinButton::OnDetached();
}

void cOVUIPopupMenuWin::AddItem(IWindow* item, bool registerNow)
{
    if (!item)
        return;
    // Removal from the old parent could drop the last reference before the menu takes the item
    // over.
    item->AddRef();
    if (IWindow* parent = item->GetParent())
        parent->RemoveChild(item);
    AddChild(item);
    // Attaching registers an item too, but Register keeps an index already given, so no number is
    // lost.
    if (registerNow)
        if (cOVUIPopupMenuItemWin* row = AsPopupMenuItem(item))
            row->Register();
    item->Release();
}

// Loads a layout, takes one item out of it and unloads the rest. A control id of 0 means the first
// item in depth-first order. Null when the layout does not load or holds no such item.
cOVUIPopupMenuItemWin* cOVUIPopupMenuWin::AddItemFromLayout(const Zo::ResourceKey& layout, uint32_t controlId,
                                                            const char16_t* caption, bool registerNow)
{
    UILayout loaded;
    if (!loaded.Load(layout, true, kLayerPopupItemLayouts))
        return nullptr;
    cOVUIPopupMenuItemWin* item = nullptr;
    if (controlId != 0) {
        item = AsPopupMenuItem(loaded.FindWindowByID(controlId, true));
    } else {
        auto first = [](IWindow* window, void* data) {
            if (cOVUIPopupMenuItemWin* found = AsPopupMenuItem(window)) {
                *static_cast<cOVUIPopupMenuItemWin**>(data) = found;
                return false;
            }
            return true;
        };
        for (IWindow* top : loaded.GetWindows())
            if (!item && top)
                VisitWindowTreeDepthFirst(top, first, &item);
    }
    if (item) {
        // This reference carries the item over the time between leaving the layout and joining the
        // menu.
        item->AddRef();
        if (IWindow* parent = item->GetParent())
            parent->RemoveChild(item); // kept out of the layout's teardown
    }
    loaded.Unload(true);
    if (!item)
        return nullptr;
    if (caption)
        item->SetCaption(caption);
    AddItem(item, registerNow);
    item->Release();
    // The returned pointer brings no reference; the menu's child list keeps the item alive.
    return item;
}

void cOVUIPopupMenuWin::ClearItems()
{
    // The scroll parts go first, so that no pointer to them outlives the destruction of the
    // children, and are made anew afterwards. With the counter at 0 the next row gets index 0.
    DestroyScrollParts();
    DestroyAllChildren();
    SetCaption(u"");
    CreateScrollParts();
    mItemCount = 0;
    mSelected = 0;
}

// With recursive false this menu's own scroll buttons stay shown. Submenus are closed with true in
// either case. The loops run over a copy of the child list, so they do not depend on changes to
// it.
void cOVUIPopupMenuWin::CloseItems(bool clearItemStates, bool recursive)
{
    std::vector<IWindow*> children(ChildrenBegin(), ChildrenEnd());
    for (IWindow* child : children) {
        if (!recursive && IsScrollButton(child))
            continue;
        child->SetFlags(kWinVisible, false);
        if (clearItemStates && IsRow(child)) {
            // The cast holds because both kinds of row derive from WinButton.
            auto* row = static_cast<WinButton*>(ToWindow(child));
            row->SetButtonState(row->GetState() & ~kButtonChecked);
        }
        if (cOVUIPopupMenuWin* submenu = AsPopupMenu(child))
            submenu->CloseItems(clearItemStates, true);
    }
}

void cOVUIPopupMenuWin::CloseOtherSubmenus(cOVUIPopupMenuWin* except)
{
    std::vector<IWindow*> children(ChildrenBegin(), ChildrenEnd());
    for (IWindow* child : children)
        if (cOVUIPopupMenuWin* submenu = AsPopupMenu(child); submenu && submenu != except)
            submenu->CloseItems(false, true);
}

float cOVUIPopupMenuWin::ButtonHeight(const cOVUIPopupMenuScrollButton* button) const
{
    return button ? button->GetRealArea().Height() : 0.0f;
}

// Finds the rows that fit, with the highlighted one fixed at the menu's place. With rows 20 high,
// highlight 10, the menu 100 below the upper edge and an up button of 20, the 200 needed above
// exceed 100, so floor(80 / 20) = 4 rows fit and first is 6.
void cOVUIPopupMenuWin::VisibleRange(int32_t& first, int32_t& last) const
{
    first = 0;
    last = mItemCount - 1;
    // No row has registered a height yet; the divisions below need a positive one.
    if (mRowHeight <= 0.0f)
        return;
    const WinRect b = GetMainWindowArea();
    const WinRect r = GetWindowRootRect(const_cast<cOVUIPopupMenuWin*>(this), false);
    if (float(mHighlighted) * mRowHeight > r.mTop - b.mTop) {
        const float fit = std::floor((r.mTop - b.mTop - ButtonHeight(mpUp)) / mRowHeight);
        first = mHighlighted - int32_t(fit);
    }
    // The same downwards: with 30 rows, highlight 10, the menu's bottom at 120 and the edge at
    // 300, 520 is too far. One row is kept as a margin besides the down button, so floor((300 -
    // 140 - 20) / 20) = 7 and last is 17.
    if (float(mItemCount - mHighlighted - 1) * mRowHeight + mRowHeight + r.mBottom > b.mBottom) {
        const float fit = std::floor((b.mBottom - (r.mBottom + mRowHeight) - ButtonHeight(mpDown)) / mRowHeight);
        last = mHighlighted + int32_t(fit);
    }
    // A screen too small for any row around the menu still shows the highlighted one.
    first = std::clamp(first, 0, std::max(0, std::min(mHighlighted, mItemCount - 1)));
    // A fit of -1 would put last one row before the highlighted one; the lower bound brings it
    // back.
    last = std::clamp(last, std::min(mHighlighted, mItemCount - 1), mItemCount - 1);
}

void cOVUIPopupMenuWin::Layout(bool openSelectedSubmenu)
{
    // Making the menu modal and sending the notification reach outside code, which may let the
    // menu go.
    AddRef();
    cOVUIPopupMenuWin* parentMenu = AsPopupMenu(GetParent());
    // A nested menu opens beside its parent's rows, the outermost one right over itself.
    float x0 = parentMenu ? parentMenu->GetRealArea().Width() : 0.0f;
    mItemWidth = GetRealArea().Width();
    const WinRect b = GetMainWindowArea();
    // Rows that would stick out on the right move left by the excess: an outermost menu at 900
    // with width 200 in a main window 1000 wide gives x0 = -100.
    const WinRect root = GetWindowRootRect(this, false);
    if (root.mLeft + mItemWidth > b.Width())
        x0 -= root.mLeft + mItemWidth - b.Width();

    int32_t first = 0, last = 0;
    VisibleRange(first, last);

    std::vector<IWindow*> children(ChildrenBegin(), ChildrenEnd());
    for (IWindow* child : children) {
        // Everything is shown first; rows out of range and scroll buttons without use are hidden
        // again below.
        child->SetFlags(kWinVisible, true);
        if (!IsRow(child))
            continue;
        const int32_t index = RowIndex(child);
        if (index < first || index > last) {
            child->SetFlags(kWinVisible, false);
            continue;
        }
        // Relative to the menu, so the highlighted row lands at 0; row 8 with highlight 10 and
        // height 20 lands at -40.
        const float top = float(index - mHighlighted) * mRowHeight;
        child->SetLayoutArea(WinRect{x0, top, x0 + mItemWidth, top + mRowHeight});
        if (cOVUIPopupMenuWin* submenu = AsPopupMenu(child); submenu && openSelectedSubmenu && index == mSelected) {
            // The selected submenu opens along with this one, centred on its own last choice, and
            // so on down the chain.
            submenu->mHighlighted = submenu->mSelected;
            submenu->Layout(true);
        }
    }

    if (mpUp) {
        // With first at 0 nothing is hidden above. Otherwise the button sits one row above the
        // first: highlight 10, first 6 and height 20 give -100, while row 6 starts at -80.
        if (first == 0)
            mpUp->SetFlags(kWinVisible, false);
        else {
            mpUp->SetPosition(x0 + (mItemWidth - mpUp->GetRealArea().Width()) / 2.0f,
                              -float(mHighlighted - first + 1) * mRowHeight);
            mpUp->SetFlags(kWinEnabled, true);
        }
    }
    if (mpDown) {
        // The mirror case: last 17 with highlight 10 gives 160, just where row 17 ends.
        if (last == mItemCount - 1)
            mpDown->SetFlags(kWinVisible, false);
        else {
            mpDown->SetPosition(x0 + (mItemWidth - mpDown->GetRealArea().Width()) / 2.0f,
                                float(last - mHighlighted + 1) * mRowHeight);
            mpDown->SetFlags(kWinEnabled, true);
        }
    }
    // The background covers the visible rows plus the extra on both ends: rows 6 to 17 with an
    // extra of 2 give top -82 and height 244. Each shown scroll button adds a row, so this has to
    // follow the two blocks that settle their visibility.
    if (mpHighlight) {
        const float extra = GetPopupMenuTuning().mExtraHeight;
        float top = float(first - mHighlighted) * mRowHeight - extra;
        float height = float(last - first + 1) * mRowHeight + 2.0f * extra;
        if (mpUp && (mpUp->GetFlags() & kWinVisible)) {
            top -= mRowHeight;
            height += mRowHeight;
        }
        if (mpDown && (mpDown->GetFlags() & kWinVisible))
            height += mRowHeight;
        mpHighlight->SetSize(mItemWidth, height);
        mpHighlight->SetPosition(x0, top);
        // Sent to the back so that the rows are drawn over it.
        SendToBack(mpHighlight);
    }

    // Just the outermost menu becomes modal, and the check keeps later layouts, such as those from
    // scrolling, from pushing it twice.
    if (!parentMenu) {
        WindowManager* manager = Zo::AxlWin::GetWindowManager();
        if (manager && !manager->IsModal(this))
            DoModal(this, nullptr, false);
    }
    PostCaption(this, kMsgPopupMenuLaidOut, GetCaption(), 0, false);
    RequestMouseOverRefresh(true);
    Release();
}

void cOVUIPopupMenuWin::ScrollStep(bool up, bool recursive)
{
    cOVUIPopupMenuScrollButton* button = up ? mpUp : mpDown;
    // A scroll button is visible only if rows are left on its side. As the visible range includes
    // the highlighted row, the step keeps mHighlighted within the rows.
    if (!button || !(button->GetFlags() & kWinVisible) || !(button->GetFlags() & kWinEnabled))
        return;
    CloseItems(false, recursive);
    // Scrolling moves the highlighted row, and with it the whole list, but leaves mSelected alone.
    // Submenus stay closed.
    mHighlighted += up ? -1 : 1;
    Layout(false);
}

int32_t cOVUIPopupMenuWin::FindItemByLetter(char16_t character) const
{
    // Rows in index order (the child list runs from the frontmost window).
    std::vector<int32_t> matches;
    const char16_t wanted = Zo::StdC::ToLowerAscii(character);
    for (auto it = ChildrenBegin(); it != ChildrenEnd(); ++it) {
        IWindow* child = *it;
        const std::u16string_view caption = child->GetCaption();
        if (IsRow(child) && !caption.empty() && Zo::StdC::ToLowerAscii(caption.front()) == wanted)
            matches.push_back(RowIndex(child));
    }
    if (matches.empty())
        return -1;
    // Repeated typing cycles through the matches: with 2, 5 and 9, highlight 5 leads to 9, and
    // highlight 9 wraps round to 2.
    std::sort(matches.begin(), matches.end());
    for (int32_t index : matches)
        if (index > mHighlighted)
            return index;
    return matches.front();
}

// A nested menu is not modal itself, so the test climbs through its parent menus.
bool cOVUIPopupMenuWin::InModalChain() const
{
    WindowManager* manager = Zo::AxlWin::GetWindowManager();
    if (!manager)
        return false;
    for (const cOVUIPopupMenuWin* menu = this; menu; menu = AsPopupMenu(menu->GetParent()))
        if (manager->IsModal(menu))
            return true;
    return false;
}

void cOVUIPopupMenuWin::EndModalIfModal()
{
    WindowManager* manager = Zo::AxlWin::GetWindowManager();
    // False leaves the menu in its parent: it stays on screen as a closed button.
    if (manager && manager->IsModal(this))
        EndModal(this, 0, false);
}

// The first argument is the submenu the choice came up through, despite its name; null means that
// the item is a row of this menu. The call repeats on each parent menu, and the last one, without
// a parent menu, shows the item's caption.
bool cOVUIPopupMenuWin::SelectItem(cOVUIPopupMenuWin* parentMenu, cOVUIPopupMenuItemWin* item)
{
    if (!item)
        return false;
    AddRef();
    // A disabled item closes this menu but changes no selection, and the false result stops the
    // item's notification.
    if (!(item->GetState() & kButtonEnabled)) {
        CloseItems(false, true);
        EndModalIfModal();
        Release();
        return false;
    }
    // This clears the checks of the whole subtree, the chosen item's included, so the next line
    // has to set that one again.
    CloseItems(true, true);
    item->SetButtonState(item->GetState() | kButtonChecked);
    // Item 2 in a submenu with own index 4 leaves 2 selected in the submenu and 4 in its parent.
    mSelected = parentMenu ? parentMenu->mOwnIndex : item->GetIndex();
    mHighlighted = mSelected;
    EndModalIfModal();
    if (cOVUIPopupMenuWin* parent = AsPopupMenu(GetParent()))
        parent->SelectItem(this, item);
    else
        SetCaption(item->GetCaption());
    Release();
    return true;
}

// Selects without a click: the caption follows, but no check is set, no menu closes and no
// notification goes out. False when no row has the index.
bool cOVUIPopupMenuWin::SelectIndex(int32_t index)
{
    for (auto it = ChildrenBegin(); it != ChildrenEnd(); ++it) {
        // The row test matters for -1, which RowIndex also returns for the highlight and the
        // scroll buttons.
        if (RowIndex(*it) != index || !IsRow(*it))
            continue;
        mSelected = mHighlighted = index;
        SetCaption((*it)->GetCaption());
        return true;
    }
    return false;
}

bool cOVUIPopupMenuWin::OnKeyDown(uint32_t source, uint32_t code, uint32_t modifiers)
{
    if (code == kKeyEsc && !(modifiers & kModifierBits) && InModalChain()) {
        AddRef();
        ResetHighlight();
        CloseItems(false, true);
        EndModalIfModal();
        // The key is handed upwards, so one Esc closes the whole chain; the modal state ends at
        // the outermost menu, which keeps InModalChain true on the way.
        if (cOVUIPopupMenuWin* parent = AsPopupMenu(GetParent()))
            parent->OnKeyDown(source, code, modifiers);
        RequestMouseOverRefresh(false);
        Release();
        return true;
    }
    return WinButton::OnKeyDown(source, code, modifiers);
}

bool cOVUIPopupMenuWin::OnChar(uint32_t source, char16_t character)
{
    const char16_t c = Zo::StdC::ToLowerAscii(character);
    // Letters and digits move the highlight to a matching row without choosing it. A sole match
    // that is already highlighted causes no new layout.
    if ((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'z')) {
        const int32_t index = FindItemByLetter(c);
        if (index >= 0 && index != mHighlighted) {
            mHighlighted = index;
            Layout(false);
        }
    }
    return WinButton::OnChar(source, character);
}

bool cOVUIPopupMenuWin::OnMouseUp(float x, float y, uint32_t button, uint32_t held)
{
    // Another button was released while the primary one is still down; the menu neither opens nor
    // closes.
    if (held & kHeldPrimary)
        return WinButton::OnMouseUp(x, y, button, held);
    AddRef();
    WinButton::OnMouseUp(x, y, button, held);
    cOVUIPopupMenuWin* parent = AsPopupMenu(GetParent());
    if (mItemCount > 0)
        ResetHighlight();
    const WinRect& area = GetRealArea();
    // The right and lower edges are outside: with a width of 100, x = 99 is in and x = 100 is out.
    const bool inside = x >= 0.0f && y >= 0.0f && x < area.Width() && y < area.Height();
    // A menu without rows has nothing to open and just closes its sibling submenus.
    if (mItemCount == 0) {
        if (parent)
            parent->CloseOtherSubmenus(this);
    } else if (inside) {
        if (parent)
            parent->CloseOtherSubmenus(this);
        Layout(true);
    } else {
        CloseItems(false, true);
        EndModalIfModal();
        // The coordinates of -1 lie outside any area, so each parent menu takes the closing branch
        // as well.
        if (parent)
            parent->OnMouseUp(-1.0f, -1.0f, button, held);
    }
    Release();
    return true;
}

bool cOVUIPopupMenuWin::OnMouseWheel(float, float, uint32_t, int32_t delta)
{
    const bool up = delta > 0;
    cOVUIPopupMenuScrollButton* button = up ? mpUp : mpDown;
    // Only the sign of delta counts; the number of steps comes from the tuning. The button is
    // checked before each step because the layout of the last one may have hidden it at the end of
    // the list.
    for (uint32_t i = 0; i < GetPopupMenuTuning().mWheelSkip; ++i) {
        button = up ? mpUp : mpDown;
        if (!button || !(button->GetFlags() & kWinVisible) || !(button->GetFlags() & kWinEnabled))
            break;
        ScrollStep(up, true);
    }
    RequestMouseOverRefresh(false);
    return true;
}

// Wide enough for the widest row and as high as the tallest, not their sum, since the closed menu
// has the size of one row. Rows of 80 by 18 and 120 by 16 with margins of 4 at the sides and 2
// above and below give 128 by 22.
bool cOVUIPopupMenuWin::GetPreferredSize(uint32_t what, float* size)
{
    if (what != 0 || !size)
        return false;
    float width = 0.0f, height = 0.0f;
    for (auto it = ChildrenBegin(); it != ChildrenEnd(); ++it) {
        IWindow* child = *it;
        if (!IsRow(child))
            continue;
        float extent[2] = {0.0f, 0.0f};
        if (static_cast<WinButton*>(ToWindow(child))->GetPreferredSize(0, extent)) {
            width = std::max(width, extent[0]);
            height = std::max(height, extent[1]);
        }
    }
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    GetCaptionMargins(left, top, right, bottom);
    width += left + right;
    height += top + bottom;
    // The drawable's natural size can enlarge the result but not shrink it.
    float natural[2] = {0.0f, 0.0f};
    if (GetDrawable() && GetDrawable()->GetDimensions(natural, 0, 0)) {
        width = std::max(width, natural[0]);
        height = std::max(height, natural[1]);
    }
    size[0] = std::max(width, kMinimumSide);
    size[1] = std::max(height, kMinimumSide);
    return true;
}

} // namespace OV::UI
