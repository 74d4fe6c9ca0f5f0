/*
 * Shows one tooltip at a time for the window under the mouse. A win proc on the window tracks
 * hovering and, on update messages, asks the shared manager whether enough time has passed; the
 * manager holds the time stamps, the loaded layout and the tooltip window. Showing and hiding both
 * go through TooltipManager::Show, which loads or reuses the layout, sets the text and places the
 * window. Without a manager the procs still track hovering but show nothing. A property table lets
 * a layout fill in the win proc, and a post-load step copies the strings it read.
 */
#include "ui/windows/widgets/Tooltips.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "ui/controls/framework/Window.h"
#include "ui/windows/core/GameWindowClasses.h"
#include "ui/windows/layouts/LayoutResource.h"
#include "ui/windows/core/ResourceStreams.h"
#include "ui/windows/layouts/UILayoutManager.h"
#include "ui/windows/core/WindowCreation.h"
#include "ui/windows/render/UILayerManager.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace OV::UI {

using namespace Zo::AxlWin;

namespace {

TooltipManager* gTooltipManager = nullptr;

void TooltipPostLoad(ISerializable* object)
{
    // The cast goes through WinProcBase because the ISerializable part need not lie at the same
    // address as the whole object.
    static_cast<cOVUITooltipWinProc*>(static_cast<WinProcBase*>(object))->TakeReadTexts();
}

using TooltipFields = cOVUITooltipWinProc::Fields;
// The property offsets count from the start of Fields, not of the win proc, and so match the
// address of mF that GetClassDescriptor hands out.
const PropertyDescriptor kTooltipProperties[] = {
    {nullptr, &kWinProcBaseLink, 0, kTypeBaseLink, 0, 0},
    {"Layout", nullptr, kPropTooltipLayout, kTypeString, offsetof(TooltipFields, mpLayoutName), 1},
    {"WindowID", nullptr, kPropTooltipWindow, kTypeUInt32, offsetof(TooltipFields, mWindowId), 1},
    {"DetailWindowID", nullptr, kPropTooltipDetailWindow, kTypeUInt32, offsetof(TooltipFields, mDetailWindowId), 1},
    {"Text", nullptr, kPropTooltipText, kTypeString, offsetof(TooltipFields, mpText), 1},
    {"DetailText", nullptr, kPropTooltipDetailText, kTypeString, offsetof(TooltipFields, mpDetailText), 1},
    {"Offset", nullptr, kPropTooltipOffset, kTypePointF, offsetof(TooltipFields, mOffset), 1},
    {"Placement", nullptr, kPropTooltipPlacement, kTypeUInt32, offsetof(TooltipFields, mPlacement), 1},
};
const TypeRecord kTooltipRecord{kRecordClass,
                                kCID_TooltipWinProc,
                                sizeof(TooltipFields),
                                kTooltipProperties,
                                uint32_t(std::size(kTooltipProperties)),
                                nullptr,
                                nullptr,
                                &TooltipPostLoad};

tGameWindowClassFactory<cOVUITooltipWinProc> gTooltipFactory(kCID_TooltipWinProc, "cOVUITooltipWinProc",
                                                             "AxlWin/cOVUITooltipWinProc", 4, kIID_IWinProc);

Zo::ResourceKey LayoutKeyOf(const std::u16string& name)
{
    return Zo::ResourceKey{Zo::HashKeyName(name), kLayoutResourceType, kLayoutGroup};
}

} // namespace

// ---- the manager ----------------------------------------------------------------------------

TooltipManager::TooltipManager() { gTooltipManager = this; }

TooltipManager::~TooltipManager()
{
    Clear();
    // Another manager may have registered itself since; only this one's own entry is cleared.
    if (gTooltipManager == this)
        gTooltipManager = nullptr;
}

TooltipManager* GetTooltipManager() { return gTooltipManager; }

bool TooltipManager::Initialize()
{
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (properties && properties->GetPropertyList(kUIPropertyList, 0, list) && list) {
        cPropertyList::GetFloat(list, kSettingHover, mSettings.mHoverTime);
        cPropertyList::GetFloat(list, kSettingFastSwitch, mSettings.mFastSwitchTime);
        cPropertyList::GetFloat(list, kSettingShowDetail, mSettings.mShowDetailTime);
        cPropertyList::GetFloat(list, kSettingTimeout, mSettings.mTimeoutTime);
        list->Release();
    }
    return true;
}

