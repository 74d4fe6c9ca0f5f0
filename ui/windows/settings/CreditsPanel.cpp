/*
 * Builds the credits page from a property list and scrolls it. Init loads the entries,
 * FillCreditsFrame then moves the container into a scroll frame and lays the texts out in rows,
 * and HandleUIMessage does the rest. Input changes mTarget, and every update message moves
 * mPosition towards it and passes it to the scroll bar. The idle timer decides when the page
 * starts to move by itself.
 */
#include "ui/windows/settings/CreditsPanel.h"

#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/LocaleManager.h"
#include "app/kernel/LocalizedAssetString.h"
#include "app/kernel/PropertyList.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/scrollbar/WinScrollbar.h"
#include "ui/controls/text/WinText.h"
#include "ui/windows/core/UIAllocator.h"
#include "ui/windows/widgets/ScrollFrameVertical.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace OV::UI {

using namespace Zo::AxlWin;

namespace {

// Declared ahead because FillCreditsFrame uses it; the body stands at the end of the file.
bool LocaleIsEnglishUS();

} // namespace

// On any failure the list stays empty and the page has no rows. The keys are copied before the
// property list is released, so the entries do not depend on its lifetime.
void cCreditsList::Load()
{
    mEntries.clear();
    IPropertyManager* properties = GetPropertyManager();
    cPropertyList* list = nullptr;
    if (!properties || !properties->GetPropertyList(kInstance, kGroup, list) || !list)
        return;
    uint32_t count = 0;
    const Zo::ResourceKey* keys = nullptr;
    if (cPropertyList::GetArrayKey(list, kEntries, count, keys) && keys)
        mEntries.assign(keys, keys + count);
    list->Release();
}

// The caller treats the two kinds of blank differently: " " counts as a caption and is fitted to
// its text, while an empty string, from a text that could not be found, leaves the window at its
// default height of 30.
std::u16string cCreditsList::GetText(uint32_t index) const
{
    if (index >= mEntries.size())
        return u" ";
    const Zo::ResourceKey& key = mEntries[index];
    if (key.mGroup == 0 || key.mGroup == 1 || (key.mGroup == kGatedTable && key.mInstance == 0))
        return u" ";
    cLocalizedAssetString text(key.mGroup, key.mInstance);
    const char16_t* shown = text.GetText();
    return shown ? std::u16string(shown) : std::u16string();
}

bool cCreditsPanel::Init(const Zo::ResourceKey& layout, cSettingsOwner* owner, uint32_t rootId)
{
    const bool loaded = cSettingsPanel::Init(layout, owner, rootId);
    mLastContentBottom = 0.0f;
    mList.Load();
    mTarget = 0.0f;
    // Slightly off the target, so the first update takes the easing branch, sets the scroll bar
    // and snaps to 0.
    mPosition = 0.01f;
    mFrameTimer = Zo::StdC::Stopwatch(Zo::StdC::Stopwatch::kUnitsMilliseconds);
    RestartIdleTimer();
    return loaded;
}

// Called for a wheel turn, for a larger scroll bar jump and, by the screen, for a tab switch.
// Automatic scrolling stops here and needs a new full wait.
void cCreditsPanel::RestartIdleTimer()
{
    mIdleTimer = Zo::StdC::Stopwatch(Zo::StdC::Stopwatch::kUnitsMilliseconds, true);
    mAutoScroll = false;
}

// Runs once after Init, when the owner, the layout and the list are in place. The container leaves
// its old parent and becomes the child of the frame's content, so it scrolls with it.
void cCreditsPanel::FillCreditsFrame()
{
    mpFrame = CreateVerticalScrollFrame(u"ScrollFrameVerticalGeneric", mpContent, false);
    IWindow* host = Find(kHost);
    mpContainer = Find(kContainer);
    SetWindowFlags(mpContainer, kWinIgnoresMouse, true);
    if (!mpFrame || !mpContent || !host || !mpContainer)
        return;
    host->AddChild(mpFrame);
    host->BringToFront(mpFrame);
    mpFrame->SetLayoutArea(mpContainer->GetRealArea());
    // Removing the container from its parent may drop the last reference to it; this one bridges
    // the gap until the content has taken it as a child.
    mpContainer->AddRef();
    if (IWindow* parent = mpContainer->GetParent())
        parent->RemoveChild(mpContainer);
    mpContent->AddChild(mpContainer);
    mpContainer->Release();
    mpContainer->SetPosition(0, 0);
    if (mpOwner)
        mpOwner->BindWindow(mpContent);
    if (IWindow* bar = mpFrame->FindChildByControlID(kFrameBar, false))
        mpScrollBar = static_cast<WinScrollbar*>(bar->AsInterface(kIID_IWinScrollbar));
    if (mpScrollBar)
        mpScrollBar->SetStyleFlag(1, true);

    const WinRect& hostArea = host->GetRealArea();
    const float width = hostArea.mRight - hostArea.mLeft;
    float y = 15.0f;
    const uint32_t count = mList.GetCount();
    // Entries go in pairs, left then right, and the left entry's table alone decides whether the
    // whole pair is skipped. A skipped pair leaves no gap, since y does not move.
    for (uint32_t i = 0; i < count; i += 2) {
        const uint32_t left = mList.GetTable(i);
        // A last entry without a partner makes a row of its own across the width.
        const bool single = i + 1 >= count || mList.GetTable(i + 1) == 1;
        if (left == cCreditsList::kGatedTable && !GetAppBool(kAppShowGated))
            continue;
        if (left == kEnglishOnlyTable && !LocaleIsEnglishUS())
            continue;
        float bottom = y;
        // Creates one text at the current y and lowers bottom to its lower edge if that is further
        // down. The row is therefore as high as its taller text.
        auto place = [&](uint32_t index, float x, float w) {
            WinText* text = WinText::CreateWinText(0xFFFFFFFFu, 1);
            if (!text)
                return;
            text->AddRef();
            const std::u16string caption = mList.GetText(index);
            text->SetCaption(caption);
            text->SetArea({0, 0, w, 30});
            // A row as high as its text (measured once it is in the container).
            if (!caption.empty())
                text->SetFitToText(true);
            mpContainer->AddChild(text);
            text->SetFlags(kWinIgnoresMouse, true);
            text->SetPosition(x, y);
            bottom = std::max(bottom, text->GetRealArea().mBottom);
            text->Release();
        };
        // With a width of 600, a pair gets two texts 270 wide at x 10 and 310, and a single text
        // is 570 wide.
        place(i, 10.0f, single ? width - 30.0f : width / 2 - 30.0f);
        if (!single)
            place(i + 1, width / 2 + 10.0f, width / 2 - 30.0f);
        y = bottom + 15.0f;
    }
}

