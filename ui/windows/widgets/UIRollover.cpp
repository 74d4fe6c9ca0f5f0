/*
 * Loads a popup window from a layout, places it beside an anchor point and keeps its fields filled
 * from a table of values. Loading adds the rollover to its window as a win proc, and the update
 * messages that arrive that way drive the refresh while it is shown. The window is looked up by id
 * in the layout on each use, so after unloading the other methods find null instead of a stale
 * pointer. Unloading also empties the value table, so values have to be set again after a reload.
 */
#include "ui/windows/widgets/UIRollover.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/text/NumberFormat.h"
#include "app/kernel/LocalizedAssetString.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/windows/layouts/LayoutResource.h"
#include "ui/windows/layouts/UILayoutManager.h"

#include "Core/AxlKernel/resources/ResourceKey.h"

#include <algorithm>
#include <cstring>

namespace OV::UI {

using namespace Zo::AxlWin;

namespace {

// The value of a numeric variant (types 6 to 14) as a float; false for other types.
bool NumericValue(const ZoVariant& value, float& out)
{
    const void* data = value.GetDataPtr();
    if (!data)
        return false;
    // The argument only selects the type to read. Copying the bytes avoids any demand on the
    // data's alignment, and the result is rounded to float: the integer 16777217 comes out as
    // 16777216.
    auto read = [data]<typename T>(T) {
        T v;
        std::memcpy(&v, data, sizeof v);
        return float(v);
    };
    switch (value.GetType()) {
    case kVariantTypeUInt8: out = read(uint8_t{}); return true;
    case kVariantTypeInt16: out = read(int16_t{}); return true;
    case kVariantTypeUInt16: out = read(uint16_t{}); return true;
    case kVariantTypeInt32: out = read(int32_t{}); return true;
    case kVariantTypeUInt32: out = read(uint32_t{}); return true;
    case kVariantTypeInt64: out = read(int64_t{}); return true;
    case kVariantTypeUInt64: out = read(uint64_t{}); return true;
    case kVariantTypeFloat: out = read(float{}); return true;
    case kVariantTypeDouble: out = read(double{}); return true;
    default: return false;
    }
}

std::u16string TextValue(const ZoVariant& value)
{
    switch (value.GetType()) {
    case kVariantTypeText: {
        uint32_t pair[2] = {};
        if (const void* data = value.GetDataPtr())
            std::memcpy(pair, data, sizeof pair);
        // The text object is local, so its characters are copied into the returned string before
        // it goes.
        cLocalizedAssetString text;
        text.SetFromPair(pair);
        const char16_t* shown = text.GetText();
        return shown ? shown : u"";
    }
    case kVariantTypeString8:
        // Each char becomes one UTF-16 unit without decoding, which keeps ASCII text as it is.
        if (const std::string* s = const_cast<ZoVariant&>(value).GetString8Ptr())
            return std::u16string(s->begin(), s->end());
        return {};
    case kVariantTypeString16:
        if (const std::u16string* s = const_cast<ZoVariant&>(value).GetString16Ptr())
            return *s;
        return {};
    default:
        return {};
    }
}

} // namespace

UIRollover::UIRollover() = default;

UIRollover::~UIRollover()
{
    // Done without looking at mLoaded, because a layout can load and still yield no window, which
    // leaves that flag false.
    mLayout.Unload(true);
    DropItems();
}

// The table holds plain pointers, so clearing it alone would leak the owner references taken in
// SetItem.
void UIRollover::DropItems()
{
    for (Item& item : mItems)
        if (item.mpOwner)
            item.mpOwner->Release();
    mItems.clear();
}

float UIRollover::Elapsed() const { return float(mClock.GetElapsedTime()) / 1000.0f; }

// Only records the key; a layout that is already loaded stays until it is unloaded and loaded
// again.
void UIRollover::SetLayout(const std::u16string& name, uint32_t group)
{
    mLayoutInstance = Zo::HashKeyName(name);
    mLayoutGroup = group;
}

bool UIRollover::EnsureLoaded()
{
    if (mLoaded)
        return true;
    if (!mLayout.Load(Zo::ResourceKey{mLayoutInstance, kLayoutResourceType, mLayoutGroup}, false, kLayerGenericWindow))
        return false;
    IWindow* window = mWindowId ? mLayout.FindWindowByID(mWindowId, true) : nullptr;
    // With no id set, or none that matches, the first top-level window is adopted and its id
    // stored, since GetWindow searches by that id.
    if (!window)
        for (IWindow* top : mLayout.GetWindows())
            if (top && top->AsInterface(kIID_IWindow)) {
                window = top;
                mWindowId = top->GetControlID();
                break;
            }
    mLoaded = window != nullptr;
    if (window)
        window->AddWinProc(this);
    return mLoaded;
}

bool UIRollover::Unload()
{
    if (mLoaded) {
        // The win proc has to come off while the layout still exists, as the window is found
        // through it.
        if (IWindow* window = GetWindow())
            window->RemoveWinProc(this);
        mLayout.Unload(true);
        DropItems();
        mLoaded = false;
    }
    return true;
}

IWindow* UIRollover::GetWindow() const
{
    return mLayout.GetLayout() ? mLayout.FindWindowByID(mWindowId, true) : nullptr;
}

void UIRollover::SetShown(bool shown)
{
    // The state starts as shown, so a first call with true changes nothing. Without a window the
    // new state is only remembered.
    if (shown == mShown)
        return;
    mShown = shown;
    if (IWindow* window = GetWindow()) {
        window->AddWinProc(this); // again: the mask follows the shown state
        window->SetFlags(kWinVisible, shown);
    }
}

bool UIRollover::ShowAt(float x, float y, float offsetX, float offsetY)
{
    // Stored before the clamp below, which needs them to work out the anchor again.
    mOffsetX = offsetX;
    mOffsetY = offsetY;
    IWindow* window = GetWindow();
    if (!window)
        return false;
    const WinRect& a = window->GetArea();
    window->SetLayoutArea({x + offsetX, y + offsetY, x + offsetX + a.Width(), y + offsetY + a.Height()});
    return ClampToScreen();
}

// Tests the window's bottom right corner against the main window and flips each axis on its own.
// With the parent's origin at the main window's, an anchor at x 780, offset 10, width 200 and a
// main width of 800, the window spans 790 to 990; the new left is 790 - 20 - 200 = 570, so it ends
// at 770, 10 short of the anchor. The left and top edges are not tested.
bool UIRollover::ClampToScreen()
{
    IWindow* window = GetWindow();
    WindowManager* manager = Zo::AxlWin::GetWindowManager();
    Window* main = manager ? manager->GetMainWindow() : nullptr;
    IWindow* parent = window ? window->GetParent() : nullptr;
    if (!parent || !main)
        return false;
    const WinRect& a = window->GetArea();
    const float w = a.Width(), h = a.Height();
    float screen[2];
    window->LocalToScreen(0, 0, screen);
    float corner[2];
    main->ScreenToLocal(screen[0] + w, screen[1] + h, corner);
    const WinRect& m = main->GetArea();
    const float left = a.mLeft, top = a.mTop;
    const float x = corner[0] > m.Width() ? left - 2.0f * mOffsetX - w : left;
    const float y = corner[1] > m.Height() ? top - 2.0f * mOffsetY - h : top;
    window->SetLayoutArea({x, y, x + w, y + h});
    return true;
}

void UIRollover::SetItem(uint32_t controlId, const ZoVariant& value, uint32_t flags, Zo::IClassObject* owner)
{
    // The table stays sorted by control id, which this search relies on, and a repeated id
    // replaces its entry instead of adding a second one.
    auto it = std::lower_bound(mItems.begin(), mItems.end(), controlId,
                               [](const Item& item, uint32_t id) { return item.mControlId < id; });
    if (it == mItems.end() || it->mControlId != controlId) {
        it = mItems.insert(it, Item{});
        it->mControlId = controlId;
    }
    zostl::IntrusivePtrAssign(it->mpOwner, owner);
    it->mValue = value;
    it->mFlags = flags | kItemChanged;
}

void UIRollover::Refresh()
{
    IWindow* root = GetWindow();
    for (Item& item : mItems) {
        if (!(item.mFlags & (kItemRefreshAlways | kItemChanged)))
            continue;
        // Cleared before the window is looked up, so an item whose window is absent is tried again
        // only after another SetItem or if it is marked to refresh always.
        item.mFlags &= ~kItemChanged;
        IWindow* window = nullptr;
        // The root is compared first because an item may address the rollover window itself.
        if (root)
            window = root->GetControlID() == item.mControlId ? root : root->FindChildByControlID(item.mControlId, true);
        if (!window)
            continue;
        float v = 0.0f;
        if (NumericValue(item.mValue, v)) {
            auto* amount = static_cast<IUIAmountWindow*>(window->AsInterface(kIID_UIAmountWindow));
            // Both the flag and the interface are needed; otherwise the number is written as a
            // caption. An amount of 150 is passed on as 100.
            if ((item.mFlags & kItemAmount) && amount) {
                amount->SetAmount(std::clamp(v, 0.0f, 100.0f));
            } else {
                char16_t text[32];
                Zo::StdC::FormatNumber16(double(v), text, std::size(text), u"%-F%-p");
                window->SetCaption(text);
            }
        } else {
            window->SetCaption(TextValue(item.mValue));
        }
    }
    mClock.Restart();
    mLastRefresh = Elapsed();
}

// The test uses the time stored by the previous tick, so a refresh comes one tick after the
// interval has passed. With an interval of 1 second and ticks at 0.5, 1.1 and 1.2, the third one
// refreshes. The huge initial value makes the first tick refresh at once.
bool UIRollover::HandleMessage(WinMessage& message)
{
    if (message.mType == kMsgWinProcAdded || message.mType == kMsgWinProcRemoved)
        return WinProcBase::HandleMessage(message);
    if (message.mType == kMsgUpdate) {
        if (mLastRefresh > mRefreshInterval)
            Refresh();
        mLastRefresh = Elapsed();
    }
    return false;
}

} // namespace OV::UI
