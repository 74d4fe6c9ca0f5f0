/*
 * Runs a set of hints through per-hint state machines and puts at most one of them into the hint
 * layout. Init loads the records and measures the layout; after that Update takes the time step,
 * settles the mode and hands over to ProcessHints, which advances timers, asks the top evaluator
 * about conditions and picks a winner. ShowHint fills or hides the layout and sets or clears
 * mpCurrent, so code that takes a hint down writes its next state before calling it. ActivateHint
 * makes a hint ready, and a later Update decides whether it appears.
 */
#include "editor/ui/HintManager.h"

#include "Core/AxlKernel/memory/FNV1Hash.h"
#include "Core/AxlKernel/messaging/MessageServer.h"
#include "app/kernel/AppLog.h"
#include "app/kernel/AppServiceTables.h"
#include "app/kernel/IPropertyManager.h"
#include "app/kernel/PropertyList.h"
#include "app/script/config/ConfigManager.h"
#include "app/script/console/CheatManager.h"
#include "editor/ui/HintRecord.h"
#include "editor/ui/IHintConditionEvaluator.h"
#include "editor/ui/KillAllHintsCommand.h"
#include "ui/windows/IUILayouts.h"

#include <algorithm>
#include <cmath>
#include <string>

HintManager::HintManager() : mWinProc(*this) {}

HintManager::~HintManager()
{
    ReleaseHints();
    if (mpLayout)
        mpLayout->Release();
    if (mpCommand)
        mpCommand->Release();
}

int32_t HintManager::Release()
{
    // Held in a local because the member no longer exists after the delete.
    const int32_t left = --mRefCount;
    if (left <= 0)
        delete this;
    return left;
}

void HintManager::ReleaseHints()
{
    // mpCurrent borrows its pointer from mHints without a reference, so it must not outlive the
    // records.
    mpCurrent = nullptr;
    for (HintRecord* hint : mHints)
        hint->Release();
    mHints.clear();
}

void HintManager::Init(IUILayouts* layouts)
{
    // Drops any earlier stack, so evaluators have to be pushed after Init.
    mEvaluators.clear();
    LoadHints();
    mpLayouts = layouts;
    // The layout is made once and kept until Shutdown, while the hints are read afresh by each
    // Init.
    if (layouts && !mpLayout)
    {
        mpLayout = layouts->CreateLayout("OV_UI/HintManager");
        if (mpLayout)
        {
            if (mpLayout->Load(Zo::StdC::FNV1HashString8NoCase("Hint"), kLayoutType, kLayoutGroup, false, kLayerWindow))
            {
                if (IUIWindow* root = mpLayout->FindWindowByID(kRootWindow, true))
                    root->AddWindowProcedure(&mWinProc);
            }
            mpLayout->SetVisible(false);
            // Areas are left, top, right, bottom. The sizes are taken before a hint is shown,
            // because ShowHint resizes and moves these same windows and works from the values kept
            // here.
            float area[4];
            if (IUIWindow* icon = FindWindow(kIconWindow))
                icon->GetArea(mIconRect);
            if (IUIWindow* frame = FindWindow(kFrameWindow))
            {
                frame->GetArea(area);
                mFrameHeight = area[3] - area[1];
                mFrameLeft = area[0];
            }
            if (IUIWindow* line = FindWindow(kFirstTextWindow))
            {
                line->GetArea(area);
                mLineHeight = area[3] - area[1];
            }
        }
    }
    // This is the one way out of kModeKilled, which is also the mode before the first Init.
    mMode = kModeEnabled;
    if (!mpCommand)
    {
        // This reference is dropped in the destructor, not in Shutdown, so a second Init registers
        // the same command again.
        mpCommand = new KillAllHintsCommand(*this);
        mpCommand->AddRef();
    }
    if (CheatManager* cheats = GetCheatManager())
        cheats->RegisterCommand(kKillCommandName, mpCommand, false);
}

void HintManager::Shutdown()
{
    ReleaseHints();
    if (mpLayout)
    {
        // The procedure is a member of this manager, so the window has to let go of it while the
        // layout is still loaded and can be searched.
        if (IUIWindow* root = mpLayout->FindWindowByID(kRootWindow, true))
            root->RemoveWindowProcedure(&mWinProc);
        mpLayout->Unload();
        mpLayout->Release();
        mpLayout = nullptr;
    }
    mpLayouts = nullptr;
    if (CheatManager* cheats = GetCheatManager())
        cheats->UnregisterCommand(kKillCommandName);
}