float TooltipManager::Now() const { return mClock ? mClock() : GetUITime(); }

bool TooltipManager::ShouldShow(const IWindow* owner) const
{
    if (mShown || owner == mpOwner)
        return false;
    const float now = Now();
    // With the default times, leaving a window whose tooltip was up at 10.0 and entering the next
    // at 10.1 lets that one show at 10.15, as 0.15 is under 0.25. Without a recent tooltip it
    // would wait until after 10.6.
    return (mRecentlyShown && now - mLeftTime < mSettings.mFastSwitchTime) || now - mEnteredTime > mSettings.mHoverTime;
}

bool TooltipManager::ShouldShowDetail() const
{
    // Counted from entering the window, not from when the short text appeared: entered at 10.0,
    // the detail is due after 13.0 by default.
    return mShown && !mDetail && Now() - mEnteredTime > mSettings.mShowDetailTime;
}

bool TooltipManager::ShouldTimeOut() const { return mShown && Now() - mEnteredTime > mSettings.mTimeoutTime; }

// The layout key stays, but the null tooltip window makes the next Show load the layout again. The
// recently-shown flag and the time stamps are left as they were.
void TooltipManager::Clear()
{
    if (mpLayout) {
        mpLayout->Unload(true);
        mpLayout.reset();
    }
    if (mpTooltipWindow) {
        mpTooltipWindow->Release();
        mpTooltipWindow = nullptr;
    }
    if (mpOwner) {
        mpOwner->Release();
        mpOwner = nullptr;
    }
    mShown = mDetail = false;
}

void TooltipManager::SetText(const std::u16string& text, int32_t)
{
    // The argument selects a coloured-text variant the text windows here do not have.
    mpTooltipWindow->SetCaption(text);
    // A text window first gets a fixed 800 by 600, so that the fit starts from the same size for
    // each text and not from the last tooltip's.
    if (mpTooltipWindow->AsInterface(kIID_IWinText)) {
        mpTooltipWindow->SetSize(800.0f, 600.0f);
        FitTextWindow(mpTooltipWindow, false, 1);
    }
}

void TooltipManager::TakeWindow(uint32_t windowId, const std::u16string& text, int32_t textArgument)
{
    if (mpTooltipWindow) {
        mpTooltipWindow->Release();
        mpTooltipWindow = nullptr;
    }
    IWindow* window = mpLayout ? mpLayout->FindWindowByID(windowId, true) : nullptr;
    // An id that is not found leaves no tooltip window: Show then places nothing, and its next
    // showing call loads the layout again.
    if (!window)
        return;
    window->AddRef();
    mpTooltipWindow = window;
    // The tooltip may lie under the pointer and must not take the mouse from its owner.
    window->SetFlags(kWinIgnoresMouse, true);
    SetWindowLayer(window, kTooltipUILayer, true);
    SetText(text, textArgument);
}

void TooltipManager::Place(uint32_t placement, const float offset[2])
{
    IWindow* tip = mpTooltipWindow;
    if (placement == 1 && mpOwner) {
        // Centred below the owner: for an owner of (100, 50, 200, 80) and a tooltip 60 wide, x is
        // 150 - 30 = 120 and y is 65 + 15 = 80, the owner's bottom edge. The offset plays no part
        // here.
        const WinRect o = GetWindowRootRect(mpOwner, false);
        const WinRect& real = tip->GetRealArea();
        const float x = (o.mLeft + o.mRight) / 2.0f - real.Width() / 2.0f;
        const float y = (o.mTop + o.mBottom) / 2.0f + o.Height() / 2.0f;
        float local[2] = {x, y};
        if (IWindow* parent = tip->GetParent())
            parent->ScreenToLocal(x, y, local);
        tip->SetPosition(local[0], local[1]);
    } else {
        PlacePopupNearWindow(mpOwner, tip, false);
        if (placement == 2) {
            const WinRect& a = tip->GetArea();
            tip->SetPosition(a.mLeft + offset[0], a.mTop + offset[1]);
        }
    }
    // Kept on screen: never past the left or top, moved in from the right, and above its
    // place by its own height when it would pass the bottom.
    const WinRect main = GetMainWindowArea();
    // Read only now, because the placement above has moved the window. In an 800 by 600 main area,
    // a 100 by 40 tooltip at (750, 580) ends at (700, 540).
    const WinRect r = GetWindowRootRect(tip, false);
    float x = std::max(r.mLeft, 0.0f), y = std::max(r.mTop, 0.0f);
    if (x + r.Width() > main.mRight)
        x -= x + r.Width() - main.mRight;
    if (y + r.Height() > main.mBottom)
        y -= r.Height();
    float local[2] = {x, y};
    if (IWindow* parent = tip->GetParent())
        parent->ScreenToLocal(x, y, local);
    tip->SetPosition(local[0], local[1]);
}

