#include "ui/windows/behaviours/BehaviorActions.h"

#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace OV::UI {

namespace {

using Zo::AxlWin::IWindow;

// Sorted by window address; each window held with a reference.
std::vector<std::pair<IWindow*, uint32_t>>& RunningWindows()
{
    static std::vector<std::pair<IWindow*, uint32_t>> windows;
    return windows;
}

auto FindRunning(IWindow* window)
{
    auto& windows = RunningWindows();
    return std::lower_bound(windows.begin(), windows.end(), window,
                            [](const std::pair<IWindow*, uint32_t>& e, IWindow* w) { return e.first < w; });
}

void CountRunning(IWindow* window, bool start)
{
    auto& windows = RunningWindows();
    auto it = FindRunning(window);
    const bool found = it != windows.end() && it->first == window;
    if (start) {
        if (found) {
            ++it->second;
            return;
        }
        window->AddRef();
        window->KeepVisible();
        windows.insert(it, {window, 1});
        return;
    }
    if (!found)
        return;
    if (--it->second > 0)
        return;
    windows.erase(it);
    window->ReleaseVisible();
    window->Release();
}

} // namespace

uint32_t RunningActionsOn(IWindow* window)
{
    auto it = FindRunning(window);
    return it != RunningWindows().end() && it->first == window ? it->second : 0;
}

cOVUIBehaviorActionBase::~cOVUIBehaviorActionBase()
{
    RemoveAllPredicates();
}

int32_t cOVUIBehaviorActionBase::Release()
{
    const int32_t count = --mCount;
    if (count == 0)
        delete this;
    return count;
}

void cOVUIBehaviorActionBase::SetOwner(IUIBehaviorOwner* owner)
{
    mpOwner = owner;
    for (cOVUIBehaviorPredicateBase* p : mPredicates)
        if (p)
            p->SetOwner(owner);
}

bool cOVUIBehaviorActionBase::AddPredicate(cOVUIBehaviorPredicateBase* predicate)
{
    if (!predicate)
        return false;
    for (cOVUIBehaviorPredicateBase*& slot : mPredicates)
        if (!slot) {
            predicate->AddRef();
            predicate->SetOwner(mpOwner);
            slot = predicate;
            return true;
        }
    return false;
}

void cOVUIBehaviorActionBase::RemoveAllPredicates()
{
    for (cOVUIBehaviorPredicateBase*& slot : mPredicates)
        if (slot) {
            slot->SetOwner(nullptr);
            slot->Release();
            slot = nullptr;
        }
}

void cOVUIBehaviorActionBase::SetFlags(uint32_t bits, bool on)
{
    const uint32_t before = mFlags;
    mFlags = on ? (mFlags | bits) : (mFlags & ~bits);
    if (mFlags == before || !((before ^ mFlags) & kActionRunning) || !mpOwner)
        return;
    IWindow* window = mpOwner->GetOwnerWindow();
    auto* event = dynamic_cast<cOVUIBehaviorEventBase*>(mpOwner);
    if (window && event && event->WatchesVisibility())
        CountRunning(window, (mFlags & kActionRunning) != 0);
}

bool cOVUIBehaviorActionBase::BaseTrigger(bool on)
{
    if (CombinePredicates(mPredicates, mPredicateCount))
        SetFlags(kActionRunning, on);
    else if (!on)
        SetFlags(kActionRunning, false);
    return IsRunning() == on;
}

cOVUIBehaviorActionWinInterpolator::cOVUIBehaviorActionWinInterpolator()
{
    mFlags = kActionWantsTicks | kActionWantsDraws;
}

cOVUIBehaviorActionWinInterpolator::~cOVUIBehaviorActionWinInterpolator()
{
    delete mpFunction;
    delete mpInterpolator;
}

void cOVUIBehaviorActionWinInterpolator::SetTimeFunction(cOVUIBehaviorTimeFunctionBase* function)
{
    if (function == mpFunction)
        return;
    delete mpFunction;
    mpFunction = function;
}

void cOVUIBehaviorActionWinInterpolator::SetInterpolator(cOVUIBehaviorWinInterpolatorBase* interpolator)
{
    if (interpolator == mpInterpolator)
        return;
    delete mpInterpolator;
    mpInterpolator = interpolator;
    if (mpInterpolator)
        mpInterpolator->SetWindow(mpOwner ? mpOwner->GetOwnerWindow() : nullptr);
}