void HintManager::LoadHints()
{
    // Old records go first, so a reload does not double the hints, and without a property manager
    // the set ends up empty.
    ReleaseHints();
    IPropertyManager* properties = GetPropertyManager();
    if (!properties)
        return;
    std::vector<uint32_t> ids;
    properties->GetPropertyListIDs(kHintGroup, ids);
    mHints.reserve(ids.size());
    for (const uint32_t id : ids)
    {
        cPropertyList* list = nullptr;
        if (!properties->GetPropertyList(id, kHintGroup, list) || !list)
            continue;
        auto* hint = new HintRecord;
        // Records start with a count of 0; this reference is the one ReleaseHints gives back.
        hint->AddRef();
        hint->Read(list);
        list->Release();
        mHints.push_back(hint);
    }
}

void HintManager::Update()
{
    // Without a window layer the clock stands still: dt is 0 and no timer advances.
    const float now = mpLayouts ? mpLayouts->GetUITime() : mClockTime;
    const float dt = now - mClockTime;
    // Stored before the early return, so time spent switched off does not reach the timers later
    // as one large step.
    mClockTime = now;
    if (mMode == kModeCodeOff || mMode == kModeKilled)
        return;
    ConfigManager* config = GetConfigManager();
    // Worked out again each frame, so a changed option takes effect at the next Update. A missing
    // config manager counts as enabled. In kModeOptionOff the timers still run, but unmarked hints
    // cannot win the screen.
    mMode = config && config->GetOption(kOptionShowHints) == 0 ? kModeOptionOff : kModeEnabled;
    ProcessHints(dt);
}

// An empty list holds even without an evaluator, while a non-empty one then fails. Callers for
// which an empty list must not count test for that themselves.
bool HintManager::AllConditionsMet(const std::vector<uint32_t>& conditions) const
{
    if (conditions.empty())
        return true;
    if (mEvaluators.empty())
        return false;
    IHintConditionEvaluator* evaluator = mEvaluators.back();
    for (const uint32_t id : conditions)
        if (!evaluator->IsConditionMet(id))
            return false;
    return true;
}

bool HintManager::NoConditionMet(const std::vector<uint32_t>& conditions) const
{
    // With nobody to ask, no condition counts as met, so exclusions do not block.
    if (mEvaluators.empty())
        return true;
    IHintConditionEvaluator* evaluator = mEvaluators.back();
    for (const uint32_t id : conditions)
        if (evaluator->IsConditionMet(id))
            return false;
    return true;
}

// Passes when all required conditions hold, no excluded one does and the dismiss list is not fully
// met. With A and B required and C as dismissal, A and B true passes until C turns true. The empty
// test on mDismiss matters, as AllConditionsMet would report an empty list as met and block the
// hint for good.
bool HintManager::CanShow(const HintRecord& hint) const
{
    return AllConditionsMet(hint.mRequired) && (hint.mExcluded.empty() || NoConditionMet(hint.mExcluded)) &&
           (hint.mDismiss.empty() || !AllConditionsMet(hint.mDismiss));
}

bool HintManager::DismissHolds(const HintRecord& hint) const
{
    return !hint.mDismiss.empty() && AllConditionsMet(hint.mDismiss);
}

