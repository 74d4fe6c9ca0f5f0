/*
 * Shows or hides a window's children one by one as frame updates arrive. HandleMessage passes a
 * property change to Start, which sets the direction and keeps the window visible, and an update
 * during a run to Step, which changes at most one child and ends in Stop. The three share
 * mPosition, which splits the child list: the walk counts children below it as shown and those
 * from it on as hidden.
 */
#include "ui/controls/framework/CascadeEffect.h"

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "ui/controls/framework/WinClassFactory.h"
#include "ui/controls/framework/Window.h"

namespace Zo::AxlWin {

namespace {

// The offsets count from CascadeFields, not from the effect, so GetClassDescriptor has to hand out
// the address of mF with this record.
const PropertyDescriptor kCascadeProperties[] = {
    {nullptr, &kWinProcBaseLink, 0, kTypeBaseLink, 0, 0},
    {"Delay", nullptr, kPropCascadeDelay, kTypeFloat, offsetof(CascadeFields, mDelay), 1},
    {"Interval", nullptr, kPropCascadeInterval, kTypeFloat, offsetof(CascadeFields, mInterval), 1},
};
// Loaded values follow the setters' rules.
void CascadePostLoad(ISerializable* object)
{
    // Values written straight into the fields bypass the setters; one pass through them turns a
    // loaded -1 into 0.
    auto* effect = static_cast<CascadeEffect*>(static_cast<WinProcBase*>(object));
    effect->SetDelay(effect->GetDelay());
    effect->SetInterval(effect->GetInterval());
}

const TypeRecord kCascadeRecord{kRecordClass, kCID_CascadeEffect, sizeof(CascadeFields), kCascadeProperties,
                                uint32_t(std::size(kCascadeProperties)), nullptr, nullptr, &CascadePostLoad};

IClassObject* CreateCascade(ICoreAllocator* allocator)
{
    auto* effect = NewAllocated<CascadeEffect>("AxlWin/Zo::AxlWinControls::CascadeEffect", allocator);
    // The effect has two interface bases, so the cast picks the IWinProc side as the class object.
    return effect ? static_cast<IWinProc*>(effect) : nullptr;
}

cWinClassFactory gCascadeFactory(kCID_CascadeEffect, "CascadeEffect", &CreateCascade);

size_t ChildCount(const IWindow* window)
{
    return size_t(std::distance(window->ChildrenBegin(), window->ChildrenEnd()));
}

// position has to be below ChildCount, which Step makes sure of before it calls.
Window* ChildAt(const IWindow* window, size_t position)
{
    auto it = window->ChildrenBegin();
    std::advance(it, ptrdiff_t(position));
    return *it;
}

} // namespace

bool RegisterCascadeEffect()
{
    return RegisterWinFactory(gCascadeFactory);
}

const TypeRecord& CascadeEffect::Record()
{
    return kCascadeRecord;
}

void* CascadeEffect::AsInterface(uint32_t id)
{
    if (id == kIID_CascadeParameters)
        return static_cast<ICascadeEffect*>(this);
    return WinProcBase::AsInterface(id);
}

void CascadeEffect::GetClassDescriptor(ClassValueRef& out)
{
    out.mpType = &Record();
    out.mpAddress = &mF;
    out.mCount = 1;
    out.mClassId = kCID_CascadeEffect;
}

bool CascadeEffect::HandleMessage(WinMessage& message)
{
    switch (message.mType)
    {
    case kMsgWinProcAdded:
    case kMsgWinProcRemoved:
        return WinProcBase::HandleMessage(message);
    case kMsgPropertyChanged:
        if (IWindow* window = WindowOf(message))
            Start(window);
        return false;
    case kMsgUpdate:
        if (IWindow* window = WindowOf(message); window && mDirection != 0)
            Step(window, FrameCounterOf(message));
        return false;
    default:
        return false;
    }
}

void CascadeEffect::Start(IWindow* window)
{
    const size_t count = ChildCount(window);
    if (count == 0)
        return;
    const bool show = (window->GetFlags() & kWinVisible) != 0;
    if (mDirection == 0)
    {
        // Only a start from idle waits for the delay and sets the position. A reversal keeps its
        // place: with 3 of 5 children shown, a hide goes on with child 2.
        mbWaiting = true;
        mPosition = show ? 0 : count;
    }
    mDirection = show ? 1 : -1;
    mbShow = show;
    mStopwatch.Restart();
    window->KeepVisible();
}

void CascadeEffect::Stop(IWindow* window)
{
    mDirection = 0;
    mStopwatch.Stop();
    window->ReleaseVisible();
}

// With a delay of 0.5 and an interval of 0.1, three children change at about 0.5, 0.6 and 0.7 s
// and Stop follows at 0.8, so the window is held for one interval after the last child.
void CascadeEffect::Step(IWindow* window, uint64_t now)
{
    // Timed by the frame's counter reading, as every effect of the frame is; a start during
    // the frame's walk came after that reading, and the step is then at the start.
    const float t = float(double(mStopwatch.GetElapsedTicksAt(now)) * mStopwatch.GetMultiplier()) * 0.001f;
    if (mbWaiting)
    {
        if (!(t >= mF.mDelay))
            return;
        mbWaiting = false;
    }
    else if (!(t >= mF.mInterval))
    {
        return;
    }
    // Timing restarts from this frame's reading and time beyond the interval is dropped, so a slow
    // frame isn't caught up later.
    mStopwatch.RestartAt(now);
    // Children may have left since the last step.
    const size_t count = ChildCount(window);
    if (mPosition > count)
        mPosition = count;
    if (mDirection > 0)
    {
        if (mPosition >= count)
        {
            Stop(window);
            return;
        }
        Window* child = ChildAt(window, mPosition);
        ++mPosition;
        child->SetFlags(kWinVisible, mbShow);
    }
    else
    {
        if (mPosition == 0)
        {
            Stop(window);
            return;
        }
        --mPosition;
        ChildAt(window, mPosition)->SetFlags(kWinVisible, mbShow);
    }
}

} // namespace Zo::AxlWin