void TooltipManager::Show(bool show, IWindow* owner, const Zo::ResourceKey& layout, uint32_t windowId,
                          const float offset[2], const std::u16string& text, int32_t textArgument, uint32_t placement,
                          bool detail)
{
    // Leaving a window whose tooltip never came up ends the fast switch, so the next window waits
    // the full hover time.
    if (!show && !mShown)
        mRecentlyShown = false;
    mShown = show;
    zostl::IntrusivePtrAssign(mpOwner, owner);
    mDetail = detail;
    if (show) {
        // A load is needed for another layout, or when there is no tooltip window yet; otherwise
        // the loaded layout stays and just the window or its text changes.
        if (!mpTooltipWindow || layout != mLayoutKey) {
            if (mpLayout)
                mpLayout->Unload(true);
            mpLayout = std::make_unique<UILayout>();
            mLayoutKey = layout;
            if (mpLayout->Load(layout, true, kLayerTooltips))
                mpLayout->SetVisible(false);
            TakeWindow(windowId, text, textArgument);
        } else if (windowId == mpTooltipWindow->GetControlID()) {
            if (mpTooltipWindow->GetCaption() != text)
                SetText(text, textArgument);
        } else {
            TakeWindow(windowId, text, textArgument);
        }
        if (mpTooltipWindow) {
            mpTooltipWindow->SetFlags(kWinVisible, true);
            if (IWindow* parent = mpTooltipWindow->GetParent())
                parent->BringToFront(mpTooltipWindow);
            Place(placement, offset);
        }
    } else if (mpTooltipWindow) {
        // The window and its layout are kept, so the next Show with the same key needs no load.
        mpTooltipWindow->SetFlags(kWinVisible, false);
    }
    RequestMouseOverRefresh(true);
}

// ---- the win proc ---------------------------------------------------------------------------

const TypeRecord& cOVUITooltipWinProc::Record() { return kTooltipRecord; }

Zo::IClassFactory* TooltipWinProcFactory() { return &gTooltipFactory; }

cOVUITooltipWinProc::cOVUITooltipWinProc() = default;

cOVUITooltipWinProc::cOVUITooltipWinProc(const std::u16string& layoutName, uint32_t windowId,
                                         const std::u16string& text, const float offset[2], uint32_t placement,
                                         const std::u16string& detailText, uint32_t detailWindowId)
    : mLayoutName(layoutName), mText(text), mDetailText(detailText)
{
    mF.mWindowId = windowId;
    mF.mDetailWindowId = detailWindowId;
    mF.mOffset[0] = offset[0];
    mF.mOffset[1] = offset[1];
    mF.mPlacement = placement;
}

void* cOVUITooltipWinProc::AsInterface(uint32_t id)
{
    if (id == kIID_TooltipWinProc)
        return this;
    return WinProcBase::AsInterface(id);
}

void cOVUITooltipWinProc::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mF;
    out.mCount = 1;
    out.mClassId = kCID_TooltipWinProc;
}

// A null pointer means that no value was read, and the current string stays, such as the default
// layout name. The pointers are cleared after copying, so nothing reads the reader's memory later.
void cOVUITooltipWinProc::TakeReadTexts()
{
    if (mF.mpLayoutName)
        mLayoutName = mF.mpLayoutName;
    if (mF.mpText)
        mText = mF.mpText;
    if (mF.mpDetailText)
        mDetailText = mF.mpDetailText;
    mF.mpLayoutName = mF.mpText = mF.mpDetailText = nullptr;
}