// Advances the hints and chooses the best candidate in one pass, then starts, swaps or redraws.
// Conditions are sampled, not watched throughout: with a delay of 5 and a confirm time of 1 they
// are asked just after 5 s and once more just over 1 s later.
void HintManager::ProcessHints(float dt)
{
    HintRecord* best = nullptr;
    // Starting at -1 with a strict comparison leaves out negative priorities, except for
    // kHintKindFirst, and gives a tie between hints of equal rank to the one earlier in mHints.
    int32_t bestPriority = -1;
    for (size_t i = 0; i < mHints.size(); ++i)
    {
        HintRecord* hint = mHints[i];
        bool candidate = false;
        switch (hint->mState)
        {
        case kHintWaiting:
            hint->mTimer += dt;
            if (hint->mTimer > hint->mDelay)
            {
                if (CanShow(*hint))
                    hint->mState = kHintConfirming;
                // Cleared on failure too, so the conditions are asked again after another full
                // delay, not in the next frame.
                hint->mTimer = 0.0f;
            }
            break;
        case kHintConfirming:
            hint->mTimer += dt;
            if (hint->mTimer > hint->mConfirmTime)
            {
                hint->mState = CanShow(*hint) ? kHintReady : kHintWaiting;
                hint->mTimer = 0.0f;
            }
            break;
        case kHintReady:
            // A ready hint keeps competing until it is shown or dismissed; its required conditions
            // are not asked again here.
            if (DismissHolds(*hint))
            {
                hint->mState = hint->IsTriggered() ? kHintInactive : kHintWaiting;
                hint->mTimer = 0.0f;
            }
            else
                candidate = true;
            break;
        case kHintFadingIn:
            hint->mTimer += dt;
            if (hint->mTimer > kFadeInSeconds)
            {
                hint->mState = kHintShowing;
                hint->mTimer = 0.0f;
            }
            candidate = true;
            break;
        case kHintShowing:
            hint->mTimer += dt;
            // A duration of 0 never expires. The hint stays a candidate in the frame that starts
            // its fade-out, so it can still be drawn.
            if (hint->mTimer > hint->mDuration && hint->mDuration != 0.0f)
            {
                hint->mState = kHintFadingOutExpired;
                hint->mTimer = 0.0f;
            }
            else if (DismissHolds(*hint))
            {
                hint->mState = kHintFadingOutDismissed;
                hint->mTimer = 0.0f;
            }
            candidate = true;
            break;
        case kHintFadingOutDismissed:
        case kHintFadingOutExpired:
            hint->mTimer += dt;
            if (hint->mTimer > kFadeOutSeconds)
            {
                // After a dismissal only the normal kind re-arms; after running out of time every
                // kind but the triggered one does.
                if (hint->mState == kHintFadingOutDismissed)
                    hint->mState = hint->mKind == kHintKindNormal ? kHintWaiting : kHintInactive;
                else
                    hint->mState = hint->IsTriggered() ? kHintInactive : kHintWaiting;
                ShowHint(false, nullptr);
                hint->mTimer = 0.0f;
            }
            else
                candidate = true;
            break;
        default:
            break;
        }
        if (!candidate || (mMode != kModeEnabled && !hint->mbShowWhenDisabled))
            continue;
        // kHintKindFirst outranks other kinds whatever the priority. Given a normal hint of 5, a
        // first-kind hint of 2 and a normal hint of 9 in that order, best moves from the 5 to the
        // 2 and the 9 is passed over; another first-kind hint would need 3 or more.
        const bool kindFirst = hint->mKind == kHintKindFirst;
        const bool bestFirst = best && best->mKind == kHintKindFirst;
        if (kindFirst && !bestFirst)
        {
            best = hint;
            bestPriority = hint->mPriority;
        }
        else if (!bestFirst && hint->mPriority > bestPriority)
        {
            best = hint;
            bestPriority = hint->mPriority;
        }
        else if (bestFirst && kindFirst && hint->mPriority > bestPriority)
        {
            best = hint;
            bestPriority = hint->mPriority;
        }
    }
    if (!best)
        return;
    // The spacing counts from the moment the last hint began to fade in. If that was at 30 s, a
    // condition-driven hint can start only once the clock is past 50 s, while a triggered one need
    // not wait.
    if (best->IsTriggered() || mClockTime - kSpacingSeconds > mShowTime)
    {
        if (mpCurrent && mpCurrent != best)
        {
            // The displaced hint returns to ready, not waiting, so it competes again without a new
            // delay. Hiding it also restores its target's colour, which must happen before showing
            // the next hint overwrites the saved one.
            mpCurrent->mState = kHintReady;
            ShowHint(false, nullptr);
        }
        if (best->mState == kHintReady)
        {
            best->mState = kHintFadingIn;
            ShowHint(true, best);
            best->mTimer = 0.0f;
            mShowTime = mClockTime;
        }
    }
    UpdateHintVisuals(best, dt);
}

void HintManager::HideCurrent()
{
    if (!mpCurrent)
        return;
    // Written first, because ShowHint(false) sets mpCurrent to null.
    mpCurrent->mState = mpCurrent->IsTriggered() ? kHintInactive : kHintWaiting;
    mpCurrent->mTimer = 0.0f;
    ShowHint(false, nullptr);
    mpCurrent = nullptr;
}

// Activating the hint on screen changes nothing. Any other hint skips its delay and confirmation,
// but must still win the pick in ProcessHints, and unless it is triggered it waits out the spacing
// as well.
void HintManager::ActivateHint(uint32_t id)
{
    for (HintRecord* hint : mHints)
    {
        if (hint->mHintId != id || hint == mpCurrent)
            continue;
        HideCurrent();
        hint->mState = kHintReady;
        hint->mTimer = 0.0f;
        return;
    }
}

