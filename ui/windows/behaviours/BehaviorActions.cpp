/*
 * Starts and stops actions through one running flag; for an owner that watches visibility, changes
 * of the flag are also counted in a shared list that keeps its window drawn. An event calls
 * Trigger, which asks the predicates through BaseTrigger. The interpolator action then waits for
 * update messages, advances its time function by the elapsed seconds and stops itself once that is
 * finished; the window-state action does its work and stops within the same call. The owner has to
 * be set before a trigger, since windows are reached through it.
 */
#include "ui/windows/behaviours/BehaviorActions.h"

#include "Core/AxlKernel/memory/IntrusivePtr.h"
#include "Core/AxlKernel/messaging/MessageBasicRC.h"
#include "ui/controls/button/WinButton.h"
#include "ui/controls/framework/Window.h"
#include "ui/controls/framework/WindowManager.h"
#include "ui/windows/core/GameWindowClasses.h"

#include <algorithm>
#include <iterator>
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

// Gives the first entry whose address is not below the window's, which is the match or else the
// place to insert. With entries at 0x10 and 0x30, a search for 0x20 yields the 0x30 entry, so
// callers compare the address before they use the result.
auto FindRunning(IWindow* window)
{
    auto& windows = RunningWindows();
    return std::lower_bound(windows.begin(), windows.end(), window,
                            [](const std::pair<IWindow*, uint32_t>& e, IWindow* w) { return e.first < w; });
}

// One entry stands for a window however many actions run on it. Two starts take the count to 2;
// the first stop leaves 1 and returns, the second reaches 0 and undoes the reference and the
// KeepVisible that the first start took.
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
    // The entry goes before the two release calls, because after them the window may no longer
    // exist and the list must not hold its address.
    windows.erase(it);
    window->ReleaseVisible();
    window->Release();
}

using namespace Zo::AxlWin;

// The slot ids are consecutive, and FieldAddress and SetObjectProperty turn them back into an
// index. A fifth slot would need the array, this table and both range checks changed together.
const PropertyDescriptor kActionProperties[] = {
    {"Predicate0", &kBehaviorObjectAccessor, kPropEventPredicate0, kTypeObject, 0, 1},
    {"Predicate1", &kBehaviorObjectAccessor, kPropEventPredicate0 + 1, kTypeObject, 0, 1},
    {"Predicate2", &kBehaviorObjectAccessor, kPropEventPredicate0 + 2, kTypeObject, 0, 1},
    {"Predicate3", &kBehaviorObjectAccessor, kPropEventPredicate0 + 3, kTypeObject, 0, 1},
};
const TypeRecord kActionRecord{kRecordClass, kCID_BehaviorActionBase, 0, kActionProperties,
                               uint32_t(std::size(kActionProperties)), nullptr, nullptr, &BehaviorPostLoad};
const StructAccessor kActionLink = MakeStructAccessor(&kActionRecord);

const PropertyDescriptor kInterpolatorActionProperties[] = {
    {nullptr, &kActionLink.mAccessor, 0, kTypeBaseLink, 0, 1},
    {"TimeFunction", &kBehaviorObjectAccessor, kPropActionTimeFunction, kTypeObject, 0, 1},
    {"Interpolator", &kBehaviorObjectAccessor, kPropActionInterpolator, kTypeObject, 0, 1},
};
const TypeRecord kInterpolatorActionRecord{kRecordClass, kCID_BehaviorActionWinInterpolator, 0,
                                           kInterpolatorActionProperties,
                                           uint32_t(std::size(kInterpolatorActionProperties)), nullptr, nullptr,
                                           &BehaviorPostLoad};

const PropertyDescriptor kStateActionProperties[] = {
    {nullptr, &kActionLink.mAccessor, 0, kTypeBaseLink, 0, 1},
    {"Operation", &kBehaviorFieldAccessor, kPropWinStateOperation, kTypeUInt32, 0, 1},
    {"TargetId", &kBehaviorFieldAccessor, kPropWinStateActionTargetId, kTypeUInt32, 0, 1},
    {"Parameter", &kBehaviorFieldAccessor, kPropWinStateActionParameter, kTypeUInt32, 0, 1},
    {"TargetMode", &kBehaviorFieldAccessor, kPropWinStateActionTargetMode, kTypeUInt32, 0, 1},
};
const TypeRecord kStateActionRecord{kRecordClass, kCID_BehaviorActionWinState, 0, kStateActionProperties,
                                    uint32_t(std::size(kStateActionProperties)), nullptr, nullptr,
                                    &BehaviorPostLoad};

tGameWindowClassFactory<cOVUIBehaviorActionWinInterpolator> gInterpolatorActionFactory(
    kCID_BehaviorActionWinInterpolator, "cOVUIBehaviorActionWinInterpolator",
    "AxlWin/cOVUIBehaviorActionWinInterpolator", 8, kIID_RefCounted);