// The key is worked out here, so the layout name has to be in place before the owner is set.
void cOVUITooltipWinProc::SetOwner(IWindow* window)
{
    mpOwner = window;
    mLayoutKey = LayoutKeyOf(mLayoutName);
}

void cOVUITooltipWinProc::Hide()
{
    // With show false the manager uses just the null owner and the detail flag, and the other
    // arguments have no effect. It hides whichever tooltip is up, even one of another window.
    if (TooltipManager* manager = GetTooltipManager())
        manager->Show(false, nullptr, mLayoutKey, mF.mWindowId, mF.mOffset, mText, mTextArgument, mF.mPlacement,
                      false);
}

void cOVUITooltipWinProc::SetText(const std::u16string& text, int32_t textArgument, bool refresh)
{
    mText = text;
    mTextArgument = textArgument;
    TooltipManager* manager = GetTooltipManager();
    if (mHovering && refresh && manager)
        manager->Show(true, mpOwner, mLayoutKey, mF.mWindowId, mF.mOffset, mText, mTextArgument, mF.mPlacement,
                      false);
}

bool cOVUITooltipWinProc::HandleMessage(WinMessage& message)
{
    TooltipManager* manager = GetTooltipManager();
    switch (message.mType) {
    case kMsgWinProcAdded:
        WinProcBase::HandleMessage(message);
        if (!mpOwner)
            SetOwner(GetOwnerWindow());
        return true;
    case kMsgWinProcRemoved:
        WinProcBase::HandleMessage(message);
        return true;
    case kMsgAttached:
        SetOwner(message.mpTarget ? message.mpTarget : GetOwnerWindow());
        break;
    case kMsgDetached:
        // The hovering test keeps a window that goes away from taking down another window's
        // tooltip. Clearing the recently-shown flag makes the next window wait the full hover
        // time.
        if (mHovering && manager) {
            Hide();
            manager->SetRecentlyShown(false);
        }
        mHovering = false;
        mpOwner = nullptr;
        break;
    case kMsgFocusChanged:
        if (mpOwner && message.GetUInt(0) == 1) {
            const bool holds = mpOwner->HasFocus(1);
            // Without a change there is no new time stamp; otherwise repeated messages would
            // restart the hover time.
            if (mHovering == holds)
                break;
            // Set before AddWinProc, since GetEventMask chooses its mask by this flag.
            mHovering = holds;
            // Again into the owner's list, so that the tick follows the new mask.
            mpOwner->AddWinProc(this);
            if (!manager)
                break;
            if (mHovering) {
                manager->SetEnteredTime(manager->Now());
            } else {
                Hide();
                // If the tooltip was up, Hide has left the recently-shown flag set, and the
                // fast-switch time for the next window runs from this stamp.
                manager->SetLeftTime(manager->Now());
            }
        }
        break;
    case kMsgMouseDown:
        if (manager) {
            Hide();
            manager->SetRecentlyShown(false);
        }
        break;
    case kMsgUpdate:
        if (!mHovering || !manager)
            break;
        if (manager->ShouldShow(mpOwner)) {
            manager->SetRecentlyShown(true);
            manager->Show(true, mpOwner, mLayoutKey, mF.mWindowId, mF.mOffset, mText, mTextArgument, mF.mPlacement,
                          false);
        } else if (!mDetailText.empty() && manager->ShouldShowDetail()) {
            // Hiding first matters when the detail text uses another window of the layout: Show
            // would change over to that one and leave the short text's window visible.
            Hide();
            manager->Show(true, mpOwner, mLayoutKey, mF.mDetailWindowId, mF.mOffset, mDetailText, mTextArgument,
                          mF.mPlacement, true);
        } else if (manager->ShouldTimeOut()) {
            Hide();
            manager->SetRecentlyShown(false);
        }
        break;
    default:
        break;
    }
    return false;
}

void SetWindowTooltipText(IWindow* window, const std::u16string& text, int32_t value, bool refresh)
{
    // Looking the proc up by this id is what makes the downcast valid, as
    // cOVUITooltipWinProc::AsInterface answers to it.
    if (IWinProc* proc = FindWinProc(window, kIID_TooltipWinProc))
        static_cast<cOVUITooltipWinProc*>(proc)->SetText(text, value, refresh);
}

} // namespace OV::UI