void HintManager::DeactivateHint(uint32_t id, bool final)
{
    HintRecord* hint = FindHint(id);
    if (!hint)
        return;
    if (hint == mpCurrent)
    {
        // A triggered hint goes inactive even when final is false, since waiting would set it
        // running on its delay and conditions.
        hint->mState = final || hint->IsTriggered() ? kHintInactive : kHintWaiting;
        hint->mTimer = 0.0f;
        ShowHint(false, nullptr);
        mpCurrent = nullptr;
        return;
    }
    hint->mTimer = 0.0f;
    hint->mState = final ? kHintInactive : kHintWaiting;
}

// Without dismiss the hint re-arms through its delay. finalForTriggered turns that into a
// dismissal for triggered hints only, so SetHintsEnabled(false, true) retires a triggered hint but
// lets another kind come back.
void HintManager::HideCurrentHint(bool dismiss, bool finalForTriggered)
{
    if (!mpCurrent)
        return;
    if (finalForTriggered && mpCurrent->IsTriggered())
        dismiss = true;
    mpCurrent->mState = dismiss ? kHintInactive : kHintWaiting;
    mpCurrent->mTimer = 0.0f;
    ShowHint(false, nullptr);
    mpCurrent = nullptr;
}

void HintManager::SetHintsEnabled(bool enable, bool final)
{
    if (mMode == kModeKilled)
        return;
    if (enable)
    {
        // Provisional: the next Update may turn this into kModeOptionOff.
        mMode = kModeEnabled;
        return;
    }
    // Update now stops before ProcessHints, so hints off screen keep their state and timers until
    // hints are enabled again.
    mMode = kModeCodeOff;
    HideCurrentHint(false, final);
}

// Inactive hints are left alone, so a triggered hint that has finished is not revived by a change
// of evaluator.
void HintManager::ResetHints()
{
    HideCurrent();
    for (HintRecord* hint : mHints)
    {
        if (hint->mState == kHintWaiting)
            hint->mTimer = 0.0f;
        else if (hint->mState == kHintConfirming || hint->mState == kHintReady)
        {
            hint->mState = hint->IsTriggered() ? kHintInactive : kHintWaiting;
            hint->mTimer = 0.0f;
        }
    }
}

// Only the evaluator pushed last is asked. The stack keeps a bare pointer, so the evaluator must
// stay alive until it is popped. The reset discards progress that rested on the previous
// evaluator's answers.
void HintManager::PushConditionEvaluator(IHintConditionEvaluator* evaluator)
{
    mEvaluators.push_back(evaluator);
    ResetHints();
}

// Removes the latest evaluator whoever pushed it, so pushes and pops have to nest. On an empty
// stack the hints are still reset.
void HintManager::PopConditionEvaluator()
{
    if (!mEvaluators.empty())
        mEvaluators.pop_back();
    ResetHints();
}

HintRecord* HintManager::FindHint(uint32_t id) const
{
    for (HintRecord* hint : mHints)
        if (hint->mHintId == id)
            return hint;
    return nullptr;
}

void* HintManager::Cast(uint32_t id)
{
    if (id == kClassId)
        return this;
    // Converted before it becomes a void pointer, so the caller can read the result directly as an
    // IUIWinProc.
    if (id == kWinProcInterface || id == kBaseInterface)
        return static_cast<IUIWinProc*>(&mWinProc);
    return nullptr;
}

// A repeated call has nothing left to hide, but sets the option and sends the message again.
void HintManager::KillAllHints()
{
    if (mMode != kModeKilled)
    {
        mMode = kModeCodeOff;
        HideCurrent();
    }
    mMode = kModeKilled;
    if (ConfigManager* config = GetConfigManager())
        config->SetOption(kOptionCallouts, 0);
    if (Zo::Messaging::MessageServer* server = GetMessageManager())
        server->Send(kMsgHintsKilled, nullptr);
}

IUIWindow* HintManager::FindWindow(uint32_t id) const
{
    return mpLayout ? mpLayout->FindWindowByID(id, true) : nullptr;
}

// Searches the main window, not the hint layout, and works from mpCurrent, so it yields null once
// that is cleared.
IUIWindow* HintManager::GetTargetWindow() const
{
    if (!mpCurrent || mpCurrent->mTargetWindowId == 0 || !mpLayouts)
        return nullptr;
    return mpLayouts->FindMainWindowDescendant(mpCurrent->mTargetWindowId);
}