tGameWindowClassFactory<cOVUIBehaviorActionWinState> gStateActionFactory(kCID_BehaviorActionWinState,
                                                                         "cOVUIBehaviorActionWinState",
                                                                         "AxlWin/cOVUIBehaviorActionWinState", 8,
                                                                         kIID_RefCounted);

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

const TypeRecord& cOVUIBehaviorActionBase::Record()
{
    return kActionRecord;
}

const TypeRecord& cOVUIBehaviorActionWinInterpolator::Record()
{
    return kInterpolatorActionRecord;
}

const TypeRecord& cOVUIBehaviorActionWinState::Record()
{
    return kStateActionRecord;
}

Zo::IClassFactory* BehaviorActionWinInterpolatorFactory()
{
    return &gInterpolatorActionFactory;
}

Zo::IClassFactory* BehaviorActionWinStateFactory()
{
    return &gStateActionFactory;
}

void* cOVUIBehaviorActionBase::OwnInterface(uint32_t id)
{
    if (id == kIID_BehaviorAction)
        return static_cast<IUIBehaviorAction*>(this);
    if (id == kCID_BehaviorActionBase)
        return static_cast<cOVUIBehaviorActionBase*>(this);
    return nullptr;
}

void* cOVUIBehaviorActionBase::FieldAddress(uint32_t id)
{
    if (id >= kPropEventPredicate0 && id < kPropEventPredicate0 + 4)
        return &mPredicates[id - kPropEventPredicate0];
    return nullptr;
}

bool cOVUIBehaviorActionBase::SetObjectProperty(uint32_t id, Zo::IClassObject* object)
{
    if (id < kPropEventPredicate0 || id >= kPropEventPredicate0 + 4)
        return false;
    cOVUIBehaviorPredicateBase*& slot = mPredicates[id - kPropEventPredicate0];
    // The outgoing predicate loses its owner while the slot still points at it; after the
    // replacement it can no longer be reached from here.
    if (slot)
        slot->SetOwner(nullptr);
    ReplaceBehaviorSlot(slot, object, kIID_BehaviorPredicate);
    if (slot)
        slot->SetOwner(mpOwner);
    return true;
}

void* cOVUIBehaviorActionWinInterpolator::OwnInterface(uint32_t id)
{
    if (id == kIID_BehaviorInterpolatorAction || id == kCID_BehaviorActionWinInterpolator)
        return this;
    return cOVUIBehaviorActionBase::OwnInterface(id);
}

void* cOVUIBehaviorActionWinInterpolator::FieldAddress(uint32_t id)
{
    if (id == kPropActionTimeFunction)
        return &mpFunction;
    if (id == kPropActionInterpolator)
        return &mpInterpolator;
    return cOVUIBehaviorActionBase::FieldAddress(id);
}

bool cOVUIBehaviorActionWinInterpolator::SetObjectProperty(uint32_t id, Zo::IClassObject* object)
{
    if (id == kPropActionTimeFunction) {
        SetTimeFunction(object ? static_cast<cOVUIBehaviorTimeFunctionBase*>(object->AsInterface(kIID_TimeFunction))
                               : nullptr);
        return true;
    }
    if (id == kPropActionInterpolator) {
        SetInterpolator(object ? static_cast<cOVUIBehaviorWinInterpolatorBase*>(object->AsInterface(kIID_Interpolator))
                               : nullptr);
        return true;
    }
    return cOVUIBehaviorActionBase::SetObjectProperty(id, object);
}

// An interpolator set before the action had an owner was given a null window; this passes the
// window again now that the owner may be known.
void cOVUIBehaviorActionWinInterpolator::AfterLoad()
{
    if (mpInterpolator)
        mpInterpolator->SetWindow(mpOwner ? mpOwner->GetOwnerWindow() : nullptr);
}

void* cOVUIBehaviorActionWinState::OwnInterface(uint32_t id)
{
    if (id == kCID_BehaviorActionWinState)
        return this;
    return cOVUIBehaviorActionBase::OwnInterface(id);
}

void* cOVUIBehaviorActionWinState::FieldAddress(uint32_t id)
{
    switch (id) {
    case kPropWinStateOperation: return &mOperation;
    case kPropWinStateActionTargetId: return &mTargetId;
    case kPropWinStateActionParameter: return &mParameter;
    case kPropWinStateActionTargetMode: return &mTargetMode;
    default: return cOVUIBehaviorActionBase::FieldAddress(id);
    }
}

// A target resolved for the earlier settings would outlive a reload, so it is dropped and the next
// trigger starts without one.
void cOVUIBehaviorActionWinState::AfterLoad()
{
    if (mpTarget) {
        mpTarget->Release();
        mpTarget = nullptr;
    }
}