bool cCreditsPanel::HandleUIMessage(IWindow* window, WinMessage& message)
{
    switch (message.mType) {
    case kMsgMouseWheel:
        if (!window || (window != mpContainer && window != mpContent))
            return false;
        // A positive wheel value scrolls up: 120 lowers the target by 96. The clamp keeps the
        // target between 0 and mMax, and the inner max keeps its upper bound from falling below 0.
        mTarget = std::clamp(mTarget - float(message.GetInt(3)) * 0.8f, 0.0f, std::max(mMax, 0.0f));
        mUserScrolling = true;
        RestartIdleTimer();
        return true;
    case kMsgScrollbarValue: {
        if (!mpScrollBar || message.mpSource != static_cast<IWindow*>(mpScrollBar))
            return false;
        const float old = mPosition;
        // The bar sets position and target together, so its value applies at once without easing.
        // Only a jump of more than 10 counts as activity that restarts the idle wait.
        mPosition = mTarget = float(mpScrollBar->GetValue());
        if (std::fabs(mPosition - old) > 10.0f)
            RestartIdleTimer();
        return false;
    }
    case kMsgUpdate: {
        if (!mAutoScroll && mIdleTimer.GetElapsedTime() >= 3000)
            mAutoScroll = true;
        const float frame = float(mFrameTimer.GetElapsedTime());
        mFrameTimer = Zo::StdC::Stopwatch(Zo::StdC::Stopwatch::kUnitsMilliseconds, true);
        IWindow* root = GetRoot();
        const bool shown = root && (root->GetFlags() & kWinVisible);
        if (mAutoScroll && shown)
            mTarget += 0.1f;
        if (mpContainer && mPosition != mTarget) {
            // The step depends on the time since the last update: 16 ms covers 12.8 % of the
            // remaining way, and 125 ms or more covers all of it. The clamp prevents overshooting
            // after a long pause.
            const float t = std::clamp(frame * 0.008f, 0.0f, 1.0f);
            mPosition += (mTarget - mPosition) * t;
            if (mpScrollBar)
                mpScrollBar->SetValue(int32_t(mPosition), true);
            // Easing alone only gets ever closer, so the last half unit is closed in one go.
            if (std::fabs(mPosition - mTarget) < 0.5f)
                mPosition = mTarget;
        }
        if (mPosition == mTarget)
            mUserScrolling = false;
        if (mpFrame && mpScrollBar && mpContent && mpContainer && shown &&
            mpContent->GetRealArea().mBottom != mLastContentBottom) {
            mpContainer->SetLayoutArea(mpContainer->GetRealArea());
            RelayoutScrollFrame(mpFrame, false);
            // The furthest scroll position is the bar's maximum less one page: 900 with a page of
            // 300 gives 600. Until this has run, the wheel clamps to the previous mMax.
            mMax = std::max(0.0f, float(mpScrollBar->GetMaximum() - mpScrollBar->GetPageSize()));
            // Recorded after the relayout, so the change it makes itself does not trigger another
            // one on the next update.
            mLastContentBottom = mpContent->GetRealArea().mBottom;
            WinRect area = mpContainer->GetArea();
            area.mRight = area.mLeft + (mpContent->GetRealArea().mRight - mpContent->GetRealArea().mLeft);
            mpContainer->SetArea(area);
            mpScrollBar->SetLineStep(1000);
        }
        // Updates are never taken here, because the screen passes messages to its panels first and
        // needs this one for its own close timer.
        return false;
    }
    default:
        return false;
    }
}

// The content is unbound before the frame is destroyed, while its window still exists. The scroll
// bar and container pointers are only cleared, as this class holds no reference to either. Every
// step checks for null, so a panel whose frame was never filled closes the same way.
void cCreditsPanel::Close()
{
    if (mpContent && mpOwner)
        mpOwner->UnbindWindow(mpContent);
    if (mpFrame) {
        DestroyScrollFrame(mpFrame);
        mpFrame = nullptr;
    }
    if (mpContent) {
        mpContent->Release();
        mpContent = nullptr;
    }
    mpScrollBar = nullptr;
    mpContainer = nullptr;
    cSettingsPanel::Close();
}

namespace {

// The whole name must match, so another English locale does not count, nor does a missing locale
// manager or name.
bool LocaleIsEnglishUS()
{
    const auto* locales = static_cast<const cLocaleManager*>(GetLocaleManager());
    const char16_t* name = locales ? locales->GetLocale() : nullptr;
    return name && std::u16string_view(name) == u"en-us";
}

} // namespace

} // namespace OV::UI