void HintManager::ShowWindow(uint32_t id, bool show) const
{
    if (IUIWindow* window = FindWindow(id))
        window->SetFlag(kWindowFlagVisible, show);
}

// Showing lays out first text, icon and second text from left to right, with x as the running
// right edge, then sizes and centres the frame. If the first text ends at 200, the icon is 40 wide
// and the second text 100, x runs 200, 203, 246, 346 and the frame is made 356 wide.
void HintManager::ShowHint(bool show, HintRecord* hint)
{
    if (mpLayout)
        mpLayout->SetVisible(show);
    mPulseTimer = 0.0f;
    if (!show)
    {
        // The target is found through mpCurrent, so its colour is put back before the pointer is
        // cleared.
        if (IUIWindow* target = GetTargetWindow())
            target->SetShadeColor(mSavedTargetColour);
        mpCurrent = nullptr;
        return;
    }
    if (!hint)
        return;
    // Set before GetTargetWindow, which reads it. The target's colour is then saved before
    // UpdateHintVisuals starts to pulse it.
    mpCurrent = hint;
    IUIWindow* target = GetTargetWindow();
    if (target)
        mSavedTargetColour = target->GetShadeColor();

    const bool alternate = hint->mbAlternateLayout;
    ShowWindow(kFirstTextWindow, !alternate);
    ShowWindow(kSecondTextWindow, !alternate);
    ShowWindow(kFirstAltTextWindow, alternate);
    ShowWindow(kSecondAltTextWindow, alternate);
    ShowWindow(kAltDecorationWindow, alternate);
    // The frame goes back to where the layout has it before the texts are measured: the texts
    // lie inside it, so where the last hint centred it would otherwise add to their right edge
    // and widen every frame after the first.
    if (IUIWindow* frame = FindWindow(kFrameWindow))
    {
        float area[4];
        frame->GetArea(area);
        frame->SetPositionInParent(mFrameLeft, area[1]);
    }
    IUIWindow* first = FindWindow(alternate ? kFirstAltTextWindow : kFirstTextWindow);
    IUIWindow* second = FindWindow(alternate ? kSecondAltTextWindow : kSecondTextWindow);
    if (IUIWindow* root = FindWindow(kRootWindow))
        root->BringToFront();

    // The text, split around the icon marker.
    std::u16string firstPart;
    std::u16string secondPart;
    bool hasSecond = false;
    if (hint->mbHasText)
    {
        const char16_t* source = hint->mText.GetText();
        const std::u16string text = source ? source : u"";
        // "Press <hinticon> now" gives "Press " and " now"; without the marker the whole text goes
        // into the first part.
        const size_t at = text.find(kIconMarker);
        if (at == std::u16string::npos)
            firstPart = text;
        else
        {
            firstPart = text.substr(0, at);
            secondPart = text.substr(at + std::char_traits<char16_t>::length(kIconMarker));
            // The cut leaves a leading 0xFFFF with the first part alone, so the second part is
            // given its own.
            if (!text.empty() && text[0] == 0xFFFF)
                secondPart.insert(secondPart.begin(), char16_t(0xFFFF));
            hasSecond = true;
        }
    }
    float screen[4] = {0, 0, 0, 0};
    if (mpLayouts)
        mpLayouts->GetMainWindowArea(screen);
    const float screenWidth = screen[2] - screen[0];

    float area[4];
    float extraHeight = 0.0f;
    float x = 0.0f;
    float middle = 0.0f;
    if (first)
    {
        first->SetCaption(firstPart);
        first->SetShadeColor(hint->mTextColour);
        first->FitToText(0);
        first->GetScreenArea(area);
        const float width = area[2] - area[0];
        // Text too wide for the screen gets two lines. On a screen 800 wide, a text of 790 needs
        // 810 with the margin, so it is set to 780 and the frame grows by one line height.
        if (width + kTextMargin > screenWidth)
        {
            first->SetScreenSize(screenWidth - kTextMargin, 2.0f * mLineHeight);
            extraHeight = mLineHeight;
        }
        else
            first->SetScreenSize(width, mLineHeight);
        first->GetScreenArea(area);
        x = area[2];
        middle = (area[1] + area[3]) * 0.5f;
    }

    if (IUIWindow* icon = FindWindow(kIconWindow))
    {
        if (hint->mIconKey == Zo::ResourceKey{})
            icon->SetFlag(kWindowFlagVisible, false);
        else
        {
            icon->SetFlag(kWindowFlagVisible, true);
            // A key with instance 0 loads no image, and the icon window keeps the one it has.
            if (icon->HasImageDrawable() && hint->mIconKey.mInstance != 0)
                icon->SetDrawableImage(mpLayouts ? mpLayouts->LoadUIImage(hint->mIconKey) : nullptr);
            icon->RequestRedraw();
            // Undoes the proportions an earlier hint's target may have given the icon, before its
            // size is read below.
            icon->SetScreenArea(mIconRect);
            x += kIconGap;
            icon->GetScreenArea(area);
            icon->SetScreenPosition(x, middle - (area[3] - area[1]) * 0.5f);
            if (target)
            {
                float targetArea[4];
                target->GetScreenArea(targetArea);
                const float targetWidth = targetArea[2] - targetArea[0];
                // A target of no width gives no proportions: the icon keeps its rectangle.
                if (targetWidth != 0.0f)
                {
                    const float iconWidth = mIconRect[2] - mIconRect[0];
                    const float centre = (mIconRect[1] + mIconRect[3]) * 0.5f;
                    // Gives the icon the target's proportions at its own width: for a target of
                    // 100 x 50 and an icon 40 wide, half is 10, so the icon becomes 40 x 20.
                    const float half = (targetArea[3] - targetArea[1]) * iconWidth * 0.5f / targetWidth;
                    const float proportioned[4] = {x, centre - half, x + iconWidth, centre + half};
                    icon->SetScreenArea(proportioned);
                }
            }
            icon->GetScreenArea(area);
            x += area[2] - area[0] + kIconGap;
        }
    }

    if (second)
    {
        if (hasSecond)
        {
            second->SetFlag(kWindowFlagVisible, true);
            second->SetCaption(secondPart);
            second->SetShadeColor(hint->mTextColour);
            second->FitToText(0);
            second->GetScreenArea(area);
            second->SetScreenPosition(x, area[1]);
            x += area[2] - area[0];
        }
        else
            second->SetFlag(kWindowFlagVisible, false);
    }

    if (IUIWindow* frame = FindWindow(kFrameWindow))
    {
        frame->SetScreenSize(x + kFrameMargin, mFrameHeight + extraHeight);
        frame->GetScreenArea(area);
        const float frameWidth = area[2] - area[0];
        frame->GetArea(area);
        // Rounded down to a whole position: a frame 301 wide on a screen of 1024 from 0 goes to
        // 361, not 361.5.
        frame->SetPositionInParent(std::floor(screen[0] + (screenWidth - frameWidth) * 0.5f), area[1]);
        frame->GetScreenArea(area);
        AppLog("editor: hint %08x shown at (%d, %d), %d x %d", unsigned(hint->mHintId), int(area[0]), int(area[1]),
               int(area[2] - area[0]), int(area[3] - area[1]));
    }
    else
        AppLog("editor: hint %08x shown without its frame", unsigned(hint->mHintId));
}