// The owner is held without a reference, so it has to pass null here before it goes away; the
// event does so when it removes an action.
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
    // Counting happens when the running bit really flips. A second start finds the bit already set
    // and returns, so it adds nothing to the window's count.
    if (mFlags == before || !((before ^ mFlags) & kActionRunning) || !mpOwner)
        return;
    IWindow* window = mpOwner->GetOwnerWindow();
    auto* event = dynamic_cast<cOVUIBehaviorEventBase*>(mpOwner);
    if (window && event && event->WatchesVisibility())
        CountRunning(window, (mFlags & kActionRunning) != 0);
}

// Failing predicates leave a running action alone when on is true and still let it stop when on is
// false. An idle action that is refused keeps the bit at 0, so the result for on = true is false
// and the derived Trigger gives up.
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
    SetTimeFunction(nullptr);
    SetInterpolator(nullptr);
}

void cOVUIBehaviorActionWinInterpolator::SetTimeFunction(cOVUIBehaviorTimeFunctionBase* function)
{
    zostl::IntrusivePtrAssign(mpFunction, function);
}

// The new one is referenced before the old one is released. The old one also loses its window
// first, because another holder may keep it alive and it would still point at that window.
void cOVUIBehaviorActionWinInterpolator::SetInterpolator(cOVUIBehaviorWinInterpolatorBase* interpolator)
{
    if (interpolator == mpInterpolator)
        return;
    if (interpolator)
        interpolator->AddRef();
    if (mpInterpolator) {
        mpInterpolator->SetWindow(nullptr);
        mpInterpolator->Release();
    }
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
    // State value 0 plays backwards, any other forwards. With a visibility event in mode 3,
    // showing gives 1 and runs the function forwards, hiding gives 0 and runs it back.
    mpFunction->SetReversed(mpOwner->GetStateValue() == 0);
    // A trigger while running must not throw the animation back to its beginning, so the reset is
    // for a start from idle. Without the new mLastTime the first step would include the idle time:
    // 5 idle seconds would use up a 1 second function at once.
    if (!wasRunning && IsRunning()) {
        mpFunction->Reset();
        mLastTime = float(double(mStopwatch.GetElapsedTicks()) * mStopwatch.GetMultiplier());
    }
}

void cOVUIBehaviorActionWinInterpolator::OnWindowMessage(Zo::AxlWin::WinMessage& message)
{
    if (message.mType == Zo::AxlWin::kMsgUpdate) {
        // A missing function or interpolator ends the action on its first update, so it does not
        // stay running for good.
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
    // Time is not advanced here, so drawing twice between two updates uses the same value.
    if (message.mType == Zo::AxlWin::kMsgApplyTransform && mpFunction && mpInterpolator)
        mpInterpolator->Apply(mpFunction->Value(), message.Get<Zo::AxlWin::WinTransform>(0));
}

void cOVUIBehaviorActionWinInterpolator::OnBehaviorMessage(uint32_t id, OV::MessageBasicRC* message)
{
    if (id != kBehaviorStateValue || !message || !mpFunction)
        return;
    // A running action just gets the new direction and shows it at its next update; an idle one
    // applies the function's value at once, as no update would do it.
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
    // Stops, refusals and a trigger that arrives while Perform is still at work end here. The last
    // matters because Perform changes a window, and that change can trigger the same action again.
    if (!BaseTrigger(on) || wasRunning || !IsRunning())
        return;
    IWindow* target = ResolveBehaviorTarget(mpTarget, mTargetId, mTargetMode, mpOwner);
    if (target)
        Perform(target);
    // The running bit is cleared in the same call, also when no target was found; otherwise the
    // next trigger would be ignored as already running.
    BaseTrigger(false);
}

void cOVUIBehaviorActionWinState::Perform(IWindow* target)
{
    using namespace Zo::AxlWin;
    const uint32_t op = mOperation;
    // Operations come in pairs: the even one sets, the odd one clears. Operation 5 picks
    // kFlags[2], kWinIgnoresMouse, and its low bit is 1, so the flag is cleared; operation 4 sets
    // it.
    if (op <= 7) {
        static constexpr uint32_t kFlags[4] = {kWinVisible, 0x2, kWinIgnoresMouse, 0x1000};
        target->SetFlags(kFlags[op / 2], (op & 1) == 0);
        return;
    }
    if (op <= 13) {
        auto* button = static_cast<WinButton*>(target->AsInterface(kIID_IWinButton));
        if (!button)
            return;
        // Operations 8 and 9 work on bit 0x4, 10 and 11 on 0x8, 12 and 13 on 0x2, again set then
        // clear. A button of type 1 is left alone by the first pair.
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
        // Operation 18 gives focus slot 1 to the target and 19 empties the slot, so for 19 a
        // target has to be resolved although it is not used.
        if (WindowManager* manager = GetWindowManager())
            manager->SetFocus(1, op == 18 ? static_cast<Window*>(target) : nullptr);
        break;
    default: break;
    }
}

} // namespace OV::UI