void cOVUIBehaviorActionWinInterpolator::SetOwner(IUIBehaviorOwner* owner)
{
    cOVUIBehaviorActionBase::SetOwner(owner);
    if (mpInterpolator)
        mpInterpolator->SetWindow(owner ? owner->GetOwnerWindow() : nullptr);
}

void cOVUIBehaviorActionWinInterpolator::Trigger(bool on)
{
    const bool wasRunning = IsRunning();
    if (!BaseTrigger(on) || !mpFunction || !mpOwner)
        return;
    mpFunction->SetReversed(mpOwner->GetStateValue() == 0);
    if (!wasRunning && IsRunning()) {
        mpFunction->Reset();
        mLastTime = float(double(mStopwatch.GetElapsedTicks()) * mStopwatch.GetMultiplier());
    }
}

void cOVUIBehaviorActionWinInterpolator::OnWindowMessage(Zo::AxlWin::WinMessage& message)
{
    if (message.mType == Zo::AxlWin::kMsgUpdate) {
        if (mpFunction && mpInterpolator) {
            const float now = float(double(mStopwatch.GetElapsedTicks()) * mStopwatch.GetMultiplier());
            mpFunction->Advance(now - mLastTime);
            mpInterpolator->Apply(mpFunction->Value(), nullptr);
            mLastTime = now;
            if (!mpFunction->IsFinished())
                return;
        }
        Trigger(false);
        return;
    }
    if (message.mType == Zo::AxlWin::kMsgApplyTransform && mpFunction && mpInterpolator)
        mpInterpolator->Apply(mpFunction->Value(), message.Get<Zo::AxlWin::WinTransform>(0));
}

void cOVUIBehaviorActionWinInterpolator::OnBehaviorMessage(uint32_t id, OV::MessageBasicRC* message)
{
    if (id != kBehaviorStateValue || !message || !mpFunction)
        return;
    mpFunction->SetReversed(message->GetUInt32(1) == 0);
    if (!IsRunning() && mpInterpolator)
        mpInterpolator->Apply(mpFunction->Value(), nullptr);
}

cOVUIBehaviorActionWinState::~cOVUIBehaviorActionWinState()
{
    if (mpTarget)
        mpTarget->Release();
}

void cOVUIBehaviorActionWinState::Trigger(bool on)
{
    const bool wasRunning = IsRunning();
    if (!BaseTrigger(on) || wasRunning || !IsRunning())
        return;
    IWindow* target = ResolveBehaviorTarget(mpTarget, mTargetId, mTargetMode, mpOwner);
    if (target)
        Perform(target);
    BaseTrigger(false);
}

void cOVUIBehaviorActionWinState::Perform(IWindow* target)
{
    using namespace Zo::AxlWin;
    const uint32_t op = mOperation;
    if (op <= 7) {
        static constexpr uint32_t kFlags[4] = {kWinVisible, 0x2, kWinIgnoresMouse, 0x1000};
        target->SetFlags(kFlags[op / 2], (op & 1) == 0);
        return;
    }
    if (op <= 13) {
        auto* button = static_cast<WinButton*>(target->AsInterface(kIID_IWinButton));
        if (!button)
            return;
        const uint32_t bit = op <= 9 ? 0x4 : op <= 11 ? 0x8 : 0x2;
        if (op <= 9 && button->GetButtonType() == 1)
            return;
        button->SetButtonStateFlag(bit, (op & 1) == 0);
        target->Invalidate();
        return;
    }
    switch (op) {
    case 14:
        target->SetShadeColor(mParameter);
        target->Invalidate();
        break;
    case 15:
        target->SetFillColor(mParameter);
        target->Invalidate();
        break;
    case 16: target->Invalidate(); break;
    case 17: target->InvalidateTransform(); break;
    case 18:
    case 19:
        if (WindowManager* manager = GetWindowManager())
            manager->SetFocus(1, op == 18 ? static_cast<Window*>(target) : nullptr);
        break;
    default: break;
    }
}

} // namespace OV::UI