void HintManager::UpdateHintVisuals(HintRecord* hint, float dt)
{
    if (IUIWindow* target = GetTargetWindow())
    {
        mPulseTimer += dt;
        // Swings the target's alpha between 0 and 255 about every 0.63 s, starting at 127 because
        // ShowHint resets the timer.
        const auto alpha = uint32_t((std::sin(10.0f * mPulseTimer) + 1.0f) * 0.5f * 255.0f);
        target->SetShadeColor((alpha << 24) | 0xFFFFFFu);
        target->RequestRedraw();
    }
    if (!hint)
        return;
    // The factors match the fade lengths of 1 and 2 seconds and must change with them. One second
    // into a fade-out, fade is 0.5 and alpha rounds to 128.
    float fade = 1.0f;
    if (hint->mState == kHintFadingIn)
        fade = hint->mTimer;
    else if (hint->mState == kHintFadingOutDismissed || hint->mState == kHintFadingOutExpired)
        fade = 1.0f - hint->mTimer * 0.5f;
    IUIWindow* first = FindWindow(kFirstTextWindow);
    if (!first)
        return;
    const auto alpha = uint32_t(std::lround(std::clamp(fade, 0.0f, 1.0f) * 255.0f));
    // The colour bits come from the first text window and go to all three windows, so text and
    // icon fade together in one tint.
    const uint32_t colour = (first->GetShadeColor() & 0xFFFFFFu) | (alpha << 24);
    for (const uint32_t id : {kFirstTextWindow, kSecondTextWindow, kIconWindow})
        if (IUIWindow* window = FindWindow(id))
            window->SetShadeColor(colour);
}
